/*
 * Fills the saved bag and logbook first, so that the shared build starts on a save that already
 * has them. The start then puts the hero on the node named "middle", finishes the build and keeps
 * the result as a scene object, which fixtureBag later looks up for its callers.
 */
#include "scenes/fixturebag/FixtureBag.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

// The first visit's bag and journal.
void fillForFirstVisit(Runtime& rt) {
    zorv::Engine& engine = rt.engine();
    // The bag's table doubles as the mark of an earlier visit: even an empty one skips the items,
    // the megatome flag and the journal entries.
    if (engine.persistence().common().get(kInventoryBagKey).isTable()) return;
    zorv::Value bag = zorv::Value::table();
    for (const auto& [name, count] : {std::pair{kMegatomeItem, 1}, std::pair{PickupableItem::kMushroomItem, 2}}) {
        zorv::Value record = zorv::Value::table();
        record.set("name", name);
        record.set("count", count);
        bag.asTable().push(record);
    }
    engine.persistence().common().set(kInventoryBagKey, bag);
    getStats(rt)->setMegatomeActive();
    for (const char* entry : {"BAG_JOURNAL_FROST", "BAG_JOURNAL_CAIRN"}) addLogBookEntry(engine, "REZUZE", entry, false);
    addLogBookEntry(engine, "REZUZE", "BAG_JOURNAL_PATH", true);
}

void start(Runtime& rt) {
    fillForFirstVisit(rt);
    FixtureAdventure b = buildFixtureAdventure(rt);
    b.hero->snapToNode(rt.scene().namedNode("middle"), true);
    finishFixtureAdventure(rt, b);
    // b is a local of start, so the scene object gets its own copy.
    rt.sceneObject<FixtureAdventure>([&b] { return std::make_shared<FixtureAdventure>(b); });
}

}  // namespace

void registerFixtureBag(GameRegistry& registry) { registry.addScene(kFixtureBagScene, start); }

const FixtureAdventure& fixtureBag(Runtime& rt) {
    if (!rt.hasSceneObject<FixtureAdventure>())
        throw zorv::GameError("scene '" + rt.scene().name() + "' built no fixture bag");
    // The check above has found the object, so this factory returning null only completes the
    // call.
    return *rt.sceneObject<FixtureAdventure>([]() -> std::shared_ptr<FixtureAdventure> { return nullptr; });
}

}  // namespace lyrecast
