// The wolf duel on the game's data: the leaps and how the hero's state at
// their end decides them, the maul and its escape, the hero's fall, the
// wolf's flight and death, and the three scenes' differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/InputScript.h"
#include "engine/Time.h"
#include "tests/game/combat/DuelRig.h"

namespace wolfbattletest {
namespace {

using namespace lyrecast;
using namespace lyrecast::wolfbattle;
using wolftest::WolfRig;

// The leap's move has begun (its thread plays "WolfMoveDown").
bool leapMoving(WolfRig& w) { return w.foeState() == "attack" && w.scene().cutscenes().thread("wolfAttack"); }

// Holds the shield from the start of the next leap until it is blocked.
void blockNextLeap(WolfRig& w) {
    // A fatal assertion in a helper ends only the helper, so the test that called it carries on
    // with its next statement. The intro is excluded because a press made then is dropped, not
    // buffered.
    ASSERT_TRUE(w.runUntil([&] { return leapMoving(w) && w.heroState() != "intro"; }, 10));
    w.pressDefend();
    ASSERT_TRUE(w.runUntilFoe("attackBlocked", 5));
    // The release comes after the block has been seen, so the button is down through the whole
    // move and the frame on which it ends cannot matter.
    w.releaseDefend();
}

// Swings as the next leap's move begins, so she is swinging when it ends.
void meetNextLeap(WolfRig& w) {
    // Waiting for the idle hero makes the tap start a swing directly. In another state the press
    // could be buffered or ignored, and the swing would miss the end of the move.
    ASSERT_TRUE(w.runUntil([&] { return leapMoving(w) && w.heroState() == "idle"; }, 10));
    w.tapAttack();
}

TEST_F(WolfRig, InTheQuickScenesTheFirstLeapBeginsTwoFramesAfterTheStartWithItsWindUp) {
    for (const char* name : {"combatwolfupslope1", "combatwolfmountain"}) {
        SCOPED_TRACE(name);
        loadBattle(name);
        EXPECT_EQ(foeState(), "idle");
        engine->frame();
        EXPECT_EQ(foeState(), "idle") << "the idle step waits one frame";
        engine->frame();
        ASSERT_EQ(foeState(), "attack") << "its pause of 0 s another";
        // The cast is unchecked, so the state must already be proven by a fatal assertion. A true
        // setup() marks a leap that starts with its wind-up; a wolf that has already crouched
        // leaps with it false.
        EXPECT_TRUE(static_cast<WolfAttackState&>(*foe().state()).setup());
        EXPECT_EQ(foe().getEntity().getAnimation(), "gotoattackTB");
        EXPECT_TRUE(engine->log().contains("music", "begin TheWolfCombat"));
        // The pattern belongs to a wolf at full health: it starts with 3, and attackPatternFor(3)
        // is 3.
        EXPECT_TRUE(engine->log().contains("music", "param attackPattern 3"));
    }
}

TEST_F(WolfRig, InTheGuidedUpslopeSceneTheFirstLeapComesAfterTwoToSixSeconds) {
    std::set<long> seconds;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        // The seed counts only when an engine is built, and loadWithHearts builds one only when
        // there is none. Without this reset all six rounds would share the first engine.
        engine.reset();
        loadBattle("combatwolfupslope", 5, seed);
        const double t0 = now();
        ASSERT_TRUE(runUntilFoe("attack", 8));
        const double waited = now() - t0;
        EXPECT_GE(waited, 2.0);
        // The extra 0.1 s is three frames at 30 frames a second, room for the steps between the
        // end of the pause and the leap.
        EXPECT_LE(waited, 6.1);
        // Waits are compared in tenths of a second, so 3.27 s and 3.31 s both become 33 and count
        // as one value. Jitter of a frame is then less likely to pass for a different draw.
        seconds.insert(std::lround(waited * 10));
    }
    EXPECT_GT(seconds.size(), 1u) << "the pause is drawn";
}

// The wolf's shield button threads have no default subject: its show and
// hide fades must name the button themselves.
TEST_F(WolfRig, TheShieldButtonFadesOutAndBackInOnItsOwnEntity) {
    // Returns the text of the first offending log line, or an empty string when there is none.
    // Comparing it with "" makes a failure print the line itself.
    const auto missingSubject = [&] {
        for (const auto& line : engine->log().lines())
            if (line.text.find("no entity") != std::string::npos) return line.text;
        return std::string();
    };
    // The guided scene's wolf waits at least 2 s: nothing else shows the button meanwhile.
    loadBattle("combatwolfupslope");
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 2));
    zorv::Entity& shield = scene().get("DefendIcon");
    // Fatal, because the fade out proves nothing unless the button starts fully visible.
    ASSERT_EQ(shield.getAlpha(), 1.0);
    arena().DefendIcon->hide();
    // 0.4 s is 12 frames, enough for the fade to reach its end value exactly.
    run(0.4);
    EXPECT_EQ(shield.getAlpha(), 0.0);
    arena().DefendIcon->show();
    run(0.4);
    EXPECT_EQ(shield.getAlpha(), 1.0);
    // Had the wolf left its idle state, its leap could have touched the button, and the alpha
    // values would no longer speak for hide() and show() alone.
    EXPECT_EQ(foeState(), "idle");
    EXPECT_EQ(missingSubject(), "");
}

