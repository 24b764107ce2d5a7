// Scene exits and door exits: which exit takes the entrance, the entrance
// walk, the walk-request wrapper, blocking, the disabled entrance, the exit
// routine and the door's attempts.
#include <gtest/gtest.h>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/hero/FlowRig.h"

namespace {

using lyrecast::TransitionNode;

struct TransitionNodeTest : flowtest::FlowRig {
    std::shared_ptr<lyrecast::TravellerRezuze> hero;
    std::shared_ptr<lyrecast::TravelCamera> camera;
    std::shared_ptr<TransitionNode> west, east;

    void build(bool exits = true) {
        load();
        hero = makeHero();
        camera = lyrecast::setupTravelCamera(*rt, cameraEntity(), hero.get());
        camera->startUserMode();
        if (!exits) return;
        west = lyrecast::setupTransitionNode(*rt, *hero, 1, 3, 2, "fixtureexitb", 11);
        east = lyrecast::setupTransitionNode(*rt, *hero, 6, 4, 5, "fixtureexitb", 16);
    }
};

TEST_F(TransitionNodeTest, TheSavedEnterNodePicksTheEntrance) {
    common().set(lyrecast::kEnterNodeKey, 6);
    build();
    EXPECT_TRUE(west->exitActive());
    EXPECT_FALSE(west->enteredFromHere());
    EXPECT_TRUE(east->enteredFromHere());
    EXPECT_FALSE(east->exitActive());
    EXPECT_EQ(walker().currentNode(), 6);
    EXPECT_FALSE(hero->userControl);
    // The walk passes the exit node (5) without leaving, and gives control back at 4.
    run(3);
    EXPECT_EQ(hero->currentNode, 4);
    EXPECT_TRUE(hero->userControl);
    EXPECT_TRUE(east->exitActive());
    EXPECT_FALSE(engine->hasPendingSwitch());
    EXPECT_EQ(engine->screenshotsTaken(), 0);
}

TEST_F(TransitionNodeTest, WithNothingSavedTheFirstExitStartedTakesTheEntrance) {
    build();
    EXPECT_EQ(common().get(lyrecast::kEnterNodeKey).asNumber(), 1);
    EXPECT_TRUE(west->enteredFromHere());
    EXPECT_TRUE(east->exitActive());
    EXPECT_EQ(walker().currentNode(), 1);
}

TEST_F(TransitionNodeTest, ADoubleTapOnAnActiveExitWalksFastAndLeaves) {
    common().set(lyrecast::kEnterNodeKey, 99);
    build();
    hero->snapToNode(3);
    doubleTap(5);
    engine->frame();
    EXPECT_EQ(logCount("sound", "play QOV/UI/selectExit"), 1);
    EXPECT_DOUBLE_EQ(walker().speedScale(), lyrecast::kExitWalkScale);
    // A request for another node passes on unchanged, at her own speed.
    hero->snapToNode(3);
    hero->doAutowalkToNode(4, nullptr);
    engine->frame();
    EXPECT_EQ(logCount("sound", "play QOV/UI/selectExit"), 1);
    EXPECT_DOUBLE_EQ(walker().speedScale(), 1);
    hero->doAutowalkToNode(5, nullptr);
    // The objects of a scene go with it.
    hero.reset();
    camera.reset();
    west.reset();
    east.reset();
    run(3);
    ASSERT_EQ(engine->sceneName(), "fixtureexitb");
    EXPECT_EQ(common().get(lyrecast::kEnterNodeKey).asNumber(), 16);
    EXPECT_EQ(common().get("transitionColour").asString(), "Black");
    EXPECT_EQ(engine->screenshotsTaken(), 1);
}

TEST_F(TransitionNodeTest, BlockClosesTheExitNodeAndHidesTheMarker) {
    common().set(lyrecast::kEnterNodeKey, 99);
    build();
    EXPECT_TRUE(east->markerRunning());
    east->block(true);
    EXPECT_EQ(scene().splineMap().lockGroup(5), 2);
    EXPECT_FALSE(east->markerRunning());
    hero->snapToNode(4);
    hero->doAutowalkToNode(5, nullptr);
    run(2);
    EXPECT_EQ(hero->currentNode, 4);  // group 2 is closed to her
    east->block(false);
    EXPECT_EQ(scene().splineMap().lockGroup(5), 0);
    EXPECT_TRUE(east->markerRunning());
}

// Blocked while she already walks towards it, the exit node is never entered:
// she stops on the edge and the scene stays.
TEST_F(TransitionNodeTest, AnExitBlockedWhileSheWalksToItIsNeverEntered) {
    common().set(lyrecast::kEnterNodeKey, 99);
    build();
    hero->snapToNode(4);
    hero->doAutowalkToNode(5, nullptr);
    run(0.3);
    ASSERT_TRUE(walker().isMoving());
    east->block(true);
    run(3);
    EXPECT_FALSE(walker().isMoving());
    EXPECT_EQ(hero->currentNode, 4);
    EXPECT_LT(walker().getPosition().x, scene().splineMap().getPosition(5).x);
    EXPECT_FALSE(engine->hasPendingSwitch());
    EXPECT_EQ(engine->sceneName(), "fixtureexita");
    EXPECT_EQ(engine->screenshotsTaken(), 0);
}

TEST_F(TransitionNodeTest, ADisabledEntranceNeitherMovesNorGivesControl) {
    common().set(lyrecast::kEnterNodeKey, 6);
    build(false);
    lyrecast::TransitionNode_DisableAutoEntrance(*rt);
    hero->snapToNode(3);
    hero->stopUserInteraction();
    east = lyrecast::setupTransitionNode(*rt, *hero, 6, 4, 5, "fixtureexitb", 16);
    EXPECT_EQ(walker().currentNode(), 3);
    EXPECT_TRUE(east->enteredFromHere());
    hero->moveToNode(4);
    run(2);
    EXPECT_TRUE(east->exitActive());
    EXPECT_FALSE(hero->userControl);
    // The next scene starts with the entrance on again.
    east.reset();
    camera.reset();
    hero.reset();
    load();
    EXPECT_FALSE(lyrecast::TransitionNode_autoEntranceDisabled(*rt));
}

TEST_F(TransitionNodeTest, AnExitWithoutSceneRaisesOnTransitionAndReplacedRoutinesChain) {
    common().set(lyrecast::kEnterNodeKey, 99);
    build(false);
    auto exit = lyrecast::setupTransitionNode(*rt, *hero, 6, 4, 5, "", 0);
    std::vector<std::string> calls;
    exit->onTransition = zorv::Fn<void()>([&] { calls.push_back("transition"); });
    zorv::Fn<void()> previous;
    previous = lyrecast::replaceFunction(exit->doExit, zorv::Fn<void()>([&] {
                                             calls.push_back("mine");
                                             previous();
                                         }));
    hero->snapToNode(4);
    hero->moveToNode(5);
    run(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"mine", "transition"}));
    EXPECT_FALSE(engine->hasPendingSwitch());
    // After stop the exit no longer leaves and the fade thread is gone.
    exit->stop();
    hero->snapToNode(4);
    hero->moveToNode(5);
    run(2);
    EXPECT_EQ(calls.size(), 2u);
}

