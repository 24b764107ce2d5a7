// The three duels on the game's data, one rig over a family (the melee world,
// MeleeRig.h): DuelWorld<Arena> reaches the family's arena in the loaded
// scene, its two fighters and their states, and the outcome in the save. Each
// family's world adds only how its scene is loaded: BearWorld ("bearbattle",
// the arena built by battleStart 0.1 s after the start), WolfWorld (one of the
// three wolf scenes, the arena built by their start) and the bone soldier's
// world in its test (the capture remembered, 2 s of black first).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Particles.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/bear/BearBattle.h"
#include "game/combat/bear/BoorStates.h"
#include "game/combat/wolf/WolfBattle.h"
#include "game/combat/wolf/WolfStates.h"
#include "game/hero/RezuzeHealth.h"
#include "tests/game/combat/MeleeRig.h"

namespace meleetest {

template <class Arena>
struct DuelWorld : MeleeWorld {
    Arena& arena() { return *Arena::of(rt()); }
    lyrecast::Combat_Combatant& hero() { return *arena().Rezuze; }
    lyrecast::Combat_Combatant& foe() { return *arena().Opponent; }
    std::string heroState() { return hero().stateName(); }
    std::string foeState() { return foe().stateName(); }

    // Frames until the opponent is in the state (while the duel's scene runs).
    bool runUntilFoe(const std::string& state, double seconds = 30) {
        return runUntil([&] { return engine->scene() && Arena::of(rt()) && foeState() == state; }, seconds);
    }
    bool runUntilScene(const std::string& name, double seconds = 30) {
        return runUntil([&] { return engine->sceneName() == name; }, seconds);
    }
    // The outcome the duel wrote into the scene's own save branch.
    std::string result(const std::string& scene) {
        return engine->persistence().sceneBranch(scene).get("battleResult").stringOr("");
    }
    double savedHearts() { return engine->persistence().common().get(lyrecast::RezuzeHealth::kHealthKey).numberOr(-1); }
};

}  // namespace meleetest

namespace beartest {

struct BearWorld : meleetest::DuelWorld<lyrecast::bear::Arena> {
    // Loads the duel with the hero's saved hearts and runs until the arena is
    // built (the scene's battleStart, 0.1 s after its start).
    void loadBattle(int hearts = 5, std::uint64_t seed = 1) {
        loadWithHearts("bearbattle", hearts, seed);
        ASSERT_TRUE(runUntil([this] { return lyrecast::bear::Arena::of(rt()) != nullptr; }, 1));
    }
};

struct BearRig : ::testing::Test, BearWorld {};

}  // namespace beartest

namespace wolftest {

struct WolfWorld : meleetest::DuelWorld<lyrecast::wolfbattle::Arena> {
    // Loads the scene with the hero's saved hearts; the arena exists when the
    // scene's start has returned.
    void loadBattle(const std::string& scene, int hearts = 5, std::uint64_t seed = 1) {
        loadWithHearts(scene, hearts, seed);
        ASSERT_NE(lyrecast::wolfbattle::Arena::of(rt()), nullptr);
    }

    lyrecast::wolfbattle::BattleStage1& stage() {
        return dynamic_cast<lyrecast::wolfbattle::BattleStage1&>(*arena().state());
    }
    lyrecast::wolfbattle::WolfIdleState* idleWolf() {
        return foeState() == "idle" ? static_cast<lyrecast::wolfbattle::WolfIdleState*>(foe().state().get()) : nullptr;
    }
};

struct WolfRig : ::testing::Test, WolfWorld {};

}  // namespace wolftest
