/*
 * Fills one registry with the packages of the scene props by handing it to each prop's own
 * register function in turn; it keeps no state of its own.
 */
#include "game/hero/PropPackages.h"

#include "game/hero/EffectNode.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/SimpleTouchable.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/UnlockableDoor.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerPropPackages(GameRegistry& registry) {
    registerTravellerDirector(registry);
    registerUnlockableDoor(registry);
    registerPickupableItem(registry);
    registerPickupableMushroom(registry);
    registerSimpleTouchable(registry);
    registerEffectNode(registry);
}

}  // namespace lyrecast
