#include "game/characters/CharacterPackages.h"

#include "game/characters/ArchetypeGhost.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerOldBones.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerCharacterPackages(GameRegistry& registry) {
    registerGhoulHaunter(registry);
    registerTravellerOldBones(registry);
    registerArchetypeGhost(registry);
    registerGraveGhost(registry);
}

}  // namespace lyrecast
