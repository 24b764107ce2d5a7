/*
 * Registers the scene by passing its name and its battle's name to the shared battle fixture.
 */
#include "scenes/fixturetrigon/FixtureTrigon.h"

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

void registerFixtureTrigon(GameRegistry& registry) { registerBattleFixture(registry, "fixturetrigon", "combatyellowgoldmaster"); }

}  // namespace lyrecast
