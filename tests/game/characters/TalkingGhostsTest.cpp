// The archetype ghost barring node 8 (walks to 8 and 9 become a talk at node
// 5) and the grave of the fixture scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/characters/GraveGhost.h"
#include "game/particles/ParticleEmitters.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Storyteller.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

// Checks how a ghost that closes a node turns the hero's walks into a talk, and how a grave offers
// one dialog until it is made talkable and another afterwards. SetUp loads the scene after the
// base set-up. The tests ask for walks or double taps, advance time with frames and run, and read
// the outcome from story counts, the hero's nodes and the entities' animation and alpha. A talk is
// ended by hand, by calling onDone on its story, and the ghost's or grave's slots are then checked
// a frame or more later.
struct Ghosts : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    lyrecast::ArchetypeGhost& ghost() { return *cast().ghost; }
    lyrecast::GraveGhost& grave() { return *cast().grave; }
};

// Requests for 9 and 8 end on node 5 with one story told. Requests for 4 and 2 arrive where they
// were sent, with none.
TEST_F(Ghosts, AWalkToABlockedNodeBecomesWalkAndTalkOthersPass) {
    struct Case {
        int target, destination, stories;
    };
    const Case cases[] = {{9, 5, 1}, {8, 5, 1}, {4, 4, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        load();
        // Compared as a difference, so stories told in earlier rounds of the loop don't count
        // towards this one.
        const int before = stories("FIXTURE_GHOST");
        hero().doAutowalkToNode(c.target, nullptr);
        // The new destination must show one frame after the request, long before the arrival that
        // the later run waits for.
        frames(1);
        EXPECT_EQ(hero().destinationNode, c.destination);
        run(8);
        EXPECT_EQ(hero().currentNode, c.destination);
        EXPECT_EQ(stories("FIXTURE_GHOST") - before, c.stories);
    }
}

TEST_F(Ghosts, TheNodeIsClosedAndTheStoryEndRaisesOnStoryDone) {
    // Lock group 2 marks the node as closed; it reads 0 once the ghost lets go of it, as the later
    // tests check.
    EXPECT_EQ(scene().splineMap().lockGroup(8), 2);
    EXPECT_FALSE(hero().isNodeReachable(9));
    EXPECT_TRUE(scene().get("Ghost").fadesNear());
    int done = 0;
    ghost().onStoryDone = zorv::Fn<void()>([&] { ++done; });
    hero().doAutowalkToNode(9, nullptr);
    run(8);
    ASSERT_EQ(stories("FIXTURE_GHOST"), 1);
    // The overlay of the talk ends: the ghost's slot follows at the next pass.
    ghost().talkStarter()->story->onDone();
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    ghost().setStateWithName("FadeOutState");
    EXPECT_FALSE(scene().get("Ghost").fadesNear());
    // The whole list is compared, so the fade-out must be the one action playing.
    EXPECT_EQ(ghost().thread().playing(), std::vector<std::string>{lyrecast::ArchetypeGhost::kFadeOutAction});
}

// With the lock gone and the ghost faded, the same request for 9 that led to a talk on 5 goes all
// the way through.
TEST_F(Ghosts, AfterUnblockingAndFadingOutNothingIsRedirected) {
    ghost().unblockNode();
    ghost().setStateWithName("FadeOutState");
    EXPECT_EQ(scene().splineMap().lockGroup(8), 0);
    hero().doAutowalkToNode(9, nullptr);
    frames(1);
    EXPECT_EQ(hero().destinationNode, 9);
    run(10);
    EXPECT_EQ(hero().currentNode, 9);
    EXPECT_EQ(stories("FIXTURE_GHOST"), 0);
}

// Blocking 8 again with another list leaves {8, 9} in place. Blocking 4 moves the lock, so 8 opens
// as 4 closes, and a walk to 3 starts no talk. Stopping then opens 4 and hides the ghost.
TEST_F(Ghosts, BlockingTheSameNodeKeepsItsListAndANodeWithoutAListOnlyCloses) {
    ghost().blockNode(8, std::vector<int>{4});
    // Stops the test here if there is no list, since the next line dereferences it.
    ASSERT_TRUE(ghost().blockedNodes);
    EXPECT_EQ(*ghost().blockedNodes, (std::vector<int>{8, 9}));
    ghost().blockNode(4);
    EXPECT_EQ(scene().splineMap().lockGroup(8), 0);
    EXPECT_EQ(scene().splineMap().lockGroup(4), 2);
    hero().doAutowalkToNode(3, nullptr);
    run(6);
    EXPECT_EQ(hero().currentNode, 3);
    EXPECT_EQ(stories("FIXTURE_GHOST"), 0);
    ghost().stop();
    EXPECT_EQ(scene().splineMap().lockGroup(4), 0);
    EXPECT_EQ(scene().get("Ghost").getAlpha(), 0);
    EXPECT_FALSE(scene().get("Ghost").fadesNear());
}

// Before setTalkable the tap tells the interest dialog. Its start and end must stay out of the
// grave's own slots, which belong to the talk.
TEST_F(Ghosts, TheGraveShowsItsInterestDialogFirstWithoutItsEvents) {
    int starts = 0, dones = 0;
    grave().onStoryStart = zorv::Fn<void()>([&] { ++starts; });
    grave().onStoryDone = zorv::Fn<void()>([&] { ++dones; });
    doubleTap(at("Grave"));
    EXPECT_EQ(stories("INFO_FIXTUREGRAVE"), 1);
    grave().interest()->starter().story->onDone();
    // Leaves time for a slot raised on a later frame, so that a late event would still be counted.
    frames(2);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(dones, 0);
    EXPECT_FALSE(grave().emitter()->armed());
}

// Two rounds show that the offer outlasts a finished talk; every running total must equal the
// round's number.
TEST_F(Ghosts, ATalkableGraveFadesItsGhostInAndOutAndTheGhoulFollowsEveryTalk) {
    int starts = 0, dones = 0;
    grave().onStoryStart = zorv::Fn<void()>([&] { ++starts; });
    grave().onStoryDone = zorv::Fn<void()>([&] { ++dones; });
    grave().setTalkable(true, "FIXTURE_GRAVE", {10});
    EXPECT_TRUE(grave().emitter()->armed());
    for (int talk = 1; talk <= 2; ++talk) {
        SCOPED_TRACE(talk);
        // Puts her back so that each round has to walk to node 10 again before the talk.
        standHeroOn(1);
        doubleTap(at("Grave"));
        // Steps one frame at a time and stops as the story starts, so the checks below still catch
        // the fade-in. The cap of 150 frames ends the loop if no story comes.
        for (int i = 0; i < 150 && stories("FIXTURE_GRAVE") < talk; ++i) frames(1);
        EXPECT_EQ(hero().currentNode, 10);
        EXPECT_EQ(stories("FIXTURE_GRAVE"), talk);
        EXPECT_EQ(starts, talk);
        EXPECT_EQ(scene().get("Grave").getAnimation(), "ghostAppears");
        EXPECT_FALSE(scene().get("Grave").getAnimationLoop());
        run(1.5);  // the fade-in has played: the ghost idles
        EXPECT_EQ(scene().get("Grave").getAnimation(), "ghostIdle");
        EXPECT_TRUE(scene().get("Grave").getAnimationLoop());
        EXPECT_NEAR(scene().get("GraveGlow").getAlpha(), 1, 1e-9);
        EXPECT_EQ(static_cast<int>(logTexts("sound", "play QOV/trigon/groveVision").size()), talk);
        grave().dialogStarter()->story->onDone();
        frames(1);
        EXPECT_EQ(dones, talk);
        EXPECT_EQ(scene().get("Grave").getAnimation(), "ghostDisappears");
        const auto ghoul = [&] { return static_cast<int>(logTexts("sound", "play QOV/Ghoul/ghoulEnters").size()); };
        // The ghoul is heard about 3 seconds after the talk ends: not yet after one frame and 2.9
        // seconds, but there 0.2 seconds later. In round 2 the count goes from 1 to 2.
        run(2.9);
        EXPECT_EQ(ghoul(), talk - 1);
        run(0.2);
        EXPECT_EQ(ghoul(), talk);
    }
    // Once the grave is talkable, its taps no longer bring up the interest dialog.
    EXPECT_EQ(stories("INFO_FIXTUREGRAVE"), 0);
}

// Stopping disarms the emitter and withdraws the talk set just before, without falling back to the
// interest dialog.
TEST_F(Ghosts, AStoppedGraveOffersNeitherDialog) {
    grave().setTalkable(true, "FIXTURE_GRAVE", {10});
    grave().stop();
    EXPECT_FALSE(grave().emitter()->armed());
    doubleTap(at("Grave"));
    run(4);
    EXPECT_EQ(stories("FIXTURE_GRAVE"), 0);
    EXPECT_EQ(stories("INFO_FIXTUREGRAVE"), 0);
}

}  // namespace
}  // namespace talktest
