// The boor of fixturecompanions: dancing on node 16 with his range "spook"
// (100) on the hero, his exit node 17.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "game/characters/TravellerBoor.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::TravellerBoor;

// Helpers for one boor and one hero. Most tests put the hero in or out of range, let time pass and
// watch for the spook action, which is the visible sign that a startle has come due.
struct Boor : CompanionsRig {
    TravellerBoor& boor() { return *cast().boor; }
    zorv::Walker& entity() { return walker(TravellerBoor::kEntity); }
    bool plays(const std::string& action) {
        const auto p = boor().getThread().playing();
        return std::find(p.begin(), p.end(), action) != p.end();
    }
    bool spooked() { return plays(TravellerBoor::kSpookAction); }
    // The hero stands inside or outside his range (by position: no walk).
    void heroNear(bool inside) {
        const zorv::Vector3 b = entity().worldPosition();
        // 60 units away is inside the range of 100, 160 is outside it.
        heroWalker().setPosition({b.x, b.y + (inside ? 60 : 160), 0});
    }
    // Aims 30 above his position, so the tap lands on his body and not at his feet.
    void tapBoor() { tap(at(TravellerBoor::kEntity) + zorv::Vector3{0, 30, 0}); }
    // Seconds from now until the spook plays (-1: not within the limit).
    double secondsUntilSpook(double limit = 8) {
        const double from = now();
        return runUntil([&] { return spooked(); }, limit) ? now() - from : -1;
    }
};

TEST_F(Boor, HeDancesWithItsSoundFromTheNextFrame) {
    EXPECT_TRUE(logTexts("sound", "play QOV/Boor/Dancing").empty());
    frames(1);
    // While he dances he reports no state name; later tests read an empty name as "still dancing".
    EXPECT_FALSE(boor().getStateName().has_value());
    EXPECT_TRUE(plays(TravellerBoor::kIdleAction));
    EXPECT_EQ(entity().getAnimation(), "idletravelDancing1");
    EXPECT_EQ(logTexts("sound", "play QOV/Boor/Dancing").size(), 1u);
    EXPECT_EQ(boor().currentNode, 0);
}

TEST_F(Boor, EnteringAndLeavingBeforeTheDelayKeepsHimDancing) {
    heroNear(true);
    run(1);
    heroNear(false);
    // 5 s since he was approached, past the 3 s delay, so the startle was cancelled and not merely
    // late.
    run(4);
    EXPECT_FALSE(spooked());
    EXPECT_FALSE(boor().getStateName().has_value());
    EXPECT_EQ(entity().getAnimation(), "idletravelDancing1");
    EXPECT_TRUE(entity().getAnimationLoop());
    heroNear(true);
    frames(1);
    // The full 3 s again: the second that he was approached for earlier does not count.
    EXPECT_NEAR(secondsUntilSpook(), 3, 0.1);
}

TEST_F(Boor, ATapStartlesHimHalfASecondLaterReplacingThePendingStartle) {
    // The range alone would startle him at 3 s. A tap at 1 s brings that forward to 1.5 s; a tap
    // at 2.5 s is due at about 3 s too, where two startles would be easiest to confuse.
    for (double tapAfter : {1.0, 2.5}) {
        SCOPED_TRACE(tapAfter);
        heroNear(false);
        // Puts him back to dancing on node 16, since the first round ends with him gone.
        boor().setStateWithName("IdleState", {zorv::Value(16), zorv::Value("idletravelDancing1")});
        frames(2);
        heroNear(true);
        frames(1);
        // The tap itself takes two frames, so they are taken off the wait.
        run(tapAfter - 2.0 / kFps);
        tapBoor();  // the press lands in the first of its two frames
        // One frame of the delay had already passed when tapBoor() returned, so it is added back.
        EXPECT_NEAR(secondsUntilSpook() + 1.0 / kFps, 0.5, 0.1);
        int done = 0;
        boor().onDone = zorv::Fn<void()>([&] { ++done; });
        run(4);
        EXPECT_EQ(done, 1);  // one run: the tap's startle replaced the range's
        EXPECT_FALSE(spooked());
    }
}

TEST_F(Boor, WithoutASpookedDelayOnlyATapStartlesHim) {
    boor().spookedDelay.reset();
    heroNear(true);
    // Twice the usual 3 s delay with the hero in range, and nothing may happen.
    run(6);
    EXPECT_FALSE(spooked());
    tapBoor();
    EXPECT_NEAR(secondsUntilSpook() + 1.0 / kFps, 0.5, 0.1);
}

