// The sheep's grazing moves, taps, glow and freak-out, the fallback when the
// thread's end is not reported, and the meadow's sheep pairs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/SheepAI.h"

using lyrecast::SheepAI;

namespace animaltest {
namespace {

// Drives SheepAI first on single sheep and then on eight sheep wired to a PairedTapPuzzle. A sheep
// is read on two levels: getStateName() gives Graze, Glow or FreakOut, and grazeState() gives the
// step within grazing, such as lowering or lifted. Since the first step is drawn at random, make()
// tries seeds until the wanted one comes up, and until() then advances frames to a later step. The
// second fixture turns the puzzle's callbacks into glows, dimming and freak-outs, so its tests
// only tap sheep and read their states.
struct Sheep : AnimalRig {
    std::shared_ptr<SheepAI> sheep;
    // A started sheep whose first draw gave the sub-state wanted.
    void make(const std::string& first, const std::string& facing = "W") {
        sheep.reset();
        for (std::uint64_t seed = 1; seed < 60; ++seed) {
            // The previous seed's sheep has to go before load() replaces the scene it belongs to.
            sheep.reset();
            load(seed);
            sheep = rt().setupObject<SheepAI>(SheepAI::kPackage, &get("sheep1"), facing,
                                              static_cast<zorv::CutsceneThread*>(nullptr));
            if (sheep->grazeState() == first) return;
        }
        FAIL() << "no seed starts with " << first;
    }
    // "-" stands for no sub-state, so comparing with a real step name simply fails.
    std::string sub() { return sheep->grazeState().value_or("-"); }
    // The animation shown once the thread's newest play has begun (next frame).
    std::string anim() {
        frames(1);
        return get("sheep1").getAnimation();
    }
    // Frames until the grazing sub-state is the one asked for (at most the seconds).
    bool until(const std::string& wanted, double seconds) {
        // The state is looked at before each step, so a step already reached costs no time. With 1
        // s the loop advances 30 frames, and the check after it covers the last of them.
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
    // The one pending move is the lift that the wait below expects. That wait allows 7 s because
    // the lift may come as late as 6 s.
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
    // At least one, not exactly one: the draws after a tap reaction can leave two moves waiting.
    EXPECT_GE(sheep->pendingMoves(), 1);

    // While lowering: ignored.
    make("lowering");
    tap("sheep1");
    ASSERT_TRUE(until("lowered", 1));
    EXPECT_EQ(anim(), "GrazingW");
}

TEST_F(Sheep, AfterTheTapReactionTwoMovesMayBePending) {
    int two = 0;
    // The search stops at the first seed that leaves two moves pending, so the counter ends at 0
    // or 1.
    for (std::uint64_t seed = 1; seed < 40 && two == 0; ++seed) {
        sheep.reset();
        load(seed);
        sheep = rt().setupObject<SheepAI>(SheepAI::kPackage, &get("sheep1"), std::string("W"),
                                          static_cast<zorv::CutsceneThread*>(nullptr));
        // A sheep that begins by lowering stays down for 4 s or more, so its seed is skipped here.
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
    // Long enough for the lift to end, which is when the waiting glow takes over.
    run(0.7);
    EXPECT_EQ(sheep->getStateName(), "Glow");
    EXPECT_EQ(anim(), "travelStandingWtapped");
    run(0.9);
    EXPECT_EQ(anim(), "travelStandingWLook") << "the held pose";

    // stopGlow before the lift completes: it keeps grazing.
    make("lowering");
    sheep->startGlow();
    // This withdraws a glow that had not begun. The lift already under way still finishes, and the
    // sheep ends up lifted without turning around.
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
    // calmDown() ends the freak-out early, yet leads to the same lowering as one that plays to its
    // end.
    sheep->calmDown();
    EXPECT_EQ(sub(), "lowering");
}

TEST_F(Sheep, AMissingEndEventContinuesFourSecondsAfterTheMove) {
    make("lowering");
    sheep->thread().stop();  // its end never comes
    // The checks at 3.9 and 4.1 s enclose the 4 s after which the sheep goes on without the end
    // event.
    run(3.9);
    EXPECT_EQ(sub(), "lowering");
    run(0.2);
    EXPECT_EQ(sub(), "lowered");
}

}  // namespace
}  // namespace animaltest

namespace animaltest {
namespace {

// The meadow's sheep pairs, in its calling order: eight sheep in the pairs
// (1, 5), (2, 8), (6, 4), (3, 7) of a pair puzzle that takes the sheep as pieces.
struct SheepPairs : AnimalRig {
    std::vector<std::shared_ptr<SheepAI>> sheep;  // sheep[i] is "sheep<i + 1>"
    // Kept in step with sheep, index by index; of() depends on this to get from a piece back to
    // its sheep.
    std::vector<lyrecast::Piece> pieces;
    std::shared_ptr<lyrecast::PairedTapPuzzle> puzzle;

