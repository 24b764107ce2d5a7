// The scene's node graph ("splineMap"): path nodes with positions and lock
// groups, joined by undirected edges. Walkers find their ways on it.
//
// Lengths are measured in the x-y plane (depth ignored). A node of lock group n
// (n != 0) is closed to a walker holding lock n: such a walker can neither pass
// it nor end on it. Group 0 is always open. Path finding is deterministic:
// among ways of equal length the one found first when nodes are settled in
// order of (distance, node id) wins.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Math.h"
#include "SceneData.h"

namespace zorv {

using LockSet = std::set<int>;

struct GraphPath {
    std::vector<int> nodes;  // the nodes to visit in order, the last one being the target
    double length = 0;       // total length, including the way to the first node
};

// Where a walk may begin: a node and the distance already needed to reach it.
struct PathStart {
    int node = -1;
    double cost = 0;
};

class NodeGraph {
public:
    explicit NodeGraph(const SceneData& data);

    bool has(int node) const { return nodes_.count(node) != 0; }
    // The node ids in ascending order.
    std::vector<int> nodes() const;
    std::size_t size() const { return nodes_.size(); }

    // A node's position; a GameError for an unknown node.
    Vector3 getPosition(int node) const;
    int lockGroup(int node) const;  // GameError for an unknown node
    // Changes a node's lock group at run time (0 opens it).
    void setLockGroup(int node, int group);
    // True when the node is closed to a walker holding these locks.
    bool isClosed(int node, const LockSet& locks) const;

    // The nodes joined to a node by an edge, in ascending id order.
    const std::vector<int>& neighbours(int node) const;
    bool adjacent(int a, int b) const;
    // Length of the straight line between two nodes (x-y plane).
    double distance(int a, int b) const;

    // The shortest way from one node to another for a walker holding the locks.
    // The start node itself may be closed (the walker already stands there).
    // From a node to itself: that node alone with length 0. Nothing when no way
    // exists.
    std::optional<GraphPath> shortestPath(int from, int to, const LockSet& locks = {}) const;
    // As above from several possible first nodes, each with the cost of getting
    // to it (a walker between two nodes starts from both ends). Every start with
    // a positive cost is entered, so it must be open; a start with cost 0 is
    // where the walker stands and may be closed. The returned path begins with
    // the start used.
    std::optional<GraphPath> shortestPath(const std::vector<PathStart>& starts, int to,
                                          const LockSet& locks = {}) const;

    // The node nearest the point within maxDistance (inclusive, x-y plane),
    // nodes closed to the locks left out when locks are given; ties go to the
    // lower id; -1 when there is none.
    int closestNode(const Vector3& point, double maxDistance, const LockSet* locks = nullptr) const;

private:
    struct Node {
        Vector3 position;
        int lockGroup = 0;
        std::vector<int> neighbours;
    };
    const Node& node(int id) const;

    std::map<int, Node> nodes_;
};

}  // namespace zorv
