// The bone-soldier duel over the game's data: the scene "bonesoldierbattle1"
// loaded with a remembered capture, its arena, stages and both outcomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Particles.h"
#include "engine/Errors.h"
#include "engine/InputScript.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/bonesoldier/BoneSoldierBattle.h"
#include "game/combat/bonesoldier/BoneStates.h"
#include "game/hero/RezuzeKiller.h"
#include "tests/game/combat/CarefulPlayer.h"
#include "tests/game/combat/DuelRig.h"

namespace {

using namespace lyrecast;

struct BoneWorld : meleetest::DuelWorld<bone::Arena> {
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
    std::string result() { return DuelWorld::result(bone::kScene); }
    std::string sceneName() { return engine->scene()->name(); }
    bool inBattle() { return engine->sceneName() == bone::kScene && bone::Arena::of(rt()) != nullptr; }
    meleetest::DuelView duel() {
        return {
            .running = [this] { return inBattle(); },
            .heroState = [this] { return heroState(); },
            .foeState = [this] { return foeState(); },
            .foeDown = [this] { return isDown(bone::kBone, foe()); },
            .canDodge = [this] { return arena().canDodge() && strikeComing(); },
            .foeOpen = [this] { return bone::didHitBone(foe(), "R") || foeState() == "finalVulnerable"; },
        };
    }
    // The charging soldier has been told to strike: the blow comes at the end
    // of its charging loop. Her sidestep does not hold, so she takes it now.
    bool strikeComing() {
        const MeleeStage* stage = arena().state().get();
        return foeState() == "attack" && stage && stage->actions.nextAction() == "chargedAttack" &&
               !stage->actions.pending();
    }
    // The fresh smash sparks ("SmashSparks": 15 at a blow) within `radius`
    // of the point.
    int sparksAt(const zorv::Vector3& at, double radius = 3) {
        int n = 0;
        for (const zorv::Particle* p : scene().particles().particles()) {
            const zorv::Vector3 d = p->vPosition - at;
            if (p->startColour == kSparkColour && p->age() < 0.1 && d.x * d.x + d.y * d.y < radius * radius) ++n;
        }
        return n;
    }
    // The arena with a stage that does nothing by itself: the shared stage
    // rules without a pattern.
    std::shared_ptr<bone::BoneStage> quietStage() {
        auto stage = std::make_shared<bone::BoneStage>(arena());
        arena().setState(stage);
        return stage;
    }
    zorv::Vector3 heroAt(double dx, double dy) { return hero().getPosition() + zorv::Vector3{dx, dy, 0}; }
    static constexpr zorv::Colour kSparkColour{225, 235, 255, 255};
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
    EXPECT_EQ(foe().health, 3);
    EXPECT_FALSE(engine->persistence().sceneBranch(bone::kScene).get(bone::kInitiallyHitKey).boolOr(true));
    EXPECT_FALSE(engine->persistence().common().get("resetMusic").boolOr(true));
}

TEST_F(BoneBattle, DidHitBoneByStateAndPosition) {
    loadBone(5, "fixturecapture");
    Combat_Combatant& b = foe();
    arena().setState(nullptr);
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
        setPositionOf(bone::kBone, b, row.position);
        EXPECT_EQ(bone::didHitBone(b, "R"), row.hit) << row.position << " " << row.state->name;
        EXPECT_EQ(bone::didHitBone(b, "L"), row.hit);
    }
}

