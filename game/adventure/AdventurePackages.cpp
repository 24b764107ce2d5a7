/*
 * Passes one registry through six registration functions in turn; the set-up, the inscription and
 * the two screens store maker functions there, so none of those objects exists until its package
 * is loaded.
 */
#include "game/adventure/AdventurePackages.h"

#include "game/adventure/AdventureSetup.h"
#include "game/adventure/CollectTriangleScreen.h"
#include "game/adventure/CrossText.h"
#include "game/adventure/SideTransitionScreen.h"
#include "game/adventure/TextEcho.h"
#include "game/adventure/TutorialText.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerAdventurePackages(GameRegistry& registry) {
    registerAdventureSetup(registry);
    registerTextEcho(registry);
    registerCrossText(registry);
    registerTutorialText(registry);
    registerSideTransitionScreen(registry);
    registerCollectTriangleScreen(registry);
}

}  // namespace lyrecast
