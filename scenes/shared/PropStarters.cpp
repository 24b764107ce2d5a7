/*
 * Registers the scene's prop starters by matching its name against small tables, and holds the
 * routines they run. Registration only stores the callables; entities, hero and inventory are
 * looked up when a starter runs. The once-only mushroom links two runs through a saved flag: its
 * pick-up handler sets the flag, and the next start reads it and returns early.
 */
#include "scenes/shared/PropStarters.h"

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/ChimeSound.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace props {

// The table is static because registerPropStarters() keeps the address of a row inside the
// starter, which runs after the registration has returned.
const std::vector<MushroomRow>& mushroomRows() {
    static const std::vector<MushroomRow> rows = {
        {"mountainmeadow", 41, "NE", false},
        {"upslopewoods3", 8, "NE", true},
        {"upslopewoods4", 5, "NE", true},
    };
    return rows;
}

const std::vector<const char*>& windChimeScenes() {
    static const std::vector<const char*> scenes = {"upslopewoods2"};
    return scenes;
}

const std::vector<const char*>& windFlagScenes() {
    static const std::vector<const char*> scenes = {"upslopewoods2", "upslopewoods4"};
    return scenes;
}

}  // namespace props

namespace {

// The pick-ups write the logbook through this writer, one per scene.
struct SceneLogbook {
    explicit SceneLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

void startMushrooms(Runtime& rt, QuestManager& manager, const props::MushroomRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    Inventory* bag = manager.get<Inventory>(kInventoryEntity);
    zorv::Value saved = rt.engine().persistence().root();
    // The type is tested before the value is read, so a missing key or one that is not a boolean
    // counts as not picked. The return comes before the entity is touched, which leaves a picked
    // mushroom with the alpha the scene gave it.
    if (row.once && saved.get(props::kPickedUniqueMushroomKey).isBool() &&
        saved.get(props::kPickedUniqueMushroomKey).asBool())
        return;
    zorv::Entity& mushroom = rt.scene().get("mushroom");
    // The pick-up gets a plain pointer into the scene object, so the writer must not be a local of
    // this routine.
    auto* logbook = &rt.sceneObject<SceneLogbook>([&rt] { return std::make_shared<SceneLogbook>(rt.engine()); })->writer;
    if (!row.once) mushroom.setAlpha(1);
    auto pickup = rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &mushroom, hero,
                                                     std::string(row.facing), row.node, static_cast<ItemInventory*>(bag),
                                                     static_cast<LogbookWriter*>(logbook), std::vector<int>());
    if (!row.once) return;
    mushroom.setAlpha(1);
    Runtime* r = &rt;
    // The handler captures the runtime pointer and fetches the saved root again at the pick-up,
    // because this routine's locals are gone by then.
    hookFunction(pickup.get(), &PickupableMushroom::onPickedUp, zorv::Fn<void()>([r] {
                     r->engine().persistence().root().set(props::kPickedUniqueMushroomKey, true);
                 }));
}

void startWindChimes(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    // The float height; the chimes read no other height setting.
    ChimeHeightInfo heights;
    heights.maxHeight = 120;
    auto chimes = rt.setupObject<ChimeSound>(ChimeSound::kPackage, hero, rt.scene().position("chimes"), heights, 1.0);
    manager.set("ChimeSound", chimes);
}

}  // namespace

// Each table is checked on its own, so a scene may get several starters or none: "upslopewoods4"
// gets startMushrooms with node 5 and startWindFlag, but no startWindChimes.
void registerPropStarters(GameRegistry& registry, const std::string& scene) {
    for (const auto& row : props::mushroomRows()) {
        if (scene != row.scene) continue;
        const props::MushroomRow* r = &row;
        registry.addStarter<void>(scene, "startMushrooms",
                                  [r](Runtime& rt, QuestManager& manager) { startMushrooms(rt, manager, *r); });
    }
    for (const char* s : props::windChimeScenes())
        if (scene == s) registry.addStarter<void>(scene, "startWindChimes", startWindChimes);
    // The empty routine still puts the name in the registry for these scenes, although running it
    // changes nothing.
    for (const char* s : props::windFlagScenes())
        if (scene == s) registry.addStarter<void>(scene, "startWindFlag", [](Runtime&, QuestManager&) {});
}

}  // namespace lyrecast
