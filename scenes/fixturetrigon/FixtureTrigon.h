// fixturetrigon: the small explorable scene of our own data that leads into
// the yellow boss battle, built as the other battle fixtures are
// (buildFixtureAdventure): the scene data begins the cue "triangle", the hero
// stands on node 2, a battle marker waits on node 4; drawing the sword there
// fades to white into "combatyellowgoldmaster", and the cue runs on into the
// battle.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureTrigon(GameRegistry& registry);

}  // namespace lyrecast
