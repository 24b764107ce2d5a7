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
//
// The fixture scenes' adventure build is shared: buildFixtureAdventure makes
// the hero, the travel camera, the bag (right after them), her song-mode side
// and body effects, the sword and the started quest manager (the sword under
// "AdvSword", the bag under "Inventory"; beforeStart, when given, is called
// with the manager just before its start, to set its slot order or register
// the scene's own objects), and
// finishFixtureAdventure runs the adventure set-up and the fade-in. The battle
// fixtures (registerBattleFixture) build themselves the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Callback.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;
class TravelCamera;
class AdventureSword;
class QuestManager;
class Inventory;

// The adventure pieces of a fixture scene. The fixtures' casts derive from it;
// a fixture that builds the hero's side by its own road (no bag, no sword, a
// quest manager it does not start) fills only what it builds.
struct FixtureAdventure {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;
    std::shared_ptr<AdventureSword> sword;
    std::shared_ptr<QuestManager> manager;
    std::shared_ptr<Inventory> inventory;
};

FixtureAdventure buildFixtureAdventure(Runtime& rt, const std::function<void(QuestManager&)>& beforeStart = {});
void finishFixtureAdventure(Runtime& rt, FixtureAdventure& built);

// The fixtures' battle starter: drawing the sword on the node of the marker
// kept under "Battle" logs "battle begins" (channel "scene"), runs the routine
// and fades to white into the combat scene.
void hookFixtureBattle(Runtime& rt, QuestManager& manager, const std::string& combatScene,
                       const zorv::Fn<void()>& beforeFade = {});

// A battle fixture of our own data (the bear's, the wolf's, the trigon's):
// the adventure build, a battle marker on node 4 kept under "Battle", and the
// starter "startBattle" whose drawn sword fades to white into combatScene.
void registerBattleFixture(GameRegistry& registry, const std::string& scene, const std::string& combatScene);

void registerFixtureExit(GameRegistry& registry);

}  // namespace lyrecast
