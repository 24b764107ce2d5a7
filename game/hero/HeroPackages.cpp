/*
 * Hands the registry to five registration functions, with the hero's own package last, after those
 * for the song mode, her health, her line and her idle controller.
 */
#include "game/hero/HeroPackages.h"

#include "game/hero/InterestLine.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_IdleController.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerHeroPackages(GameRegistry& registry) {
    registerLyrecastMode(registry);
    registerRezuzeHealth(registry);
    registerTravellerRezuzeLine(registry);
    registerTravellerRezuzeIdleController(registry);
    registerTravellerRezuze(registry);
}

}  // namespace lyrecast
