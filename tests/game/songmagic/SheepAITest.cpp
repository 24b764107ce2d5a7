// The sheep's grazing moves, taps, glow and freak-out, and the fallback
// when the thread's end is not reported.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "game/songmagic/SheepAI.h"

using lyrecast::SheepAI;

namespace animaltest {
namespace {

struct Sheep : AnimalRig {
    std::shared_ptr<SheepAI> sheep;
    // A started sheep whose first draw gave the sub-state wanted.
    void make(const std::string& first, const std::string& facing = "W") {
        sheep.reset();
        for (std::uint64_t seed = 1; seed < 60; ++seed) {
            sheep.reset();
            load(seed);
            sheep = rt().setupObject<SheepAI>(SheepAI::kPackage, &get("sheep1"), facing,
                                              static_cast<zorv::CutsceneThread*>(nullptr));
            if (sheep->grazeState() == first) return;
        }
        FAIL() << "no seed starts with " << first;
    }
    std::string sub() { return sheep->grazeState().value_or("-"); }
    // The animation shown once the thread's newest play has begun (next frame).
    std::string anim() {
        frames(1);
        return get("sheep1").getAnimation();
    }
    // Frames until the grazing sub-state is the one asked for (at most the seconds).
    bool until(const std::string& wanted, double seconds) {
        for (int f = 0; f < seconds * kFps; ++f) {
            if (sub() == wanted) return true;
            frames(1);
        }
        return sub() == wanted;
    }
};

TEST_F(Sheep, AStartedSheepGrazesOnItsOwnAndABuiltOneReactsToNothing) {
    make("lowering");
    auto idle = rt().loadObject<SheepAI>(SheepAI::kPackage, &get("sheep2"), std::string("E"),
                                         static_cast<zorv::CutsceneThread*>(nullptr));
    EXPECT_EQ(anim(), "travelStandingWtoGrazingW");
    ASSERT_TRUE(until("lowered", 1));
    EXPECT_EQ(anim(), "GrazingW");
    EXPECT_EQ(sheep->pendingMoves(), 1);
    ASSERT_TRUE(until("lifting", 7)) << "the lift comes 4 to 6 s later";
    ASSERT_TRUE(until("lifted", 1));
    EXPECT_EQ(anim(), "travelStandingW");
    tap("sheep2");
    EXPECT_EQ(get("sheep2").getAnimation(), "GrazingE") << "unstarted: the scene's pose";
}

TEST_F(Sheep, TapsOnAGrazingSheep) {
    // Head down: the lift, then the tap reaction.
    make("lowering");
    ASSERT_TRUE(until("lowered", 1));
    tap("sheep1");
    EXPECT_EQ(sub(), "lifting");
    EXPECT_EQ(sheep->pendingMoves(), 0) << "the scheduled moves are cancelled";
    ASSERT_TRUE(until("tapped", 1));
    EXPECT_EQ(anim(), "travelStandingWtapped");
    ASSERT_TRUE(until("lifted", 1));
    EXPECT_GE(sheep->pendingMoves(), 1);

    // While lowering: ignored.
    make("lowering");
    tap("sheep1");
    ASSERT_TRUE(until("lowered", 1));
    EXPECT_EQ(anim(), "GrazingW");
}

TEST_F(Sheep, AfterTheTapReactionTwoMovesMayBePending) {
    int two = 0;
    for (std::uint64_t seed = 1; seed < 40 && two == 0; ++seed) {
        sheep.reset();
        load(seed);
        sheep = rt().setupObject<SheepAI>(SheepAI::kPackage, &get("sheep1"), std::string("W"),
                                          static_cast<zorv::CutsceneThread*>(nullptr));
        if (!until("lifted", 2)) continue;
        tap("sheep1");
        if (!until("lifted", 2)) continue;
        if (sheep->pendingMoves() == 2) ++two;
    }
    EXPECT_GT(two, 0) << "two draws after the tap reaction can leave two different moves pending";
}

TEST_F(Sheep, AGlowAskedForBeforeTheHeadIsUp) {
    // While lowering: the lift plays at once, the glow follows it.
    make("lowering");
    sheep->startGlow();
    EXPECT_EQ(sub(), "lifting");
    EXPECT_EQ(anim(), "GrazingWtoTravelStandingW");
    EXPECT_TRUE(sheep->glowWaiting());
    run(0.7);
    EXPECT_EQ(sheep->getStateName(), "Glow");
    EXPECT_EQ(anim(), "travelStandingWtapped");
    run(0.9);
    EXPECT_EQ(anim(), "travelStandingWLook") << "the held pose";

    // stopGlow before the lift completes: it keeps grazing.
    make("lowering");
    sheep->startGlow();
    sheep->stopGlow();
    run(0.7);
    EXPECT_EQ(sheep->getStateName(), "Graze");
    EXPECT_EQ(sub(), "lifted");
}

TEST_F(Sheep, AGlowAskedForWhileTurningWaitsForTheTurn) {
    // A sheep out of the glow turns around; a glow asked for meanwhile lifts
    // the head and glows when it is up.
    make("lifting");
    ASSERT_TRUE(until("lifted", 1));
    sheep->startGlow();
    EXPECT_EQ(sheep->getStateName(), "Glow");
    sheep->stopGlow();
    EXPECT_EQ(sheep->getStateName(), "Graze");
    EXPECT_EQ(sub(), "turning");
    EXPECT_EQ(sheep->facing(), "E") << "after a glow ends through stopGlow it faces the other way";
    sheep->startGlow();
    EXPECT_TRUE(sheep->glowWaiting());
    run(0.7);
    EXPECT_EQ(sheep->getStateName(), "Glow");
}

TEST_F(Sheep, FreakOutThenTheHeadGoesDown) {
    make("lifting");
    sheep->setStateWithName("FreakOutState");
    EXPECT_EQ(anim(), "travelStandingWFreakOut");
    run(1.6);
    EXPECT_EQ(sheep->getStateName(), "Graze");
    EXPECT_EQ(sub(), "lowering");
    ASSERT_TRUE(until("lowered", 1));

    make("lifting");
    ASSERT_TRUE(until("lifted", 1));
    sheep->startGlow();
    sheep->startFreakOut();
    EXPECT_EQ(sheep->getStateName(), "FreakOut");
    sheep->calmDown();
    EXPECT_EQ(sub(), "lowering");
}

TEST_F(Sheep, AMissingEndEventContinuesFourSecondsAfterTheMove) {
    make("lowering");
    sheep->thread().stop();  // its end never comes
    run(3.9);
    EXPECT_EQ(sub(), "lowering");
    run(0.2);
    EXPECT_EQ(sub(), "lowered");
}

}  // namespace
}  // namespace animaltest
