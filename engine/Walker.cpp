/*
 * Moves an entity along the node graph leg by leg and raises events as its state changes. Requests
 * only alter the way and the plan_ counter; update() does the walking and reporting, and starts
 * its loop over when a handler has moved the counter. The place on the graph is kept as a node or
 * an edge, and counts while the entity is still where place() last put it. Otherwise locate()
 * looks for a node to join at.
 */
#include "Walker.h"

#include <algorithm>
#include <limits>

#include "Engine.h"
#include "Errors.h"
#include "Input.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

namespace {

// Raises a slot through a copy, so a handler that replaces the slot while it
// runs does not destroy the routine being called.
template <class S, class... A>
void raise(const S& slot, A&&... a) {
    S copy = slot;
    copy(std::forward<A>(a)...);
}

}  // namespace

Walker::Walker(Scene& scene, const EntityData& data) : Entity(scene, data), travelSpeed_(data.speed) {
    for (int g : data.locks) addLock(g);
}

NodeGraph& Walker::graph() const { return scene_.splineMap(); }

std::string Walker::where() const { return "walker '" + name() + "'"; }

// Shifts the angle into 0 to 360 and takes the first sector whose upper bound lies above it. A
// heading of -90 becomes 270, which is below 292.5, so E; 350 passes all bounds and wraps round to
// S.
std::string Walker::directionName(const Vector3& v) {
    double deg = v.normalised().degrees();
    if (deg < 0) deg += 360;
    static constexpr const char* kNames[] = {"S", "SW", "W", "NW", "N", "NE", "E", "SE"};
    static constexpr double kBounds[] = {22.5, 67.5, 112.5, 157.5, 202.5, 247.5, 292.5, 337.5};
    for (int i = 0; i < 8; ++i)
        if (deg < kBounds[i]) return kNames[i];
    return "S";
}

void Walker::place(const Vector3& p) {
    setPosition(p);
    placed_ = p;
    placedValid_ = true;
}

Walker::Origin Walker::locate() const {
    Origin o;
    const NodeGraph& g = graph();
    const Vector3 pos = getPosition();
    // A position other than the last one placed means the walker was moved by other means, so the
    // remembered node or edge no longer counts.
    const bool onGraph = placedValid_ && pos == placed_;
    if (onGraph && standNode_ != -1) {
        o.standing = standNode_;
        o.starts.push_back({standNode_, 0});
        return o;
    }
    if (onGraph && edgeA_ != -1 && edgeB_ != -1) {
        o.edgeA = edgeA_;
        o.edgeB = edgeB_;
        // Both ends are offered with the distance to reach them. With 3 units to one end and 7 to
        // the other, a target 5 beyond the first and 2 beyond the second costs 8 against 9, so the
        // first wins.
        o.starts.push_back({edgeA_, (g.getPosition(edgeA_) - pos).magnitude2d()});
        o.starts.push_back({edgeB_, (g.getPosition(edgeB_) - pos).magnitude2d()});
        return o;
    }
    // Off the graph: join it at the nearest node open to the walker.
    int entry = g.closestNode(pos, std::numeric_limits<double>::infinity(), &locks_);
    if (entry == -1) return o;
    double d = (g.getPosition(entry) - pos).magnitude2d();
    if (d == 0) o.standing = entry;
    o.starts.push_back({entry, d});
    return o;
}

std::optional<GraphPath> Walker::findWay(const Origin& o, int target) const {
    if (o.starts.empty()) return std::nullopt;
    return graph().shortestPath(o.starts, target, locks_);
}

