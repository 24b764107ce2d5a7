/*
 * Brings the registration of the character packages together in one call, handing the same
 * registry to each character's own register function in turn.
 */
#include "game/characters/CharacterPackages.h"

#include "game/characters/ArchetypeGhost.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerBoor.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerGhoul.h"
#include "game/characters/TravellerOldBones.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/characters/TravellerWolf.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// A new character needs both its include above and its call here, since including a header
// registers nothing by itself.
void registerCharacterPackages(GameRegistry& registry) {
    registerGhoulHaunter(registry);
    registerTravellerOldBones(registry);
    registerArchetypeGhost(registry);
    registerGraveGhost(registry);
    registerTravellerDog(registry);
    registerTravellerDedaruva(registry);
    registerTravellerWolf(registry);
    registerTravellerVododAzuz(registry);
    registerTravellerBoor(registry);
    registerTravellerGhoul(registry);
}

}  // namespace lyrecast
