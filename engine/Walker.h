// A walker: an entity that travels the scene's node graph (splineMap).
//
// Walking. moveToNode finds the shortest way that respects the walker's locks
// and walks it frame by frame in update(dt) at travel speed times the speed
// scale, landing exactly on every node. The way is fixed when moveToNode is
// called (isMoving() is true straight after it); every event is raised from
// update(), so a request and a cancel in the same frame raise nothing.
//
// Where a way begins:
//   - standing on a node: that node;
//   - between two nodes (walking, or stopped there by cancelPathing/forceStop):
//     whichever end of the edge gives the shorter way, so the walker may turn
//     back along its edge;
//   - off the graph (never snapped, or moved with setPosition since): the
//     nearest node open to it, reached in a straight line.
// A new moveToNode during a walk re-paths from where the walker is. A target it
// cannot reach changes nothing: no walk starts, a running walk goes on, and no
// event is raised. moveToNode to the node it stands on while standing does
// nothing. Nodes closed after the way was chosen are checked at every node
// reached: the walker re-paths to its target, or stops there when it cannot.
// The node it heads for is checked at every update, wherever the walker is on
// the edge: once it is closed to the walker, the walker stops where it is, as
// with cancelPathing, and never enters it.
// A leg ends on the frame its walking time is up, within kTimeTolerance.
//
// Stopping. cancelPathing drops the way and halts the walker where it is, as an
// ordinary stop (onSlowToStop, when not yet raised for this walk, then speed 0);
// forceStop halts it the same way but abruptly (speed 0 only); snapToNode puts
// it on a node at once (speed 0 only, no arrival).
//
// Order of events within update():
//   set-off:   onMoveToNode(first node), onTravelSpeedChanged(speed),
//              onTravelDirectionChanged(direction)
//   each node: onArrivedAt(node, node it came from), then, when the way goes on,
//              onMoveToNode(next node) and onTravelDirectionChanged when the
//              heading changed
//   approach:  onSlowToStop once, when what is left of the way takes no more
//              than kSlowDownTime at the current speed (if slow-to-stop is on)
//   end:       onArrivedAt(last node), then onTravelSpeedChanged(0)
// A direction is reported only when it differs from the last one reported;
// resetDirection forgets the last one, so the next update of a moving walker
// reports its heading again. The speed is reported whenever the effective speed
// (travel speed times scale, 0 when standing) differs from the last report.
// "Node it came from" is the node at the other end of the edge just travelled
// (-1 for the straight way in from off the graph).
// A handler may call any walker operation; the walker carries on from the
// state the handler left, within the same update.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Entity.h"
#include "NodeGraph.h"

namespace zorv {

class Walker : public Entity {
public:
    // What is left of the way when onSlowToStop is raised, in seconds of walking.
    static constexpr double kSlowDownTime = 0.25;

    Walker(Scene& scene, const EntityData& data);

    // Walks to the node; a GameError for a node the graph does not have or a
    // speed scale that is not positive.
    void moveToNode(int node, double speedScale = 1);
    // Stands the walker on the node at once; the way is dropped; no arrival.
    void snapToNode(int node);
    void cancelPathing();
    void forceStop();
    bool isMoving() const { return !path_.empty(); }
    // 1 when the walker can reach the node from where it is, else 0 (also for
    // -1 and for nodes the graph does not have).
    int isNodeReachable(int node) const;
    // The node nearest the world point (or finger 0's touch in world space)
    // within maxDistance, closed nodes included; -1 when none.
    int getClosestPoint(const Vector3& worldPoint, double maxDistance) const;
    int getClosestPointToCursor(double maxDistance) const;

    // The node last reached or snapped to (-1 none); the walker may have left it.
    int currentNode() const { return currentNode_; }
    // The node it heads for next, and its target (-1 when standing).
    int immediateDestination() const { return path_.empty() ? -1 : path_.front(); }
    int destination() const { return path_.empty() ? -1 : destination_; }
    // The nodes still to visit, the next one first.
    const std::vector<int>& path() const { return path_; }

