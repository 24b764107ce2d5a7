// The hero on the fixture meadow of data/: touch control over the node graph,
// her hooks, control taken and given back, walk requests through the
// replaceable routines, idle hosting and her lifecycle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeroDoubles.h"
#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerRezuze_IdleController.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

using namespace lyrecast;
using herotest::FakeCamera;
using herotest::FakeInventory;
using herotest::FakeSword;
using herotest::FakeTraveller;
using herotest::Journal;
using herotest::RecordingIdle;

namespace {

// Drives the hero through a running engine and checks what comes back: the walker's state, her own
// fields, the nodes she arrives at and the lines the doubles write to the shared journal. SetUp
// only prepares the registry, the scene routine and the engine. The hero exists after load(),
// which runs that routine and refreshes the raw pointers, so a test must call load() before it
// touches hero, idle or walker(). Touches are sent in screen coordinates, and time passes only
// when a test steps the engine with tap, doubleTap or run.
struct HeroFixture : ::testing::Test {
    GameRegistry registry;
    Journal journal;
    // Declared after the registry and the journal, so it is destroyed before them and whatever it
    // still owns can use both while it goes down.
    std::unique_ptr<zorv::Engine> engine;
    Runtime* rt = nullptr;
    TravellerRezuze* hero = nullptr;
    RecordingIdle* idle = nullptr;
    TravellerRezuzeOptions options;
    // Nodes she has walked onto, in order. The node she starts from and the nodes she is snapped
    // to do not appear. load() does not empty it, so a test that loads twice clears it itself.
    std::vector<int> visited;

    void SetUp() override {
        options.entityName = "Hero";
        registerHeroPackages(registry);
        // Makes the hero's default idle a recorder. The factory hands ownership to its caller and
        // keeps only a raw pointer, which is good for as long as that hero's idle lives.
        registry.addPackage<IdleController, TravellerRezuze*>(
            "TravellerRezuze_IdleController", [this](Runtime&, TravellerRezuze*) {
                auto made = std::make_shared<RecordingIdle>("default", journal);
                idle = made.get();
                return std::static_pointer_cast<IdleController>(made);
            });
        // Runs on each scene load and not here, so a second load builds a new hero and old
        // pointers must not be kept across it.
        registry.replaceScene("fixturemeadow", [this](Runtime& r) {
            rt = &r;
            // The options are read at load time, so a test can change options.entityName after
            // SetUp and have the next load use it.
            auto made = r.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, options);
            hero = made.get();
            hero->snapToNode(r.scene().namedNode("entry"), false);
            hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([this](int n, int) { visited.push_back(n); }));
        });
        zorv::EngineOptions eo;
        eo.dataDir = LYRECAST_DATA_DIR;
        eo.fps = 30;
        engine = std::make_unique<zorv::Engine>(eo);
        engine->setScriptFactory(makeScriptFactory(registry));
    }
    void load() {
        engine->loadScene("fixturemeadow");
        ASSERT_NE(hero, nullptr);
        // Drops what building the hero wrote, so a test can compare the whole journal with an
        // exact list of lines.
        journal.lines.clear();
    }

    zorv::Walker& walker() { return hero->getEntity(); }
    zorv::InputDriver& input() { return engine->input(); }
    zorv::Vector3 worldOf(int node) { return engine->scene()->splineMap().getPosition(node); }
    zorv::Vector3 screenOfWorld(const zorv::Vector3& w) { return input().worldToScreen(w); }
    zorv::Vector3 screenOf(int node) { return screenOfWorld(worldOf(node)); }
    // The frame between press and release lets the engine run once with the finger down; the
    // release itself is handled without another frame.
    void tap(const zorv::Vector3& screen) {
        input().press(0, screen);
        engine->frame();
        input().release(0, screen);
    }
    // The two taps lie 0.1 s and one frame apart, at the same spot, which is close enough to be
    // counted together.
    void doubleTap(const zorv::Vector3& screen) {
        tap(screen);
        engine->runFor(0.1);
        tap(screen);
    }
    void run(double seconds) { engine->runFor(seconds); }
};

}  // namespace

// ------------------------------------------------------------------ double tap

