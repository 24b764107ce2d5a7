// The bone-soldier duel over the game's data: the scene "bonesoldierbattle1"
// loaded with a remembered capture, its arena, stages and both outcomes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/bonesoldier/BoneSoldierBattle.h"
#include "game/combat/bonesoldier/BoneStates.h"
#include "game/hero/RezuzeKiller.h"
#include "tests/game/combat/BearRig.h"

namespace {

using namespace lyrecast;

struct BoneWorld : beartest::BearWorld {
    // The hero caught in `capture` with her hearts; runs until the arena is
    // built (2 s of black first).
    void loadBone(int hearts, const std::string& capture, std::uint64_t seed = 1) {
        makeEngine(seed);
        engine->persistence().common().set(RezuzeHealth::kHealthKey, hearts);
        engine->persistence().common().set(RezuzeKiller::kAdventureSceneKey, capture);
        engine->persistence().common().set(RezuzeKiller::kNodeKey, 4);
        engine->loadScene(bone::kScene);
        ASSERT_TRUE(runUntil([this] { return bone::Arena::of(rt()) != nullptr; }, 3));
    }
    bone::Arena& bArena() { return *bone::Arena::of(rt()); }
    Combat_Combatant& soldier() { return *bArena().Opponent; }
    Combat_Combatant& hero() { return *bArena().Rezuze; }
    std::string heroState() { return hero().stateName(); }
    std::string soldierState() { return soldier().stateName(); }
    bool runUntilSoldier(const std::string& state, double seconds = 30) {
        return runUntil([&] { return soldierState() == state; }, seconds);
    }
    std::string result() {
        return engine->persistence().sceneBranch(bone::kScene).get(bone::kResultKey).stringOr("");
    }
    std::string sceneName() { return engine->scene()->name(); }
};

struct BoneBattle : ::testing::Test, BoneWorld {};

TEST(BoneSoldierRules, AttackPatternFollowsTheHealth) {
    const std::vector<std::pair<int, int>> rows = {{5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6}};
    for (const auto& [health, pattern] : rows) EXPECT_EQ(bone::attackPatternFor(health), pattern) << health;
    for (int bad : {-1, 6}) {
        try {
            bone::attackPatternFor(bad);
            ADD_FAILURE() << bad;
        } catch (const zorv::GameError& e) {
            EXPECT_STREQ(e.what(), "Invalid Bone health");
        }
    }
}

TEST(BoneSoldierRules, HitAndCollapseAnimationsAreDrawnInThirds) {
    EXPECT_EQ(bone::pickOfThree(0.9), 0u);
    EXPECT_EQ(bone::pickOfThree(0.66), 1u);
    EXPECT_EQ(bone::pickOfThree(0.5), 1u);
    EXPECT_EQ(bone::pickOfThree(0.33), 2u);
    EXPECT_EQ(bone::pickOfThree(0.0), 2u);
}

TEST_F(BoneBattle, OpensBlackWithTheIntroAndTheCombatCueAtPatternThree) {
    loadBone(5, "fixturecapture");
    EXPECT_GE(now(), 2.0);
    EXPECT_EQ(heroState(), "intro");
    EXPECT_EQ(engine->audio().currentCue(), "TheBoneCombat");
    EXPECT_EQ(engine->audio().getParameter("attackPattern"), 3);
    EXPECT_EQ(soldier().health, 3);
    EXPECT_FALSE(engine->persistence().sceneBranch(bone::kScene).get(bone::kInitiallyHitKey).boolOr(true));
    EXPECT_FALSE(engine->persistence().commonVolatile().get("resetMusic").boolOr(true));
}

TEST_F(BoneBattle, DidHitBoneByStateAndPosition) {
    loadBone(5, "fixturecapture");
    Combat_Combatant& b = soldier();
    bArena().setState(nullptr);
    struct Row {
        const char* position;
        CombatStatePtr state;
        bool hit;
    };
    const std::vector<Row> rows = {
        {"up", std::make_shared<bone::BoneVulnerable>(true, true), false},
        {"down", std::make_shared<bone::BoneVulnerable>(true, true), true},
        {"down", std::make_shared<bone::BoneLRAttackState>(), false},
        {"down", std::make_shared<bone::BoneIdleState>(), false},
        {"down", std::make_shared<bone::BoneAttackState>(), false},  // charging: not open
    };
    for (const auto& row : rows) {
        b.changeState(row.state);
        bone::setBonePosition(b, row.position);
        EXPECT_EQ(bone::didHitBone(b, "R"), row.hit) << row.position << " " << row.state->name;
        EXPECT_EQ(bone::didHitBone(b, "L"), row.hit);
    }
}

TEST_F(BoneBattle, EasyModeAlternatesStagesOneAndTwo) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    std::vector<int> seen{bArena().stateIndex};
    for (int i = 0; i < 5; ++i) {
        bArena().setNextState();
        seen.push_back(bArena().stateIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST_F(BoneBattle, SeededRandomOrderNeverGivesTheFinalStage) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        BoneWorld w;
        w.loadBone(5, "fixturecapture", seed);
        for (int i = 0; i < 60; ++i) {
            w.bArena().setRandomState();
            seen.insert(w.bArena().stateIndex);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

// Stage 1: the single swing is blocked, the soldier stays dazed for 3 s, and
// a swing then wounds it: a blood mark, the count at 2, a new stage.
TEST_F(BoneBattle, ABlockedLastSwingDazesTheSoldierAndASwingWoundsIt) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    ASSERT_TRUE(runUntilSoldier("attackLR", 10));
    pressDefend();
    ASSERT_TRUE(runUntilSoldier("vulnerable", 5));
    EXPECT_EQ(heroState(), "defend");
    const double dazedAt = now();
    releaseDefend();
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 3));
    run(0.5);
    pressAttack();
    releaseAttack();
    ASSERT_TRUE(runUntilSoldier("minorRecover", 3));
    EXPECT_LT(now() - dazedAt, 3.0);
    EXPECT_EQ(soldier().health, 2);
    EXPECT_EQ(bArena().bloodIndex, 2);
    EXPECT_EQ(scene().get("BloodFX1").getAnimation(), "bloodHit1");
    // The instant walk back hands over to the next stage from its own start.
    ASSERT_TRUE(runUntil([&] { return bArena().stateIndex == 2; }, 3));
    EXPECT_TRUE(bone::bonePosition(soldier()) == "up");
}

TEST_F(BoneBattle, AnUnansweredDazeEndsAfterThreeSeconds) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    ASSERT_TRUE(runUntilSoldier("attackLR", 10));
    pressDefend();
    ASSERT_TRUE(runUntilSoldier("vulnerable", 5));
    const double dazedAt = now();
    ASSERT_TRUE(runUntil([&] { return bArena().stateIndex == 2; }, 8));
    // The recovery 3 s after the block, then the dazed loop's end and the wake-up.
    EXPECT_GE(now() - dazedAt, 3.0);
    EXPECT_LE(now() - dazedAt, 3.0 + 0.5 + 0.6 + 0.1);
}