struct DoorTest : TransitionNodeTest {
    std::shared_ptr<lyrecast::DoorTransitionNode> door;
    int exits = 0;
    void buildDoor(bool unlocked) {
        common().set(lyrecast::kEnterNodeKey, 99);
        build(false);
        hero->snapToNode(3);
        door = lyrecast::setupDoorTransitionNode(*rt, *hero, 6, 4, 5, "fixtureexitb", 16, scene().get("Bush"),
                                                 unlocked);
        door->onExit = zorv::Fn<void()>([this] { ++exits; });
    }
};

TEST_F(DoorTest, ALockedDoorWalksHerBackAndTriesOncePerArrival) {
    buildDoor(false);
    hero->doAutowalkToNode(5, nullptr);
    run(6);
    // To the door, the locked animation, back to the walk node.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(logCount("sound", "play QOV/UI/doorLocked"), 1);
    EXPECT_EQ(hero->currentNode, 4);
    EXPECT_TRUE(door->exitActive());
    EXPECT_TRUE(hero->userControl);
    // A second attempt runs the locked routine once, not once per earlier attempt.
    hero->doAutowalkToNode(5, nullptr);
    run(6);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(logCount("sound", "play QOV/UI/doorLocked"), 2);
    EXPECT_EQ(hero->currentNode, 4);
    EXPECT_FALSE(engine->hasPendingSwitch());
}

TEST_F(DoorTest, AnUnlockedDoorFadesIntoTheNextScene) {
    buildDoor(true);
    hero->doAutowalkToNode(5, nullptr);
    run(3);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(common().get(lyrecast::kEnterNodeKey).asNumber(), 16);
    door.reset();
    hero.reset();
    camera.reset();
    run(2);
    EXPECT_EQ(engine->sceneName(), "fixtureexitb");
    EXPECT_EQ(common().get("transitionColour").asString(), "Black");
}

}  // namespace