TEST_F(HeroFixture, ADoubleTapWalksHerOverTheGraphToTheNodeNearestIt) {
    struct Case {
        int target;
        std::vector<int> path;
        double scale;  // 1.6 beyond 400 world units, else 1
    };
    // She starts on node 1, which is not part of the path. Node 8 lies beyond 400 units, so its
    // walk is scaled by 1.6, while 2 and 3 are near enough for 1.
    const std::vector<Case> cases = {{8, {2, 3, 4, 8}, 1.6}, {2, {2}, 1.0}, {3, {2, 3}, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("to node " + std::to_string(c.target));
        // Cleared so that the null check in load() proves this load made a hero, and cannot pass
        // on the pointer left by the previous case.
        hero = nullptr;
        visited.clear();
        load();
        // A little off the node: the nearest node within 40 is taken.
        doubleTap(screenOf(c.target) + zorv::Vector3{10, -10, 0});
        // No time has passed since the second tap: the recording idle grants the interrupt at once
        // unless told to hold it, so the walk has already begun.
        EXPECT_TRUE(walker().isMoving());
        EXPECT_DOUBLE_EQ(walker().speedScale(), c.scale);
        EXPECT_EQ(hero->destinationNode, c.target);
        EXPECT_TRUE(hero->autoWalking);
        EXPECT_TRUE(journal.has("default requestInterrupt"));
        EXPECT_FALSE(engine->audio().playingEvents("QOV/UI/selectPath").empty());
        EXPECT_FALSE(engine->audio().playingEvents("QOV/other/input/inputPathGoHere").empty());
        run(5);
        EXPECT_EQ(visited, c.path);
        EXPECT_EQ(hero->currentNode, c.target);
        EXPECT_EQ(hero->currentSpeed, 0);
        EXPECT_TRUE(journal.has("default onGo"));
        EXPECT_TRUE(journal.has("default onStopped"));
        EXPECT_FALSE(hero->walkSound.has_value());
    }
}

// Three separate reasons to refuse a walk, one after the other on the same hero. The second of
// quiet between them keeps the taps of one case from being counted with those of the next.
TEST_F(HeroFixture, DoubleTapsThatCannotBeServedAreDropped) {
    load();
    // Farther than 40 from every node.
    doubleTap(screenOfWorld({-75, -25, 0}));
    EXPECT_FALSE(walker().isMoving());
    // Node 7 is closed to her: unreachable, and dropped while ignoreUnreachable is on.
    run(1);
    doubleTap(screenOf(7));
    EXPECT_FALSE(walker().isMoving());
    // shouldMove false: no walk either.
    run(1);
    hero->shouldMove = false;
    doubleTap(screenOf(2));
    EXPECT_FALSE(walker().isMoving());
    // Two seconds are enough to walk from node 1 to node 2, so a walk begun late by any of the
    // three requests would show up in visited.
    run(2);
    EXPECT_TRUE(visited.empty());
}

TEST_F(HeroFixture, AnExitsSpeedScaleWinsOverTheDistanceRuleOnce) {
    load();
    // An optional that one walk uses up: the first double tap takes 1.3 and empties it, so the
    // walk back from 8 to 1 falls under the distance rule again.
    hero->nextNodeSpeedScale = 1.3;
    doubleTap(screenOf(8));  // far: the distance rule alone would give 1.6
    EXPECT_DOUBLE_EQ(walker().speedScale(), 1.3);
    EXPECT_FALSE(hero->nextNodeSpeedScale.has_value());
    run(5);
    // She must have arrived, because the second half relies on the distance from node 8 back to
    // node 1 being over 400.
    ASSERT_EQ(hero->currentNode, 8);
    doubleTap(screenOf(1));
    EXPECT_DOUBLE_EQ(walker().speedScale(), 1.6);
}

TEST_F(HeroFixture, ADoubleTapOnTheNodeSheStandsOnIsAnActionNotAWalk) {
    load();
    int actions = 0;
    hero->onDoAction = zorv::Fn<void()>([&] { ++actions; });
    doubleTap(screenOf(1));
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(journal.has("default doAction"));
    EXPECT_FALSE(walker().isMoving());
    // While she still walks away from it, the same request sends her back.
    hero->doAutowalkToNode(2, nullptr);
    run(0.3);
    ASSERT_TRUE(walker().isMoving());
    // Node 1 is the node she left, yet she is moving. The action therefore depends on her standing
    // still as well as on the node, and the action count stays at 1.
    hero->doAutowalkToNode(1, nullptr);
    EXPECT_EQ(walker().destination(), 1);
    EXPECT_EQ(actions, 1);
}

TEST_F(HeroFixture, ASingleTapLeavesARequestedWalkGoing) {
    load();
    doubleTap(screenOf(8));
    run(0.5);
    tap(screenOf(5));  // far from her, and long after the double tap: a single tap
    // Makes sure the press was counted as a fresh first tap; with a count of 2 the test would be
    // checking a new walk request instead.
    EXPECT_EQ(input().tapCount(), 1);
    EXPECT_TRUE(walker().isMoving());
    EXPECT_FALSE(hero->holdWalkRunning());
    run(5);
    EXPECT_EQ(hero->currentNode, 8);
}

// ------------------------------------------------------------------------ hold

TEST_F(HeroFixture, AHoldWalksHerWhileTheFingerStaysDownAndTheReleaseStopsHer) {
    load();
    const zorv::Vector3 at = screenOf(5);
    input().press(0, at);
    EXPECT_TRUE(hero->touchDown());
    EXPECT_TRUE(hero->holdWalkRunning());
    run(0.6);  // the first hold step comes 0.15 + 0.5 s after the press
    EXPECT_FALSE(walker().isMoving());
    // That makes 0.8 s since the press, past the 0.65 s at which the first hold step is due.
    run(0.2);
    ASSERT_TRUE(walker().isMoving());
    EXPECT_EQ(hero->destinationNode, 5);
    // These two flags tell a hold walk from a requested one: a double tap sets autoWalking, while
    // a hold leaves it off and turns the walker's cursor speed on.
    EXPECT_FALSE(hero->autoWalking);
    EXPECT_TRUE(walker().cursorSpeed());
    run(1.5);  // still held: she keeps walking, re-sent every 0.5 s
    EXPECT_EQ(visited, (std::vector<int>{2}));
    EXPECT_TRUE(walker().isMoving());
    input().release(0, at);
    EXPECT_FALSE(walker().isMoving());
    EXPECT_FALSE(walker().cursorSpeed());
    EXPECT_FALSE(hero->holdWalkRunning());
    // Minus one stands for no destination; the release resets it together with the walk.
    EXPECT_EQ(hero->destinationNode, -1);
    // Several step intervals go by after the release, so a hold step that was still scheduled
    // would set her walking again and add to visited.
    run(3);
    EXPECT_EQ(visited, (std::vector<int>{2}));
    EXPECT_NE(hero->currentNode, 5);
}

// Covers the two ways a press leads nowhere: the hold is not armed when the finger lands within 30
// of her, and an armed one ends when the finger lifts before 0.65 s.
TEST_F(HeroFixture, APressNearHerOrALiftedFingerNeverWalks) {
    load();
    // Within 30 of her position: never armed.
    const zorv::Vector3 near = screenOfWorld(hero->getPosition() + zorv::Vector3{20, 0, 0});
    input().press(0, near);
    EXPECT_FALSE(hero->holdWalkRunning());
    // Well beyond the time of a first hold step, so the missing walk cannot be a matter of waiting
    // too briefly.
    run(2);
    EXPECT_FALSE(walker().isMoving());
    input().release(0, near);
    // Far, but lifted before the first step: nothing.
    run(1);
    tap(screenOf(5));
    run(2);
    EXPECT_FALSE(walker().isMoving());
    EXPECT_TRUE(visited.empty());
}

TEST_F(HeroFixture, AHoldWaitsWhileThePlayerDragsTheCamera) {
    load();
    FakeCamera camera(journal);
    camera.canMove = false;
    hero->setTravelCamera(&camera);
    input().press(0, screenOf(5));
    run(1.5);
    EXPECT_FALSE(walker().isMoving());
    // The hold stayed armed while the camera was blocked and only its steps had no effect. With a
    // step due every 0.5 s, the next 0.7 s contain at least one, and no new press is needed.
    camera.canMove = true;
    run(0.7);
    EXPECT_TRUE(walker().isMoving());
    EXPECT_TRUE(journal.has("camera travel blocking"));
}

// ----------------------------------------------------------------------- hooks

TEST_F(HeroFixture, HerHooksFireInOrderWithHerFieldsAlreadyCurrent) {
    load();
    // This form of hookFunction takes a routine and returns the combined one, so the result has to
    // be stored back. The form used in SetUp takes the object and a member pointer and changes the
    // slot itself.
    hero->onMoveToNode = hookFunction(hero->onMoveToNode, zorv::Fn<void(int)>([this](int n) {
        EXPECT_EQ(hero->immediateDestination, n);
        journal.add("next " + std::to_string(n));
    }));
    hero->onNode = hookFunction(hero->onNode, zorv::Fn<void(int, int)>([this](int n, int from) {
        EXPECT_EQ(hero->currentNode, n);
        journal.add("node " + std::to_string(n) + " from " + std::to_string(from));
    }));
    hero->onSpeed = zorv::Fn<void(double)>([this](double s) {
        EXPECT_EQ(hero->currentSpeed, s);
        journal.add("speed " + std::to_string(static_cast<int>(s)));
    });
    hero->doAutowalkToNode(3, nullptr);
    // Removes the idle's interrupt line written by the request itself. The rest, starting with the
    // first "next", is reported during the frames that follow.
    journal.lines.clear();
    run(3);
    // The order is part of the contract: the next node is announced before the idle hears she
    // goes, an arrival comes before the announcement of the following node, and at the end the
    // idle hears the stop before the speed hook gets 0.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"next 2", "default onGo", "speed 150", "node 2 from 1", "next 3",
                                                       "node 3 from 2", "default onStopped", "speed 0"}));
    // The same speed reported twice is one change.
    journal.lines.clear();
    // The first call changes her speed from 0 to 80 and reaches the hook; the second finds 80
    // already stored and is dropped.
    walker().onTravelSpeedChanged(80);
    walker().onTravelSpeedChanged(80);
    EXPECT_EQ(journal.count("speed 80"), 1);
}

