/*
 * Registers "fixturebear" through the shared battle fixture, with "bearbattle" as its battle.
 */
#include "scenes/fixturebear/FixtureBear.h"

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

void registerFixtureBear(GameRegistry& registry) { registerBattleFixture(registry, "fixturebear", "bearbattle"); }

}  // namespace lyrecast
