/*
 * Registers a scene whose start is the shared epilogue build, called without a cast callback.
 */
#include "scenes/endscene3/EndScene3.h"

#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/Epilogue.h"

namespace lyrecast {

void registerEndScene3(GameRegistry& registry) {
    registry.addScene(kEndScene3, [](Runtime& rt) { startEpilogueScene(rt); });
}

}  // namespace lyrecast
