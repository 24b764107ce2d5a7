// The dialog starter over the fixture scene's talker (talk nodes 6 and 7,
// the talker at (0, 100)), the talk idle's turn, and the starter without a
// dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "game/hero/TravellerRezuze.h"
#include "game/story/DialogStarter.h"
#include "game/story/Storyteller.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

using lyrecast::DialogStarter;
using lyrecast::DialogStarterSetup;

// Checks how a talk comes about and how the hero faces it: the ring of directions for a turn, the
// choice of talk node, the double tap that walks and talks, and the end of the story. Most cases
// use the fixture's own starter, place or send the hero, let time run, then read her node, her
// control and the number of stories started. Some load a second starter with another setup.
TEST(FindShortestTurn, FollowsRingOrderNotTheFewerSteps) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> ring;
    };
    const std::vector<std::string> cw{"S", "SW", "W", "NW", "N", "NE", "E", "SE"};
    const std::vector<std::string> ccw{"S", "SE", "E", "NE", "N", "NW", "W", "SW"};
    // The ring is cw when the target stands later than the start in the cw list, otherwise ccw. S
    // to SE is index 0 to 7, so cw, though ccw has it in one step; N to N is a tie and gives ccw.
    const Case cases[] = {
        {"SW", "N", cw}, {"S", "SE", cw}, {"SE", "S", ccw}, {"N", "N", ccw}, {"E", "W", ccw}, {"W", "E", cw},
    };
    for (const Case& c : cases) EXPECT_EQ(lyrecast::findShortestTurn(c.from, c.to), c.ring) << c.from << " to " << c.to;
}

struct Talker : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    DialogStarter& talker() { return *cast().talker; }
    // The point the nearness test measures from: 12 above the talker.
    zorv::Vector3 aim() { return at("Talker") + zorv::Vector3{0, 12, 0}; }
    // A point `distance` from the aim, toward talk node 7.
    zorv::Vector3 towardNode7(double distance) {
        // Of length one, so the point lies exactly the given distance from the aim.
        const zorv::Vector3 d = (scene().splineMap().getPosition(node("talkB")) - aim()).normalised();
        return aim() + d * distance;
    }
};

TEST_F(Talker, TiesGoToTheTalkNodeGivenFirst) {
    // This point is a tie between the two talk nodes, so the order of the list decides.
    const zorv::Vector3 centre = scene().splineMap().getPosition(node("centre"));
    EXPECT_EQ(talker().chooseTalkNode(centre), node("talkA"));
    DialogStarterSetup reversed;
    reversed.dialogId = "FIXTURE_TALK";
    reversed.talker = "Talker";
    reversed.hero = &hero();
    reversed.talkNodes = {node("talkB"), node("talkA")};
    auto other = rt().loadObject<DialogStarter>(DialogStarter::kPackage, reversed);
    EXPECT_EQ(other->chooseTalkNode(centre), node("talkB"));
    DialogStarterSetup none = reversed;
    none.talkNodes.clear();
    // Without talk nodes the answer is -1, not a node.
    EXPECT_EQ(rt().loadObject<DialogStarter>(DialogStarter::kPackage, none)->chooseTalkNode(centre), -1);
}

