// fixtureexita and fixtureexitb: two small explorable scenes of our own data
// built the way every adventure scene is: the hero, the travel camera, the
// sword, the quest manager with the pause menu, the exits, the adventure
// set-up and the fade-in.
//   fixtureexita: exits west (enter 1, exit 2, walk 3) and east (enter 6,
//     exit 5, walk 4), both into fixtureexitb at its entry node 11.
//   fixtureexitb: an exit west (enter 11, exit 12, walk 13) back into
//     fixtureexita at node 6, and a battle marker on node 17 that stops when
//     the sword is drawn there; the scene's starter "startBattle" then fades
//     to white into fixtureexita (standing in for a combat scene), logging
//     "battle begins" on the channel "scene".
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureExit(GameRegistry& registry);

}  // namespace lyrecast
