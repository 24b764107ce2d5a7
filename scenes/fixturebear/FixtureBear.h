// fixturebear: the small explorable scene of our own data that leads into the
// bear duel. It is built as the exit fixtures are (buildFixtureAdventure):
// the hero stands on node 2, a battle marker waits on node 4 and stops when
// the sword is drawn there; the scene's starter "startBattle" then fades to
// white into "bearbattle", logging "battle begins" on the channel "scene".
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureBear(GameRegistry& registry);

}  // namespace lyrecast
