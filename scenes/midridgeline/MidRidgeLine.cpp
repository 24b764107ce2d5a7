/*
 * Supplies the exit table of a plain path scene and leaves the start to the shared registration,
 * which is handed that table.
 */
#include "scenes/midridgeline/MidRidgeLine.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& midRidgeLineExits() {
    static const ExitTable table = {
        {0, 2, 1, "alpinestart", 0},
        {58, 60, 59, "alpinestart", 72},
        {37, 35, 36, "summittower", 13},
    };
    return table;
}

void registerMidRidgeLine(GameRegistry& registry) {
    registerPathScene(registry, kMidRidgeLineScene, midRidgeLineExits());
}

}  // namespace lyrecast