TEST_F(BoneBattle, EasyModeAlternatesStagesOneAndTwo) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    std::vector<int> seen{arena().stateIndex};
    for (int i = 0; i < 5; ++i) {
        arena().setNextState();
        seen.push_back(arena().stateIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST_F(BoneBattle, SeededRandomOrderNeverGivesTheFinalStage) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        BoneWorld w;
        w.loadBone(5, "fixturecapture", seed);
        for (int i = 0; i < 60; ++i) {
            w.arena().setRandomState();
            seen.insert(w.arena().stateIndex);
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

// Stage 1: the single swing is blocked, the soldier stays dazed for 3 s, and
// a swing then wounds it: a blood mark, the count at 2, a new stage.
TEST_F(BoneBattle, ABlockedLastSwingDazesTheSoldierAndASwingWoundsIt) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    ASSERT_TRUE(runUntilFoe("attackLR", 10));
    pressDefend();
    ASSERT_TRUE(runUntilFoe("vulnerable", 5));
    EXPECT_EQ(heroState(), "defend");
    const double dazedAt = now();
    releaseDefend();
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 3));
    run(0.5);
    pressAttack();
    releaseAttack();
    ASSERT_TRUE(runUntilFoe("minorRecover", 3));
    EXPECT_LT(now() - dazedAt, 3.0);
    EXPECT_EQ(foe().health, 2);
    EXPECT_EQ(arena().bloodIndex, 2);
    EXPECT_EQ(scene().get("BloodFX1").getAnimation(), "bloodHit1");
    // The instant walk back hands over to the next stage from its own start.
    ASSERT_TRUE(runUntil([&] { return arena().stateIndex == 2; }, 3));
    EXPECT_TRUE(positionOf(bone::kBone, foe()) == "up");
}

TEST_F(BoneBattle, AnUnansweredDazeEndsAfterThreeSeconds) {
    loadBone(5, RezuzeKiller::kNoCabinScene);
    ASSERT_TRUE(runUntilFoe("attackLR", 10));
    pressDefend();
    ASSERT_TRUE(runUntilFoe("vulnerable", 5));
    const double dazedAt = now();
    ASSERT_TRUE(runUntil([&] { return arena().stateIndex == 2; }, 8));
    // The recovery 3 s after the block, then the dazed loop's end and the wake-up.
    EXPECT_GE(now() - dazedAt, 3.0);
    EXPECT_LE(now() - dazedAt, 3.0 + 0.5 + 0.6 + 0.1);
}

// The final stage: the charged strike kills; "collapse" twice leaves -1 and
// "victory" comes 2 s after the collapse; the victory goes back to the scene
// of the capture, the low ridge line included.
TEST(BoneSoldierFinalBlow, TheChargedFinalBlowCountsTwiceAndWins) {
    for (const std::string capture : {"fixturecapture", RezuzeKiller::kNoCabinScene}) {
        SCOPED_TRACE(capture);
        BoneWorld w;
        w.loadBone(5, capture);
        w.foe().health = 1;
        w.arena().startStage(6);
        ASSERT_TRUE(w.runUntilFoe("finalVulnerable", 1));
        ASSERT_TRUE(w.runUntil([&] { return w.heroState() == "idle"; }, 5));
        w.pressAttack();
        w.run(0.1);
        EXPECT_EQ(w.heroState(), "attackT");
        w.releaseAttack();
        ASSERT_TRUE(w.runUntilFoe("collapse", 5));
        ASSERT_TRUE(w.runUntil([&] { return w.foe().health == -1; }, 5));
        const double collapsedAt = w.now();
        w.pressAttack();  // after the kill: nothing
        w.releaseAttack();
        EXPECT_NE(w.heroState(), "attackT");
        ASSERT_TRUE(w.runUntil([&] { return w.result() == "victory"; }, 5));
        EXPECT_NEAR(w.now() - collapsedAt, 2.0, 0.1);
        ASSERT_TRUE(w.runUntil([&] { return w.sceneName() == capture; }, 5));
    }
}

// One heart: she falls at the first wound, the soldier finishes its move and
// poses, and 3 s later the one switch to the cabin follows.
TEST_F(BoneBattle, AtOneHeartTheFallLeadsOnceToTheCabin) {
    loadBone(1, "fixturecapture");
    ASSERT_TRUE(runUntil([&] { return arena().finalStageSet(); }, 40));
    EXPECT_EQ(heroState(), "recover");
    ASSERT_TRUE(runUntilFoe("victory", 10));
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
    arena().startStage(4);
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    ASSERT_TRUE(runUntilFoe("attack", 3));
    run(0.1);
    pressDefend();  // before the dodge window: the shield
    run(0.1);
    EXPECT_EQ(heroState(), "defend");
    ASSERT_TRUE(runUntil([&] { return heroState() == "recover"; }, 5));
    EXPECT_EQ(hero().health, 4);
    EXPECT_TRUE(hero().invincible);
    releaseDefend();
    ASSERT_TRUE(runUntil([&] { return arena().stateIndex != 4 || foeState() == "walkUp"; }, 5));
}

