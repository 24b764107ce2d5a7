// Instruction lists on the walker "Npc" of the props fixture: every item kind,
// the poll timing, the list running out, errors, and the tour guide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PropRig.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "game/hero/TravellerDirector.h"
#include "game/runtime/Callbacks.h"

using namespace lyrecast;
using proptest::PropScene;

namespace {

// Ties a TravellerDirector to the fixture's walker in both directions: character() gives the
// director callbacks that move the walker or record what was asked, and make() feeds the walker's
// arrivals and range events back to the director. The counters belong to the test rather than to a
// director, so they carry over when a test calls make() again.
struct DirectorFixture : PropScene {
    std::shared_ptr<TravellerDirector> director;
    int outOfInstructions = 0;
    // Stays -1 until the director calls setCurrentNode, so a node number here shows that the call
    // came.
    int currentNode = -1;
    std::vector<std::string> states;
    // character() reads this while make() runs, so a test must clear it before make(). False
    // leaves setStateWithName unset.
    bool withSetState = true;
    bool travelAnimationCancelled = false;
    zorv::CutsceneThread* npcThread = nullptr;

    // The callbacks look the walker up through npc() when they are called instead of holding on to
    // it. They capture the fixture, which therefore has to outlive the director's use of them.
    DirectedCharacter character() {
        DirectedCharacter c;
        c.moveToNode = [this](int n) { npc().moveToNode(n); };
        c.snapToNode = [this](int n) { npc().snapToNode(n); };
        c.getEntity = [this]() -> zorv::Entity* { return &npc(); };
        c.setCurrentNode = [this](int n) { currentNode = n; };
        c.cancelTravelAnimation = [this] { travelAnimationCancelled = true; };
        if (withSetState)
            c.setStateWithName = [this](const std::string& name, const zorv::ScriptArgs& args) {
                // Name and arguments become one line, so that a test can compare the whole call
                // with a single string.
                std::string line = name;
                for (const auto& a : args) line += " " + a.toString();
                states.push_back(line);
            };
        return c;
    }

    // Loads a scene and builds a director on it with the given list, but runs nothing: a test can
    // still place the hero or set the alpha before it calls start(). The walker's hooks are set
    // last because they forward to the new director.
    void make(InstructionList list) {
        director.reset();  // the director belongs to the scene it was made in
        load();
        npcThread = &scene().cutscenes().createThread("NpcThread", "Npc");
        // The hero's entity is passed as a function, so it is asked for when the director needs it
        // and not fixed here.
        director = rt->keep(std::make_shared<TravellerDirector>(
            *rt, character(), zorv::Fn<zorv::Entity*()>([this]() -> zorv::Entity* { return &hero->getEntity(); }),
            std::move(list), npcThread));
        director->onOutOfInstructions = zorv::Fn<void()>([this] { ++outOfInstructions; });
        // The character forwards its walker's arrivals and its ranges.
        npc().onArrivedAt = zorv::Fn<void(int, int)>([this](int n, int from) { director->onNode(n, from); });
        npc().onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
            [this](const std::string& r, const zorv::Vector3& d) { director->onInRange(r, d); });
        npc().onOutOfRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
            [this](const std::string& r, const zorv::Vector3& d) { director->onOutOfRange(r, d); });
    }

    // Builds the named fields of a command record, so {{"duration", 1}} becomes a table whose
    // "duration" is 1.
    static zorv::Value fields(std::initializer_list<std::pair<const char*, zorv::Value>> f) {
        zorv::Value t = zorv::Value::table();
        for (const auto& [k, v] : f) t.set(k, v);
        return t;
    }
};

}  // namespace

TEST_F(DirectorFixture, WalksWaitsAndWalksOnThenRunsOut) {
    make({DirectorItem::walk(3), DirectorItem::make("wait", fields({{"duration", 1}})), DirectorItem::walk(5)});
    director->start();
    EXPECT_TRUE(npc().isMoving());
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::Walk);
    ASSERT_TRUE(runUntil([&] { return npc().currentNode() == 3 && !npc().isMoving(); }, 3));
    const double arrived = rt->currentTime();
    // The arrival itself takes up the next item, so the wait is already the current step once the
    // walker rests on 3.
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::Wait);
    // Two polls of 0.5 seconds, then the walk to 5 starts.
    ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 3));
    // A duration of 1 takes two polls of 0.5 seconds, and anything from 0.89 to 1.11 seconds is
    // accepted.
    EXPECT_NEAR(rt->currentTime() - arrived, 1.0, 0.11);
    EXPECT_EQ(npc().destination(), 5);
    EXPECT_EQ(outOfInstructions, 0);
    ASSERT_TRUE(runUntil([&] { return npc().currentNode() == 5 && !npc().isMoving(); }, 4));
    EXPECT_EQ(outOfInstructions, 1);
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::None);
    // After the list ran out every forwarded range entry raises it again.
    director->onInRange("npcNear", {});
    director->onInRange("elsewhere", {});
    // One from the end of the list and two from the range entries. The name of the range makes no
    // difference.
    EXPECT_EQ(outOfInstructions, 3);
}