TEST_F(HeroFixture, OnNodeListenersChangeOnlyAfterTheDispatchAndTheScenesOwnRoutineComesFirst) {
    // A scene that stores its own routine before anyone hooks keeps it first.
    std::vector<std::string> order;
    // Takes the place of the routine set in SetUp, so it must come before load(). The visited hook
    // is not installed in this test.
    registry.replaceScene("fixturemeadow", [&](Runtime& r) {
        rt = &r;
        hero = r.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, options).get();
        hero->snapToNode(1, false);
        // A plain assignment, made before any hook exists. The first hookFunction call later turns
        // the slot into a dispatcher that keeps this routine at its head.
        hero->onNode = zorv::Fn<void(int, int)>([&](int n, int) { order.push_back("scene " + std::to_string(n)); });
    });
    load();
    const zorv::Fn<void(int, int)> late([&](int n, int) { order.push_back("late " + std::to_string(n)); });
    const zorv::Fn<void(int, int)> first([&](int n, int) {
        order.push_back("quest " + std::to_string(n));
        // Adds a listener from inside a running dispatch. It is left out of the round for node 2
        // and first heard at node 3; were the list changed at once, "late 2" would appear. The
        // test on n keeps it from being added twice.
        if (n == 2) hookFunction(hero, &TravellerRezuze::onNode, late);
    });
    hookFunction(hero, &TravellerRezuze::onNode, first);
    ASSERT_TRUE(hero->onNode.holdsDispatcher());
    hero->doAutowalkToNode(3, nullptr);
    run(3);
    EXPECT_EQ(order, (std::vector<std::string>{"scene 2", "quest 2", "scene 3", "quest 3", "late 3"}));
}

