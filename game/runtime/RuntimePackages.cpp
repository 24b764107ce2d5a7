/*
 * Gathers the runtime's package registrations into one call: each function below receives the same
 * registry and adds its own part, so the caller needs a single entry point.
 */
#include "game/runtime/RuntimePackages.h"

#include "game/runtime/LyrecastMode.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/ScreenPackages.h"
#include "game/runtime/StatefulEntity.h"
#include "game/runtime/UnifiedScript.h"

namespace lyrecast {

void registerRuntimePackages(GameRegistry& registry) {
    registerScreenPackages(registry);
    registerStatefulEntity(registry);
    registerPersistentTimer(registry);
    registerUnifiedScript(registry);
    registerLyrecastMode(registry);
    registerQuestManager(registry);
}

}  // namespace lyrecast