TEST_F(Talker, ADoubleTapNearerThanTheCloseDistanceWalksAndTalks) {
    struct Case {
        double distance;
        int destination;
        int stories;
    };
    // From node 1 the nearer talk node is 6; the ordinary walk goes to node 7, nearest the touch.
    const Case cases[] = {{23, 6, 1}, {24, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // A fresh scene puts her back at her starting node; without it the second case would begin
        // where the first one ended.
        load();
        // The count is taken before the tap and subtracted later, so stories from an earlier pass
        // of the loop do not matter.
        const int before = stories("FIXTURE_TALK");
        doubleTap(towardNode7(c.distance));
        EXPECT_EQ(hero().destinationNode, node(c.destination == 6 ? "talkA" : "talkB"));
        run(6);
        EXPECT_EQ(hero().currentNode, c.destination);
        EXPECT_EQ(stories("FIXTURE_TALK") - before, c.stories);
        // A running story holds her control; after the ordinary walk she keeps it.
        EXPECT_EQ(hero().userControl, c.stories == 0);
    }
}

TEST_F(Talker, OnTheTalkNodeTheStoryStartsAtOnce) {
    standHeroOn(node("talkA"));
    doubleTap(aim());
    // Read without running any more time: no walk is needed, so the story begins within the tap
    // itself.
    EXPECT_EQ(stories("FIXTURE_TALK"), 1);
    EXPECT_FALSE(heroWalker().isMoving());
    EXPECT_FALSE(hero().userControl);
}

TEST_F(Talker, ADoubleTapElsewhereDuringTheWalkCancelsTheTalk) {
    doubleTap(aim());
    // The talk node stays set while a talk is pending, which is how the case sees the request
    // accepted and, below, cancelled.
    ASSERT_EQ(talker().talkNode(), std::optional<int>(node("talkA")));
    // Long enough to be under way, but short of the talk node, so the second tap meets a walk in
    // progress.
    run(0.5);
    doubleTap(scene().splineMap().getPosition(2));
    EXPECT_FALSE(talker().talkNode());
    run(6);
    EXPECT_EQ(hero().currentNode, 2);
    EXPECT_EQ(stories("FIXTURE_TALK"), 0);
    EXPECT_TRUE(hero().userControl);
}

TEST_F(Talker, AVetoKeepsHerControlAndShowsNothing) {
    int asked = 0;
    // The callback is asked once, on arrival; false drops the talk and clears the pending node,
    // but the walk itself has been made.
    talker().onStoryStart = zorv::Fn<bool()>([&] {
        ++asked;
        return false;
    });
    doubleTap(aim());
    run(6);
    EXPECT_EQ(hero().currentNode, node("talkA"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stories("FIXTURE_TALK"), 0);
    EXPECT_TRUE(hero().userControl);
    EXPECT_FALSE(talker().talkNode());
}

TEST_F(Talker, SheTurnsStepByStepInRingOrderToFaceTheTalker) {
    standHeroOn(node("centre"), "SW");
    talker().startStory();
    // One direction per half second, from SW through W and NW to N. The repeated last entry shows
    // that she stays there and does not go on round the ring.
    const char* expected[] = {"travelstandingW", "travelstandingNW", "travelstandingN", "travelstandingN"};
    for (const char* animation : expected) {
        run(0.5);
        EXPECT_EQ(heroWalker().getAnimation(), animation);
    }
    // Facing the talker already: she shows it at once.
    talker().story->onDone();
    run(0.1);
    standHeroOn(node("centre"), "N");
    talker().startStory();
    // No frame has run since the start, so a hero who needs no turn must show the standing
    // animation immediately.
    EXPECT_EQ(heroWalker().getAnimation(), "travelstandingN");
}

TEST_F(Talker, TheOverlaysTalkIdleTurnsHerToTheNorthByHerSide) {
    struct Case {
        const char* from;
        std::vector<std::string> steps;
    };
    // She turns by the side she already faces: NE goes straight to N, SW goes through W and NW.
    // From S, which is on neither side, she takes the eastern way.
    const Case cases[] = {{"S", {"SE", "E", "NE", "N"}}, {"NE", {"N"}}, {"SW", {"W", "NW", "N"}}, {"N", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        standHeroOn(node("centre"), c.from);
        auto idle = std::make_shared<lyrecast::ST_RezuzeTalkIdle>(rt(), hero());
        hero().setCustomIdle(idle);
        // Called by hand to set off the turn without a walk before it.
        idle->onStopped();
        if (c.steps.empty()) {
            // With no steps to make, the animation is right before any frame has run.
            EXPECT_EQ(heroWalker().getAnimation(), "travelstandingN");
        }
        for (const std::string& step : c.steps) {
            run(0.5);
            EXPECT_EQ(heroWalker().getAnimation(), "travelstanding" + step);
        }
        EXPECT_FALSE(idle->turning());
        // Takes the idle off again before the next direction is tried.
        hero().setCustomIdle(nullptr);
    }
}

TEST_F(Talker, OnStoryDoneFollowsItsDelayAndHerControlReturns) {
    struct Case {
        double delay;
        double before, after;  // seconds after the overlay's end
    };
    // With no delay the callback still does not run inside onDone(): the count is 0 straight after
    // it and 1 within 0.1 s. With 2 s it is 0 at 1.9 s and 1 at 2.1 s.
    const Case cases[] = {{0, 0, 0.1}, {2, 1.9, 2.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        load();
        int done = 0;
        talker().onStoryDoneDelay = c.delay;
        talker().onStoryDone = zorv::Fn<void()>([&] { ++done; });
        standHeroOn(node("talkA"));
        talker().startStory();
        ASSERT_FALSE(hero().userControl);
        talker().story->onDone();  // the overlay's closing has ended
        // Control comes back at once, without waiting for the delay.
        EXPECT_TRUE(hero().userControl);
        run(c.before);
        EXPECT_EQ(done, 0);
        run(c.after - c.before);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(Talker, AStarterWithoutADialogOnlyWalksAndTellsItsOwner) {
    DialogStarterSetup setup;
    setup.talker = "Talker";
    setup.hero = &hero();
    setup.talkNodes = {node("talkA"), node("talkB")};
    // Shares the talker and talk nodes with the fixture's own starter, but has no dialog id. Its
    // callback serves as the notice of arrival: it returns true, yet no story starts and she keeps
    // her control.
    auto walker = rt().setupObject<DialogStarter>(DialogStarter::kPackage, setup);
    int arrived = 0;
    walker->onStoryStart = zorv::Fn<bool()>([&] {
        ++arrived;
        return true;
    });
    doubleTap(aim());
    run(6);
    EXPECT_EQ(hero().currentNode, node("talkA"));
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(stories(""), 0);
    EXPECT_TRUE(hero().userControl);
}

TEST_F(Talker, AStoppedStarterPassesEveryRequestOn) {
    talker().stop();
    // At a distance of 5 a working starter would send her to talkA, the nearer talk node; stopped,
    // it leaves the ordinary walk to talkB, nearest the touch.
    doubleTap(towardNode7(5));
    EXPECT_EQ(hero().destinationNode, node("talkB"));
    run(6);
    EXPECT_EQ(stories("FIXTURE_TALK"), 0);
}

}  // namespace
}  // namespace talktest