// The attack and defend buttons under the shared stage rules, from the
// hero's state (and the soldier's, and the dodge window) to what she does.
TEST_F(BoneBattle, TheButtonsSwingBlockDodgeOrBufferByTheHerosState) {
    loadBone(5, "fixturecapture");
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    enum class Hero { Idle, Swinging, Hit, Shield, HitWithShieldBuffered };
    enum class Press { Attack, Defend, ReleaseDefend };
    struct Row {
        const char* label;
        Hero hero;
        bool openSoldier;  // the soldier's charged strike has landed on her
        bool window;
        Press press;
        const char* heroAfter;
        const char* animation;  // her animation just after ("" any)
        bool replaced;          // a new state at once
        bool shieldBuffered;
        const char* then;  // the state her current one leads to ("" not checked)
    };
    const Row rows[] = {
        {"a swing at the open soldier cuts her hit reaction", Hero::Hit, true, false, Press::Attack, "attack",
         "attackRL", true, false, ""},
        {"idle: a swing with wind-up", Hero::Idle, false, false, Press::Attack, "attack", "gotochargeR", true, false,
         ""},
        {"swinging: the follow-up", Hero::Swinging, false, false, Press::Attack, "attack", "", false, false,
         "attack"},
        {"hit: the swing is buffered", Hero::Hit, false, false, Press::Attack, "recover", "", false, false, "attack"},
        {"idle: the shield", Hero::Idle, false, false, Press::Defend, "defend", "", true, false, ""},
        {"idle, window open: the sidestep", Hero::Idle, false, true, Press::Defend, "dodge", "", true, false, ""},
        {"swinging, window open: the sidestep cuts the swing", Hero::Swinging, false, true, Press::Defend, "dodge",
         "", true, false, ""},
        {"hit: the shield is buffered", Hero::Hit, false, false, Press::Defend, "recover", "", false, true, "defend"},
        {"the raised shield is lowered", Hero::Shield, false, false, Press::ReleaseDefend, "defend", "", false, false,
         "idle"},
        {"a buffered shield is dropped", Hero::HitWithShieldBuffered, false, false, Press::ReleaseDefend, "recover",
         "", false, false, "idle"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto stage = quietStage();
        hero().health = 5;
        hero().invincible = false;
        hero().changeState(std::make_shared<Combat_RezuzeIdleState>(rt()));
        foe().changeState(std::make_shared<bone::BoneIdleState>());
        setPositionOf(bone::kBone, foe(), "up");
        arena().DefendIcon->setDodge(false);
        if (row.openSoldier) {
            auto strike = std::make_shared<bone::BoneAttackState>();
            foe().changeState(strike);
            strike->attack(false);
            ASSERT_TRUE(runUntil([&] { return strike->isVulnerable(); }, 6));
            ASSERT_EQ(heroState(), "recover") << "the strike has hit her";
        } else if (row.hero == Hero::Swinging) {
            hero().changeState(std::make_shared<Combat_RezuzeAttackState>(rt(), "R", true));
        } else if (row.hero == Hero::Hit || row.hero == Hero::HitWithShieldBuffered) {
            hero().changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt(), hero().health));
            if (row.hero == Hero::HitWithShieldBuffered) stage->onUserStartDefend();
        } else if (row.hero == Hero::Shield) {
            hero().changeState(std::make_shared<Combat_RezuzeDefendState>(rt()));
            run(0.3);
        }
        arena().DefendIcon->setDodge(row.window);
        const CombatStatePtr before = hero().state();
        switch (row.press) {
            case Press::Attack: stage->onUserStartAttack(); break;
            case Press::Defend: stage->onUserStartDefend(); break;
            case Press::ReleaseDefend: stage->onUserStopDefend(); break;
        }
        EXPECT_EQ(heroState(), row.heroAfter);
        EXPECT_EQ(hero().state() != before, row.replaced);
        if (*row.animation) {
            engine->frame();
            EXPECT_EQ(scene().get("Rezuze").getAnimation(), row.animation);
        }
        EXPECT_EQ(arena().rules->shieldBuffered(), row.shieldBuffered);
        if (*row.then) {
            const CombatStatePtr now = hero().state();
            ASSERT_TRUE(runUntil([&] { return hero().state() != now; }, 4));
            EXPECT_EQ(heroState(), row.then);
        }
    }
}

