/*
 * Keeps the caves' two exits in a table built once and registers the scene as a path scene that is
 * given that table.
 */
#include "scenes/summitheadcaves/SummitHeadCaves.h"

#include "game/runtime/Registry.h"

namespace lyrecast {

const ExitTable& summitHeadCavesExits() {
    static const ExitTable table = {
        {0, 2, 1, "summitridgeback", 40},
        {6, 4, 5, "summittowercaves", 0},
    };
    return table;
}

void registerSummitHeadCaves(GameRegistry& registry) {
    registerPathScene(registry, kSummitHeadCavesScene, summitHeadCavesExits());
}

}  // namespace lyrecast
