/*
 * Gives the path-scene registration a table of two exits, built once on the first call and
 * returned by reference after that.
 */
#include "scenes/downslopewoods2/DownslopeWoods2.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& downslopeWoods2Exits() {
    static const ExitTable table = {
        {0, 2, 1, "downslopewoods1", 39},
        {25, 23, 24, "downslopewoods3", 0},
    };
    return table;
}

void registerDownslopeWoods2(GameRegistry& registry) {
    registerPathScene(registry, kDownslopeWoods2Scene, downslopeWoods2Exits());
}

}  // namespace lyrecast