TEST_F(WolfRig, ALeapWhoseMoveOutlastsItsAnimationsIsDecidedWhenTheMoveEnds) {
    loadBattle("combatwolfmountain");
    ASSERT_TRUE(runUntil([&] { return leapMoving(*this); }, 3));
    // Getting to this animation first means that the stopped thread awaited next is the end of the
    // leap's animations and not an earlier moment.
    ASSERT_TRUE(runUntil([&] { return foe().getEntity().getAnimation() == "attackTBvulnerable"; }, 2));
    // The animations end 0.2 s before the move; the hero raises her shield
    // in that gap and the leap is blocked, not a maul.
    ASSERT_TRUE(runUntil([&] { return !foe().thread().isPlaying(); }, 2));
    // The thread has stopped but the state has not changed, so the end of the animations alone
    // decides nothing.
    EXPECT_EQ(foeState(), "attack");
    pressDefend();
    ASSERT_TRUE(runUntil([&] { return foeState() != "attack"; }, 2));
    EXPECT_EQ(foeState(), "attackBlocked");
}

TEST_F(WolfRig, ABlockedLeapBringsSparksTheWalkBackAndAQuickIdle) {
    loadBattle("combatwolfupslope1");
    blockNextLeap(*this);
    EXPECT_EQ(stage().blockCount, 1);
    EXPECT_EQ(heroState(), "defend");
    EXPECT_NE(scene().cutscenes().thread("sparkFlash"), nullptr) << "the sparks' flash";
    EXPECT_EQ(stage().actions.nextAction(), "idleQuick");
    // She lowers the shield though the button was held until the block.
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 2));
    ASSERT_TRUE(runUntilFoe("walkUp", 2));
    ASSERT_TRUE(runUntilFoe("idle", 3));
    const double idleAt = now();
    ASSERT_TRUE(runUntilFoe("attack", 6));
    // The clock starts when the wolf enters its idle state, not at the block, so part of the 1.5 s
    // may already be spent. The bound is therefore looser than the shortest pause.
    EXPECT_GE(now() - idleAt, 1.0);  // 1.5 s after the block, then 2 to 4 s
}