    void setTravelSpeed(double unitsPerSecond);
    double getTravelSpeed() const { return travelSpeed_; }
    double speedScale() const { return scale_; }
    // The speed it walks at now: travel speed times scale, 0 when standing.
    double speed() const { return isMoving() ? travelSpeed_ * scale_ : 0.0; }

    // The last direction reported ("N", "NE", ... "NW"; empty when none).
    const std::string& travelDirection() const { return reportedDirection_; }
    void resetDirection() { reportedDirection_.clear(); }
    // The compass name of a heading, in sectors of 45 degrees ("S" around 0).
    static std::string directionName(const Vector3& v);

    void addLock(int group);
    void removeLock(int group);
    bool hasLock(int group) const { return locks_.count(group) != 0; }
    const LockSet& locks() const { return locks_; }

    // Slow-to-stop on (the default) raises onSlowToStop before each stop.
    void setSlowToStop(bool on) { slowToStop_ = on; }
    bool slowToStop() const { return slowToStop_; }
    // Settings the engine only records.
    void setConstantSpeed(bool on) { constantSpeed_ = on; }
    bool constantSpeed() const { return constantSpeed_; }
    void setSlowCurves(bool on) { slowCurves_ = on; }
    bool slowCurves() const { return slowCurves_; }
    void setForwardOffset(const Vector3& v) { forwardOffset_ = v; }
    Vector3 forwardOffset() const { return forwardOffset_; }
    void doCursorSpeed(bool on) { cursorSpeed_ = on; }
    bool cursorSpeed() const { return cursorSpeed_; }
    void enableSendPosition() { sendPosition_ = true; }
    bool sendsPosition() const { return sendPosition_; }
    void setSoundFolderSuffix(const std::string& s) { soundFolderSuffix_ = s; }
    const std::string& soundFolderSuffix() const { return soundFolderSuffix_; }
    void setBaseAlpha(double a) { baseAlpha_ = a; }
    double baseAlpha() const { return baseAlpha_; }

    Slot<void(int, int)> onArrivedAt;  // node, node it came from
    Slot<void(int)> onMoveToNode;      // the next node of the way
    Slot<void(const std::string&)> onTravelDirectionChanged;
    Slot<void(double)> onTravelSpeedChanged;
    Slot<void()> onSlowToStop;

    void update(double dt) override;

private:
    enum class StopKind { Slow, Abrupt };
    struct Origin {
        std::vector<PathStart> starts;
        int standing = -1;     // the node it stands on, -1 when between nodes or off the graph
        int edgeA = -1, edgeB = -1;  // the edge it is on, when between nodes
    };

    NodeGraph& graph() const;
    Origin locate() const;
    std::optional<GraphPath> findWay(const Origin& o, int target) const;
    void place(const Vector3& p);
    void halt(StopKind kind);
    void checkAhead();
    double remainingLength() const;
    std::string where() const;

    double travelSpeed_ = 0, scale_ = 1;
    LockSet locks_;
    std::vector<int> path_;
    int destination_ = -1;
    int currentNode_ = -1;
    int standNode_ = -1;          // node it stands exactly on
    int edgeA_ = -1, edgeB_ = -1;  // edge it stands on between nodes
    int legFrom_ = -1;            // the node the current leg started from
    Vector3 placed_;              // where the walker last put itself
    bool placedValid_ = false;
    unsigned plan_ = 0;           // changes with every change of the way

    int announcedNext_ = -1;
    double reportedSpeed_ = 0;
    std::string reportedDirection_;
    bool slowRaised_ = false;
    StopKind stopKind_ = StopKind::Abrupt;

    bool slowToStop_ = true, constantSpeed_ = true, slowCurves_ = false;
    bool cursorSpeed_ = false, sendPosition_ = false;
    Vector3 forwardOffset_;
    std::string soundFolderSuffix_;
    double baseAlpha_ = 1;
};

}  // namespace zorv
