/*
 * Turns the current scene's row into a lesson that is driven by two hooks. The starter finds the
 * row, resets the per-scene lesson object, sets the ghost to block its node and talk, and returns.
 * From then on the ghost's story end unlocks the megatome in the statistics, and the bag's item
 * use reads that unlock where the row asks for it. The two hooks meet only in the statistics; the
 * lesson object holds the ghost and the once-only mark.
 */
#include "scenes/shared/MegatomeTutorial.h"

#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Entity.h"
#include "engine/Value.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/Inventory.h"

namespace lyrecast {

namespace megatome {

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {.scene = "cabin", .ghost = "archetypeLeft", .node = 7, .blocked = {5, 4, 3, 2, 1, 0}, .talkNodes = {46, 47},
         .needsCanOpen = true},
        {.scene = "upslopewoods1", .ghost = "archetype", .node = 5,
         .blocked = {38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 47, 6, 7, 8, 9, 10, 11, 12, 13}, .talkNodes = {4},
         .needsCanOpen = false},
    };
    return table;
}

// The pointer leads into the static table, so the item hook may hold it long after the starter has
// returned. Null means the scene has no lesson.
const Row* rowOf(const std::string& scene) {
    for (const Row& r : rows())
        if (scene == r.scene) return &r;
    return nullptr;
}

}  // namespace megatome

MegatomeLesson& MegatomeLesson::of(Runtime& rt) {
    return *rt.sceneObject<MegatomeLesson>([] { return std::make_shared<MegatomeLesson>(); });
}

std::shared_ptr<StarterCallbacks> startMegatomeTutorial(Runtime& rt, QuestManager& manager) {
    const megatome::Row* row = megatome::rowOf(rt.scene().name());
    if (!row) throw zorv::GameError("the scene '" + rt.scene().name() + "' has no megatome lesson");
    TravellerRezuze* hero = manager.getRezuze();
    Inventory* bag = manager.get<Inventory>(kInventoryEntity);
    auto callbacks = std::make_shared<StarterCallbacks>("startMegatomeTutorial",
                                                        std::vector<CallbackSpec>{{megatome::kOpenSlot, {}}});
    MegatomeLesson& lesson = MegatomeLesson::of(rt);
    lesson.opened = false;
    lesson.ghost = rt.setupObject<ArchetypeGhost>(ArchetypeGhost::kPackage, std::string(row->ghost), hero,
                                                  manager.getCamera());
    ArchetypeGhost* ghost = lesson.ghost.get();
    ghost->blockNode(row->node, row->blocked);
    // The dialog name goes first and the talk nodes follow as separate arguments: the cabin passes
    // the dialog, 46, 47.
    zorv::ScriptArgs talk{zorv::Value(megatome::kDialog)};
    for (int node : row->talkNodes) talk.push_back(zorv::Value(node));
    ghost->setStateWithName("TalkableState", talk);
    hero->ignoreUnreachable = false;

    Runtime* r = &rt;
    hookFunction(ghost, &ArchetypeGhost::onStoryDone, zorv::Fn<void()>([r] { getStats(*r)->setMegatomeActive(); }));
    StarterCallbacks* c = callbacks.get();
    MegatomeLesson* l = &lesson;
    hookFunction(bag, &Inventory::onUseItem, zorv::Fn<void(const std::string&)>([r, row, hero, l, c](const std::string& item) {
                     // Both early returns leave opened untouched, so a use that comes too early in
                     // the cabin does not spend the lesson and a later one still counts.
                     if (item != megatome::kItem || l->opened) return;
                     if (row->needsCanOpen && !getStats(*r)->canOpenMegatome()) return;
                     // Marked before the slot is raised, so a listener that leads to another use
                     // of the item finds the lesson already done.
                     l->opened = true;
                     hero->ignoreUnreachable = true;
                     l->ghost->unblockNode();
                     l->ghost->setStateWithName("FadeOutState");
                     c->raise(megatome::kOpenSlot);
                 }));
    return callbacks;
}

void registerMegatomeTutorial(GameRegistry& registry, const std::string& scene) {
    if (!megatome::rowOf(scene)) return;
    registry.addStarter<std::shared_ptr<StarterCallbacks>>(scene, "startMegatomeTutorial", startMegatomeTutorial);
}

}  // namespace lyrecast