// --------------------------------------------------------------------- control

TEST_F(HeroFixture, ControlTakenAndGivenBack) {
    load();
    FakeInventory inventory(journal);
    hero->inventory = &inventory;
    int started = 0, stopped = 0;
    hero->onStartedUserInteraction = zorv::Fn<void()>([&] { ++started; });
    hero->onStoppedUserInteraction = zorv::Fn<void()>([&] { ++stopped; });

    // Without control both kinds of touch are tried, a double tap and a hold of 2 s, and neither
    // may move her.
    hero->stopUserInteraction();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(hero->userControl);
    EXPECT_TRUE(journal.has("inventory hideOpen"));
    doubleTap(screenOf(2));
    input().press(0, screenOf(5));
    run(2);
    // The finger is lifted before control returns, so no press from the blocked period is still
    // down when she listens again.
    input().release(0, screenOf(5));
    EXPECT_FALSE(walker().isMoving());
    EXPECT_TRUE(visited.empty());

    hero->startUserInteraction();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(hero->userControl);
    run(1.1);  // the open button shows 1 s after control is given
    EXPECT_TRUE(journal.has("inventory showOpen"));
    doubleTap(screenOf(2));
    run(2);
    EXPECT_EQ(visited, (std::vector<int>{2}));
}

TEST_F(HeroFixture, TakingControlClosesTheBagOnlyAwayFromItsSecondPage) {
    struct Case {
        int page, next;
        bool closes;
    };
    // The bag closes only if neither the page it shows nor the page it turns to is the second. In
    // the third case it still shows page 1 but is already turning to 2, so it stays open.
    for (const Case c : {Case{1, 1, true}, Case{2, 2, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.page) + " -> " + std::to_string(c.next));
        hero = nullptr;
        load();
        FakeInventory inventory(journal);
        inventory.open = true;
        inventory.page = c.page;
        inventory.next = c.next;
        // Set after load(), since each load makes a new hero whose inventory has to be connected
        // again.
        hero->inventory = &inventory;
        hero->stopUserInteraction();
        EXPECT_EQ(journal.has("inventory close"), c.closes);
        EXPECT_EQ(inventory.open, !c.closes);
    }
}