// The soldier's blows against the hero: the shield stops side swings only,
// and the sparks come after a block or the hit that takes her last heart,
// never after a hit that leaves her invincible, nor after a sidestep.
TEST(BoneSoldierStrikes, TheShieldStopsSideSwingsAndSparksFollowOnlyWhenSheIsNotInvincible) {
    enum class Hero { Idle, Shield, Sidestep, Invincible };
    struct Row {
        const char* label;
        int hearts;
        Hero hero;
        const char* direction;
        const char* heroAfter;
        int heartsAfter;
        bool sparks, shake, soldierOpenFor4s, fallen;  // shake: every hit shakes the camera
    };
    const Row rows[] = {
        {"a blocked side swing", 5, Hero::Shield, "L", "defend", 5, true, false, false, false},
        {"a side swing hits at five hearts", 5, Hero::Idle, "L", "recover", 4, false, true, false, false},
        {"a side swing hits at two hearts", 2, Hero::Idle, "L", "recover", 1, false, true, false, false},
        {"the last heart", 1, Hero::Idle, "L", "recover", 0, true, true, false, true},
        {"the shield never stops a charged strike", 5, Hero::Shield, "T", "recover", 4, false, true, false, false},
        {"a sidestep meets the charged strike", 5, Hero::Sidestep, "T", "dodge", 5, false, false, true, false},
        {"an invincible hero is not hurt", 5, Hero::Invincible, "L", "idle", 5, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        BoneWorld w;
        w.loadBone(row.hearts, "fixturecapture");
        ASSERT_TRUE(w.runUntil([&] { return w.heroState() == "idle"; }, 5));
        auto stage = std::make_shared<bone::BattleStage4>(w.arena());
        w.arena().setState(stage);
        stage->actions.stop();
        if (row.hero == Hero::Shield) {
            w.hero().changeState(std::make_shared<Combat_RezuzeDefendState>(w.rt()));
            w.run(0.3);
        } else if (row.hero == Hero::Sidestep) {
            w.hero().changeState(std::make_shared<Combat_RezuzeDodgeState>(w.rt()));
        } else if (row.hero == Hero::Invincible) {
            w.hero().invincible = true;
        }
        const zorv::Vector3 sparkAt = w.heroAt(2, 14);
        w.foe().onAttack(w.foe(), row.direction);
        EXPECT_EQ(w.heroState(), row.heroAfter);
        EXPECT_EQ(w.hero().health, row.heartsAfter);
        w.engine->frame();
        EXPECT_EQ(w.sparksAt(sparkAt) > 0, row.sparks) << w.sparksAt(sparkAt);
        EXPECT_EQ(w.scene().getAs<zorv::Camera>("MainCamera").increasedShakeIntensity() > 0, row.shake);
        EXPECT_EQ(stage->actions.nextAction() == "recover" && stage->actions.pending(), row.soldierOpenFor4s);
        EXPECT_EQ(w.arena().finalStageSet(), row.fallen);
    }
}

// A swing of hers that reaches the soldier: it connects only where
// didHitBone says so; otherwise, while the soldier is forward, its shield
// sparks (not while it walks forward or reels); while it stands back nothing.
TEST_F(BoneBattle, TheHerosSwingWoundsStrikesTheShieldOrMissesTheSoldier) {
    loadBone(5, "fixturecapture");
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    struct Row {
        const char* label;
        std::function<CombatStatePtr()> make;
        bool down;
        const char* soldierAfter;
        bool wound, shieldSparks;
    };
    const Row rows[] = {
        {"dazed: wounded", [] { return std::make_shared<bone::BoneVulnerable>(true, true); }, true, "minorRecover",
         true, false},
        {"swinging: its shield", [] { return std::make_shared<bone::BoneLRAttackState>(); }, true, "attackLR", false,
         true},
        {"idle in front: its shield", [] { return std::make_shared<bone::BoneIdleState>(); }, true, "idle", false,
         true},
        {"walking forward: nothing", [] { return std::make_shared<bone::BoneWalkDown>(); }, true, "walkDown", false,
         false},
        {"standing back: nothing", [] { return std::make_shared<bone::BoneVulnerable>(true, true); }, false,
         "vulnerable", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto stage = quietStage();
        foe().health = 3;
        foe().changeState(row.make());
        setPositionOf(bone::kBone, foe(), row.down ? "down" : "up");
        const zorv::Vector3 blockAt = scene().get("BlockFX").getPosition() + zorv::Vector3{-3.5, 15, 0};
        const zorv::Vector3 smashAt = heroAt(8, 18);
        stage->onRezuzeAttack(hero(), "R");
        engine->frame();
        EXPECT_EQ(foeState(), row.soldierAfter);
        EXPECT_EQ(foe().health, row.wound ? 2 : 3);
        EXPECT_EQ(sparksAt(smashAt) > 0, row.wound);
        EXPECT_EQ(sparksAt(blockAt, 5) > 0, row.shieldSparks);
        run(1.0);  // the sparks die out
    }
}

// Stage 5: two side swings; a blocked second one makes the soldier withdraw
// without ending the stage and charge 3 s later. Unblocked, the stage ends
// with the walk back and no charge.
TEST(BoneSoldierStageFive, ABlockedSecondSwingIsFollowedByTheChargeAnUnblockedOneEndsTheStage) {
    for (const bool block : {true, false}) {
        SCOPED_TRACE(block ? "blocked" : "unblocked");
        BoneWorld w;
        w.loadBone(5, "fixturecapture");
        ASSERT_TRUE(w.runUntil([&] { return w.heroState() == "idle"; }, 5));
        w.arena().startStage(5);
        const std::shared_ptr<MeleeStage> stage = w.arena().state();
        auto& stage5 = dynamic_cast<bone::BattleStage5&>(*stage);
        meleetest::DuelView view = w.duel();
        view.canDodge = [] { return false; };
        view.foeOpen = [] { return false; };
        meleetest::CarefulPlayer blocker(w, view);
        bool charged = false;
        ASSERT_TRUE(w.runUntil(
            [&] {
                if (block) blocker.step();
                charged = charged || w.foeState() == "attack";
                return w.foeState() == "walkUp";
            },
            15));
        EXPECT_EQ(stage5.attackIndex, 3);
        const bool endsPattern = static_cast<bone::BoneWalkUp&>(*w.foe().state()).endPattern;
        if (!block) {
            EXPECT_TRUE(endsPattern);
            EXPECT_NE(w.arena().state(), stage);
            EXPECT_FALSE(charged);
            continue;
        }
        EXPECT_FALSE(endsPattern) << "the withdrawal keeps the stage";
        EXPECT_EQ(w.arena().state(), stage);
        if (blocker.shieldHeld) w.releaseDefend();
        ASSERT_TRUE(w.runUntilFoe("attack", 3));
        const double chargeAt = w.now();
        EXPECT_EQ(stage5.actions.nextAction(), "chargedAttack");
        // Not dodged: the strike hits her, the soldier recovers and walks back.
        ASSERT_TRUE(w.runUntil([&] { return w.heroState() == "recover"; }, 6));
        EXPECT_GE(w.now() - chargeAt, 3.0 - 1e-6);
        EXPECT_EQ(w.hero().health, 4);
        ASSERT_TRUE(w.runUntil([&] { return w.arena().state() != stage; }, 6));
    }
}

// The dodge window of the charged strike: a press inside it sidesteps. Her
// sidestep does not hold, so it must still be under way when the blow lands:
// then the soldier stays open for 4 s, recovers and walks back unhurt, ending
// the stage. A sidestep taken as the window opens is over before the blow,
// which hits her; the soldier then recovers at once. (A press before the
// window raises the shield: TheShieldNeverStopsTheChargedStrike.)
TEST(BoneSoldierDodge, ASidestepLandingInTheBlowLeavesTheSoldierOpenForFourSeconds) {
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "as the blow comes" : "as the window opens");
        BoneWorld w;
        w.loadBone(5, "fixturecapture");
        ASSERT_TRUE(w.runUntil([&] { return w.heroState() == "idle"; }, 5));
        w.arena().startStage(4);
        const std::shared_ptr<MeleeStage> stage = w.arena().state();
        ASSERT_TRUE(w.runUntilFoe("attack", 3));
        EXPECT_FALSE(w.arena().canDodge());
        ASSERT_TRUE(w.runUntil([&] { return w.arena().canDodge() && (!late || w.strikeComing()); }, 5));
        w.pressDefend();
        w.engine->frame();
        w.releaseDefend();
        EXPECT_EQ(w.heroState(), "dodge");
        auto& strike = static_cast<bone::BoneAttackState&>(*w.foe().state());
        ASSERT_TRUE(w.runUntil([&] { return strike.isVulnerable(); }, 5));
        const double landedAt = w.now();
        EXPECT_FALSE(w.arena().canDodge()) << "the dodge sign is withdrawn after the strike";
        EXPECT_EQ(w.hero().health, late ? 5 : 4);
        EXPECT_EQ(stage->actions.nextAction() == "recover" && stage->actions.pending(), late);
        EXPECT_TRUE(bone::didHitBone(w.foe(), "R"));
        ASSERT_TRUE(w.runUntil([&] { return w.arena().state() != stage; }, 8));
        if (late)
            EXPECT_GE(w.now() - landedAt, 4.0);
        else
            EXPECT_LT(w.now() - landedAt, 2.0);
        EXPECT_EQ(w.foe().health, 3);
    }
}

