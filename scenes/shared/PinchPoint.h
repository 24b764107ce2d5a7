// One end of a two-finger pull of scenery: the pinch point that drags a
// meadow cliff or a half of the huge tree (its mover follows the point's
// entity, a "pinchpoint" gadget). The two scenes differ only in the tuning.
//
// States: none at first; "DraggableState" (its name is empty). On entry it
// takes its tuning: the lost range (meadow 60, tree 30), the reset distance
// 50, its line from its own position to the centre, and the partner's entity
// as the other point (so a pinch without a finger of its own mirrors the
// partner).
//
// In that state: startPinch(finger) follows that finger along the line
// (nullopt: mirrors the partner), stopPinch leaves it where it is, resetPinch
// sends it back to its start and shakes the camera (speed 10, range 4) until
// the engine reports the reset done; then the meadow's camera gets speed and
// range 0, the tree's its gentle shake settings back with range 0. The
// engine's pinch-lost event raises onPinchLost (the cliff or half takes it
// as its own). Outside the state the operations do nothing.
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class PinchPoint;
}

namespace lyrecast {

class TravelCamera;

struct PinchTuning {
    double lostRange = 60;
    double resetDistance = 50;
    bool restoreShakeAtReset = false;  // else speed and range 0
};
inline constexpr PinchTuning kMeadowPinch{60, 50, false};
inline constexpr PinchTuning kTreePinch{30, 50, true};

class PinchPoint {
public:
    static constexpr const char* kDraggable = "DraggableState";
    static constexpr double kShakeSpeed = 10;
    static constexpr double kShakeRange = 4;

    PinchPoint(zorv::PinchPoint& entity, const zorv::Vector3& centre, TravelCamera* camera,
               PinchTuning tuning = kMeadowPinch);
    ~PinchPoint();
    PinchPoint(const PinchPoint&) = delete;
    PinchPoint& operator=(const PinchPoint&) = delete;

    void start();
    void stop();
    zorv::PinchPoint& getEntity() const { return entity_; }
    void setOther(PinchPoint* other) { other_ = other; }
    // A key other than "DraggableState" is a GameError naming it.
    void setStateWithName(const std::string& key);
    bool draggable() const { return draggable_; }
    std::string getStateName() const { return {}; }

    void startPinch(std::optional<int> finger);
    void stopPinch();
    void resetPinch();

    zorv::Slot<void()> onPinchLost;

private:
    zorv::PinchPoint& entity_;
    zorv::Vector3 centre_;
    zorv::Vector3 home_;
    TravelCamera* camera_;
    PinchTuning tuning_;
    PinchPoint* other_ = nullptr;
    bool started_ = false;
    bool draggable_ = false;
    zorv::Fn<void()> lost_, resetDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
