/*
 * Keeps the scene's two exit rows in one static table and passes it to the shared path-scene
 * registration.
 */
#include "scenes/hilltopchasm/HilltopChasm.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& hilltopChasmExits() {
    static const ExitTable table = {
        {0, 2, 1, "mountainpass", 237},
        {94, 92, 93, "lowridgeline", 63},
    };
    return table;
}

void registerHilltopChasm(GameRegistry& registry) {
    registerPathScene(registry, kHilltopChasmScene, hilltopChasmExits());
}

}  // namespace lyrecast
