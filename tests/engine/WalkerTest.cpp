#include "TestPaths.h"
#include "Walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Errors.h"
#include "NodeGraph.h"
#include "Scene.h"

namespace zorv {
namespace {

// 1 --- 2 --- 3        node 2 is of lock group 2, node 3 of group 3
// |     |     |        edges are 100 long; the walker walks 100 a second and a
// 4 --- 5 --- 6        frame is 0.25 s, so it covers an edge in four frames.
class WalkerFixture : public ::testing::Test {
protected:
    WalkerFixture() {
        data.name = "walkerfixture";
        data.file = "walkerfixture.json";
        data.extra = Value::table();
        data.nodes = {{1, {0, 0}, 0},    {2, {100, 0}, 2},    {3, {200, 0}, 3},
                      {4, {0, -100}, 0}, {5, {100, -100}, 0}, {6, {200, -100}, 0}};
        data.edges = {{1, 2}, {2, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 6}};
        EntityData w;
        w.name = "W";
        w.kind = "walker";
        w.speed = 100;
        w.locks = {2};
        w.startNode = 1;
        w.data = Value::table();
        data.entities.push_back(w);
    }
    void build() {
        scene = std::make_unique<Scene>(engine, data);
        walker = &scene->getAs<Walker>("W");
        walker->onArrivedAt = [this](int n, int from) { record("arrive " + std::to_string(n) + " " + std::to_string(from)); };
        walker->onMoveToNode = [this](int n) { record("next " + std::to_string(n)); };
        walker->onTravelSpeedChanged = [this](double s) { record("speed " + std::to_string(static_cast<int>(s))); };
        walker->onTravelDirectionChanged = [this](const std::string& d) { record("dir " + d); };
        walker->onSlowToStop = [this] { record("slow"); };
    }
    void record(const std::string& e) { events.push_back(std::to_string(frame) + ": " + e); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scene->update(0.25);
        }
    }
    // Steps until the walker stands (at most the given frames).
    void walkOut(int maxFrames = 200) {
        for (int i = 0; i < maxFrames && (walker->isMoving() || walker->speed() != 0); ++i) step();
        step();  // the stop report comes in the update after the walk ended
    }

    EngineOptions options() {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }
    Engine engine{options()};
    SceneData data;
    std::unique_ptr<Scene> scene;
    Walker* walker = nullptr;
    std::vector<std::string> events;
    int frame = 0;
};

TEST_F(WalkerFixture, TakesTheDetourRoundAClosedNodeWithEveryArrivalInOrder) {
    build();
    EXPECT_EQ(walker->currentNode(), 1);
    EXPECT_EQ(walker->getPosition(), Vector3(0, 0));
    walker->moveToNode(3);
    EXPECT_TRUE(walker->isMoving());  // at once, before any frame
    EXPECT_EQ(walker->path(), (std::vector<int>{4, 5, 6, 3}));
    EXPECT_TRUE(events.empty());      // events come with the frames
    step(2);
    EXPECT_EQ(walker->getPosition(), Vector3(0, -50));
    walkOut();
    const std::vector<std::string> expected = {
        "1: next 4",   "1: speed 100", "1: dir S",
        "4: arrive 4 1", "4: next 5",  "4: dir E",
        "8: arrive 5 4", "8: next 6",
        "12: arrive 6 5", "12: next 3", "12: dir N",
        "16: slow", "16: arrive 3 6", "16: speed 0",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(walker->getPosition(), Vector3(200, 0));  // exactly on the node
    EXPECT_EQ(walker->currentNode(), 3);
    EXPECT_FALSE(walker->isMoving());
    EXPECT_EQ(walker->travelDirection(), "N");
}

TEST_F(WalkerFixture, SpeedScaleAndTravelSpeedSetThePace) {
    build();
    walker->moveToNode(4, 2);  // 200 a second: 50 a frame
    step();
    EXPECT_EQ(walker->getPosition(), Vector3(0, -50));
    EXPECT_EQ(walker->speed(), 200);
    walker->setTravelSpeed(40);  // 80 a second with the scale: 20 a frame, reported again
    step();
    EXPECT_EQ(walker->getPosition(), Vector3(0, -70));
    EXPECT_EQ(walker->getTravelSpeed(), 40);
    const std::vector<std::string> expected = {"1: next 4", "1: speed 200", "1: dir S", "2: speed 80"};
    EXPECT_EQ(events, expected);
    EXPECT_THROW(walker->moveToNode(4, 0), GameError);
    EXPECT_THROW(walker->moveToNode(42), GameError);
}

TEST_F(WalkerFixture, ReportsTheSameHeadingAgainOnlyAfterResetDirection) {
    data.entities[0].startNode = 4;
    build();
    walker->moveToNode(5);
    walkOut();
    events.clear();
    walker->moveToNode(6);  // east again: the heading is not reported
    walkOut();
    EXPECT_EQ(events, (std::vector<std::string>{"6: next 6", "6: speed 100", "9: slow", "9: arrive 6 5", "9: speed 0"}));
    events.clear();
    walker->resetDirection();
    walker->moveToNode(5);  // the set-off reports speed, then the heading afresh
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"11: next 5", "11: speed 100", "11: dir W"}));
    events.clear();
    walker->resetDirection();  // while walking: reported again at the next frame
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"12: dir W"}));
}