TEST_F(DirectorFixture, AWaitLastsWholePollsAndAtLeastOne) {
    struct Case {
        double duration, lasts;
    };
    for (const Case c : {Case{1.2, 1.5}, Case{0, 0.5}, Case{1, 1.0}, Case{0.2, 0.5}}) {
        SCOPED_TRACE("wait " + std::to_string(c.duration));
        // make() does not clear the counter. Left at 1 by the case before, it would end the
        // runUntil below at once.
        outOfInstructions = 0;
        make({DirectorItem::make("wait", fields({{"duration", c.duration}}))});
        const double begun = rt->currentTime();
        director->start();
        // Even a wait of 0 must not finish inside start().
        EXPECT_EQ(outOfInstructions, 0);
        ASSERT_TRUE(runUntil([&] { return outOfInstructions > 0; }, 3));
        EXPECT_NEAR(rt->currentTime() - begun, c.lasts, 0.11);
        EXPECT_EQ(outOfInstructions, 1);
    }
}

TEST_F(DirectorFixture, ImmediateCommandsRunThroughInOneCall) {
    int calls = 0;
    // None of these four items has to wait, so start() works through them all and reports the end
    // of the list before it returns. That is why no time is run before the checks.
    make({DirectorItem::make("animation", fields({{"state", "bow"}, {"type", "NpcSheet"}, {"speed", 2}, {"loop", 0}})),
          DirectorItem::make("snapToNode", fields({{"node", 2}})),
          DirectorItem::make("setState", fields({{"name", "SitState"}, {"args", [] {
                                                     // The list part of "args" carries the state's
                                                     // arguments in order. With the name in front, the
                                                     // recorder in character() turns them into "SitState
                                                     // E 3".
                                                     zorv::Value l = zorv::Value::table();
                                                     l.asTable().push("E");
                                                     l.asTable().push(3);
                                                     return l;
                                                 }()}})),
          DirectorItem::call([&] { ++calls; })});
    director->start();
    EXPECT_EQ(outOfInstructions, 1);
    EXPECT_TRUE(travelAnimationCancelled);
    EXPECT_EQ(npc().getAnimationSheet(), "NpcSheet");
    EXPECT_EQ(npc().getAnimation(), "bow");
    EXPECT_DOUBLE_EQ(npc().getAnimationSpeed(), 2);
    EXPECT_FALSE(npc().getAnimationLoop());
    EXPECT_EQ(npc().currentNode(), 2);
    EXPECT_EQ(states, std::vector<std::string>{"SitState E 3"});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(director->instructions().empty());
    // No poll may be left over once the list has run out.
    EXPECT_FALSE(director->polling());
}