TEST_F(HeroFixture, APressOnHerPokesHerIdleAndTakingControlReleasesIt) {
    load();
    int clicks = 0, ups = 0;
    hero->onClick = zorv::Fn<void()>([&] { ++clicks; });
    hero->onClickUp = zorv::Fn<void()>([&] { ++ups; });
    // A point 40 above her position falls inside her own hit area; the check on the clicked
    // entity's name confirms that.
    const zorv::Vector3 onHer = screenOfWorld(hero->getPosition() + zorv::Vector3{0, 40, 0});
    input().press(0, onHer);
    EXPECT_EQ(input().lastClickedEntityName(), "Hero");
    EXPECT_TRUE(hero->clicked);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(journal.has("default onClick"));
    // Control is taken with the finger still down. The press is ended on the spot, with clicked
    // reset and the release hook called once, so she is not left in a clicked state.
    hero->stopUserInteraction();
    EXPECT_FALSE(hero->clicked);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(journal.has("default onClickUp"));
    input().release(0, onHer);  // her listener is gone: no second release
    EXPECT_EQ(ups, 1);
}

TEST_F(HeroFixture, APressOnHerWhileSheWalksStopsHer) {
    load();
    hero->doAutowalkToNode(5, nullptr);
    run(0.5);
    ASSERT_TRUE(walker().isMoving());
    input().press(0, screenOfWorld(hero->getPosition() + zorv::Vector3{0, 40, 0}));
    EXPECT_FALSE(walker().isMoving());
    // The same press that pokes a standing hero is used up here by stopping her, and the idle
    // hears nothing of it.
    EXPECT_FALSE(journal.has("default onClick"));
}

// --------------------------------------------------------------- walk requests

TEST_F(HeroFixture, WalkRequestsGoThroughTheReplaceableRoutinesAndWrappersPassOthersOn) {
    load();
    // An older wrapper that only watches, and a newer one that owns node 8 and
    // sends her to node 4 in its place while it is active.
    bool ownerActive = true;
    std::vector<std::string> calls;
    using NodeRequest = zorv::Fn<void(int, TravellerRezuze::Line*)>;
    // Declared ahead of the lambdas that capture them by reference: replaceFunction returns the
    // routine that was in the slot, and it is stored here before any wrapper can be called.
    NodeRequest watcherPrev, ownerPrev;
    watcherPrev = replaceFunction(hero->doAutowalkToNode, NodeRequest([&](int node, TravellerRezuze::Line* line) {
        calls.push_back("watcher " + std::to_string(node));
        watcherPrev(node, line);
    }));
    ownerPrev = replaceFunction(hero->doAutowalkToNode, NodeRequest([&](int node, TravellerRezuze::Line* line) {
        calls.push_back("owner " + std::to_string(node));
        if (ownerActive && node == 8) {
            // Goes through the slot and not through ownerPrev, so the new request passes the whole
            // chain again, as "owner 4" and "watcher 4". Node 4 does not match the test above,
            // which ends the recursion after one turn.
            hero->doAutowalkToNode(4, nullptr);
            return;
        }
        ownerPrev(node, line);
    }));
    int cursorRequests = 0;
    zorv::Fn<void(TravellerRezuze::Line*)> cursorPrev;
    // Shows that a double tap enters through the cursor routine, which then calls the node routine
    // through its slot; both wrappers therefore see the one gesture.
    cursorPrev = replaceFunction(hero->doAutowalkToCursor, zorv::Fn<void(TravellerRezuze::Line*)>(
        [&](TravellerRezuze::Line* line) {
            ++cursorRequests;
            cursorPrev(line);
        }));

    doubleTap(screenOf(8));
    EXPECT_EQ(cursorRequests, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"owner 8", "owner 4", "watcher 4"}));
    EXPECT_EQ(walker().destination(), 4);
    run(4);
    EXPECT_EQ(hero->currentNode, 4);

    calls.clear();
    ownerActive = false;  // a stopped owner passes every request on
    doubleTap(screenOf(8));
    EXPECT_EQ(calls, (std::vector<std::string>{"owner 8", "watcher 8"}));
    EXPECT_EQ(walker().destination(), 8);
}

