#include "scenes/shared/ArchetypeGhost.h"

#include "engine/Scene.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace archetype_ghost {

// Sorted by scene.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"lowridgeline", "archetype", "archetype"},
        {"summittemple1", "archetype", "archetype"},
        {"summittemple5", "archetype", "archetype"},
    };
    return table;
}

}  // namespace archetype_ghost

void registerArchetypeGhost(GameRegistry& registry, const std::string& scene) {
    const archetype_ghost::Row* row = sceneRow(archetype_ghost::rows(), scene);
    if (!row) return;
    registry.addStarter<void>(scene, "startArchetypeGhost", [row](Runtime& rt, QuestManager&) {
        zorv::Scene& s = rt.scene();
        s.get(row->entity).setPosition(s.position(row->position));
    });
}

}  // namespace lyrecast
