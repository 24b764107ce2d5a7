// The wolf duel on the game's data (the melee rig, MeleeRig.h): one of the
// three wolf battle scenes (or "fixturewolf") loaded and the arena reached
// once WolfBattle_start has built it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/wolf/WolfBattle.h"
#include "game/combat/wolf/WolfStates.h"
#include "game/hero/RezuzeHealth.h"
#include "tests/game/combat/MeleeRig.h"

namespace wolftest {

struct WolfWorld : meleetest::MeleeWorld {
    // Loads the scene with the hero's saved hearts; the arena exists when the
    // scene's start has returned.
    void loadBattle(const std::string& scene, int hearts = 5, std::uint64_t seed = 1) {
        loadWithHearts(scene, hearts, seed);
        ASSERT_NE(lyrecast::wolfbattle::Arena::of(rt()), nullptr);
    }

    lyrecast::wolfbattle::Arena& arena() { return *lyrecast::wolfbattle::Arena::of(rt()); }
    lyrecast::wolfbattle::BattleStage1& stage() {
        return dynamic_cast<lyrecast::wolfbattle::BattleStage1&>(*arena().state());
    }
    lyrecast::Combat_Combatant& hero() { return *arena().Rezuze; }
    lyrecast::Combat_Combatant& wolf() { return *arena().Opponent; }
    std::string heroState() { return hero().stateName(); }
    std::string wolfState() { return wolf().stateName(); }
    lyrecast::wolfbattle::WolfIdleState* idleWolf() {
        return wolfState() == "idle" ? static_cast<lyrecast::wolfbattle::WolfIdleState*>(wolf().state().get())
                                     : nullptr;
    }
    std::string result(const std::string& scene) {
        return engine->persistence().sceneBranch(scene).get("battleResult").stringOr("");
    }

    bool runUntilWolf(const std::string& state, double seconds = 30) {
        return runUntil([&] { return engine->scene() && lyrecast::wolfbattle::Arena::of(rt()) && wolfState() == state; },
                        seconds);
    }
    bool runUntilScene(const std::string& name, double seconds = 30) {
        return runUntil([&] { return engine->sceneName() == name; }, seconds);
    }
    double savedHearts() { return engine->persistence().common().get(lyrecast::RezuzeHealth::kHealthKey).numberOr(-1); }
};

struct WolfRig : ::testing::Test, WolfWorld {};

}  // namespace wolftest
