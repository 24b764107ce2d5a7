// One cliff face of the meadow's miracle: a world mover carrying the rock,
// its glowing eye, the eye's touch entity and the pinch point that drags it.
//
// States ("key" -> name): "InactiveState" -> "Inactive", "FreeState" -> "Free".
//   Inactive  a press on the eye spills pebbles ("Pebbles" at the touch
//             entity over (3, 0, 0), stopped after 0.5 s).
//   Free      on entry the eye fades to 1 in 1 s and flickers (0.7, 0.9, 1.5)
//             a second later; a cliff that shouldRumble gives its mover the
//             rubble "QOV/miracles/cliffRumble" (key-off "stop", 0.04, 0.05);
//             "QOV/miracles/eyesGlow" plays; the mover follows the pinch
//             point. A multi-touch on the eye keeps the finger in multiTouch,
//             its release clears it. Leaving it stops the pinch and the
//             following (the rubble only when not asked to keep it).
// Events: the touch entity's onClick, onClickUp, onMultiTouch, onMultiTouchUp,
// the pinch point's onPinchLost and the mover's constraint events (raised as
// onMin, onMax, onStopConstraint) reach the state's handler first, then the
// cliff's slot of the same name. stop() removes every hook.
//
// select(finger, doPinch) and deselect(doPinch) act only while moveable:
// the spotlight with the cliff's settings shows (hides), the pinch starts with
// the finger (resets) unless doPinch is false, and selected follows.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
class WorldMover;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class Runtime;
class Spotlight;
class PinchPoint;

struct SpotlightSettings {
    zorv::Vector3 spotlightOffset;
    double spotlightScale = 1;
};

class Cliff {
public:
    static constexpr const char* kInactive = "InactiveState";
    static constexpr const char* kFree = "FreeState";
    static constexpr const char* kRumble = "QOV/miracles/cliffRumble";
    static constexpr const char* kEyesGlow = "QOV/miracles/eyesGlow";

    Cliff(Runtime& rt, zorv::WorldMover& mover, zorv::Entity& eye, zorv::Entity& touch, PinchPoint& pinch);
    ~Cliff();
    Cliff(const Cliff&) = delete;
    Cliff& operator=(const Cliff&) = delete;

    void start();
    void stop(bool keepSound = false);
    zorv::Vector3 getPosition() const;
    void useConstraints(bool on);
    void followEntity(const std::string& leader);
    void setSpotlight(Spotlight* spotlight, const SpotlightSettings& settings);
    zorv::Vector3 getSpotlightOffset() const { return spotlightSettings.spotlightOffset; }
    void setMoveable(bool on) { moveable = on; }
    void select(std::optional<int> finger, bool doPinch = true);
    void deselect(bool doPinch = true);
    zorv::Vector3 getVelocity() const;
    void stopRubble();
    // A key other than the two is a GameError naming it.
    void setStateWithName(const std::string& key);
    std::string getStateName() const;

    zorv::WorldMover& mover() const { return mover_; }
    PinchPoint& pinch() const { return pinch_; }

    bool shouldRumble = false;
    bool moveable = false;
    bool selected = false;
    Spotlight* spotlight = nullptr;
    SpotlightSettings spotlightSettings;
    std::optional<int> multiTouch;

    zorv::Slot<void()> onClick, onClickUp, onPinchLost, onMin, onMax, onStopConstraint;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    enum class State { None, Inactive, Free };
    void enter(State s);
    void leave(bool keepSound);
    void pressed();
    void raise(zorv::Slot<void()> Cliff::*slot);

    Runtime& rt_;
    zorv::WorldMover& mover_;
    zorv::Entity& eye_;
    zorv::Entity& touch_;
    PinchPoint& pinch_;
    State state_ = State::None;
    bool hooked_ = false;
    zorv::Fn<void()> click_, clickUp_, lost_, min_, max_, off_, flicker_, stopPebbles_;
    zorv::Fn<void(int)> multi_, multiUp_;
    std::shared_ptr<Emitter> pebbles_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