TEST_F(DirectorFixture, AStopFromInsideAStepEndsTheListThereAndAStartAfterItWalksOn) {
    // The character leaves the state whose director runs the list (a "setState"
    // item stops it): the items after it are not run and the list does not run out.
    int calls = 0;
    // The routine reads the fixture's director when it runs, not when the list is written, so it
    // can stop the very director that make() is about to create.
    make({DirectorItem::call([&] { director->stop(); }), DirectorItem::call([&] { ++calls; }),
          DirectorItem::walk(5)});
    director->start();
    // Long enough for a walk that was wrongly started to show.
    run(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(outOfInstructions, 0);
    EXPECT_NE(npc().currentNode(), 5);
    // A new state that starts the same director on a new list inside the step: that list runs.
    make({DirectorItem::call([&] {
              // The outer start() is still on the call stack here. When this routine returns, it
              // must notice that its list was replaced and leave the old items alone.
              director->stop();
              director->start({DirectorItem::call([&] { ++calls; })});
          }),
          DirectorItem::call([&] { calls += 10; })});
    director->start();
    // The old item adds 10 and the new one adds 1, so the sum tells which lists ran: 1 is the new
    // one alone, 11 would be both.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outOfInstructions, 1);
}

TEST_F(DirectorFixture, ACommandThatCannotBeCarriedOutWarnsAndGoesOn) {
    // Has to come before make(), which builds the character's callbacks.
    withSetState = false;
    make({DirectorItem::make("setState", fields({{"name", "SitState"}})), DirectorItem::make("call"),
          DirectorItem::walk(5)});
    director->start();
    EXPECT_TRUE(engine->log().contains("log", "Warn: setState encountered without setStateWithName defined"));
    EXPECT_TRUE(engine->log().contains("log", "Warn: call encountered without a callback defined"));
    // Both faulty items are passed over within the same start() call, so the walk is already under
    // way.
    EXPECT_EQ(npc().destination(), 5);
    EXPECT_TRUE(states.empty());
}

TEST_F(DirectorFixture, AnEmptyListRunsOutAtOnceAndANewListResumes) {
    make({});
    director->start();
    EXPECT_EQ(outOfInstructions, 1);
    director->start({DirectorItem::walk(3)});
    EXPECT_EQ(npc().destination(), 3);
    // A new list waits for the running step: the arrival at 3 takes it up.
    director->setInstructions({DirectorItem::walk(5)});
    // Replacing the list does not break off the walk to 3. The walker arrives there first, and
    // only that arrival takes the walk to 5 from the new list.
    ASSERT_TRUE(runUntil([&] { return npc().currentNode() == 5 && !npc().isMoving(); }, 4));
    // Once for the empty list and once after the walk to 5. The arrival at 3 does not count,
    // because the new list was waiting by then.
    EXPECT_EQ(outOfInstructions, 2);
    EXPECT_EQ(npc().currentNode(), 5);
}

TEST_F(DirectorFixture, BadRecordsRaiseClearErrors) {
    make({});
    struct Case {
        DirectorItem item;
        std::string message;
        bool assertion;
    };
    // The flag tells the two kinds of error apart. A missing alpha, node, name or duration raises
    // an AssertionFailure, while an unknown command or an animation without its state raises a
    // GameError.
    const std::vector<Case> cases = {
        {DirectorItem::make("dance"), "unknown director command: dance", false},
        {DirectorItem::make("animation", fields({{"type", "NpcSheet"}})), "wrong arguments for animation", false},
        {DirectorItem::make("fade"), "fade without an alpha", true},
        {DirectorItem::make("snapToNode"), "snapToNode without a node", true},
        {DirectorItem::make("setState"), "setState without a name", true},
        {DirectorItem::make("wait"), "wait without a duration", true},
    };
    // One director serves all the cases, so start() must also accept a new list after the previous
    // one threw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            director->start({c.item});
            ADD_FAILURE() << "no error";
        } catch (const zorv::AssertionFailure& e) {
            // The right text in the wrong type of exception still fails the case.
            EXPECT_TRUE(c.assertion);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        } catch (const zorv::GameError& e) {
            EXPECT_FALSE(c.assertion);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(DirectorFixture, ARangeEntryDuringACutsceneDoesNotSkipTheNextItem) {
    zorv::CutsceneThread* bow = nullptr;
    make({});
    bow = &scene().cutscenes().createThread("NpcBowThread", "NpcBow");
    // Stopped beforehand, so that isPlaying() below proves that the item started it.
    bow->stop();  // the item plays it
    director->start({DirectorItem::cutscene(*bow), DirectorItem::walk(3), DirectorItem::walk(5)});
    EXPECT_TRUE(director->playingCutscene());
    EXPECT_TRUE(bow->isPlaying());
    EXPECT_FALSE(bow->isPaused());
    // The bow must last longer than this, or the range entry would not fall inside the cutscene.
    run(0.3);
    director->onInRange("npcNear", {});
    EXPECT_FALSE(npc().isMoving()) << "the range entry must wait for the cutscene";
    // The cutscene item is already taken off and both walks remain. A range entry that moved the
    // list on would leave 1.
    EXPECT_EQ(director->instructions().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 2));
    EXPECT_EQ(npc().destination(), 3) << "the item after the cutscene is the walk to 3";
    EXPECT_EQ(director->instructions().size(), 1u);
    // The entry did not advance the list, but it is still remembered for a later "inRange" item.
    EXPECT_TRUE(director->enteredRanges().count("npcNear"));
}

TEST_F(DirectorFixture, ACutsceneMadeByARoutineAndOneWithNothingToPlay) {
    make({});
    int made = 0;
    // A thread with nothing on it never gets to play, so the director must not wait for it to end.
    zorv::CutsceneThread& idle = scene().cutscenes().createThread("EmptyThread");
    director->start({DirectorItem::cutscene(zorv::Fn<zorv::CutsceneThread*()>([&]() -> zorv::CutsceneThread* {
                         ++made;
                         return &scene().cutscenes().createThread("MadeBow", "NpcBow");
                     })),
                     DirectorItem::cutscene(idle), DirectorItem::walk(3)});
    // The routine is called when its item is reached, and only once.
    EXPECT_EQ(made, 1);
    // The list is held by the bow the routine made. The empty cutscene and the walk come after it.
    EXPECT_FALSE(npc().isMoving());
    ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 2));
    EXPECT_EQ(npc().destination(), 3);
}

