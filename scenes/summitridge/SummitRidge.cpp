/*
 * Registers the ridge as a path scene over its table of two exits, then adds the chasing ghoul's
 * starter under the same scene name.
 */
#include "scenes/summitridge/SummitRidge.h"

#include "game/runtime/Registry.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

const ExitTable& summitRidgeExits() {
    static const ExitTable table = {
        {0, 2, 1, "switchback", 31},
        {21, 19, 20, "summithead", 36},
    };
    return table;
}

void registerSummitRidge(GameRegistry& registry) {
    registerPathScene(registry, kSummitRidgeScene, summitRidgeExits());
    registerChasingGhoul(registry, kSummitRidgeScene);
}

}  // namespace lyrecast
