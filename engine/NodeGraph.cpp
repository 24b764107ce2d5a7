#include "NodeGraph.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <string>
#include <tuple>

#include "Errors.h"

namespace zorv {

namespace {

std::string where(const SceneData& d) {
    return d.file.empty() ? "scene '" + d.name + "'" : "'" + d.file + "'";
}

}  // namespace

NodeGraph::NodeGraph(const SceneData& data) {
    for (const NodeData& n : data.nodes) {
        if (!nodes_.emplace(n.id, Node{n.position, n.lockGroup, {}}).second)
            throw DataError(where(data) + ": node " + std::to_string(n.id) + " is defined twice");
    }
    for (const auto& [a, b] : data.edges) {
        auto ia = nodes_.find(a), ib = nodes_.find(b);
        if (ia == nodes_.end() || ib == nodes_.end())
            throw DataError(where(data) + ": edge " + std::to_string(a) + "-" + std::to_string(b) +
                            " names a missing node " + std::to_string(ia == nodes_.end() ? a : b));
        if (a == b) continue;
        auto add = [](std::vector<int>& list, int id) {
            auto it = std::lower_bound(list.begin(), list.end(), id);
            if (it == list.end() || *it != id) list.insert(it, id);
        };
        add(ia->second.neighbours, b);
        add(ib->second.neighbours, a);
    }
}

const NodeGraph::Node& NodeGraph::node(int id) const {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) throw GameError("splineMap: no node " + std::to_string(id));
    return it->second;
}

std::vector<int> NodeGraph::nodes() const {
    std::vector<int> out;
    out.reserve(nodes_.size());
    for (const auto& [id, n] : nodes_) out.push_back(id);
    return out;
}

Vector3 NodeGraph::getPosition(int id) const { return node(id).position; }

int NodeGraph::lockGroup(int id) const { return node(id).lockGroup; }

void NodeGraph::setLockGroup(int id, int group) {
    node(id);  // validates
    nodes_[id].lockGroup = group;
}

bool NodeGraph::isClosed(int id, const LockSet& locks) const {
    int g = node(id).lockGroup;
    return g != 0 && locks.count(g) != 0;
}

const std::vector<int>& NodeGraph::neighbours(int id) const { return node(id).neighbours; }

bool NodeGraph::adjacent(int a, int b) const {
    const auto& n = node(a).neighbours;
    return std::binary_search(n.begin(), n.end(), b);
}

double NodeGraph::distance(int a, int b) const {
    return (node(a).position - node(b).position).magnitude2d();
}

std::optional<GraphPath> NodeGraph::shortestPath(int from, int to, const LockSet& locks) const {
    return shortestPath(std::vector<PathStart>{{from, 0.0}}, to, locks);
}

std::optional<GraphPath> NodeGraph::shortestPath(const std::vector<PathStart>& starts, int to,
                                                 const LockSet& locks) const {
    node(to);  // validates the target
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::map<int, double> dist;
    std::map<int, int> prev;  // -1: a start
    // Settled in order of (distance, id): std::greater on the tuple pops the
    // smallest distance first and, among equals, the smallest id.
    using Entry = std::tuple<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;

    for (const PathStart& s : starts) {
        node(s.node);
        bool standing = s.cost <= 0;
        // An entered start must be open; the node the walker stands on need not be.
        if (!standing && isClosed(s.node, locks)) continue;
        auto it = dist.find(s.node);
        if (it == dist.end() || s.cost < it->second) {
            dist[s.node] = std::max(0.0, s.cost);
            prev[s.node] = -1;
            open.emplace(std::max(0.0, s.cost), s.node);
        }
    }

    std::set<int> settled;
    bool found = false;
    while (!open.empty()) {
        auto [d, id] = open.top();
        open.pop();
        if (settled.count(id)) continue;
        settled.insert(id);
        if (id == to) {
            found = true;
            break;
        }
        const Node& n = nodes_.at(id);
        for (int next : n.neighbours) {
            if (settled.count(next)) continue;
            if (isClosed(next, locks)) continue;
            double nd = d + (nodes_.at(next).position - n.position).magnitude2d();
            auto it = dist.find(next);
            double old = it == dist.end() ? kInf : it->second;
            if (nd < old) {
                dist[next] = nd;
                prev[next] = id;
                open.emplace(nd, next);
            }
        }
    }
    if (!found) return std::nullopt;

    GraphPath path;
    path.length = dist.at(to);
    for (int at = to; at != -1; at = prev.at(at)) path.nodes.push_back(at);
    std::reverse(path.nodes.begin(), path.nodes.end());
    return path;
}

int NodeGraph::closestNode(const Vector3& point, double maxDistance, const LockSet* locks) const {
    int best = -1;
    double bestDist = 0;
    for (const auto& [id, n] : nodes_) {  // ascending ids: the first of equals wins
        if (locks && isClosed(id, *locks)) continue;
        double d = (n.position - point).magnitude2d();
        if (d > maxDistance) continue;
        if (best == -1 || d < bestDist) {
            best = id;
            bestDist = d;
        }
    }
    return best;
}

}  // namespace zorv