// The final stage: the charged strike kills; "collapse" twice leaves -1 and
// "victory" comes 2 s after the collapse.
TEST_F(BoneBattle, TheChargedFinalBlowCountsTwiceAndWins) {
    loadBone(5, "fixturecapture");
    soldier().health = 1;
    bArena().startStage(6);
    ASSERT_TRUE(runUntilSoldier("finalVulnerable", 1));
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    pressAttack();
    run(0.1);
    EXPECT_EQ(heroState(), "attackT");
    releaseAttack();
    ASSERT_TRUE(runUntilSoldier("collapse", 5));
    ASSERT_TRUE(runUntil([&] { return soldier().health == -1; }, 5));
    const double collapsedAt = now();
    pressAttack();  // after the kill: nothing
    releaseAttack();
    EXPECT_NE(heroState(), "attackT");
    ASSERT_TRUE(runUntil([&] { return result() == "victory"; }, 5));
    EXPECT_NEAR(now() - collapsedAt, 2.0, 0.1);
    ASSERT_TRUE(runUntil([&] { return sceneName() == "fixturecapture"; }, 5));
}

// One heart: she falls at the first wound, the soldier finishes its move and
// poses, and 3 s later the one switch to the cabin follows.
TEST_F(BoneBattle, AtOneHeartTheFallLeadsOnceToTheCabin) {
    loadBone(1, "fixturecapture");
    ASSERT_TRUE(runUntil([&] { return bArena().finalStageSet(); }, 40));
    EXPECT_EQ(heroState(), "recover");
    ASSERT_TRUE(runUntilSoldier("victory", 10));
    const double posedAt = now() + 1.5;
    ASSERT_TRUE(runUntil([&] { return result() == "defeat"; }, 10));
    EXPECT_NEAR(now() - posedAt, 3.0, 0.2);
    int switches = 0;
    std::string last;
    for (int i = 0; i < 300 && last != "estate"; ++i) {
        engine->frame();
        if (sceneName() != last) {
            last = sceneName();
            ++switches;
        }
    }
    EXPECT_EQ(last, "estate");
    EXPECT_EQ(switches, 2);  // the battle scene, then the cabin
}

TEST_F(BoneBattle, CaughtInTheLowRidgeLineADefeatGoesBackThere) {
    loadBone(1, RezuzeKiller::kNoCabinScene);
    ASSERT_TRUE(runUntil([&] { return result() == "defeat"; }, 60));
    ASSERT_TRUE(runUntil([&] { return sceneName() == RezuzeKiller::kNoCabinScene; }, 5));
}

TEST_F(BoneBattle, TheShieldNeverStopsTheChargedStrike) {
    loadBone(5, "fixturecapture");
    bArena().startStage(4);
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    ASSERT_TRUE(runUntilSoldier("attack", 3));
    run(0.1);
    pressDefend();  // before the dodge window: the shield
    run(0.1);
    EXPECT_EQ(heroState(), "defend");
    ASSERT_TRUE(runUntil([&] { return heroState() == "recover"; }, 5));
    EXPECT_EQ(hero().health, 4);
    EXPECT_TRUE(hero().invincible);
    releaseDefend();
    ASSERT_TRUE(runUntil([&] { return bArena().stateIndex != 4 || soldierState() == "walkUp"; }, 5));
}

}  // namespace
