/*
 * Passes one registry to five package registrations in a fixed sequence; a new package of this
 * group has to be added here to reach the existing callers.
 */
#include "game/runtime/WorldTextPackages.h"

#include "game/runtime/CollectTriangleScreen.h"
#include "game/runtime/CrossText.h"
#include "game/runtime/Registry.h"
#include "game/runtime/SideTransitionScreen.h"
#include "game/runtime/TextEcho.h"
#include "game/runtime/TutorialText.h"

namespace lyrecast {

void registerWorldTextPackages(GameRegistry& registry) {
    registerTextEcho(registry);
    registerCrossText(registry);
    registerTutorialText(registry);
    registerSideTransitionScreen(registry);
    registerCollectTriangleScreen(registry);
}

}  // namespace lyrecast
