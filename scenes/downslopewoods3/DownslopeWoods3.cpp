/*
 * Keeps the wood's two exits in a function-local static, built on first use, and registers the
 * path scene with that same table.
 */
#include "scenes/downslopewoods3/DownslopeWoods3.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& downslopeWoods3Exits() {
    static const ExitTable table = {
        {0, 2, 1, "downslopewoods2", 25},
        {35, 33, 34, "estate", 0},
    };
    return table;
}

void registerDownslopeWoods3(GameRegistry& registry) {
    registerPathScene(registry, kDownslopeWoods3Scene, downslopeWoods3Exits());
}

}  // namespace lyrecast
