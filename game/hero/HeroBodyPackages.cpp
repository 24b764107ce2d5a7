/*
 * Registers two packages directly, the hero's song-mode side and her effects, and leaves the other
 * four to their own registration functions. Both direct factories check the hero pointer and then
 * hand back what the class's of() function returns.
 */
#include "game/hero/HeroBodyPackages.h"

#include "game/hero/LyrecastBubble.h"
#include "game/hero/RezuzeDrowner.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/SitNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/hero/UnconsciousController.h"
#include "engine/Errors.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

void registerHeroBodyPackages(GameRegistry& registry) {
    // The hero's song-mode side: the scene's one object for the hero, given
    // her camera (may be null).
    registry.addPackage<TravellerRezuze_Lyrecast, TravellerRezuze*, TravelCamera*>(
        TravellerRezuze_Lyrecast::kPackage, [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera) {
            // Only the hero is required: she is dereferenced on the next line, while the camera is
            // passed on as a pointer.
            zorv::check(hero != nullptr, "TravellerRezuze_Lyrecast needs the hero");
            return TravellerRezuze_Lyrecast::of(rt, *hero, camera);
        });
    registry.addPackage<TravellerRezuze_Effects, TravellerRezuze*>(
        TravellerRezuze_Effects::kPackage, [](Runtime& rt, TravellerRezuze* hero) {
            zorv::check(hero != nullptr, "TravellerRezuze_Effects needs the hero");
            // Goes through of() rather than make_shared, so the class itself decides which object
            // the caller receives.
            return TravellerRezuze_Effects::of(rt, *hero);
        });
    registerSitNode(registry);
    registerUnconsciousController(registry);
    registerRezuzeDrowner(registry);
    registerRezuzeKiller(registry);
}

}  // namespace lyrecast