void Walker::moveToNode(int node, double speedScale) {
    if (!graph().has(node))
        throw GameError(where() + " of scene '" + scene_.name() + "': moveToNode to unknown node " +
                        std::to_string(node));
    // The negated test refuses NaN as well.
    if (!(speedScale > 0))
        throw GameError(where() + ": moveToNode with a speed scale that is not positive (" +
                        std::to_string(speedScale) + ")");
    const Origin o = locate();
    // A moving walker that has not left its node yet must not return here, as its old way still
    // has to be dropped.
    if (!isMoving() && o.standing == node) return;
    auto way = findWay(o, node);
    if (!way) return;

    std::vector<int> nodes = std::move(way->nodes);
    if (o.standing != -1) {
        // The way begins where the walker stands.
        standNode_ = o.standing;
        edgeA_ = edgeB_ = -1;
        legFrom_ = o.standing;
        // Left in, the node underfoot would be announced and arrived at as a leg of no length.
        nodes.erase(nodes.begin());
    } else if (o.edgeA != -1) {
        // The leg counts as coming from the end it leads away from: turning back to 3 on the edge
        // 3-5 reports an arrival at 3 from 5.
        legFrom_ = nodes.front() == o.edgeA ? o.edgeB : o.edgeA;
    } else {
        // Off the graph: a straight way in to the first node.
        standNode_ = edgeA_ = edgeB_ = -1;
        legFrom_ = -1;
    }
    place(getPosition());
    if (nodes.empty()) {
        // Asked back to the node it has not left yet.
        halt(StopKind::Slow);
        return;
    }
    path_ = std::move(nodes);
    destination_ = node;
    scale_ = speedScale;
    slowRaised_ = false;
    ++plan_;
}

void Walker::snapToNode(int node) {
    if (!graph().has(node))
        throw GameError(where() + " of scene '" + scene_.name() + "': snapToNode to unknown node " +
                        std::to_string(node));
    place(graph().getPosition(node));
    standNode_ = node;
    currentNode_ = node;
    edgeA_ = edgeB_ = -1;
    path_.clear();
    stopKind_ = StopKind::Abrupt;
    // Forgotten so that the next way announces its first node even if it is the one announced
    // last.
    announcedNext_ = -1;
    ++plan_;
}

void Walker::halt(StopKind kind) {
    // Without a way nothing changes: the kind of stop chosen first stands, and a repeated call
    // from a handler does not restart the loop in update().
    if (path_.empty()) return;
    path_.clear();
    stopKind_ = kind;
    ++plan_;
}

void Walker::cancelPathing() { halt(StopKind::Slow); }

void Walker::forceStop() { halt(StopKind::Abrupt); }

int Walker::isNodeReachable(int node) const {
    if (!graph().has(node)) return 0;
    const Origin o = locate();
    if (!isMoving() && o.standing == node) return 1;
    return findWay(o, node) ? 1 : 0;
}

int Walker::getClosestPoint(const Vector3& worldPoint, double maxDistance) const {
    return graph().closestNode(worldPoint, maxDistance);
}

int Walker::getClosestPointToCursor(double maxDistance) const {
    return getClosestPoint(scene_.engine().input().getCursorInWorldSpace(0), maxDistance);
}

void Walker::setTravelSpeed(double unitsPerSecond) {
    // Zero is accepted: the walker then keeps its way but does not advance along it.
    if (!(unitsPerSecond >= 0))
        throw GameError(where() + ": setTravelSpeed with a negative speed (" + std::to_string(unitsPerSecond) + ")");
    travelSpeed_ = unitsPerSecond;
}

void Walker::addLock(int group) {
    // Group 0 is not stored, also when it comes from the entity data.
    if (group != 0) locks_.insert(group);
}

void Walker::removeLock(int group) { locks_.erase(group); }

// Adds the rest of the current leg to the legs after it: 2 units short of the next node, with legs
// of 5 and 4 beyond, gives 11.
double Walker::remainingLength() const {
    if (path_.empty()) return 0;
    const NodeGraph& g = graph();
    double len = (g.getPosition(path_.front()) - getPosition()).magnitude2d();
    for (std::size_t i = 1; i < path_.size(); ++i) len += g.distance(path_[i - 1], path_[i]);
    return len;
}

