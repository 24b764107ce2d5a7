// fixturewolf: the small explorable scene of our own data that leads into the
// wolf duel, built as the other battle fixtures are (buildFixtureAdventure):
// the hero stands on node 2, a battle marker waits on node 4; drawing the
// sword there fades to white into "combatwolfupslope1".
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureWolf(GameRegistry& registry);

}  // namespace lyrecast
