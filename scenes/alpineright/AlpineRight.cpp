/*
 * Holds the exit table of "alpineright" and registers it as a path scene, with no start function
 * of its own.
 */
#include "scenes/alpineright/AlpineRight.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& alpineRightExits() {
    static const ExitTable table = {
        {0, 2, 1, "alpineleft", 50},
        {41, 39, 40, "alpineleft", 70},
    };
    return table;
}

void registerAlpineRight(GameRegistry& registry) {
    registerPathScene(registry, kAlpineRightScene, alpineRightExits());
}

}  // namespace lyrecast
