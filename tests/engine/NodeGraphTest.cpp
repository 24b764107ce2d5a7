#include "NodeGraph.h"

#include <gtest/gtest.h>

#include <map>

#include "Errors.h"

namespace zorv {
namespace {

// 1 --- 2 --- 3        node 2 is of lock group 2, node 3 of group 3
// |     |     |        edges are 100 long
// 4 --- 5 --- 6
SceneData gridData() {
    SceneData d;
    d.name = "gridtest";
    d.nodes = {{1, {0, 0}, 0},     {2, {100, 0}, 2},    {3, {200, 0}, 3},
               {4, {0, -100}, 0},  {5, {100, -100}, 0}, {6, {200, -100}, 0}};
    d.edges = {{1, 2}, {2, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 6}};
    return d;
}

struct PathCase {
    int from, to;
    LockSet locks;
    std::vector<int> expected;  // empty: no way
    double length;
};

TEST(NodeGraphTest, ShortestPathsRespectLocksAndBreakTiesByNodeId) {
    NodeGraph g(gridData());
    const std::vector<PathCase> cases = {
        {1, 3, {}, {1, 2, 3}, 200},                // open: straight along the top
        {1, 6, {2}, {1, 4, 5, 6}, 300},            // node 2 closed: around the bottom
        {4, 3, {2}, {4, 5, 6, 3}, 300},
        {1, 3, {3}, {}, 0},                        // the target itself is closed
        {1, 5, {}, {1, 2, 5}, 200},                // two ways of 200: through the lower id
        {5, 1, {}, {5, 2, 1}, 200},
        {5, 1, {2}, {5, 4, 1}, 200},
        {2, 6, {2}, {2, 3, 6}, 200},               // standing on a closed node: may leave it
        {6, 6, {}, {6}, 0},
        {1, 3, {2, 4}, {1, 4, 5, 6, 3}, 400},      // a lock of no node's group changes nothing
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto p = g.shortestPath(c.from, c.to, c.locks);
        if (c.expected.empty()) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->nodes, c.expected);
        EXPECT_DOUBLE_EQ(p->length, c.length);
    }
}

TEST(NodeGraphTest, LockGroupsChangeAtRunTime) {
    NodeGraph g(gridData());
    const LockSet hero{2, 3, 4};
    EXPECT_FALSE(g.shortestPath(1, 3, hero).has_value());
    g.setLockGroup(3, 0);
    EXPECT_EQ(g.shortestPath(1, 3, hero)->nodes, (std::vector<int>{1, 4, 5, 6, 3}));
    g.setLockGroup(5, 4);
    EXPECT_FALSE(g.shortestPath(1, 3, hero).has_value());
    EXPECT_EQ(g.lockGroup(5), 4);
    EXPECT_THROW(g.setLockGroup(99, 1), GameError);
}

TEST(NodeGraphTest, TheLockModeIsRecordedAndChangesNoWay) {
    NodeGraph g(gridData());
    const LockSet hero{2, 3, 4};
    EXPECT_EQ(g.lockMode(), 0);
    const auto before = g.shortestPath(1, 6, hero);
    ASSERT_TRUE(before.has_value());
    g.lock(1);
    EXPECT_EQ(g.lockMode(), 1);
    const auto after = g.shortestPath(1, 6, hero);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->nodes, before->nodes);
    EXPECT_EQ(after->length, before->length);
    EXPECT_FALSE(g.shortestPath(1, 3, hero).has_value()) << "the lock groups still close their nodes";
}

TEST(NodeGraphTest, WaysFromBetweenTwoNodesStartAtTheCheaperEnd) {
    NodeGraph g(gridData());
    // 30 along the edge 2-5 from node 2, i.e. 70 from node 5.
    auto p = g.shortestPath({{2, 30}, {5, 70}}, 6);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->nodes, (std::vector<int>{5, 6}));
    EXPECT_DOUBLE_EQ(p->length, 170);
    // An entered start must be open: with node 2 closed only 5 is usable.
    p = g.shortestPath({{2, 30}, {5, 70}}, 1, {2});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->nodes, (std::vector<int>{5, 4, 1}));
    EXPECT_DOUBLE_EQ(p->length, 270);
}

TEST(NodeGraphTest, ClosestNodeWithinDistance) {
    NodeGraph g(gridData());
    EXPECT_EQ(g.closestNode({90, -10}, 20), 2);
    EXPECT_EQ(g.closestNode({90, -10}, 5), -1);
    EXPECT_EQ(g.closestNode({50, 0}, 50), 1);  // equally near 1 and 2: the lower id
    EXPECT_EQ(g.closestNode({100, 0, 500}, 0), 2);  // depth is ignored; the bound is inclusive
    const LockSet locks{2};
    EXPECT_EQ(g.closestNode({90, -20}, 100, &locks), 5);
    EXPECT_EQ(NodeGraph(SceneData{}).closestNode({0, 0}, 1e9), -1);
}

TEST(NodeGraphTest, BadNodesAreErrors) {
    NodeGraph g(gridData());
    EXPECT_THROW(g.getPosition(7), GameError);
    EXPECT_THROW(g.shortestPath(1, 7), GameError);
    EXPECT_EQ(g.getPosition(6), Vector3(200, -100));
    EXPECT_EQ(g.neighbours(2), (std::vector<int>{1, 3, 5}));

    SceneData bad = gridData();
    bad.file = "data/scenes/gridtest.json";
    bad.edges.push_back({6, 9});
    try {
        NodeGraph broken(bad);
        FAIL() << "an edge to a missing node was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("gridtest.json"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("9"), std::string::npos);
    }
    SceneData twice = gridData();
    twice.nodes.push_back({4, {5, 5}, 0});
    EXPECT_THROW(NodeGraph{twice}, DataError);
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// Ids spread too far apart for a lookup table are found by search; the way and
// its ties are the same as for close ids.
TEST(NodeGraphTest, SpreadIdsGiveTheSameWays) {
    SceneData d = gridData();
    const std::map<int, int> spread = {{1, -900000}, {2, 7}, {3, 2000000}, {4, 40}, {5, 41}, {6, 1000000}};
    for (auto& n : d.nodes) n.id = spread.at(n.id);
    for (auto& [a, b] : d.edges) {
        a = spread.at(a);
        b = spread.at(b);
    }
    NodeGraph g(d);
    EXPECT_EQ(g.nodes(), (std::vector<int>{-900000, 7, 40, 41, 1000000, 2000000}));
    auto p = g.shortestPath(-900000, 1000000, {2});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->nodes, (std::vector<int>{-900000, 40, 41, 1000000}));
    EXPECT_DOUBLE_EQ(p->length, 300);
    EXPECT_FALSE(g.has(8));
    EXPECT_THROW(g.getPosition(8), GameError);
    EXPECT_EQ(g.closestNode({190, -90}, 50), 1000000);
}

}  // namespace
}  // namespace zorv