TEST_F(WolfRig, ASwingMeetingALeapWoundsTheWolfWhichWalksBackAndIdlesTwoSeconds) {
    loadBattle("combatwolfmountain");
    meetNextLeap(*this);
    ASSERT_TRUE(runUntil([&] { return foeState() != "attack"; }, 3));
    EXPECT_EQ(foeState(), "idle") << "the wound waits for a zero-second timeout";
    // Health is read before the next frame on purpose: the swing has already met the leap, yet the
    // wound is taken only when the timeout runs, together with the change to minorRecover.
    EXPECT_EQ(foe().health, 3);
    engine->frame();
    EXPECT_EQ(foeState(), "minorRecover");
    EXPECT_EQ(foe().health, 2);
    // The index runs one ahead of the wounds: 2 after the first, which played on BloodFX1, and 4
    // after the third.
    EXPECT_EQ(arena().bloodIndex, 2);
    EXPECT_EQ(scene().get("BloodFX1").getAnimation(), "bloodHit1");
    ASSERT_TRUE(runUntilFoe("walkUp", 2));
    const double backAt = now();
    EXPECT_EQ(stage().actions.nextAction(), "idle");
    ASSERT_TRUE(runUntilFoe("idle", 3));
    ASSERT_TRUE(runUntilFoe("attack", 5));
    // The time is taken from the start of the walk back, so the walk is part of the 2 s. The
    // tolerance is three frames.
    EXPECT_NEAR(now() - backAt, 2.0, 0.1) << "the idle step 2 s after the hit, its leap at once";
}

TEST_F(WolfRig, OnTheMountainTheThirdWoundKillsTheWolfAndTheSceneFadesToTheSummit) {
    loadBattle("combatwolfmountain");
    for (int wound = 1; wound <= 3; ++wound) {
        SCOPED_TRACE(wound);
        meetNextLeap(*this);
        // The wolf starts with 3 health and loses one per wound, so the rounds wait for 2, 1 and
        // 0.
        ASSERT_TRUE(runUntil([&] { return foe().health == 3 - wound; }, 3));
    }
    EXPECT_EQ(foeState(), "murdered");
    EXPECT_EQ(arena().bloodIndex, 4);
    ASSERT_TRUE(runUntil([&] { return result("combatwolfmountain") == "murdered"; }, 3));
    const double died = now();
    ASSERT_TRUE(runUntil([&] { return engine->log().contains("fade", "fade to summithead through Black"); }, 3));
    // Counted from the frame on which the result was saved, not from the last wound. The tolerance
    // of 0.05 s is one and a half frames.
    EXPECT_NEAR(now() - died, WolfMurderedState::kSwitchAfter, 0.05);
    ASSERT_TRUE(runUntilScene("summithead", 5));
    // The wolf's flight unlocks this achievement, as the fixture fight shows; killing it must not.
    EXPECT_FALSE(engine->platform().isAchievementUnlocked(kAchievement));
}

TEST_F(WolfRig, AnIdleHeroIsPinnedAndTheSeventhPressOfEitherButtonFreesHer) {
    loadBattle("combatwolfmountain");
    // No button has been touched, so the first leap finds her idle, neither shielded nor swinging.
    ASSERT_TRUE(runUntil([&] { return heroState() == "mauled"; }, 3));
    EXPECT_EQ(foeState(), "maul");
    // The wolf's own entity is hidden while she is pinned and must be visible again after the
    // escape.
    EXPECT_EQ(foe().getEntity().getAlpha(), 0.0);
    EXPECT_TRUE(arena().Camera->isMauling);
    EXPECT_TRUE(arena().AttackIcon->isFlashing());
    // The first cycle costs a heart.
    ASSERT_TRUE(runUntil([&] { return hero().health == 4; }, 4));
    EXPECT_EQ(savedHearts(), 4);
    for (int press = 1; press <= 6; ++press) {
        // Odd presses use the sword and even ones the shield, which shows that both feed one
        // counter. The seventh, below, is a shield press.
        if (press % 2) tapAttack(); else tapDefend();
        EXPECT_EQ(stage().maulActionCount, press) << "a press and its release count once";
        EXPECT_EQ(heroState(), "mauled");
    }
    tapDefend();
    EXPECT_EQ(heroState(), "maulRecover");
    EXPECT_FALSE(arena().Camera->isMauling);
    EXPECT_FALSE(arena().AttackIcon->isFlashing());
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 2));
    EXPECT_EQ(foeState(), "walkUp");
    EXPECT_EQ(foe().getEntity().getAlpha(), 1.0);
    EXPECT_EQ(stage().actions.nextAction(), "idle");
    ASSERT_TRUE(runUntilFoe("idle", 3));
    const double idleAt = now();
    ASSERT_TRUE(runUntilFoe("attack", 5));
    EXPECT_NEAR(now() - idleAt, 2.0, 0.1) << "3 s after the escape, and the walk back took 1 s";
}

