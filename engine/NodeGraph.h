// The scene's node graph ("splineMap"): path nodes with positions and lock
// groups, joined by undirected edges. Walkers find their ways on it.
//
// Lengths are measured in the x-y plane (depth ignored). A node of lock group n
// (n != 0) is closed to a walker holding lock n: such a walker can neither pass
// it nor end on it. Group 0 is always open. Path finding is deterministic:
// among ways of equal length the one found first when nodes are settled in
// order of (distance, node id) wins.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <tuple>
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

    bool has(int node) const { return indexOf(node) >= 0; }
    // The node ids in ascending order.
    std::vector<int> nodes() const { return ids_; }
    std::size_t size() const { return ids_.size(); }

    // A node's position; a GameError for an unknown node.
    Vector3 getPosition(int node) const;
    int lockGroup(int node) const;  // GameError for an unknown node
    // Changes a node's lock group at run time (0 opens it).
    void setLockGroup(int node, int group);
    // True when the node is closed to a walker holding these locks.
    bool isClosed(int node, const LockSet& locks) const;
    // The map's lock mode, handed over by a scene and only recorded (0 until
    // set; no walk reads it).
    void lock(int mode) { lockMode_ = mode; }
    int lockMode() const { return lockMode_; }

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
    std::optional<GraphPath> shortestPath(std::span<const PathStart> starts, int to, const LockSet& locks = {}) const;
    std::optional<GraphPath> shortestPath(std::initializer_list<PathStart> starts, int to,
                                          const LockSet& locks = {}) const {
        return shortestPath(std::span<const PathStart>(starts.begin(), starts.size()), to, locks);
    }
    // As shortestPath, writing the way into out (its storage is reused, so a
    // walker that keeps one GraphPath allocates nothing once it has walked);
    // false, with out left as it was, when no way exists.
    bool findPath(std::span<const PathStart> starts, int to, const LockSet& locks, GraphPath& out) const;

    // The node nearest the point within maxDistance (inclusive, x-y plane),
    // nodes closed to the locks left out when locks are given; ties go to the
    // lower id; -1 when there is none.
    int closestNode(const Vector3& point, double maxDistance, const LockSet* locks = nullptr) const;

private:
    int lockMode_ = 0;
    // Nodes live in dense arrays by place (ascending id); ids map to places
    // through a table over the id range, or by binary search when the ids are
    // spread too thin for one.
    struct Node {
        Vector3 position;
        int lockGroup = 0;
        std::vector<int> neighbours;  // ids, ascending
        std::vector<int> near;        // the neighbours' places, same order
    };
    int indexOf(int id) const;
    int placeOf(int id) const;  // as indexOf, GameError for an unknown node
    bool closedAt(int place, const LockSet& locks) const;

    std::vector<int> ids_;
    std::vector<Node> nodes_;
    int lowId_ = 0;
    std::vector<int> table_;  // place of id lowId_ + i, -1 for none; empty when not used

    // The search's working memory, kept from one search to the next. A place's
    // distance and way back count only when its stamp is the running search's.
    using Open = std::tuple<double, int, int>;  // distance, id, place
    mutable std::vector<double> dist_;
    mutable std::vector<int> prev_;  // the place before, -1: a start
    mutable std::vector<std::uint32_t> seen_, settled_;
    mutable std::uint32_t stamp_ = 0;
    mutable std::vector<Open> open_;
};

}  // namespace zorv