// Relies on standNode_ being the node just reached, so update() calls it only on arrival. plan_
// can stay as it is, because update() reads path_ afresh in its next round.
void Walker::checkAhead() {
    const NodeGraph& g = graph();
    bool closed = false;
    for (int n : path_) closed = closed || g.isClosed(n, locks_);
    if (!closed) return;
    auto way = g.shortestPath(standNode_, destination_, locks_);
    // A way of a single node leaves no leg to walk, so it ends the walk just as no way does.
    if (!way || way->nodes.size() < 2) {
        path_.clear();
        stopKind_ = StopKind::Slow;
        return;
    }
    path_.assign(way->nodes.begin() + 1, way->nodes.end());
}

void Walker::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    double time = dt > 0 ? dt : 0;
    // Handlers may keep changing the way; the bound keeps a frame finite.
    const std::size_t limit = 64 + 8 * graph().size();
    for (std::size_t step = 0; step < limit; ++step) {
        // Taken anew each round; after a changed plan, locals such as next are stale and the round
        // must not go on with them.
        const unsigned plan = plan_;
        if (path_.empty()) {
            if (reportedSpeed_ == 0) break;
            if (stopKind_ == StopKind::Slow && slowToStop_ && !slowRaised_) {
                // Set before the call, so a restarted round does not raise it again unless the
                // handler began a new way.
                slowRaised_ = true;
                raise(onSlowToStop);
                if (plan != plan_) continue;
            }
            reportedSpeed_ = 0;
            announcedNext_ = -1;
            raise(onTravelSpeedChanged, 0.0);
            if (plan != plan_) continue;
            break;
        }

        const int next = path_.front();
        if (graph().isClosed(next, locks_)) {
            // Closed to the walker while it heads there: it stops where it is.
            halt(StopKind::Slow);
            continue;
        }
        if (announcedNext_ != next) {
            announcedNext_ = next;
            raise(onMoveToNode, next);
            if (plan != plan_) continue;
        }
        const double sp = speed();
        if (sp != reportedSpeed_) {
            reportedSpeed_ = sp;
            raise(onTravelSpeedChanged, sp);
            if (plan != plan_) continue;
        }
        const Vector3 target = graph().getPosition(next);
        const Vector3 pos = getPosition();
        const Vector3 delta = target - pos;
        const double d = delta.magnitude2d();
        // At distance 0 there is no heading to name, so the last one stands.
        if (d > 0) {
            std::string dir = directionName(delta);
            if (dir != reportedDirection_) {
                reportedDirection_ = dir;
                raise(onTravelDirectionChanged, reportedDirection_);
                if (plan != plan_) continue;
            }
        }
        // At 40 units per second this is reached with 10 units left.
        if (slowToStop_ && !slowRaised_ && sp > 0 && remainingLength() <= sp * kSlowDownTime) {
            slowRaised_ = true;
            raise(onSlowToStop);
            if (plan != plan_) continue;
        }
        // Comes after the reports, so a frame of no duration still announces the way. It also
        // keeps the division by sp valid.
        if (sp <= 0 || time <= 0) break;

        const double legTime = d / sp;
        // At speed 60 with 1.5 units to go, a 0.02 s frame is shorter than the 0.025 s leg and
        // moves the walker 1.2 units. A d of 0 fails this test, so the division by d is not
        // reached.
        if (time + kTimeTolerance < legTime) {
            place(pos + delta * (time * sp / d));
            standNode_ = -1;
            edgeA_ = legFrom_;
            edgeB_ = next;
            break;
        }
        // What is left of the frame goes into the next leg. The tolerance may end a leg slightly
        // early, hence the floor of 0.
        time = std::max(0.0, time - legTime);
        place(target);
        standNode_ = next;
        edgeA_ = edgeB_ = -1;
        currentNode_ = next;
        const int from = legFrom_;
        legFrom_ = next;
        path_.erase(path_.begin());
        if (path_.empty())
            stopKind_ = StopKind::Slow;
        else
            checkAhead();
        // Raised last, with node, leg and way up to date, so a moveToNode() in the handler sets
        // off from this node.
        raise(onArrivedAt, next, from);
    }
}

}  // namespace zorv
