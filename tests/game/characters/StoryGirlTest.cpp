// The story girl of fixturecompanions: seated on node 21 facing SW with
// "FIXTURE_GIRL" and the talk nodes 5 and 6.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/story/DialogStarter.h"
#include "game/story/Storyteller.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::TravellerVododAzuz;

// The tests set the girl's states by name, with facing, talk nodes and flags as positional values,
// and read the result from her walker's animation and the talk starter. SitState and StandState
// both hold a starter if a dialog was set when the state was built. Stories are begun either
// through the starter or by a double tap that sends the hero to a talk node. Changes of pose play
// a transition first, so the tests look once after a few frames and again when it has run out.
struct StoryGirl : CompanionsRig {
    TravellerVododAzuz& girl() { return *cast().girl; }
    zorv::Walker& entity() { return walker(TravellerVododAzuz::kEntity); }
    std::string animation() { return entity().getAnimation(); }
    TravellerVododAzuz::SitState* sit() { return girl().currentAs<TravellerVododAzuz::SitState>(); }
    lyrecast::DialogStarter* starter() {
        // Sit and Stand are both reached through TalkState. Null means that the current state is
        // no talking one, or that it was built without a dialog.
        auto* talk = girl().currentAs<TravellerVododAzuz::TalkState>();
        return talk ? talk->talkStarter() : nullptr;
    }
    static zorv::Value nodes(std::vector<int> list) {
        zorv::Value v = zorv::Value::table();
        for (int n : list) v.asTable().push(zorv::Value(n));
        return v;
    }
};

TEST_F(StoryGirl, SitDefaultsToTalkNodesThreeAndEightAndToSittingAlready) {
    girl().setStateWithName("SitState", {zorv::Value("W")});
    frames(2);
    EXPECT_EQ(girl().getStateName(), "Sit");
    ASSERT_NE(starter(), nullptr);
    EXPECT_EQ(starter()->setup().talkNodes, (std::vector<int>{3, 8}));
    EXPECT_EQ(animation(), "sittingW");
    EXPECT_TRUE(entity().getAnimationLoop());

    // Only an explicit false sits down first.
    girl().setStateWithName("SitState", {zorv::Value("S"), nodes({5}), zorv::Value(false)});
    frames(2);
    EXPECT_EQ(animation(), "standingStosittingS");
    EXPECT_EQ(starter()->setup().talkNodes, (std::vector<int>{5}));
    // The sit-down animation has to run out before the looping sitting frame takes over.
    run(1.1);
    EXPECT_EQ(animation(), "sittingS");
    EXPECT_TRUE(entity().getAnimationLoop());
}

