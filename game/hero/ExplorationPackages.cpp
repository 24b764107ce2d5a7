/*
 * Passes one registry to the four registration functions in turn, so a package missing from this
 * list is not registered by this call.
 */
#include "game/hero/ExplorationPackages.h"

#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerExplorationPackages(GameRegistry& registry) {
    registerTravelCamera(registry);
    registerTransitionNode(registry);
    registerAdventureSword(registry);
    registerBattleNode(registry);
}

}  // namespace lyrecast
