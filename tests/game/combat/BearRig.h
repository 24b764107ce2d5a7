// The bear duel on the game's data (the melee rig, MeleeRig.h): the scene
// "bearbattle" (or "fixturebear") loaded and the arena reached once the
// scene's battleStart has built it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Particles.h"
#include "game/combat/bear/BearBattle.h"
#include "game/combat/bear/BoorStates.h"
#include "tests/game/combat/MeleeRig.h"

namespace beartest {

struct BearWorld : meleetest::MeleeWorld {
    // Loads the duel with the hero's saved hearts and runs until the arena is
    // built (the scene's battleStart, 0.1 s after its start).
    void loadBattle(int hearts = 5, std::uint64_t seed = 1) {
        loadWithHearts("bearbattle", hearts, seed);
        ASSERT_TRUE(runUntil([this] { return lyrecast::bear::Arena::of(rt()) != nullptr; }, 1));
    }

    lyrecast::bear::Arena& arena() { return *lyrecast::bear::Arena::of(rt()); }
    lyrecast::Combat_Combatant& hero() { return *arena().Rezuze; }
    lyrecast::Combat_Combatant& boor() { return *arena().Opponent; }
    std::string heroState() { return hero().stateName(); }
    std::string boorState() { return boor().stateName(); }

    bool runUntilBoor(const std::string& state, double seconds = 30) {
        return runUntil([&] { return boorState() == state; }, seconds);
    }
};

struct BearRig : ::testing::Test, BearWorld {};

}  // namespace beartest