TEST_F(WalkerFixture, ANewMoveDuringAWalkRepathsFromWhereTheWalkerIs) {
    build();
    walker->moveToNode(6);  // 1-4-5-6
    step(2);                // half way to 4
    events.clear();
    walker->moveToNode(1);  // back along the edge it is on
    EXPECT_EQ(walker->path(), (std::vector<int>{1}));
    walkOut();
    EXPECT_EQ(events, (std::vector<std::string>{"3: next 1", "3: dir N", "4: slow", "4: arrive 1 4", "4: speed 0"}));
    EXPECT_EQ(walker->getPosition(), Vector3(0, 0));

    // Walking on along the edge it is on: nothing is reported again.
    walker->snapToNode(4);
    walker->moveToNode(5);
    step();  // frame 6: 25 past node 4
    events.clear();
    walker->moveToNode(6);
    EXPECT_EQ(walker->path(), (std::vector<int>{5, 6}));
    step();  // frame 7: 50 past node 4
    EXPECT_TRUE(events.empty());

    // Back to 1 at double speed: turning round (50 to node 4) beats going on.
    walker->moveToNode(1, 2);
    EXPECT_EQ(walker->path(), (std::vector<int>{4, 1}));
    step();  // frame 8: exactly back on node 4, which it reaches from node 5's side
    EXPECT_EQ(events, (std::vector<std::string>{"8: next 4", "8: speed 200", "8: dir W", "8: arrive 4 5",
                                                "8: next 1", "8: dir N"}));
}

TEST_F(WalkerFixture, CancelPathingStopsWhereItIsAndAnImmediateNewMoveRaisesNoStop) {
    build();
    walker->moveToNode(6);
    step(2);
    events.clear();
    walker->cancelPathing();
    EXPECT_FALSE(walker->isMoving());
    step(3);
    EXPECT_EQ(walker->getPosition(), Vector3(0, -50));
    EXPECT_EQ(events, (std::vector<std::string>{"3: slow", "3: speed 0"}));
    EXPECT_EQ(walker->currentNode(), 1);

    // From between two nodes the way starts at either end of the edge.
    events.clear();
    walker->resetDirection();
    walker->moveToNode(5);
    walkOut();
    EXPECT_EQ(events.front(), "6: next 4");
    EXPECT_NE(std::find(events.begin(), events.end(), "7: arrive 4 1"), events.end());
    EXPECT_EQ(walker->currentNode(), 5);

    // Cancel and walk on in one go (what a re-targeting hold walk does): no stop.
    walker->moveToNode(6);
    step(2);
    events.clear();
    walker->cancelPathing();
    walker->moveToNode(6);
    step();
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_TRUE(walker->isMoving());
}

TEST_F(WalkerFixture, ForceStopAndSnapStopAtOnceWithoutSlowingOrArriving) {
    build();
    walker->moveToNode(6);
    step(2);
    events.clear();
    walker->forceStop();
    step(2);
    EXPECT_EQ(events, (std::vector<std::string>{"3: speed 0"}));
    EXPECT_EQ(walker->getPosition(), Vector3(0, -50));

    walker->moveToNode(5);
    step(2);
    events.clear();
    walker->snapToNode(6);
    EXPECT_EQ(walker->currentNode(), 6);
    EXPECT_EQ(walker->getPosition(), Vector3(200, -100));
    EXPECT_FALSE(walker->isMoving());
    step(2);
    EXPECT_EQ(events, (std::vector<std::string>{"7: speed 0"}));  // no arrival
    EXPECT_THROW(walker->snapToNode(77), GameError);

    // A walk from the snapped node starts there.
    events.clear();
    walker->moveToNode(3);
    EXPECT_EQ(walker->path(), (std::vector<int>{3}));  // 3 is open to lock 2
}