TEST_F(HeroFixture, AWalkStartingWhileSheStandsWaitsForHerIdleAndTestsControlThen) {
    load();
    // The idle now keeps the walk's callback until release() is called, which opens a gap between
    // the request and the walk.
    idle->holdInterrupts = true;
    doubleTap(screenOf(2));
    EXPECT_EQ(idle->held(), 1u);
    EXPECT_FALSE(walker().isMoving());
    idle->release();
    EXPECT_TRUE(walker().isMoving());
    // Lets her arrive and stand again. A walk waits for the idle when she sets off from standing,
    // so the next request is held as well.
    run(2);

    // Control lost before the idle calls back: no walk.
    doubleTap(screenOf(3));
    ASSERT_EQ(idle->held(), 1u);
    // The request was made with control and the callback runs without it. Control is tested when
    // the callback runs, so the walk is dropped.
    hero->stopUserInteraction();
    idle->release();
    EXPECT_FALSE(walker().isMoving());

    // onlyInterruptIdle: the idle is interrupted, she does not walk.
    hero->startUserInteraction();
    hero->onlyInterruptIdle = true;
    // Interrupts are granted at once again, so the missing walk can come only from
    // onlyInterruptIdle.
    idle->holdInterrupts = false;
    journal.lines.clear();
    doubleTap(screenOf(3));
    EXPECT_TRUE(journal.has("default requestInterrupt"));
    EXPECT_FALSE(walker().isMoving());
}

TEST_F(HeroFixture, ADoubleTapOnAFollowableEntityFollowsItsTraveller) {
    load();
    zorv::EntityData bones;
    bones.name = "TOB_oldBones";
    bones.kind = "sprite";
    bones.position = worldOf(5);
    bones.hitBox = zorv::Rect{-20, -20, 40, 40};
    // The old bones' entity listens to presses, so it is the one a tap lands on.
    engine->scene()->spawn(bones).onClick = zorv::Fn<void()>([] {});
    FakeTraveller traveller;
    traveller.node = 3;
    hero->setFollowedTraveller("TOB_oldBones", &traveller);
    // Only certain entity names can be followed; an unsuitable one is refused with an error even
    // though the traveller passed in is the same.
    EXPECT_THROW(hero->setFollowedTraveller("Sign", &traveller), zorv::GameError);

    doubleTap(screenOf(5));
    EXPECT_TRUE(hero->followRunning());
    EXPECT_EQ(hero->followingEntity, &traveller);
    EXPECT_TRUE(hero->autoWalking);
    EXPECT_FALSE(walker().isMoving());  // the first step comes 0.5 s later
    run(0.6);
    // The bones stand at node 5 but the traveller reports node 3, and she goes to 3: the tap only
    // chooses whom to follow, and the traveller's node gives the destination.
    EXPECT_EQ(walker().destination(), 3);
    run(2);
    EXPECT_EQ(hero->currentNode, 3);
    // The traveller's node is read anew at each follow step, so 0.6 s is enough for the change
    // from 3 to 4 to turn into a new walk.
    traveller.node = 4;
    run(0.6);
    EXPECT_EQ(walker().destination(), 4);
    // The next tap ends the follow.
    tap(screenOf(1));
    EXPECT_FALSE(hero->followRunning());
}

// ------------------------------------------------------------ scripted walking

TEST_F(HeroFixture, ScriptedWalksAndSnaps) {
    load();
    // Minus one and the node she stands on are both ignored before the idle is asked, hence no
    // interrupt line in the journal.
    hero->moveToNode(-1);
    hero->moveToNode(1);
    EXPECT_FALSE(walker().isMoving());
    EXPECT_FALSE(journal.has("default requestInterrupt"));

    // Stopped, she still reports arrivals but not her speed.
    std::vector<double> speeds;
    hero->onSpeed = zorv::Fn<void(double)>([&](double s) { speeds.push_back(s); });
    hero->stop();
    EXPECT_FALSE(hero->isActive);
    hero->moveToNode(3);
    run(3);
    EXPECT_EQ(visited, (std::vector<int>{2, 3}));
    EXPECT_EQ(hero->currentNode, 3);
    EXPECT_TRUE(speeds.empty());
    EXPECT_EQ(hero->currentSpeed, 0);

    // Started again and walking: a snap is no arrival, and is handled as a stop.
    hero->start();
    FakeCamera camera(journal);
    hero->setTravelCamera(&camera);
    hero->moveToNode(5);
    run(0.3);
    // The snap can only be seen to end a walk if she has a speed and a walking sound at that
    // moment.
    ASSERT_GT(hero->currentSpeed, 0);
    ASSERT_TRUE(hero->walkSound.has_value());
    visited.clear();
    journal.lines.clear();
    hero->snapToNode(4);
    EXPECT_EQ(hero->currentNode, 4);
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(speeds.back(), 0);
    EXPECT_TRUE(journal.has("default onStopped"));
    EXPECT_TRUE(journal.has("camera recenter"));
    EXPECT_FALSE(hero->walkSound.has_value());
    EXPECT_EQ(walker().getAnimation(), "travelstandingSW");
    // Gives the walk that the snap cut short time to deliver a late arrival, which must not
    // happen.
    run(1);
    EXPECT_TRUE(visited.empty());
}

