/*
 * Holds the exit table of "alpinestart" and hands it to registerPathScene, which supplies the
 * start, so that changing the table changes the scene's exits.
 */
#include "scenes/alpinestart/AlpineStart.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& alpineStartExits() {
    static const ExitTable table = {
        {0, 2, 1, "midridgeline", 0},
        {72, 70, 71, "midridgeline", 58},
        {43, 45, 44, "switchback", 63},
        {84, 34, 83, "switchback", 84},
    };
    return table;
}

void registerAlpineStart(GameRegistry& registry) {
    registerPathScene(registry, kAlpineStartScene, alpineStartExits());
}

}  // namespace lyrecast
