// The wolf mother of fixturecompanions: "TW_Wolf" guarding on node 19, at the
// end 10 - 18 - 19 - 20 of the main line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/InterestLine.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::TravellerWolf;

// Drives the wolf through its states and checks its animations, its walks and where the hero is
// sent while it threatens. States are set by name with script arguments. The hero's walks go
// through her doAutowalkToNode slot, where the wolf's redirect and other wrappers form a chain. At
// a start the wolf takes a battle result from the save, so restartWith stops it, writes the result
// and starts it again, in that order.
struct WolfMother : CompanionsRig {
    TravellerWolf& wolf() { return *cast().wolf; }
    zorv::Walker& entity() { return walker(lyrecast::kFixtureWolf); }
    // Looks through all the actions playing on the thread, so others may run beside the one asked
    // for.
    bool plays(const std::string& action) {
        const auto p = wolf().getThread().playing();
        return std::find(p.begin(), p.end(), action) != p.end();
    }
    // A missing argument is passed as nil in its own place, so there are two in every case. For
    // example, talk 18 with {19, 20} becomes 18 and a table of 19 and 20.
    void threaten(std::optional<int> talk, std::optional<std::vector<int>> redirect) {
        zorv::ScriptArgs args{talk ? zorv::Value(*talk) : zorv::Value(), zorv::Value()};
        if (redirect) {
            // The entry is nil until here and has to become a table before numbers can be pushed
            // into it.
            args[1] = zorv::Value::table();
            for (int n : *redirect) args[1].asTable().push(zorv::Value(n));
        }
        wolf().setStateWithName("ThreatenState", args);
    }
    // The hero asks to walk to the node with her interest line; where she is sent.
    int requestWalk(int node) {
        // Calling the slot runs every wrapper in it, so the destination read a frame later is the
        // one left after any redirect.
        hero().doAutowalkToNode(node, hero().interestLine.get());
        frames(1);
        return hero().destinationNode;
    }
    void restartWith(const zorv::Value& battleResult) {
        wolf().stop();
        engine->persistence().common().set(TravellerWolf::kBattleResultKey, battleResult);
        wolf().start();
    }
};

TEST_F(WolfMother, AFreshWolfGuardsInTheLoopingIdle) {
    // States are set with the ending "State" but reported without it: "GuardState" reads back as
    // "Guard".
    EXPECT_EQ(wolf().getStateName(), "Guard");
    EXPECT_EQ(entity().getAnimationSheet(), TravellerWolf::kSheet);
    EXPECT_EQ(entity().getAnimation(), "idle3Hearts");
    EXPECT_TRUE(entity().getAnimationLoop());
    EXPECT_FALSE(entity().isMuted());
    EXPECT_EQ(entity().getAlpha(), 1);
    wolf().setStateWithName("GuardState");
    EXPECT_EQ(entity().getAnimation(), "travellingSW");  // the guard's own frame, when set later
}