TEST_F(DirectorFixture, InRangeGoesOnAtOnceWhenEnteredElseAtAPoll) {
    make({});
    // Besides raising the end of the empty list, this records "gate" as entered, which the next
    // start() relies on.
    director->onInRange("gate", {});  // list empty: runs out
    EXPECT_EQ(outOfInstructions, 1);
    director->start({DirectorItem::make("inRange", fields({{"name", "gate"}})), DirectorItem::walk(3)});
    EXPECT_EQ(npc().destination(), 3);

    director->stop();
    // Leaving the range removes the record, so the same item now has to wait.
    director->onOutOfRange("gate", {});
    director->start({DirectorItem::make("inRange", fields({{"name", "gate"}})), DirectorItem::walk(5)});
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::InRange);
    // Covers two polls, neither of which may end the step while "gate" is not entered.
    run(1.2);
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::InRange);
    director->onInRange("gate", {});
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::InRange) << "a polled step waits for its poll";
    // One poll interval of 0.5 seconds and a little to spare.
    ASSERT_TRUE(runUntil([&] { return director->currentStep() == TravellerDirector::StepKind::Walk; }, 0.6));
    EXPECT_EQ(npc().destination(), 5);
}

TEST_F(DirectorFixture, AFadeEndsWhenTheAlphaLandsOnTheTarget) {
    struct Case {
        double alpha, lands;
    };
    // A target beyond the entity's range ends where the alpha is held.
    for (const Case c : {Case{0, 0}, Case{0.4, 0.4}, Case{1.5, 1}, Case{-1, 0}}) {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha));
        make({DirectorItem::make("fade", fields({{"alpha", c.alpha}, {"duration", 1}})), DirectorItem::walk(3)});
        // The starting alpha has to differ from the landing one, or there would be no fade to
        // watch: 0.2 when it lands on 1, otherwise 1.
        npc().setAlpha(c.lands == 1 ? 0.2 : 1);
        director->start();
        // The fade runs as an action on the character's own thread, and that thread must be free
        // again before the walk.
        EXPECT_EQ(npcThread->playing(), std::vector<std::string>{"TravellerDirector_alpha"});
        ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 3));
        EXPECT_DOUBLE_EQ(npc().getAlpha(), c.lands);
        EXPECT_FALSE(npcThread->isPlaying());
        EXPECT_EQ(npc().destination(), 3);
    }
}

TEST_F(DirectorFixture, WaitPassRightWatchesTheHerosSideAndHeight) {
    make({DirectorItem::make("waitPassRight", fields({{"verticalThreshold", 100}})), DirectorItem::walk(3)});
    director->start();
    run(1);
    EXPECT_FALSE(npc().isMoving()) << "she is left of the character";
    // The side is right, but 150 is more than the threshold of 100, so the polls during the next
    // second must not let the walk start.
    hero->snapToNode(6, false);  // right of it, 150 above
    run(1);
    EXPECT_FALSE(npc().isMoving());
    hero->snapToNode(5, false);  // right of it, level
    ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 0.6));

    // Without a threshold any height will do.
    make({DirectorItem::make("waitPassRight"), DirectorItem::walk(3)});
    // The hero is placed after make(), which loads the scene. The same 150 of height no longer
    // matters without a threshold.
    hero->snapToNode(6, false);
    director->start();
    ASSERT_TRUE(runUntil([&] { return npc().isMoving(); }, 0.6));
}