TEST_F(WolfRig, APinnedHeroFallsOnceAndTheSceneFadesToTheDefeatSceneFiveSecondsLater) {
    loadBattle("combatwolfmountain", 2);
    ASSERT_TRUE(runUntil([&] { return arena().finalStageSet(); }, 10)) << hero().health << " " << heroState();
    // Kept only to compare identity: the same address on later frames means that the final stage
    // was not replaced by a new one.
    const MeleeStage* death = arena().state().get();
    const double fell = now();
    EXPECT_EQ(hero().health, 0);
    // Clearing the log here drops the music fade of the fall itself, so a music fade found later
    // is a second one. The scene's fade comes later and is still recorded.
    engine->log().clear();
    // The maul keeps cycling; no cycle costs more or starts the death anew.
    while (engine->sceneName() == "combatwolfmountain") {
        EXPECT_EQ(arena().state().get(), death);
        EXPECT_EQ(hero().health, 0);
        EXPECT_GE(savedHearts(), 0);
        engine->frame();
        // Ends the loop if the scene never changes; the switch is due about five seconds after the
        // fall.
        ASSERT_LT(now() - fell, 8);
    }
    EXPECT_EQ(engine->sceneName(), "switchback");
    for (const std::string& line : engine->log().texts("music"))
        EXPECT_EQ(line.rfind("fade", 0), std::string::npos) << "the music fades once, at the fall: " << line;
    EXPECT_TRUE(engine->log().contains("fade", "fade to switchback through Black"));
    // "won" is the result saved when the hero falls. The wolf's death saves "murdered" and its
    // flight "leave".
    EXPECT_EQ(result("combatwolfmountain"), "won");
    EXPECT_EQ(savedHearts(), 0);
}

TEST_F(WolfRig, TwoSwingsAtAnIdleWolfProvokeItsLeapWhichWaitsForTheSwingsToEnd) {
    loadBattle("combatwolfupslope");
    // The run outlasts the intro because a sword press during it is ignored and would not count as
    // a taunt.
    run(1.2);  // her intro is over
    ASSERT_EQ(foeState(), "idle");
    tapAttack();
    ASSERT_TRUE(runUntil([&] { return stage().attackCount == 1; }, 1));
    EXPECT_EQ(foe().getEntity().getAnimation(), "growlSW");
    EXPECT_EQ(stage().idleTauntCount, 1);
    EXPECT_TRUE(engine->log().contains("music", "param songState 1.5"));
    tapAttack();  // the follow-up
    ASSERT_TRUE(runUntil([&] { return stage().idleTauntCount == 2; }, 1));
    engine->frame();
    // Fatal, since the pointer is used on the next line and is null when the wolf is in another
    // state.
    ASSERT_NE(idleWolf(), nullptr);
    EXPECT_TRUE(idleWolf()->isReadyToAttack()) << "she swings: the wolf crouches and waits";
    // The crouched wolf leaps without its wind-up as soon as she stops.
    ASSERT_TRUE(runUntil([&] { return heroState() != "attack"; }, 3));
    EXPECT_EQ(heroState(), "idle");
    ASSERT_EQ(foeState(), "attack");
    EXPECT_FALSE(static_cast<WolfAttackState&>(*foe().state()).setup());
    // The second swing raised idleTauntCount at once, while attackCount reaches 2 only with this
    // leap.
    EXPECT_EQ(stage().attackCount, 2);
}