TEST_F(HeroFixture, StoppedMidWalkSheCatchesUpWithHerSpeedWhenStartedAgain) {
    load();
    std::vector<double> speeds;
    hero->onSpeed = zorv::Fn<void(double)>([&](double s) { speeds.push_back(s); });
    hero->doAutowalkToNode(3, nullptr);
    run(0.3);
    ASSERT_EQ(speeds, (std::vector<double>{150}));
    hero->stop();  // cancels her walk; the stop is not heard while she is stopped
    run(0.3);
    // Still the old value: speed changes are not taken in while she is stopped, so the field lags
    // behind the walker.
    EXPECT_EQ(hero->currentSpeed, 150);
    journal.lines.clear();
    // Starting compares the stored 150 with the walker, which stands still, and makes up for the
    // missed stop: the hook gets 0 and the idle hears onStopped.
    hero->start();
    EXPECT_EQ(hero->currentSpeed, 0);
    EXPECT_EQ(speeds, (std::vector<double>{150, 0}));
    EXPECT_TRUE(journal.has("default onStopped"));
    // Her next walk is heard as one.
    hero->doAutowalkToNode(3, nullptr);
    run(0.3);
    // Depends on the catch-up above. With 150 still stored, a new walk at 150 would count as no
    // change, and neither the hook nor the walking sound would start.
    EXPECT_EQ(speeds.back(), 150);
    EXPECT_TRUE(hero->walkSound.has_value());
}

TEST_F(HeroFixture, WithTheSwordDrawnStartAndStopOnlyRecordTheWish) {
    load();
    FakeSword sword;
    sword.drawn = true;
    hero->advSword = &sword;
    hero->stop();
    // With the sword out, stop() writes only to the sword's ownerWasActive and leaves isActive and
    // userControl as they are; start() does the same with true.
    EXPECT_EQ(sword.ownerWasActive, false);
    EXPECT_TRUE(hero->isActive);
    EXPECT_TRUE(hero->userControl);
    hero->start();
    EXPECT_EQ(sword.ownerWasActive, true);
    sword.drawn = false;
    hero->stop();
    EXPECT_FALSE(hero->isActive);
    EXPECT_FALSE(hero->userControl);
}

// ----------------------------------------------------------------------- idles

TEST_F(HeroFixture, CustomIdlesAreStartedToldWhereSheIsAndReplacedByTheDefault) {
    load();
    // The test keeps its own reference, so this controller survives being replaced by the default
    // and can be set a second time below.
    auto custom = std::make_shared<RecordingIdle>("custom", journal);
    hero->setCustomIdle(custom);
    // She has not stopped since the scene began, so the new idle hears onGo.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"default stop", "custom start TU_animThread", "custom onGo"}));
    EXPECT_EQ(&hero->currentIdle(), custom.get());

    journal.lines.clear();
    // Null selects the default idle. Asking for it again while it is already running does nothing,
    // so it is neither stopped nor restarted.
    hero->setCustomIdle(nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"custom stop", "default start TU_animThread", "default onGo"}));
    journal.lines.clear();
    hero->setCustomIdle(nullptr);
    EXPECT_TRUE(journal.lines.empty());

    // After a stop the next idle is not told she goes; a pending look is passed on.
    hero->doAutowalkToNode(2, nullptr);
    run(2);
    FakeCamera camera(journal);
    hero->setTravelCamera(&camera);
    // Called directly in place of real camera movement. The sign of x gives the side: -50 means
    // left, 50 means right.
    walker().onOutOfRange("near", zorv::Vector3{-50, 0, 0});
    EXPECT_EQ(hero->pendingLook(), std::optional<std::string>("left"));
    journal.lines.clear();
    hero->setCustomIdle(custom);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"default stop", "custom start TU_animThread", "custom look left"}));

    // Stopped idles: a new controller is started anyway and noIdles stays.
    hero->stopIdle();
    auto other = std::make_shared<RecordingIdle>("other", journal);
    hero->setCustomIdle(other);
    EXPECT_TRUE(journal.has("other start TU_animThread"));
    EXPECT_TRUE(hero->noIdles);
}