TEST_F(DirectorFixture, StopEndsPollingAndClearsTheThread) {
    // The fade takes 5 seconds, so it is certain to be running when stop() comes.
    make({DirectorItem::make("fade", fields({{"alpha", 0}, {"duration", 5}})), DirectorItem::walk(3)});
    director->start();
    EXPECT_TRUE(npcThread->isPlaying());
    director->stop();
    EXPECT_FALSE(npcThread->isPlaying());
    EXPECT_EQ(director->currentStep(), TravellerDirector::StepKind::None);
    run(2);
    EXPECT_FALSE(npc().isMoving());
    // The fade left the list when it began. stop() keeps what had not started, here the walk to 3.
    EXPECT_EQ(director->instructions().size(), 1u);
}

TEST_F(DirectorFixture, SnapToFirstNodeTakesALeadingNode) {
    make({DirectorItem::walk(3), DirectorItem::walk(5)});
    // A leading walk is used up as a starting place: the character is told its node, the walker is
    // put there without walking, and the item leaves the list.
    director->snapToFirstNode();
    EXPECT_EQ(currentNode, 3);
    EXPECT_EQ(npc().currentNode(), 3);
    EXPECT_EQ(director->instructions().size(), 1u);
    director->start();
    EXPECT_EQ(npc().destination(), 5);
    director->setInstructions({DirectorItem::make("wait", fields({{"duration", 1}}))});
    director->snapToFirstNode();  // not a node: nothing
    EXPECT_EQ(director->instructions().size(), 1u);
}

// A whole number becomes a walk to that node. A table becomes a command, named by its first list
// entry, with its named fields kept for the command to read.
TEST(InstructionsFromValue, NumbersAreWalksAndTablesCommands) {
    zorv::Value list = zorv::Value::table();
    list.asTable().push(52);
    zorv::Value rec = zorv::Value::table();
    rec.asTable().push("setState");
    rec.set("name", "SitState");
    list.asTable().push(rec);
    const InstructionList out = instructionsFromValue(list);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].node, 52);
    EXPECT_EQ(out[1].command, "setState");
    EXPECT_EQ(out[1].fields.get("name").asString(), "SitState");

    // A string is neither form, 2.5 is not a node number, and an empty table has no command name.
    for (const zorv::Value& bad : {zorv::Value("x"), zorv::Value(2.5), zorv::Value::table()}) {
        zorv::Value l = zorv::Value::table();
        l.asTable().push(bad);
        EXPECT_THROW(instructionsFromValue(l), zorv::GameError) << bad.toString();
    }
}

// ------------------------------------------------------------ tour guide

namespace {

// Stands in for the guide and records what the tour asks of it. The arguments are expected to be
// tables, whose list entries are joined to the name, so a list holding 7 gives "TravelState 7".
class FakeGuide : public TourGuideCharacter {
public:
    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args) override {
        std::string line = name;
        for (const auto& a : args)
            for (const auto& v : a.asTable().list) line += " " + v.toString();
        calls.push_back(line);
    }
    void setPettable(bool p) override { pettable = p; }
    std::vector<std::string> calls;
    // Starts true, so that the false seen after start() must come from the tour.
    bool pettable = true;
};

}  // namespace

TEST_F(PropScene, TheTourGuideFollowsThePairsStrictlyInOrder) {
    load();
    FakeGuide guide;
    // The first number of a pair is the node the hero has to reach and the second the node passed
    // to the guide's TravelState. The guide goes in as a plain pointer and must outlive the tour's
    // use of it, so the tour is stopped before the test ends.
    auto tour = rt->loadObject<TourGuide>(TourGuide::kPackage, static_cast<TourGuideCharacter*>(&guide), hero,
                                          std::vector<std::pair<int, int>>{{3, 7}, {2, 1}});
    tour->start();
    EXPECT_FALSE(guide.pettable);
    hero->moveToNode(3);  // passes 2 first: the second pair is not compared yet
    run(3);
    // Only the pair at the front is compared. Node 2 went by while {3, 7} was in front, so
    // reaching 3 gives one call and not two.
    EXPECT_EQ(guide.calls, std::vector<std::string>{"TravelState 7"});
    // With {3, 7} used up, {2, 1} is in front and the second visit to 2 counts.
    hero->moveToNode(2);
    run(2);
    EXPECT_EQ(guide.calls, (std::vector<std::string>{"TravelState 7", "TravelState 1"}));
    EXPECT_TRUE(tour->pairs().empty());
    tour->stop();
    // Stopping the tour undoes what start() did to the guide.
    EXPECT_TRUE(guide.pettable);
}
