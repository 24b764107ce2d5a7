/*
 * Registers a path scene with two ways out; all it supplies is the scene name and the exit table,
 * which is built on first use.
 */
#include "scenes/summittemple8/SummitTemple8.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& summitTemple8Exits() {
    static const ExitTable table = {
        {0, 2, 1, "summittemple6", 67},
        {14, 12, 13, "downslopewoods1", 0},
    };
    return table;
}

void registerSummitTemple8(GameRegistry& registry) {
    registerPathScene(registry, kSummitTemple8Scene, summitTemple8Exits(), true);
}

}  // namespace lyrecast
