/*
 * Registers a plain path scene through the shared helper, with a single exit that leads to node 29
 * of summittemple2.
 */
#include "scenes/summittemple4/SummitTemple4.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& summitTemple4Exits() {
    static const ExitTable table = {
        {45, 25, 44, "summittemple2", 29},
    };
    return table;
}

void registerSummitTemple4(GameRegistry& registry) {
    registerPathScene(registry, kSummitTemple4Scene, summitTemple4Exits());
}

}  // namespace lyrecast
