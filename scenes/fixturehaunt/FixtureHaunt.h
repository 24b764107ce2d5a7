// fixturehaunt and fixturehauntb: two quiet explorable scenes of our own data
// haunted by the ghoul, built the way every adventure scene is (the fixtures'
// shared adventure build, game/characters' GhoulHaunter under "GhoulHaunter").
//   fixturehaunt: the line 1 - 6 with a branch 3 - 7 - 8 whose node 7 is of
//     lock group 3; the ghoul rises at node 1; an exit east (enter 6, exit 5,
//     walk 4) into fixturehauntb at 11. A kill loads this scene again with
//     the hero's health at 0 (killRezuzeAndReloadScene).
//   fixturehauntb: the line 11 - 16; the ghoul rises at node 16; an exit west
//     (enter 11, exit 12, walk 13) back into fixturehaunt at 6. A kill takes
//     the hero to the cabin.
//
// The scene object FixtureHauntCast holds what the scene built, for those
// who watch the haunting.
#pragma once

#include <memory>

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

class GameRegistry;
class GhoulHaunter;

struct FixtureHauntCast : FixtureAdventure {
    std::shared_ptr<GhoulHaunter> haunter;
};

inline constexpr const char* kFixtureHaunt = "fixturehaunt";
inline constexpr const char* kFixtureHauntB = "fixturehauntb";
inline constexpr int kFixtureHauntEntrance = 1;
inline constexpr int kFixtureHauntBEntrance = 16;

void registerFixtureHaunt(GameRegistry& registry);

}  // namespace lyrecast