// The issue's road from the capture fixture: caught with the sword drawn, she
// is sent through black into the duel, where a careful player blocks the side
// swings, dodges the charged strikes and swings only at an open soldier; then
// the kill and the way back to her node. Played with seeds 1 and 2 (two
// orders of stages: seed 1's has no blocked last swing before the third
// wound, seed 2's has both a blocked last swing and a dodged charged strike).
// Seed 1's presses, written down (LYRECAST_PRINT_SCRIPT=1 prints them), are
// the runner's data/input/bonesoldier.txt after its two capture lines.
struct CaptureRoad : BoneWorld {
    int chainDazes = 0, dodgedDazes = 0;
    void play(std::uint64_t seed) {
        makeEngine(seed);
        zorv::InputScript::parse("at 1.0 doubletap node 4\nat 5.0 tilt 270\n", "test").schedule(*engine);
        engine->loadScene("fixturecapture");
        ASSERT_TRUE(runUntil([&] { return engine->sceneName() == bone::kScene; }, 12));
        EXPECT_TRUE(engine->log().contains("scene", "caught"));
        EXPECT_TRUE(engine->log().contains("fade", "fade to bonesoldierbattle1 through Black"));
        // Black for 2 s: no arena, no cue.
        const double switched = engineTime();
        ASSERT_TRUE(runUntil([&] { return bone::Arena::of(rt()) != nullptr; }, 3));
        EXPECT_NEAR(engineTime() - switched, 2.0, 0.1);
        EXPECT_EQ(engine->audio().currentCue(), "TheBoneCombat");
        EXPECT_EQ(engine->audio().getParameter("attackPattern"), 3);
        EXPECT_FALSE(engine->persistence().sceneBranch(bone::kScene).get(bone::kInitiallyHitKey).boolOr(true));

        meleetest::CarefulPlayer player(*this, duel());
        struct Wound {
            int healthAfter;
            bool bloodMark, starEmptied;
        };
        std::vector<Wound> wounds;
        std::vector<int> stages{arena().stateIndex};
        const MeleeStage* lastStage = arena().state().get();
        bool openAfterDodge = false;
        double collapsedAt = -1, wonAt = -1;
        int soldierHealth = foe().health;
        std::string last;
        const bool done = runUntil(
            [&] {
                if (!inBattle()) return true;
                player.step();
                const std::string b = foeState();
                const MeleeStage* stage = arena().state().get();
                if (stage != lastStage) {
                    stages.push_back(arena().stateIndex);
                    lastStage = stage;
                }
                // A blocked last swing: dazed, with the recovery pending (3 s).
                if (b == "vulnerable" && last != "vulnerable") {
                    EXPECT_EQ(stage->actions.nextAction(), "recover");
                    EXPECT_TRUE(stage->actions.pending());
                    ++chainDazes;
                }
                // A dodged charged strike: open, with the recovery pending (4 s).
                const bool open = b == "attack" && stage->actions.nextAction() == "recover" && stage->actions.pending();
                if (open && !openAfterDodge) ++dodgedDazes;
                openAfterDodge = open;
                for (; soldierHealth > foe().health; --soldierHealth) {
                    const int n = arena().bloodIndex - 1;
                    int empty = 0;
                    for (int k = 1; k <= 3; ++k)
                        empty += scene().get("BoneHealth" + std::to_string(k)).getAnimation() == "healthStarEmpty";
                    const zorv::Entity* mark = scene().find("BloodFX" + std::to_string(n));
                    wounds.push_back({foe().health,
                                      mark && mark->getAnimation() == "bloodHit" + std::to_string(n),
                                      empty == 3 - std::max(foe().health, 0)});
                }
                if (b == "collapse" && collapsedAt < 0) collapsedAt = -2;  // the collapse animation runs
                if (collapsedAt == -2 && foe().health == -1) collapsedAt = now();
                if (wonAt < 0 && result() == "victory") {
                    wonAt = now();
                    // She sheathes the sword (the device laid flat), or she would
                    // draw it again on her capture node.
                    player.tilt(0);
                }
                last = b;
                return false;
            },
            170);
        ASSERT_TRUE(done);
        if (seed == 1) player.printWhenAsked();
        ASSERT_EQ(wounds.size(), 4u) << ::testing::PrintToString(stages);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(wounds[i].bloodMark) << i;  // the scene has three marks
        EXPECT_EQ(wounds[0].healthAfter, 2);
        EXPECT_EQ(wounds[1].healthAfter, 1);
        for (const Wound& w : wounds) EXPECT_TRUE(w.starEmptied) << w.healthAfter;
        EXPECT_EQ(wounds[3].healthAfter, -1) << "the final blow counts twice";
        EXPECT_NEAR(wonAt - collapsedAt, 2.0, 0.1);
        ASSERT_TRUE(runUntil([&] { return sceneName() == "fixturecapture"; }, 5));
        EXPECT_EQ(result(), "victory");
        EXPECT_TRUE(engine->log().contains("fade", "fade to fixturecapture through Black"));
        run(0.5);
        const std::vector<std::string> fades = engine->log().texts("fade");
        EXPECT_EQ(std::count(fades.begin(), fades.end(), "fade to bonesoldierbattle1 through Black"), 1)
            << "not caught again";
        EXPECT_EQ(scene().getAs<zorv::Walker>("TU_Rezuze").currentNode(), 4) << "on the node of her capture";
        EXPECT_FALSE(engine->persistence().sceneBranch(bone::kScene).get(bone::kInitiallyHitKey).boolOr(true));
    }
};

TEST(BoneSoldierRoad, FromTheCaptureAScriptedFightKillsTheSoldierAndSheStandsOnHerNodeAgain) {
    int chainDazes = 0, dodgedDazes = 0;
    for (const std::uint64_t seed : {1, 2}) {
        SCOPED_TRACE(seed);
        CaptureRoad road;
        road.play(seed);
        chainDazes += road.chainDazes;
        dodgedDazes += road.dodgedDazes;
    }
    EXPECT_GE(chainDazes, 1) << "a blocked last swing dazes the soldier";
    EXPECT_GE(dodgedDazes, 1) << "a dodged charged strike leaves it open";
}

}  // namespace
