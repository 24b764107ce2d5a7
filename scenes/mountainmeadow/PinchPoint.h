// One end of the meadow's two-finger pull: the pinch point that drags a cliff
// (its mover follows the point's entity, a "pinchpoint" gadget).
//
// States: none at first; "DraggableState" (its name is empty). On entry it
// takes its tuning: lost range 60, reset distance 50, its line from its own
// position to the centre, and the partner's entity as the other point (so a
// pinch without a finger of its own mirrors the partner).
//
// In that state: startPinch(finger) follows that finger along the line
// (nullopt: mirrors the partner), stopPinch leaves it where it is, resetPinch
// sends it back to its start and shakes the camera (speed 10, range 4) until
// the engine reports the reset done, when speed and range return to 0. The
// engine's pinch-lost event raises onPinchLost (the cliff takes it as its
// own). Outside the state the operations do nothing.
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

class PinchPoint {
public:
    static constexpr const char* kDraggable = "DraggableState";
    static constexpr double kLostRange = 60;
    static constexpr double kResetDistance = 50;
    static constexpr double kShakeSpeed = 10;
    static constexpr double kShakeRange = 4;

    PinchPoint(zorv::PinchPoint& entity, const zorv::Vector3& centre, TravelCamera* camera);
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
    PinchPoint* other_ = nullptr;
    bool started_ = false;
    bool draggable_ = false;
    zorv::Fn<void()> lost_, resetDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