TEST_F(WolfRig, RaisingTheShieldWhileTheWolfCrouchesMakesItLeapAtOnce) {
    loadBattle("combatwolfupslope");
    run(1.2);
    tapAttack();
    tapAttack();
    ASSERT_TRUE(runUntil([&] { return idleWolf() && idleWolf()->isReadyToAttack(); }, 1));
    // The shield must be pressed in the middle of a swing. If she had already stopped, the
    // crouched wolf would leap anyway and the test would show nothing about the shield.
    ASSERT_EQ(heroState(), "attack");
    pressDefend();
    engine->frame();
    EXPECT_EQ(heroState(), "defend") << "the shield cuts her swing off; never a dodge here";
    ASSERT_EQ(foeState(), "attack");
    EXPECT_FALSE(static_cast<WolfAttackState&>(*foe().state()).setup());
}

// From the sixth block on each block sends the wolf away half the time,
// except where neverLeave is set.
TEST_F(WolfRig, FromTheSixthBlockOnTheWolfMayFleeUnlessNeverLeaveIsSet) {
    struct Row {
        bool neverLeave;
        int blocksBefore;
    };
    // With 5 blocks before, the next is the sixth and may send the wolf away; with neverLeave it
    // may not. With 4 before, it is the fifth and too early.
    for (const Row row : {Row{false, 5}, Row{true, 5}, Row{false, 4}}) {
        SCOPED_TRACE(::testing::Message() << "neverLeave " << row.neverLeave << ", blocks " << row.blocksBefore);
        std::set<std::string> outcomes;
        // At even odds, eight draws would all agree once in 128 times. The seeds are fixed, so the
        // outcome is the same on each run.
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            engine.reset();
            loadBattle("combatwolfupslope1", 5, seed);
            arena().neverLeave = row.neverLeave;
            // Set after the load and before the leap, so that the block itself raises the count,
            // from 5 to 6 in the first row.
            stage().blockCount = row.blocksBefore;
            blockNextLeap(*this);
            outcomes.insert(stage().actions.nextAction());
        }
        if (row.neverLeave || row.blocksBefore < 5)
            EXPECT_EQ(outcomes, (std::set<std::string>{"idleQuick"}));
        else
            EXPECT_EQ(outcomes, (std::set<std::string>{"idleQuick", "leave"}));
    }
}