// Nodes 19 and 20 are listed, so both requests end at 18 with the line on the wolf. Node 9 isn't
// listed and passes unchanged.
TEST_F(WolfMother, ThreatenRedirectsTheListedNodesToTheTalkNodeAimingTheLineAtTheWolf) {
    standHeroOn(8);
    threaten(18, std::vector<int>{19, 20});
    EXPECT_EQ(wolf().getStateName(), "Threaten");
    struct Case {
        int target, sentTo;
        bool lineOnWolf;
    };
    // The talk node isn't in the list either: asking for 18 is a plain walk, and the line marks
    // the node instead of the wolf.
    const Case cases[] = {{20, 18, true}, {19, 18, true}, {9, 9, false}, {18, 18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Each request starts from node 8, so the walk left over from the case before has no part
        // in it.
        standHeroOn(8);
        EXPECT_EQ(requestWalk(c.target), c.sentTo);
        // The line's point marks the wolf, or the node she was sent to.
        const zorv::Vector3 point = scene().get(lyrecast::TravellerRezuze_Line::kPoint).getPosition();
        // For target 20 this is the wolf's world position plus its own offset; for target 9 it is
        // the position of node 9 plus the line's default offset.
        const zorv::Vector3 expected =
            c.lineOnWolf ? entity().worldPosition() + TravellerWolf::kLineOffset
                         : scene().splineMap().getPosition(c.sentTo) + lyrecast::TravellerRezuze_Line::kDefaultOffset;
        EXPECT_NEAR((point - expected).magnitude(), 0, 1e-9);
    }
    // Two of the four requests are redirected, and each of those plays the sound once.
    EXPECT_EQ(logTexts("sound", "play QOV/other/input/SelectEntity").size(), 2u);
    // The last case left her walking to 18, and that walk must also arrive.
    ASSERT_TRUE(runUntil([&] { return hero().currentNode == 18; }, 10));
}

TEST_F(WolfMother, AfterThreatenTheWalksAreAsBeforeWithWrappersAddedMeanwhile) {
    threaten(18, std::vector<int>{20});
    // A wrapper added while the wolf threatens (an exit, a pick-up) runs first.
    std::vector<int> seen;
    // The wrapper has to call the function it replaces, but replaceFunction returns that only
    // after the wrapper has been built. The shared holder is captured empty and filled by the
    // assignment below, before any walk is requested.
    auto previous = std::make_shared<zorv::Fn<void(int, lyrecast::TravellerRezuze_Line*)>>();
    *previous = lyrecast::replaceFunction(
        hero().doAutowalkToNode,
        zorv::Fn<void(int, lyrecast::TravellerRezuze_Line*)>([&seen, previous](int node, lyrecast::TravellerRezuze_Line* line) {
            seen.push_back(node);
            (*previous)(node, line);
        }));
    standHeroOn(8);
    // The wrapper notes 20 although she is sent to 18, because it stands in front of the redirect
    // and sees the node as requested.
    EXPECT_EQ(requestWalk(20), 18);
    wolf().setStateWithName("GuardState");
    standHeroOn(8);
    // Leaving the threat turns the redirect off while the wrapper added after it keeps working.
    EXPECT_EQ(requestWalk(20), 20);
    EXPECT_EQ(seen, (std::vector<int>{20, 20}));
    // A second threaten uses the redirect already in the chain.
    threaten(10, std::vector<int>{20});
    standHeroOn(8);
    EXPECT_EQ(requestWalk(20), 10);
    // One entry for each of the three requests: the redirected node isn't sent through the outer
    // wrapper again.
    EXPECT_EQ(seen.size(), 3u);
}

// The first round gives a talk node without a list, the second a list without a talk node. Neither
// is enough to redirect, so the request for 20 stands, while idling and growling still work.
TEST_F(WolfMother, ThreatenWithoutBothArgumentsOnlyIdlesAndGrowls) {
    for (bool withTalkNode : {true, false}) {
        SCOPED_TRACE(withTalkNode);
        threaten(withTalkNode ? std::optional<int>(18) : std::nullopt,
                 withTalkNode ? std::nullopt : std::optional<std::vector<int>>(std::vector<int>{20}));
        EXPECT_TRUE(plays(TravellerWolf::kIdleAction));
        standHeroOn(8);
        EXPECT_EQ(requestWalk(20), 20);
        auto* threat = wolf().threatenState();
        // The pointer is used from here on, so a missing state has to end the test.
        ASSERT_NE(threat, nullptr);
        threat->goToGrowl();
        EXPECT_TRUE(plays(TravellerWolf::kGrowlAction));
        frames(1);
        // Overwrites the growl's animation by hand. If the second goToGrowl played the action
        // again, the marker would be replaced within the next frames.
        entity().setAnimation("marker");
        threat->goToGrowl();  // growling already: nothing is played again
        frames(2);
        EXPECT_EQ(entity().getAnimation(), "marker");
        threat->goToIdle();
        EXPECT_TRUE(plays(TravellerWolf::kIdleAction));
        threat->goToIdle();
        EXPECT_TRUE(plays(TravellerWolf::kIdleAction));
    }
}

// The arguments are the node he starts on, the node he walks to and an optional howl. Leaving the
// howl out gives the same result as true.
TEST_F(WolfMother, StalkWalksInAndHowlsOrIdlesAndHasNoName) {
    struct Case {
        std::optional<bool> howl;
        const char* atArrival;
    };
    const Case cases[] = {{std::nullopt, "idletohowl"}, {true, "idletohowl"}, {false, "idle3hearts"}};
    for (const Case& c : cases) {
        // Hidden first, so that the alpha of 1 checked below must come from entering the state.
        entity().setAlpha(0);
        zorv::ScriptArgs args{zorv::Value(20), zorv::Value(18)};
        if (c.howl) args.push_back(zorv::Value(*c.howl));
        wolf().setStateWithName("StalkState", args);
        EXPECT_FALSE(wolf().getStateName().has_value());
        EXPECT_EQ(entity().getAlpha(), 1);
        EXPECT_EQ(entity().currentNode(), 20);
        // Waits for the node and for standing still, since the arrival animation is checked next.
        ASSERT_TRUE(runUntil([&] { return entity().currentNode() == 18 && !entity().isMoving(); }, 10));
        frames(2);
        EXPECT_EQ(entity().getAnimation(), c.atArrival);
        // Long enough for a howl to finish, after which all three cases are in the same looping
        // idle.
        run(2.6);
        EXPECT_EQ(entity().getAnimation(), "idle3hearts");
        EXPECT_TRUE(entity().getAnimationLoop());
    }
    wolf().setStateWithName("DeadState");
    EXPECT_FALSE(wolf().getStateName().has_value());
    EXPECT_TRUE(plays(TravellerWolf::kDeadAction));
}

// The slot is raised for both nodes, 18 and then 10, the last one included.
TEST_F(WolfMother, TravelWalksTheListWithItsFootstepsAndRaisesOnNode) {
    std::vector<int> arrivals;
    wolf().onNode = zorv::Fn<void(int, int)>([&](int node, int) { arrivals.push_back(node); });
    zorv::Value list = zorv::Value::table();
    for (int n : {18, 10}) list.asTable().push(zorv::Value(n));
    wolf().setStateWithName("TravelState", {list});
    EXPECT_EQ(wolf().getStateName(), "Travel");
    run(0.2);
    // The handle is set while the footsteps loop plays and is empty again once he has arrived.
    EXPECT_TRUE(wolf().walkLoop.handle.has_value());
    EXPECT_EQ(entity().getAnimation(), "travellingW");
    ASSERT_TRUE(runUntil([&] { return arrivals.size() == 2; }, 10));
    EXPECT_EQ(arrivals, (std::vector<int>{18, 10}));
    frames(2);
    EXPECT_FALSE(wolf().walkLoop.handle.has_value());
    // The fallback of -1 tells a missing speed field from a recorded speed of 0.
    EXPECT_EQ(entity().scriptFields().values.get("speed").numberOr(-1), 0);
    // The end of the list doesn't change the state; he stays in Travel while standing.
    EXPECT_EQ(wolf().getStateName(), "Travel");
}

TEST_F(WolfMother, TheStartTakesTheBattleResultOutOfTheSave) {
    struct Case {
        zorv::Value result;
        std::optional<std::string> state;
        const char* action;
    };
    // "killed" starts him dead and without a state name; "won" and no result both start him on
    // guard. A null action means that none is checked.
    const Case cases[] = {{zorv::Value("killed"), std::nullopt, TravellerWolf::kDeadAction},
                          {zorv::Value("won"), std::string("Guard"), nullptr},
                          {zorv::Value(), std::string("Guard"), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.toString());
        restartWith(c.result);
        EXPECT_EQ(wolf().getStateName(), c.state);
        if (c.action) {
            EXPECT_TRUE(plays(c.action));
        }
        // Starting clears the result, so it takes effect once and a later start finds nil.
        EXPECT_TRUE(engine->persistence().common().get(TravellerWolf::kBattleResultKey).isNil());
    }
    // "run": to its exit node, and out of sight there.
    wolf().exitNode = 20;
    // The exit node is set before the restart because the start itself sends him on his way.
    restartWith(zorv::Value("run"));
    EXPECT_FALSE(wolf().getStateName().has_value());
    ASSERT_TRUE(runUntil([&] { return entity().getAlpha() == 0; }, 10));
    EXPECT_EQ(entity().currentNode(), 20);
}

}  // namespace
}  // namespace companiontest