    void SetUp() override {
        AnimalRig::SetUp();
        load(3);
        for (int i = 1; i <= 8; ++i) {
            sheep.push_back(rt().setupObject<SheepAI>(SheepAI::kPackage, &get("sheep" + std::to_string(i)),
                                                      std::string(i % 2 ? "W" : "E"),
                                                      static_cast<zorv::CutsceneThread*>(nullptr)));
            pieces.push_back(lyrecast::PuzzlePiece::of(std::static_pointer_cast<lyrecast::PieceObject>(sheep.back())));
        }
        // Takes the sheep's numbers, which start at 1: pair(6, 4) joins pieces[5] and pieces[3].
        auto pair = [this](int a, int b) { return lyrecast::PiecePair{pieces[a - 1], pieces[b - 1]}; };
        puzzle = rt().loadObjectFromPackage<lyrecast::PairedTapPuzzle>(
            lyrecast::PuzzleBase::kPackage, "PairedTapPuzzle",
            std::vector<lyrecast::PiecePair>{pair(1, 5), pair(2, 8), pair(6, 4), pair(3, 7)});
        auto glowTapped = [this](const lyrecast::Piece& p) {
            SheepAI* s = of(p);
            // Only a grazing sheep is asked to glow, so a tap reported for one that is already
            // glowing or freaking out changes nothing.
            if (s && s->getStateName() == "Graze") s->startGlow();
        };
        puzzle->onSuccessfulTap = zorv::Fn<void(const lyrecast::Piece&, const lyrecast::PiecePair*)>(
            [glowTapped](const lyrecast::Piece& p, const lyrecast::PiecePair*) { glowTapped(p); });
        puzzle->onFailedTap = zorv::Fn<void(const lyrecast::Piece&)>(glowTapped);
        puzzle->onFailed = zorv::Fn<void()>([this] {
            // Grazing sheep are included because one of them may have a glow waiting for its head
            // to come up; stopGlow() cancels that as well.
            for (auto& s : sheep)
                if (s->getStateName() == "Glow" || s->getStateName() == "Graze") s->stopGlow();
        });
        puzzle->onCompleted = zorv::Fn<void()>([this] {
            for (auto& s : sheep) {
                // Glowing sheep leave through startFreakOut(); the others are put into the state
                // by name, so all eight react whatever they were doing.
                if (s->getStateName() == "Glow")
                    s->startFreakOut();
                else
                    s->setStateWithName("FreakOutState");
            }
        });
        // The puzzle starts only after all its callbacks are set, so no result can arrive without
        // a handler.
        puzzle->start();
        songMode(true);
        run(2);
    }
    SheepAI* of(const lyrecast::Piece& p) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] == p) return sheep[i].get();
        return nullptr;
    }
    std::string state(int i) { return sheep[i - 1]->getStateName().value_or("-"); }
    void tapSheep(int i) { tap("sheep" + std::to_string(i)); }
};

TEST_F(SheepPairs, TakenTapsGlowAFailureDimsEverySheepAndTheSolutionFreaksThemAllOut) {
    tapSheep(1);
    tapSheep(5);
    run(0.8);  // any head still coming up
    EXPECT_EQ(state(1), "Glow");
    EXPECT_EQ(state(5), "Glow");
    tapSheep(2);
    tapSheep(3);  // not 2's partner: the puzzle fails
    // Sheep 1 and 5 were a correct pair, yet the failure dims them too, so the solution has to
    // start again from the first pair.
    for (int i : {1, 2, 3, 5}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state(i), "Graze");
        EXPECT_FALSE(sheep[i - 1]->glowWaiting());
    }
    // Gives the sheep that turn around after their glow time to finish before they are tapped
    // again.
    run(2);
    // Each value is a single sheep. The order completes (1, 5), (2, 8) and (6, 4) and opens the
    // last pair with 3, leaving 7 as the tap that solves the puzzle.
    for (int pair : {1, 5, 2, 8, 6, 4, 3}) tapSheep(pair);
    run(0.8);
    EXPECT_EQ(state(3), "Glow");
    tapSheep(7);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(state(i), "FreakOut") << i;
    run(1.7);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state(i), "Graze");
        EXPECT_EQ(sheep[i - 1]->grazeState(), "lowering") << "after a freak-out every sheep lowers its head";
    }
}

}  // namespace
}  // namespace animaltest
