/*
 * Turns a scene's nodes and edges into sorted arrays and answers lock, neighbour, distance and
 * route queries on them. Public queries take node ids, which indexOf turns into places, the
 * positions in ids_ and nodes_ that the search works with. The set of nodes and edges is fixed
 * once the constructor ends; only lock groups and the lock mode change later. Searches are const
 * but share the mutable working arrays, so two of them must not run on one graph at the same time.
 */
#include "NodeGraph.h"

#include <algorithm>
#include <limits>
#include <functional>
#include <string>
#include <tuple>

#include "Errors.h"

namespace zorv {

namespace {

// Names the source in load errors: its file if it has one, else the scene's name.
std::string where(const SceneData& d) {
    return d.file.empty() ? "scene '" + d.name + "'" : "'" + d.file + "'";
}

}  // namespace

NodeGraph::NodeGraph(const SceneData& data) {
    // Places in ascending id order.
    std::vector<const NodeData*> sorted;
    sorted.reserve(data.nodes.size());
    // Pointers into data.nodes, used only during construction; what the graph needs is copied out
    // below.
    for (const NodeData& n : data.nodes) sorted.push_back(&n);
    std::stable_sort(sorted.begin(), sorted.end(), [](const NodeData* a, const NodeData* b) { return a->id < b->id; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->id == sorted[i - 1]->id) {
            // Named as the file names it: the second definition in file order.
            const NodeData* twice = nullptr;
            // The sorted scan proves there is a duplicate but may meet another one first. For ids
            // 5, 3, 5, 3 it stops at 3, while this search names 5, the first id to repeat in the
            // file. It is quadratic, but runs only on the way to the error.
            for (const NodeData& n : data.nodes) {
                bool again = false;
                for (const NodeData& m : data.nodes) {
                    if (&m == &n) break;
                    again = again || m.id == n.id;
                }
                if (again) {
                    twice = &n;
                    break;
                }
            }
            throw DataError(where(data) + ": node " + std::to_string(twice->id) + " is defined twice");
        }
    ids_.reserve(sorted.size());
    nodes_.reserve(sorted.size());
    for (const NodeData* n : sorted) {
        ids_.push_back(n->id);
        nodes_.push_back(Node{n->position, n->lockGroup, {}, {}});
    }
    if (!ids_.empty()) {
        // Widened to long long because the distance between two far-apart ids can overflow int.
        const long long span = static_cast<long long>(ids_.back()) - ids_.front() + 1;
        // Limits the table's size against the node count. Three nodes allow a span of 76: ids 1,
        // 2, 70 get a table, while 1, 2, 100 span 100 and fall back to binary search.
        if (span <= 4 * static_cast<long long>(ids_.size()) + 64) {
            lowId_ = ids_.front();
            table_.assign(static_cast<std::size_t>(span), -1);
            for (std::size_t i = 0; i < ids_.size(); ++i) table_[static_cast<std::size_t>(ids_[i] - lowId_)] = static_cast<int>(i);
        }
    }
    for (const auto& [a, b] : data.edges) {
        // Needs ids_ and any table to be complete, so edges come after the nodes.
        const int ia = indexOf(a), ib = indexOf(b);
        if (ia < 0 || ib < 0)
            throw DataError(where(data) + ": edge " + std::to_string(a) + "-" + std::to_string(b) +
                            " names a missing node " + std::to_string(ia < 0 ? a : b));
        // A node joined to itself adds nothing to a route. The test follows the lookup, so such an
        // edge on a missing node still throws.
        if (a == b) continue;
        // Inserts in order and skips ids already there. An edge given twice, or as both 1-2 and
        // 2-1, is stored once, and adjacent() can rely on the order for its binary search.
        auto add = [](std::vector<int>& list, int id) {
            auto it = std::lower_bound(list.begin(), list.end(), id);
            if (it == list.end() || *it != id) list.insert(it, id);
        };
        add(nodes_[static_cast<std::size_t>(ia)].neighbours, b);
        add(nodes_[static_cast<std::size_t>(ib)].neighbours, a);
    }
    // Done once all edges are in, because later insertions would shift the ids and break the match
    // between the two lists.
    for (Node& n : nodes_)
        for (int id : n.neighbours) n.near.push_back(indexOf(id));
    // The search pushes each start and each improvement along an edge at most
    // once, and a way visits each node at most once.
    std::size_t degrees = 0;
    for (const Node& n : nodes_) degrees += n.near.size();
    open_.reserve(degrees + 2);
    dist_.assign(nodes_.size(), 0);
    prev_.assign(nodes_.size(), -1);
    // Stamp 0 marks a place no search has touched; the first search runs with stamp 1.
    seen_.assign(nodes_.size(), 0);
    settled_.assign(nodes_.size(), 0);
}

int NodeGraph::indexOf(int id) const {
    if (!table_.empty()) {
        // The subtraction is done in long long so that an extreme id cannot overflow before the
        // range test.
        const long long at = static_cast<long long>(id) - lowId_;
        return at < 0 || at >= static_cast<long long>(table_.size()) ? -1 : table_[static_cast<std::size_t>(at)];
    }
    // With no nodes both arrays are empty, the search ends at end() and the result is -1.
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return it == ids_.end() || *it != id ? -1 : static_cast<int>(it - ids_.begin());
}

int NodeGraph::placeOf(int id) const {
    // Ids from callers pass through here before they index nodes_, since a -1 cast to size_t would
    // read far outside the array.
    const int at = indexOf(id);
    if (at < 0) throw GameError("splineMap: no node " + std::to_string(id));
    return at;
}

Vector3 NodeGraph::getPosition(int id) const { return nodes_[static_cast<std::size_t>(placeOf(id))].position; }

int NodeGraph::lockGroup(int id) const { return nodes_[static_cast<std::size_t>(placeOf(id))].lockGroup; }

void NodeGraph::setLockGroup(int id, int group) { nodes_[static_cast<std::size_t>(placeOf(id))].lockGroup = group; }

bool NodeGraph::closedAt(int place, const LockSet& locks) const {
    const int g = nodes_[static_cast<std::size_t>(place)].lockGroup;
    // Group 0 stays open even if the lock set contains 0.
    return g != 0 && locks.count(g) != 0;
}

bool NodeGraph::isClosed(int id, const LockSet& locks) const { return closedAt(placeOf(id), locks); }

const std::vector<int>& NodeGraph::neighbours(int id) const {
    return nodes_[static_cast<std::size_t>(placeOf(id))].neighbours;
}

bool NodeGraph::adjacent(int a, int b) const {
    const auto& n = neighbours(a);
    // An unknown a throws in neighbours(), but an unknown b is simply not found and gives false.
    return std::binary_search(n.begin(), n.end(), b);
}

double NodeGraph::distance(int a, int b) const {
    return (nodes_[static_cast<std::size_t>(placeOf(a))].position - nodes_[static_cast<std::size_t>(placeOf(b))].position)
        .magnitude2d();
}

std::optional<GraphPath> NodeGraph::shortestPath(int from, int to, const LockSet& locks) const {
    // Cost 0 marks the node as the one the walker stands on, which lets the way begin on a closed
    // node.
    const PathStart start{from, 0.0};
    return shortestPath(std::span<const PathStart>(&start, 1), to, locks);
}

std::optional<GraphPath> NodeGraph::shortestPath(std::span<const PathStart> starts, int to, const LockSet& locks) const {
    GraphPath path;
    if (!findPath(starts, to, locks, path)) return std::nullopt;
    return path;
}

// Dijkstra's algorithm over places with a binary heap. A place whose distance improves is pushed
// again rather than updated in the heap, and outdated entries are dropped when popped.
bool NodeGraph::findPath(std::span<const PathStart> starts, int to, const LockSet& locks, GraphPath& out) const {
    const int target = placeOf(to);  // validates the target
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A new stamp invalidates the previous search's entries without clearing the arrays, so a
    // short search costs little on a large graph.
    if (++stamp_ == 0) {
        // The stamps wrapped round: forget every old one.
        std::fill(seen_.begin(), seen_.end(), 0);
        std::fill(settled_.begin(), settled_.end(), 0);
        stamp_ = 1;
    }
    const std::uint32_t stamp = stamp_;
    // An old stamp means dist_ holds a leftover from an earlier search, so the place counts as
    // infinitely far.
    auto distOf = [&](int p) { return seen_[static_cast<std::size_t>(p)] == stamp ? dist_[static_cast<std::size_t>(p)] : kInf; };
    auto reach = [&](int p, double d, int before) {
        seen_[static_cast<std::size_t>(p)] = stamp;
        dist_[static_cast<std::size_t>(p)] = d;
        prev_[static_cast<std::size_t>(p)] = before;
        open_.emplace_back(d, ids_[static_cast<std::size_t>(p)], p);
        std::push_heap(open_.begin(), open_.end(), std::greater<Open>());
    };
    // Settled in order of (distance, id): std::greater on the tuple pops the
    // smallest distance first and, among equals, the smallest id.
    open_.clear();

    for (const PathStart& s : starts) {
        const int p = placeOf(s.node);
        bool standing = s.cost <= 0;
        // An entered start must be open; the node the walker stands on need not be.
        if (!standing && closedAt(p, locks)) continue;
        // When a node is offered as a start more than once, the cheapest offer counts. A negative
        // cost is raised to 0, as the search needs distances that never shrink along a way.
        if (seen_[static_cast<std::size_t>(p)] != stamp || s.cost < dist_[static_cast<std::size_t>(p)])
            reach(p, std::max(0.0, s.cost), -1);
    }

    bool found = false;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), std::greater<Open>());
        const auto [d, id, p] = open_.back();
        open_.pop_back();
        // An outdated entry: the place was already settled through a shorter one.
        if (settled_[static_cast<std::size_t>(p)] == stamp) continue;
        settled_[static_cast<std::size_t>(p)] = stamp;
        // Tested when popped, not when first reached, because only then is the distance final. A
        // target reached directly at 10 may still be improved to 7 through another node.
        if (p == target) {
            found = true;
            break;
        }
        const Node& n = nodes_[static_cast<std::size_t>(p)];
        for (int next : n.near) {
            if (settled_[static_cast<std::size_t>(next)] == stamp) continue;
            // Applies to the target too, so a closed target is found only when it is itself a
            // start of cost 0.
            if (closedAt(next, locks)) continue;
            double nd = d + (nodes_[static_cast<std::size_t>(next)].position - n.position).magnitude2d();
            // Strictly less, so an equally long way found later does not replace the first.
            if (nd < distOf(next)) reach(next, nd, p);
        }
    }
    if (!found) return false;

    // The first write to out; the failed search has returned already, so a caller's old way
    // survives it. The length includes the cost of the start used.
    out.length = dist_[static_cast<std::size_t>(target)];
    out.nodes.clear();
    // Room for all nodes is enough for any way, so a reused path does not have to grow again on
    // this graph.
    if (out.nodes.capacity() < nodes_.size()) out.nodes.reserve(nodes_.size());
    // prev_ leads from the target back to a start, marked by -1, so the ids come out backwards and
    // are reversed below.
    for (int at = target; at != -1; at = prev_[static_cast<std::size_t>(at)]) out.nodes.push_back(ids_[static_cast<std::size_t>(at)]);
    std::reverse(out.nodes.begin(), out.nodes.end());
    return true;
}

int NodeGraph::closestNode(const Vector3& point, double maxDistance, const LockSet* locks) const {
    int best = -1;
    double bestDist = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {  // ascending ids: the first of equals wins
        // Without a lock set, closed nodes count like open ones.
        if (locks && closedAt(static_cast<int>(i), *locks)) continue;
        double d = (nodes_[i].position - point).magnitude2d();
        // A node exactly at maxDistance still qualifies; a negative maxDistance rules out all of
        // them.
        if (d > maxDistance) continue;
        if (best == -1 || d < bestDist) {
            best = ids_[i];
            bestDist = d;
        }
    }
    return best;
}

}  // namespace zorv