TEST_F(StoryGirl, KneelingWhileTalkingOnlyWhenAsked) {
    struct Case {
        bool kneel;
        std::vector<std::string> duringStory, afterStory;
    };
    // Each pair holds the animation two frames after the change and the one 0.9 s later. Without
    // kneeling she keeps the sitting frame throughout, so both entries are the same.
    const Case cases[] = {
        {true, {"standingSWtokneeling", "kneelingSW"}, {"kneelingtotravelStandingSW", "travelStandingSW"}},
        {false, {"sittingSW", "sittingSW"}, {"sittingSW", "sittingSW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kneel);
        int starts = 0, dones = 0;
        girl().onStoryStart = zorv::Fn<void()>([&] { ++starts; });
        girl().onStoryDone = zorv::Fn<void()>([&] { ++dones; });
        girl().setStateWithName("SitState", {zorv::Value("SW"), nodes({5, 6}), zorv::Value(true), zorv::Value(c.kneel)});
        frames(2);
        ASSERT_NE(starter(), nullptr);
        EXPECT_EQ(starter()->onStoryDoneDelay, 0);
        starter()->startStory();
        // onStoryStart is raised inside startStory(), before any frame; onStoryDone below needs a
        // pass even with a delay of 0.
        EXPECT_EQ(starts, 1);
        frames(2);
        EXPECT_EQ(animation(), c.duringStory[0]);
        run(0.9);
        EXPECT_EQ(animation(), c.duringStory[1]);
        // The story's own onDone is called by hand, so the test need not play the dialog through.
        // Her pose changes one frame after onStoryDone.
        starter()->story->onDone();
        frames(1);  // the story-done delay is 0: the next pass
        EXPECT_EQ(dones, 1);
        frames(1);
        EXPECT_EQ(animation(), c.afterStory[0]);
        run(0.9);
        EXPECT_EQ(animation(), c.afterStory[1]);
        EXPECT_EQ(girl().getStateName(), "Sit");
    }
}

TEST_F(StoryGirl, ADoubleTapByHerWalksTheHeroToHerNearerTalkNodeForTheStory) {
    standHeroOn(3);
    doubleTap(at(TravellerVododAzuz::kEntity));
    ASSERT_TRUE(runUntil([&] { return stories(lyrecast::kFixtureGirlDialog) == 1; }, 10));
    // Her talk nodes are 5 and 6, and the walk from 3 ends at 5.
    EXPECT_EQ(hero().currentNode, 5);
}

TEST_F(StoryGirl, SetDialogReachesOnlyAStateBuiltWithADialog) {
    // Built with one: the running starter tells the new dialog.
    girl().setDialog(std::string("FIXTURE_TALE"));
    ASSERT_NE(starter(), nullptr);
    EXPECT_EQ(starter()->story->dialogId(), "FIXTURE_TALE");
    standHeroOn(3);
    doubleTap(at(TravellerVododAzuz::kEntity));
    ASSERT_TRUE(runUntil([&] { return stories("FIXTURE_TALE") == 1; }, 10));

    // Built without one: no talk, even once a dialog is set.
    for (const char* key : {"StandState", "SitState"}) {
        SCOPED_TRACE(key);
        // The dialog is cleared before the state is set, because the state decides as it is built
        // whether it gets a starter. Setting one afterwards changes nothing until a state is built
        // again.
        girl().setDialog(std::nullopt);
        girl().setStateWithName(key, {zorv::Value("SW"), nodes({5, 6})});
        EXPECT_EQ(starter(), nullptr);
        girl().setDialog(std::string(lyrecast::kFixtureGirlDialog));
        EXPECT_EQ(starter(), nullptr);
        standHeroOn(3);
        doubleTap(at(TravellerVododAzuz::kEntity));
        // Four seconds give the hero time to walk over, so a count of 0 means that no talk came of
        // the tap.
        run(4);
        EXPECT_EQ(stories(lyrecast::kFixtureGirlDialog), 0);
    }
}

TEST_F(StoryGirl, StandLoopsTheStandingFrameAndKneelStandsUpWithOnStand) {
    girl().setStateWithName("StandState", {zorv::Value("S"), nodes({5, 6})});
    frames(2);
    EXPECT_EQ(girl().getStateName(), "Stand");
    EXPECT_EQ(animation(), "travelStandingS");
    EXPECT_TRUE(entity().getAnimationLoop());
    ASSERT_NE(starter(), nullptr);
    EXPECT_EQ(starter()->onStoryDoneDelay, 2);  // the starter keeps its own delay

    int stands = 0;
    girl().onStand = zorv::Fn<void()>([&] { ++stands; });
    girl().setStateWithName("KneelState", {zorv::Value("W")});
    frames(2);
    // This state reads back under its full key, unlike "Sit" and "Stand".
    EXPECT_EQ(girl().getStateName(), "KneelState");
    EXPECT_EQ(animation(), "kneelingW");
    girl().currentAs<TravellerVododAzuz::KneelState>()->stand();
    frames(2);
    EXPECT_EQ(animation(), "kneelingtotravelStandingW");
    run(1);
    // onStand comes at the end of the standing-up animation, and she stays in the same state; a
    // new state has to be set by the caller. The count runs on, so standing up from SitState below
    // makes it 2.
    EXPECT_EQ(stands, 1);
    EXPECT_EQ(girl().getStateName(), "KneelState");

    girl().setStateWithName("SitState", {zorv::Value("SW")});
    frames(2);
    sit()->stand();
    frames(2);
    EXPECT_EQ(animation(), "sittingSWtostandingSW");
    run(1.1);
    EXPECT_EQ(stands, 2);
}

TEST_F(StoryGirl, CurrentNodeComesOnlyFromTravelArrivals) {
    std::vector<int> arrivals;
    girl().onNode = zorv::Fn<void(int, int)>([&](int node, int) { arrivals.push_back(node); });
    girl().snapToNode(5);
    frames(2);
    // A snap moves her but reports no arrival, so currentNode stays empty until a TravelState walk
    // reaches a node.
    EXPECT_FALSE(girl().currentNode.has_value());
    girl().setStateWithName("TravelState", {nodes({4, 3})});
    EXPECT_EQ(girl().getStateName(), "Travel");
    ASSERT_TRUE(runUntil([&] { return girl().currentNode == 3; }, 10));
    EXPECT_EQ(arrivals, (std::vector<int>{4, 3}));
    EXPECT_EQ(girl().getStateName(), "Travel");  // the list ran out: she stays
    EXPECT_EQ(animation(), "travelStandingW");   // standing, facing the way she walked
    EXPECT_EQ(entity().scriptFields().values.get("speed").numberOr(-1), 0);
    girl().snapToNode(6);
    frames(2);
    // She now stands on 6, yet the value is still 3: it tells the last travel arrival, not where
    // she is.
    EXPECT_EQ(girl().currentNode, 3);
}

TEST_F(StoryGirl, DarkenTintsHerAndAnUnknownStateKeyStopsTheGame) {
    girl().darken();
    EXPECT_EQ(entity().getColour(), TravellerVododAzuz::kDarkened);
    // An unknown key is not ignored: it throws, so a mistyped state name shows at once.
    EXPECT_THROW(girl().setStateWithName("LieState"), zorv::AssertionFailure);
}

}  // namespace
}  // namespace companiontest
