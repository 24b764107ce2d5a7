/*
 * Holds the exit table of "alpineridge" and starts the scene with a reduced set of adventure
 * options.
 */
#include "scenes/alpineridge/AlpineRidge.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& alpineRidgeExits() {
    // Static, so the returned reference stays valid for the whole run; ExitGraphScene keeps a bare
    // pointer to such a table.
    static const ExitTable table = {
        {0, 2, 1, "mountainpass", 54},
        {8, 6, 7, "alpineridge", 9},
        {9, 11, 10, "alpineridge", 8},
        {40, 38, 39, "summittemple1", 0},
    };
    return table;
}

namespace {

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.questManager = false;
    o.inventory = false;
    o.ambiance = Ambiance{"env", "envBreeze"};
    startWithExits(rt, alpineRidgeExits(), o);
}

}  // namespace

void registerAlpineRidge(GameRegistry& registry) { registry.addScene(kAlpineRidgeScene, start); }

}  // namespace lyrecast
