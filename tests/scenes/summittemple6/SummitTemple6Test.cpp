// The stag's hall as the game plays it: the deer pedestal's breath rule, the
// stag's stages under the sword, the drowning after the cut and the ending's
// two ways to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeDrowner.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/Callbacks.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/summittemple6/SummitTemple6.h"
#include "tests/scenes/shared/WellHallRig.h"

namespace {

// Drives the stag's hall by calling the handlers that a walk or the sword would call. enter() sets
// the well's state, marks the log and loads the hall; arrive(), draw(), swing() and sheathe() then
// play the hero's part. The outcome is read from the oxygen gauge, the statue's animation, the
// saved quest data and the log lines since the mark. Tests that run several cases call fresh()
// before each enter().
struct StagHall : wellrig::WellHallRig {
    void enter() {
        wellState(1);
        // The mark is taken before the load, so sounds made while the hall is being set up are
        // counted too.
        from_ = engine->log().lines().size();
        load("summittemple6");
        engine->frame();
    }
    // The lines of the channel since the hall was entered that begin with the text.
    int count(const std::string& channel, const std::string& text) {
        int n = 0;
        const auto& lines = engine->log().lines();
        // rfind with position 0 matches at the start of the text only, so a line that merely
        // contains the path further on is not counted.
        for (std::size_t i = from_; i < lines.size(); ++i)
            if (lines[i].channel == channel && lines[i].text.rfind(text, 0) == 0) ++n;
        return n;
    }
    bool played(const std::string& path) { return count("sound", "play " + path) > 0; }
    std::size_t from_ = 0;
    void arrive(int node) {
        const int from = hero().currentNode;
        // currentNode is changed before the handler runs, so code that asks the hero where she is
        // gets the new node, as the handler does in its first argument; the old one goes in as the
        // second.
        hero().currentNode = node;
        lyrecast::safeCall(hero().onNode, node, from);
    }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    lyrecast::RezuzeDrowner& drowner() { return *manager->get<lyrecast::RezuzeDrowner>("RezuzeDrowner"); }
    // Drawing and sheathing share one callback that takes true or false, while a swing has its
    // own. Nothing here stops a swing without a draw, which one of the statue's cases relies on.
    void draw() { lyrecast::safeCall(sword().callback, true); }
    void sheathe() { lyrecast::safeCall(sword().callback, false); }
    void swing() { lyrecast::safeCall(sword().swordCallback); }
    bool cut() { return scene().get("deerStatue").getAnimation() == "buckR_murdered"; }
    void tapQuestionMark() {
        zorv::Entity& mark = scene().get("questionMark");
        lyrecast::safeCall(mark.onClickUp);
    }
};

// ---------------------------------------------------------------- the pedestal

TEST_F(StagHall, BeforeThePedestalTheTicksDoNothingAndTheSongHoldsHer) {
    enter();
    run(12);
    // Twelve seconds would be six of the pedestal's 2 s ticks; the gauge stays at 5 because the
    // pedestal has not been activated yet.
    EXPECT_EQ(oxygen(), 5);
    EXPECT_TRUE(drowner().active);
    EXPECT_FALSE(played("QOV/theWell/DeerAmbiance"));
}

TEST_F(StagHall, ThePedestalsFirstActivationEndsTheSongsHoldAndClosesTheHall) {
    enter();
    arrive(19);
    EXPECT_FALSE(drowner().active);
    EXPECT_TRUE(engine->audio().isMusicFading());
    EXPECT_TRUE(played("QOV/theWell/DeerAmbiance"));
    for (auto& exit : manager->get<lyrecast::SceneExits>("Exits")->exits)
        EXPECT_EQ(scene().splineMap().lockGroup(exit->exitNode()), 2) << "closed to her";
    // Off and on again: no second activation.
    arrive(21);
    arrive(20);
    // Node 21 is off the pedestal and 20 is on it again, so a second activation would bring this
    // count to 2.
    EXPECT_EQ(count("sound", "play QOV/theWell/DeerAmbiance"), 1);
}

// One run on the pedestal. offAfter and watch are both counted from the activation, so with
// offAfter 1 and watch 2.1 she is off it for the last 1.1 s only.
struct TickCase {
    const char* name;
    int gauge;                 // the oxygen when she steps on
    double offAfter;           // game seconds on the pedestal before she steps off (-1: stays)
    double watch;              // game seconds watched from the activation
    int expected;              // the oxygen at the end
    bool drowned;
};

TEST_F(StagHall, ThePedestalGivesBreathOnItAndTakesItEverySixSecondsOffIt) {
    // Ticks come every 2 s. On the pedestal a gauge of 2 becomes 3 at 2 s and 4 at 4 s, so 4.1 s
    // of watching ends at 4. Off it from 1 s, a gauge of 5 loses a point at 2, 8 and 14 s, so 14.1
    // s ends at 2.
    const TickCase cases[] = {
        {"on it, a full gauge", 5, -1, 10, 5, false},
        {"on it, refilled a point a tick", 2, -1, 4.1, 4, false},
        {"on it, up to full only", 2, -1, 20, 5, false},
        // Off at 1 s: ticks 0 (2 s, lost), 1, 2, 3 (8 s, lost), 4, 5, 6 (14 s, lost).
        {"off it, a point at the first multiple of three", 5, 1, 2.1, 4, false},
        {"off it, then every six seconds", 5, 1, 14.1, 2, false},
        {"off it at one point: she drowns", 1, 1, 2.1, 0, true},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        enter();
        hero().health->setHealth(c.gauge);
        arrive(19);
        const double activated = now();
        // The negative value skips the step off. In the loops the 1e-9 keeps a rounding error in
        // the clock from adding one more frame, which could matter this close to a tick.
        if (c.offAfter >= 0) {
            while (now() - activated < c.offAfter - 1e-9) engine->frame();
            arrive(36);
        }
        while (now() - activated < c.watch - 1e-9) engine->frame();
        EXPECT_EQ(oxygen(), c.expected);
        EXPECT_EQ(played("QOV/Ghoul/ghoulClaimed"), c.drowned);
        // Breath is kept apart from the saved hearts: they stay at 3 in every case, the drowned
        // one included.
        EXPECT_EQ(savedHeartsNow(), zorv::Value(3));
    }
}

TEST_F(StagHall, AtZeroOffThePedestalSheDrownsEvenAfterTheCut) {
    enter();
    arrive(16);
    draw();
    swing();
    ASSERT_TRUE(cut());
    // The pedestal is activated after the cut here. The cut turns canDrown off, but the pedestal's
    // own loss of breath still kills her.
    arrive(19);
    hero().health->setHealth(1);
    arrive(21);
    // With one point left and the hero off the pedestal, the tick at 2 s empties the gauge, and 3
    // s are enough to reach it.
    run(3);
    EXPECT_TRUE(played("QOV/Ghoul/ghoulClaimed"));
    run(5);
    EXPECT_EQ(engine->sceneName(), "estate");
}

// ---------------------------------------------------------------- the stag

struct StageCase {
    const char* name;
    std::vector<std::string> steps;  // "arrive N", "draw", "sheathe", "swing"
    bool cut;
};

TEST_F(StagHall, TheStatueFallsToTheFirstSwingAfterTheSwordWasDrawnBeforeIt) {
    // What counts is that the sword was drawn at node 16 at some time. In the third case it is
    // sheathed and drawn again at 36, and the swing there still fells the statue; drawn at 20
    // alone, it does not.
    const StageCase cases[] = {
        {"drawn before it, swung there", {"arrive 16", "draw", "swing"}, true},
        {"drawn before it, swung elsewhere", {"arrive 16", "draw", "arrive 36", "swing"}, true},
        {"sheathed in between", {"arrive 16", "draw", "sheathe", "arrive 36", "draw", "swing"}, true},
        {"drawn elsewhere", {"arrive 20", "draw", "swing"}, false},
        {"a swing with no draw", {"arrive 16", "swing"}, false},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        enter();
        for (const std::string& step : c.steps) {
            // "arrive " has seven characters, so substr(7) leaves the node's number for stoi.
            if (step.rfind("arrive ", 0) == 0) arrive(std::stoi(step.substr(7)));
            if (step == "draw") draw();
            if (step == "sheathe") sheathe();
            if (step == "swing") swing();
        }
        EXPECT_EQ(cut(), c.cut);
        if (c.cut) {
            EXPECT_TRUE(engine->platform().isAchievementUnlocked("ACHIEVEMENT_CHOP_THE_DEER"));
        }
        EXPECT_EQ(hero().canDrown, !c.cut);
        // The cut moves the saved state from 1 to 3 and raises notificationState from 0 to 1; a
        // swing that does not count leaves both as they were on entry.
        EXPECT_EQ(manager->getData("UnwellWell").get("state"), zorv::Value(c.cut ? 3 : 1));
        EXPECT_EQ(manager->getData("UnwellWell").get("notificationState"), zorv::Value(c.cut ? 1 : 0));
    }
}

TEST_F(StagHall, TheStagWatchesHerBeforeItAndLooksAwayWhenSheLeaves) {
    enter();
    zorv::Entity& statue = scene().get("deerStatue");
    arrive(16);
    EXPECT_EQ(statue.getAnimation(), "buckR_AlertLookL");
    arrive(20);
    EXPECT_EQ(statue.getAnimation(), "buckR_Alert");
}

// The song's drowning at 321 s: she drowns unless the statue was cut.
TEST_F(StagHall, TheCutEndsTheSongsDrowning) {
    for (const bool cutFirst : {false, true}) {
        SCOPED_TRACE(cutFirst ? "cut" : "not cut");
        fresh();
        songElapsed(316);  // the drowning 5 s after the load
        enter();
        if (cutFirst) {
            arrive(16);
            draw();
            swing();
        }
        // The drowning is due 5 s after the load and the run lasts 6 s, so silence in the cut case
        // means it was called off, not that it is still to come.
        runGame(6);
        EXPECT_EQ(played("QOV/Ghoul/ghoulClaimed"), !cutFirst);
    }
}

// After the sheathe the title follows 42 s later, or 0.5 s after the third
// bounce of the question mark; taps during a bounce and after the third are
// not counted.
TEST_F(StagHall, TheEndingLeavesAfterFortyTwoSecondsOrThreeBounces) {
    for (const bool tapping : {false, true}) {
        SCOPED_TRACE(tapping ? "three bounces" : "no tap");
        fresh();
        enter();
        arrive(16);
        draw();
        swing();
        sheathe();
        const double sheathed = now();
        EXPECT_TRUE(engine->audio().isCueActive("triangleVictory"));
        EXPECT_DOUBLE_EQ(engine->audio().getParameter("songState"), 2);
        // The tap has no effect while the StagPuzzle thread plays, and it must not use up one of
        // the three bounces either, as the counts further down would then be off by one.
        tapQuestionMark();  // the thread still plays: not yet
        EXPECT_EQ(count("sound", "play QOV/Lyrecast/GourdTapped1"), 0);
        while (scene().cutscenes().thread("StagPuzzle")->isPlaying()) engine->frame();
        engine->frame();
        double thirdEnded = -1;
        if (tapping) {
            for (int bounce = 1; bounce <= 3; ++bounce) {
                tapQuestionMark();
                // If this tap were counted, three rounds would make six taps and GourdTapped4
                // would be heard; the check for it below depends on that.
                tapQuestionMark();  // during the bounce: ignored
                while (scene().cutscenes().thread("questionButton")->isPlaying()) engine->frame();
                engine->frame();
            }
            // The wait of 0.5 s is measured from the end of the third bounce, not from the tap
            // that began it.
            thirdEnded = now();
            tapQuestionMark();  // after the third: ignored
            EXPECT_EQ(count("sound", "play QOV/Lyrecast/GourdTapped1"), 1);
            EXPECT_EQ(count("sound", "play QOV/Lyrecast/GourdTapped3"), 1);
            EXPECT_EQ(count("sound", "play QOV/Lyrecast/GourdTapped4"), 0);
        }
        while (count("fade", "fade to titlescreen") == 0 && now() - sheathed < 50)
            engine->frame();
        // The loop above gives up at 50 s. If no fade came, this time would be about 8 s beyond
        // the expected 42 and the comparison would fail instead of the test running forever.
        const double left = now();
        if (tapping) {
            EXPECT_NEAR(left - thirdEnded, 0.5, 0.1);
        } else {
            EXPECT_NEAR(left - sheathed, 42, 0.1);
        }
        run(3);
        EXPECT_EQ(engine->sceneName(), "titlescreen");
    }
}

}  // namespace