TEST_F(WalkerFixture, ReachabilityFollowsLocksAndLockGroups) {
    build();
    struct Case {
        int node;
        int expected;
    };
    const std::vector<Case> open = {{1, 1}, {2, 0}, {3, 1}, {6, 1}, {-1, 0}, {42, 0}};
    for (const Case& c : open) EXPECT_EQ(walker->isNodeReachable(c.node), c.expected) << c.node;
    walker->addLock(3);
    EXPECT_EQ(walker->isNodeReachable(3), 0);
    EXPECT_EQ(walker->locks(), (LockSet{2, 3}));
    walker->removeLock(3);
    EXPECT_EQ(walker->isNodeReachable(3), 1);
    scene->splineMap().setLockGroup(4, 2);  // the only way round node 2 closes
    EXPECT_EQ(walker->isNodeReachable(5), 0);

    // An unreachable target: nothing starts and nothing is raised.
    walker->moveToNode(5);
    step(2);
    EXPECT_FALSE(walker->isMoving());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(walker->getPosition(), Vector3(0, 0));
}

TEST_F(WalkerFixture, ANodeClosedDuringTheWalkIsNotEntered) {
    build();
    walker->moveToNode(6);  // 1-4-5-6
    step(2);
    scene->splineMap().setLockGroup(5, 2);  // no other way on from 4
    walkOut();
    EXPECT_EQ(walker->currentNode(), 4);
    EXPECT_EQ(walker->getPosition(), Vector3(0, -100));
    EXPECT_EQ(events.back(), "4: speed 0");
    EXPECT_EQ(std::count(events.begin(), events.end(), "4: arrive 4 1"), 1);
    EXPECT_EQ(std::find(events.begin(), events.end(), "4: next 5"), events.end());
}

// A node closed while she walks towards it stops her where she is, wherever
// she is on the edge: she never enters it, and the walk ends as a cancelled one.
TEST_F(WalkerFixture, ANodeClosedAheadOnTheEdgeStopsHerWhereSheIs) {
    struct Case {
        const char* name;
        int framesBeforeClosing;
        Vector3 stopsAt;
    };
    const std::vector<Case> cases = {
        {"a quarter along", 1, {0, -25}}, {"three quarters along", 3, {0, -75}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        frame = 0;
        build();
        walker->moveToNode(6);  // 1-4-5-6
        step(c.framesBeforeClosing);
        scene->splineMap().setLockGroup(4, 2);  // the node she heads for
        walkOut();
        EXPECT_EQ(walker->getPosition(), c.stopsAt);
        EXPECT_FALSE(walker->isMoving());
        EXPECT_EQ(walker->currentNode(), 1);
        for (const std::string& e : events) EXPECT_EQ(e.find("arrive"), std::string::npos) << e;
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], std::to_string(frame - 1) + ": slow");
        EXPECT_EQ(events.back(), std::to_string(frame - 1) + ": speed 0");
    }
}

// At 30 frames a second, 30 frames of 1/30 s fall short of 1 s by a rounding
// error: an edge of one second's walk is still reached on the thirtieth frame.
TEST_F(WalkerFixture, AOneSecondEdgeIsReachedOnTheThirtiethFrame) {
    build();
    walker->moveToNode(4);
    int arrivedAt = 0;
    walker->onArrivedAt = [&](int, int) { arrivedAt = frame; };
    for (frame = 1; frame <= 31 && arrivedAt == 0; ++frame) scene->update(1.0 / 30);
    EXPECT_EQ(arrivedAt, 30);
}

TEST_F(WalkerFixture, HandlersMayRedirectTheWalkerAtANode) {
    build();
    walker->onArrivedAt = [this](int n, int from) {
        record("arrive " + std::to_string(n) + " " + std::to_string(from));
        if (n == 4) walker->moveToNode(1);
    };
    walker->moveToNode(6);
    walkOut();
    EXPECT_EQ(walker->currentNode(), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "8: arrive 1 4"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "4: next 1"), 1);
}

TEST_F(WalkerFixture, ClosestNodeToAPoint) {
    build();
    EXPECT_EQ(walker->getClosestPoint({95, -5}, 40), 2);  // closed nodes count too
    EXPECT_EQ(walker->getClosestPoint({150, -50}, 40), -1);
    EXPECT_EQ(walker->getClosestPoint({150, -50}, 80), 2);  // 2, 3, 5 and 6 tie: lowest id
}

TEST(WalkerDirectionTest, CompassSectors) {
    struct Case {
        double degrees;
        const char* name;
    };
    const std::vector<Case> cases = {{0, "S"},     {22.4, "S"},  {22.6, "SW"}, {90, "W"},   {135, "NW"},
                                     {180, "N"},   {225, "NE"},  {270, "E"},   {315, "SE"}, {337.6, "S"},
                                     {359.9, "S"}};
    for (const Case& c : cases)
        EXPECT_EQ(Walker::directionName(Vector3::fromDegrees(c.degrees) * 10), c.name) << c.degrees;
}

}  // namespace
}  // namespace zorv