TEST_F(HeroFixture, SheLooksAfterTheCameraOnlyWhileStandingAndZoomedIn) {
    load();
    FakeCamera camera(journal);
    hero->setTravelCamera(&camera);
    camera.zoom = 1;
    // The same signal is tried at zoom 1 and at zoom 2, and only the second reaches the idle;
    // later it is sent once more while she walks, where it is ignored despite the zoom.
    walker().onOutOfRange("near", zorv::Vector3{-50, 0, 0});
    EXPECT_FALSE(journal.has("default look left"));
    camera.zoom = 2;
    walker().onOutOfRange("near", zorv::Vector3{50, 0, 0});
    EXPECT_TRUE(journal.has("default look right"));
    walker().onInRange("near", zorv::Vector3{});
    EXPECT_TRUE(journal.has("default stopLook"));
    EXPECT_FALSE(hero->pendingLook().has_value());
    hero->doAutowalkToNode(5, nullptr);
    run(0.3);
    journal.lines.clear();
    walker().onOutOfRange("near", zorv::Vector3{-50, 0, 0});
    EXPECT_FALSE(journal.has("default look left"));
}

// ------------------------------------------------------------------ bad scenes

TEST_F(HeroFixture, ASceneWithoutHerEntityOrABrokenSaveIsAClearError) {
    // Names an entity the fixture scene does not have. The error has to carry both the entity's
    // and the scene's name, so that a wrong setup can be traced from the message.
    options.entityName = "TU_Rezuze";
    try {
        engine->loadScene("fixturemeadow");
        FAIL() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("TU_Rezuze"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("fixturemeadow"), std::string::npos) << e.what();
    }
    options.entityName = "Hero";
    // A number is stored where the hero expects a boolean, which makes the load fail with an error
    // naming the key.
    engine->persistence().common().set(TravellerRezuze::kStopHintKey, zorv::Value(3));
    try {
        engine->loadScene("fixturemeadow");
        FAIL() << "no error";
    } catch (const zorv::DataError& e) {
        EXPECT_NE(std::string(e.what()).find(TravellerRezuze::kStopHintKey), std::string::npos) << e.what();
    }
    // The failed load must leave the saved value alone: it is still 3, neither reset nor replaced
    // by a default.
    EXPECT_EQ(engine->persistence().common().get(TravellerRezuze::kStopHintKey).asNumber(), 3);
    engine->persistence().common().set(TravellerRezuze::kStopHintKey, zorv::Value(false));
    // After two failed loads the same engine can still load the scene, once the name and the saved
    // value are valid.
    load();
    EXPECT_FALSE(hero->doStopLyrecastHint);
}

// ------------------------------------------------- with the game's own parts

namespace {

// The hero with the game's default idle and interest line, as the game makes her.
struct GameIdleFixture : HeroFixture {
    // The base must run first: the registration after it puts the game's own idle in place of the
    // recorder. In these tests idle stays null and the journal gets no lines from a default idle.
    void SetUp() override {
        HeroFixture::SetUp();
        registerTravellerRezuzeIdleController(registry);
    }
};

}  // namespace

TEST_F(GameIdleFixture, ADoubleTapMarksThePathAndAHoldStepCancelsTheMark) {
    load();
    doubleTap(screenOf(3));
    EXPECT_TRUE(walker().isMoving());  // the default idle lets her go at once
    EXPECT_EQ(hero->interestLine->interest(), TravellerRezuze_Line::kPoint);
    EXPECT_FALSE(hero->interestLine->pointFadingOut());
    run(3);
    EXPECT_EQ(visited, (std::vector<int>{2, 3}));
    input().press(0, screenOf(1));
    // Past the 0.65 s of the first hold step. That step starts the walk back from node 3 and lets
    // the mark left by the double tap fade.
    run(0.8);
    EXPECT_TRUE(walker().isMoving());
    EXPECT_TRUE(hero->interestLine->pointFadingOut());
    input().release(0, screenOf(1));
    EXPECT_FALSE(walker().isMoving());
}
