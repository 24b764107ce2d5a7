#include "game/hero/HeroBodyPackages.h"

#include "game/hero/RezuzeDrowner.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/SitNode.h"
#include "game/hero/UnconsciousController.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerHeroBodyPackages(GameRegistry& registry) {
    registerSitNode(registry);
    registerUnconsciousController(registry);
    registerRezuzeDrowner(registry);
    registerRezuzeKiller(registry);
}

}  // namespace lyrecast
