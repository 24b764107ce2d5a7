// The shared melee protocol: press buffering, the strike rules, the stage
// switch inside a press, the stage's own timers and the final stage, a second
// finger on the buttons, and each duel's music hand-over at its switch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/MeleeRules.h"
#include "game/hero/RezuzeKiller.h"
#include "tests/game/combat/DuelRig.h"

namespace {

using lyrecast::melee::Buffered;
using lyrecast::melee::Press;

TEST(MeleeBuffering, EachHeroStateAndPressLeavesItsNextState) {
    struct Case {
        const char* state;
        Press press;
        bool windowOpen;
        Buffered expected;
    };
    const Case cases[] = {
        {"attackT", Press::Attack, false, Buffered::WindUpSwingLeft},
        {"recover", Press::Attack, true, Buffered::WindUpSwingLeft},
        {"defend", Press::Attack, false, Buffered::SwingRight},
        {"dodge", Press::Attack, true, Buffered::SwingRight},
        {"attackT", Press::Shield, false, Buffered::Shield},
        {"recover", Press::Shield, false, Buffered::Shield},
        {"dodge", Press::Shield, false, Buffered::Shield},
        {"attackT", Press::Shield, true, Buffered::SidestepLeft},
        {"recover", Press::Shield, true, Buffered::SidestepLeft},
        {"dodge", Press::Shield, true, Buffered::Nothing},
        {"intro", Press::Attack, false, Buffered::Nothing},
        {"exhausted", Press::Shield, false, Buffered::Nothing},
        {"walkUp", Press::Shield, true, Buffered::Nothing},
        {"mauled", Press::Attack, false, Buffered::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lyrecast::melee::bufferedPress(c.state, c.press, c.windowOpen), c.expected)
            << c.state << " press " << (c.press == Press::Attack ? "attack" : "shield") << " window "
            << c.windowOpen;
}

// A stage that counts the presses it hears and can set another stage from
// inside its attack press.
struct CountingStage : lyrecast::MeleeStage {
    explicit CountingStage(lyrecast::Timer& timer) : MeleeStage(timer) {}
    void onUserStartAttack() override {
        ++attackPresses;
        if (next) arena->setState(next);
    }
    void onUserStopAttack() override { ++attackReleases; }
    void stop() override { ++stops; }
    int attackPresses = 0, attackReleases = 0, stops = 0;
    lyrecast::MeleeArena* arena = nullptr;
    std::shared_ptr<lyrecast::MeleeStage> next;
};

struct MeleeProtocol : beartest::BearRig {};

TEST_F(MeleeProtocol, AStageSetInsideAPressSeesNoPartOfThatPress) {
    loadBattle();
    auto first = std::make_shared<CountingStage>(rt().timer());
    auto second = std::make_shared<CountingStage>(rt().timer());
    first->arena = &arena();
    first->next = second;
    arena().setState(first);
    pressAttack();
    EXPECT_EQ(first->attackPresses, 1);
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(arena().state(), second);
    EXPECT_EQ(second->attackPresses, 0);
    releaseAttack();
    EXPECT_EQ(first->attackReleases, 0);
    EXPECT_EQ(second->attackReleases, 1);
    pressAttack();
    EXPECT_EQ(second->attackPresses, 1);
    EXPECT_EQ(first->attackPresses, 1);
    // The sword button still takes its look from the arena at every press.
    EXPECT_TRUE(scene().get("AttackIcon").isPressed());
}

TEST_F(MeleeProtocol, OnceTheFinalStageIsSetNoOtherStageFollows) {
    loadBattle();
    auto death = std::make_shared<lyrecast::bear::RezuzeDeathStage>(arena());
    arena().setState(death);
    arena().setNextState();
    arena().setState(std::make_shared<lyrecast::bear::BattleStage4>(arena()));
    EXPECT_EQ(arena().state(), death);
}

TEST_F(MeleeProtocol, AStagesTimersAndPendingActionEndWithIt) {
    loadBattle();
    struct TimedStage : lyrecast::MeleeStage {
        explicit TimedStage(lyrecast::Timer& t) : MeleeStage(t) {}
        void arm() {
            stageTimeout(fire, 0.5);
            actions.setNextAction("later", 0.5);
        }
        void doAction(const std::string&) override { ++actionsRun; }
        lyrecast::TimerRoutine fire{[this] { ++timeoutsRun; }};
        int timeoutsRun = 0, actionsRun = 0;
    };
    auto stage = std::make_shared<TimedStage>(rt().timer());
    arena().setState(stage);
    stage->arm();
    arena().setState(std::make_shared<TimedStage>(rt().timer()));
    stage->arm();  // a handler of the ended stage still running sets nothing new
    run(1);
    EXPECT_EQ(stage->timeoutsRun, 0);
    EXPECT_EQ(stage->actionsRun, 0);
}

// The chain stage's strike timer belongs to it: a stage change before it
// fires leaves the next stage's bear alone.
TEST_F(MeleeProtocol, AChainStrikeTimerDoesNotActOnTheNextStage) {
    loadBattle();
    ASSERT_TRUE(runUntilFoe("attackLR", 10));  // stage 1's strike is wound up; its timer runs
    auto stage4 = std::make_shared<lyrecast::bear::BattleStage4>(arena());
    arena().setState(stage4);
    setPositionOf(lyrecast::bear::kBoor, foe(), "down");
    run(1.0);
    EXPECT_EQ(arena().state(), stage4);
    EXPECT_NE(foeState(), "walkUp");
}

TEST_F(MeleeProtocol, StrikeRulesByHeroStateAndDirection) {
    struct Case {
        const char* heroState;  // "defend", "dodge", "idle" or "invincible"
        const char* direction;
        const char* heroAfter;  // her state after the strike
        bool blockedCall, dodgedCall, chargeLanded;
    };
    const Case cases[] = {
        {"defend", "L", "defend", true, false, false},
        {"defend", "T", "recover", false, false, true},
        {"dodge", "L", "dodge", false, false, false},
        {"dodge", "T", "dodge", false, true, false},
        {"idle", "L", "recover", false, false, false},
        {"idle", "T", "recover", false, false, true},
        {"invincible", "L", "idle", false, false, false},
        {"invincible", "T", "idle", false, false, true},
    };
    loadBattle();
    arena().setState(nullptr);
    auto& r = rt();
    for (const auto& c : cases) {
        const std::string s = c.heroState;
        hero().invincible = s == "invincible";
        if (s == "defend") {
            hero().changeState(std::make_shared<lyrecast::Combat_RezuzeDefendState>(r));
            run(0.5);
        } else if (s == "dodge") {
            auto dodge = std::make_shared<lyrecast::Combat_RezuzeDodgeState>(r, "L");
            dodge->hold = true;
            hero().changeState(dodge);
        } else {
            hero().changeState(std::make_shared<lyrecast::Combat_RezuzeIdleState>(r));
        }
        bool blocked = false, dodged = false, landed = false;
        lyrecast::melee::StrikeHooks hooks;
        hooks.onBlocked = zorv::Fn<void(const std::string&)>([&](const std::string&) { blocked = true; });
        hooks.onDodgedCharge = zorv::Fn<void()>([&] { dodged = true; });
        hooks.onChargeLanded = zorv::Fn<void()>([&] { landed = true; });
        const lyrecast::CombatStatePtr before = hero().state();
        lyrecast::melee::strikeHero(r, hero(), *arena().rules, *arena().DefendIcon, c.direction, hooks);
        const std::string label = s + " " + c.direction;
        EXPECT_EQ(heroState(), c.heroAfter) << label;
        EXPECT_EQ(blocked, c.blockedCall) << label;
        EXPECT_EQ(dodged, c.dodgedCall) << label;
        EXPECT_EQ(landed, c.chargeLanded) << label;
        if (s == "dodge") {
            EXPECT_FALSE(static_cast<lyrecast::Combat_RezuzeDodgeState&>(*before).hold) << label;
        }
        if (s == "defend" && std::string(c.direction) == "L") {
            EXPECT_TRUE(before->nextState) << "she lowers the shield once the block has played";
        }
        hero().invincible = false;
    }
}

TEST_F(MeleeProtocol, AShieldPressedAndReleasedDuringTheHitReactionIsNotRaised) {
    loadBattle();
    arena().setState(std::make_shared<lyrecast::bear::BattleStage4>(arena()));
    hero().changeState(std::make_shared<lyrecast::Combat_RezuzeHitRecoverState>(rt(), 4));
    pressDefend();
    EXPECT_TRUE(arena().rules->shieldBuffered());
    releaseDefend();
    EXPECT_FALSE(arena().rules->shieldBuffered());
    ASSERT_TRUE(runUntil([&] { return heroState() != "recover"; }, 5));
    EXPECT_EQ(heroState(), "idle");
    run(1);
    EXPECT_EQ(heroState(), "idle");
}

TEST_F(MeleeProtocol, AShieldPressedDuringTheHitReactionAndHeldIsRaisedAfterIt) {
    loadBattle();
    arena().setState(std::make_shared<lyrecast::bear::BattleStage4>(arena()));
    hero().changeState(std::make_shared<lyrecast::Combat_RezuzeHitRecoverState>(rt(), 4));
    pressDefend();
    ASSERT_TRUE(runUntil([&] { return heroState() != "recover"; }, 5));
    EXPECT_EQ(heroState(), "defend");
}

// A swing pressed with a second finger while the first holds the shield is
// buffered, and starts at the end of the shield's current animation though
// the shield is still held.
TEST_F(MeleeProtocol, ASwingPressedWithASecondFingerDuringTheHeldShieldStartsAfterItsAnimation) {
    loadBattle();
    engine->input().setHands(2);
    arena().setState(std::make_shared<lyrecast::bear::BattleStage4>(arena()));
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    pressDefend(0);
    engine->frame();
    ASSERT_EQ(heroState(), "defend");
    const lyrecast::CombatStatePtr shield = hero().state();
    pressAttack(1);
    ASSERT_TRUE(shield->nextState) << "the second finger's swing is buffered";
    releaseAttack(1);
    ASSERT_TRUE(runUntil([&] { return heroState() != "defend"; }, 3));
    EXPECT_EQ(heroState(), "attack");
    EXPECT_EQ(static_cast<lyrecast::Combat_RezuzeAttackState&>(*hero().state()).direction, "R");
    releaseDefend(0);
}

// Each duel leaves the music hand-over flag its scene names, in the branch it
// names: the bear's and the upslope wolves' in common.volatile, the bone
// soldier's in common, the mountain wolf none. At the switch out the battle's
// cue carries on where the flag is false; without a flag the next scene's own
// cue begins.
TEST(MeleeMusicHandOver, EachDuelCarriesOrStopsItsCueAtItsSwitchAsItsSceneSays) {
    struct Row {
        const char* scene;
        const char* cue;
        const char* branch;  // where the flag false is, nullptr for none
    };
    const std::vector<Row> rows = {
        {"bearbattle", "TheBoorCombat", "common.volatile"},
        {"bonesoldierbattle1", "TheBoneCombat", "common"},
        {"combatwolfupslope", "TheWolfCombat", "common.volatile"},
        {"combatwolfupslope1", "TheWolfCombat", "common.volatile"},
        {"combatwolfmountain", "TheWolfCombat", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        meleetest::MeleeWorld w;
        w.makeEngine();
        zorv::Persistence& save = w.engine->persistence();
        save.common().set(lyrecast::RezuzeHealth::kHealthKey, 5);
        save.common().set(lyrecast::RezuzeKiller::kAdventureSceneKey, "fixturecapture");
        save.common().set(lyrecast::RezuzeKiller::kNodeKey, 4);
        w.engine->loadScene(row.scene);
        ASSERT_TRUE(w.runUntil([&] { return w.engine->audio().isCueActive(row.cue); }, 3));
        w.run(0.5);
        const zorv::Value inCommon = save.common().get("resetMusic");
        const zorv::Value inVolatile = save.commonVolatile().get("resetMusic");
        const std::string branch = row.branch ? row.branch : "";
        EXPECT_EQ(inCommon.isBool() && !inCommon.asBool(), branch == "common");
        EXPECT_EQ(inCommon.isNil(), branch != "common");
        EXPECT_EQ(inVolatile.isBool() && !inVolatile.asBool(), branch == "common.volatile");
        EXPECT_EQ(inVolatile.isNil(), branch != "common.volatile");

        w.engine->loadScene("fixturewell");
        EXPECT_EQ(w.engine->audio().currentCue(), row.branch ? row.cue : "FixtureDrone");
        EXPECT_TRUE(save.common().get("resetMusic").isNil()) << "read and cleared at the load";
        EXPECT_TRUE(save.commonVolatile().get("resetMusic").isNil());
    }
}

}  // namespace
