/*
 * Turns the rows of a scene's exit table into transition nodes and slips that work into the
 * adventure start. registerPathScene goes through startWithExits to setupExits, and from there to
 * setupExit for each unnamed row. The table is captured by reference, so it must live as long as
 * the registered start can run.
 */
#include "scenes/shared/ExitTable.h"

#include <string>
#include <string_view>

#include "engine/Errors.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitRow& exitRow(const ExitTable& table, const char* name) {
    // The null test comes first, since a string_view cannot be made from a null name.
    for (const ExitRow& row : table)
        if (row.name && std::string_view(row.name) == name) return row;
    throw zorv::GameError(std::string("no exit named ") + name + " in the scene's exit table");
}

std::vector<std::shared_ptr<TransitionNode>> setupExits(Runtime& rt, TravellerRezuze& hero, const ExitTable& table) {
    std::vector<std::shared_ptr<TransitionNode>> exits;
    exits.reserve(table.size());
    for (const ExitRow& row : table)
        if (!row.name) exits.push_back(setupExit(rt, hero, row));
    return exits;
}

std::shared_ptr<TransitionNode> setupExit(Runtime& rt, TravellerRezuze& hero, const ExitRow& row) {
    return setupTransitionNode(rt, hero, row.enter, row.walk, row.exit, row.target, row.entry);
}

AdventureScene startWithExits(Runtime& rt, const ExitTable& table, AdventureStartOptions options, bool exitsFirst) {
    AdventureStep& step = exitsFirst ? options.beforeQuests : options.afterQuests;
    // The scene's own step is moved into the wrapper before the wrapper takes its place. It may be
    // empty, as it is for registerPathScene, hence safeCall.
    step = [&rt, &table, own = std::move(step)](AdventureScene& s) {
        setupExits(rt, *s.hero, table);
        safeCall(own, s);
    };
    return startAdventure(rt, options);
}

void registerPathScene(GameRegistry& registry, const std::string& scene, const ExitTable& table, bool exitsFirst) {
    registry.addScene(scene, [&table, exitsFirst](Runtime& rt) { startWithExits(rt, table, {}, exitsFirst); });
}

}  // namespace lyrecast
