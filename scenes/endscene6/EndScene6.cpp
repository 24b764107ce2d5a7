/*
 * Registers a scene that is the shared epilogue build alone, with no cast callback added.
 */
#include "scenes/endscene6/EndScene6.h"

#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/Epilogue.h"

namespace lyrecast {

void registerEndScene6(GameRegistry& registry) {
    registry.addScene(kEndScene6, [](Runtime& rt) { startEpilogueScene(rt); });
}

}  // namespace lyrecast