// The fight of the road, from the fixture: the first leap is
// blocked, the next two are met by swings; the second wound makes the wolf
// flee. The presses, written down with their engine times, are the runner's
// input script data/input/wolfbattle.txt.
TEST_F(WolfRig, FromTheFixtureTheWolfIsBlockedWoundedTwiceAndFleesToTheWoods) {
    makeEngine();
    // The script needs an engine to be scheduled on, so the engine is made by hand before the
    // scene is loaded.
    zorv::InputScript::parse("at 1.0 doubletap node 4\nat 5.0 tilt 270\n", "test").schedule(*engine);
    engine->loadScene("fixturewolf");
    // The scene name is tested first, so the arena is looked up only once the battle scene has
    // loaded. The stage is used below and needs that arena.
    ASSERT_TRUE(runUntil([&] { return engine->sceneName() == "combatwolfupslope1" && Arena::of(rt()); }, 12));
    EXPECT_TRUE(engine->log().contains("fade", "fade to combatwolfupslope1 through White"))
        << ::testing::PrintToString(engine->log().texts("fade"));
    std::vector<std::string> script;
    // Writes one line in the input script's own form, such as "at 12.345 press 312 384". The x
    // values 312 and 712 are screenPoint's 200 to either side of a centre at 512. Each note comes
    // before its press or release so that both carry the same time.
    auto note = [&](const char* what, int x) {
        char line[64];
        std::snprintf(line, sizeof line, "at %.3f %s %d 384", engine->time().getRunningTimeInSeconds(), what, x);
        script.push_back(line);
    };

    engine->frame();
    engine->frame();
    ASSERT_EQ(foeState(), "attack") << "two frames after the start";
    EXPECT_TRUE(static_cast<WolfAttackState&>(*foe().state()).setup());

    // The block.
    ASSERT_TRUE(runUntil([&] { return leapMoving(*this) && heroState() != "intro"; }, 3));
    note("press", 312);
    pressDefend();
    ASSERT_TRUE(runUntilFoe("attackBlocked", 3));
    note("release", 312);
    releaseDefend();
    EXPECT_EQ(stage().blockCount, 1);
    EXPECT_EQ(stage().actions.nextAction(), "idleQuick");
    ASSERT_TRUE(runUntilFoe("idle", 5));
    const double quickAt = now();
    ASSERT_TRUE(runUntilFoe("attack", 6));
    EXPECT_GE(now() - quickAt, 2.0 - 0.5 - 1.0);  // 2 to 4 s after the block's 1.5 s

    // Two swings meeting leaps.
    for (int wound = 1; wound <= 2; ++wound) {
        SCOPED_TRACE(wound);
        ASSERT_TRUE(runUntil([&] { return leapMoving(*this); }, 10));
        note("press", 712);
        pressAttack();
        // The frame between press and release is the one tapAttack would run; the steps are
        // written out so that each gets its own noted time.
        engine->frame();
        note("release", 712);
        releaseAttack();
        ASSERT_TRUE(runUntil([&] { return foe().health == 3 - wound; }, 3));
        EXPECT_EQ(foeState(), "minorRecover");
        // Only the first wound is followed by a walk back and another leap. After the second the
        // wolf flees, so waiting for walkUp would fail.
        if (wound == 1) {
            ASSERT_TRUE(runUntilFoe("walkUp", 4));
            const double backAt = now();
            ASSERT_TRUE(runUntilFoe("attack", 4));
            EXPECT_NEAR(now() - backAt, 2.0, 0.1);
        }
    }
    ASSERT_TRUE(runUntilFoe("leave", 4));
    EXPECT_TRUE(engine->platform().isAchievementUnlocked(kAchievement));
    // The achievement comes as the flight begins and the result when it ends, so here the one is
    // set and the other still empty.
    EXPECT_EQ(result("combatwolfupslope1"), "") << "not before the flight has ended";
    ASSERT_TRUE(runUntil([&] { return result("combatwolfupslope1") == "leave"; }, 4));
    const double fled = now();
    ASSERT_TRUE(runUntil([&] { return engine->log().contains("fade", "fade to upslopewoods1 through Black"); }, 2));
    EXPECT_NEAR(now() - fled, WolfLeaveState::kSwitchAfter, 0.05);
    ASSERT_TRUE(runUntilScene("upslopewoods1", 4));
    // One block and two met leaps cost her nothing: she still has all five hearts.
    EXPECT_EQ(savedHearts(), 5);
    if (std::getenv("LYRECAST_PRINT_SCRIPT"))
        for (const auto& l : script) std::printf("%s\n", l.c_str());
}

TEST(WolfHealth, TheAttackPatternFollowsTheWolfsHealth) {
    // The pattern is 6 minus the health: 3 gives 3, 5 gives 1 and 0 gives 6. Health from 0 to 5 is
    // accepted, and the values just outside, -1 and 6, throw.
    EXPECT_EQ(attackPatternFor(3), 3);
    EXPECT_EQ(attackPatternFor(5), 1);
    EXPECT_EQ(attackPatternFor(0), 6);
    for (int bad : {-1, 6}) {
        try {
            attackPatternFor(bad);
            // Reached only when nothing was thrown. The exception is caught by hand so that its
            // message can be checked too.
            ADD_FAILURE() << bad;
        } catch (const zorv::GameError& e) {
            EXPECT_STREQ(e.what(), "Invalid Wolf health");
        }
    }
}

}  // namespace
}  // namespace wolfbattletest