TEST_F(Boor, OnDoneComesAsTheRunBeginsAndTheListEndsInHisExit) {
    // Both start at the value that would fail, so the checks hold only if the callback really set
    // them.
    bool runningOff = false, reachedExit = true;
    int done = 0;
    boor().onDone = zorv::Fn<void()>([&] {
        ++done;
        runningOff = boor().getStateName() == "Travel" && entity().isMoving();
        // Judged inside the callback, because by the time the test looks again he may have moved
        // on.
        reachedExit = boor().currentNode == 17;
    });
    std::vector<int> arrivals;
    boor().onNode = zorv::Fn<void(int, int)>([&](int node, int) { arrivals.push_back(node); });
    heroNear(true);
    ASSERT_TRUE(runUntil([&] { return done == 1; }, 10));
    EXPECT_TRUE(runningOff);
    EXPECT_FALSE(reachedExit);
    ASSERT_TRUE(runUntil([&] { return plays(TravellerBoor::kExitAction); }, 10));
    EXPECT_EQ(logTexts("sound", "play QOV/Boor/travelling").size(), 1u);
    EXPECT_EQ(arrivals, std::vector<int>{17});
    EXPECT_EQ(boor().currentNode, 17);
    EXPECT_FALSE(boor().getStateName().has_value());
    // A missing speed would read as -1, so 0 proves that the field is there and was set to
    // standing still.
    EXPECT_EQ(entity().scriptFields().values.get("speed").numberOr(-1), 0);
    EXPECT_FALSE(boor().walkLoop.handle.has_value());
    EXPECT_EQ(done, 1);
}

TEST_F(Boor, AStartleWithoutAnExitNodeExitsWhereHeStands) {
    boor().exitNode.reset();
    int done = 0;
    boor().onDone = zorv::Fn<void()>([&] { ++done; });
    tapBoor();
    // Without an exit node there is no run, yet onDone must still come, or whoever waits for it
    // would wait for ever.
    ASSERT_TRUE(runUntil([&] { return done == 1; }, 5));
    EXPECT_TRUE(plays(TravellerBoor::kExitAction));
    EXPECT_FALSE(entity().isMoving());
    EXPECT_EQ(logTexts("log", "TravellerBoor: startled without an exit node").size(), 1u);
}

TEST_F(Boor, GestureOverBeckonsByDirectionEveryFiveSeconds) {
    struct Case {
        const char* direction;
        const char* action;
    };
    const Case cases[] = {{"SW", TravellerBoor::kGestureWest},  {"W", TravellerBoor::kGestureWest},
                          {"NW", TravellerBoor::kGestureWest},  {"SE", TravellerBoor::kGestureOther},
                          {"E", TravellerBoor::kGestureOther}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Setting the state again restarts the five-second rhythm, so each case is measured from
        // its own start.
        boor().setStateWithName("GestureOverState", {zorv::Value(c.direction)});
        EXPECT_TRUE(plays(c.action));
        run(2);
        EXPECT_FALSE(plays(c.action));  // the gesture has played
        // 2 + 3.1 = 5.1 s since the start, just past the repeat.
        run(3.1);
        EXPECT_TRUE(plays(c.action));   // and again 5 s after the start
    }
    boor().setStateWithName("ExitState");
    // Longer than one interval, so a repeat left running by the old state would show. The last
    // case was "E", hence the check on that action.
    run(6);
    EXPECT_FALSE(plays(TravellerBoor::kGestureOther));
}

TEST_F(Boor, LeavingTheDanceStopsItsSoundAndStopUnhooksHim) {
    frames(1);
    const std::string dance = logTexts("sound", "play QOV/Boor/Dancing").at(0);
    // Cuts the sound's handle out of the log text, from the "#" up to " at ", so the stop below
    // can be matched to this very sound.
    const std::string handle = dance.substr(dance.find('#'), dance.find(" at ") - dance.find('#'));
    heroNear(true);
    boor().setStateWithName("GestureOverState", {zorv::Value("E")});
    EXPECT_EQ(logTexts("sound", "stop " + handle).size(), 1u);
    // Past the 3 s after which the range would have startled a dancing boor.
    run(4);
    EXPECT_FALSE(spooked());  // the range entry went to a state that ignores it
    boor().stop();
    std::vector<int> arrivals;
    boor().onNode = zorv::Fn<void(int, int)>([&](int node, int) { arrivals.push_back(node); });
    // He is sent to a node after stop(); the new onNode must stay silent for the whole 4 s.
    boor().moveToNode(15);
    run(4);
    EXPECT_TRUE(arrivals.empty());
}

}  // namespace
}  // namespace companiontest
