/*
 * Registers the scene by passing its name and its battle's name to the shared battle fixture.
 */
#include "scenes/fixturewolf/FixtureWolf.h"

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

void registerFixtureWolf(GameRegistry& registry) { registerBattleFixture(registry, "fixturewolf", "combatwolfupslope1"); }

}  // namespace lyrecast
