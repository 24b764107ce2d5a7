// One half of a two-finger pull of scenery: a world mover carrying the rock or
// wood, dragged along its pinch point (scenes/shared/PinchPoint). The meadow's
// two cliff faces and the huge tree's two halves are this object; a row of
// PullHalfRow gives each scene's numbers and which way the half is woken.
//
//   kCliffHalf (the meadow): the fingers come from the eye's touch entity and
//     the puzzle selects the half. States ("key" -> name): "InactiveState" ->
//     "Inactive", "FreeState" -> "Free".
//       Inactive  a press on the eye spills pebbles ("Pebbles" at the touch
//                 entity over (3, 0, 0), stopped after 0.5 s).
//       Free      on entry the eye fades to 1 in 1 s and flickers (0.7, 0.9,
//                 1.5) a second later; a half that shouldRumble gives its
//                 mover the rubble "QOV/miracles/cliffRumble" (key-off "stop",
//                 0.04, 0.05); "QOV/miracles/eyesGlow" plays; the mover follows
//                 the pinch point. A multi-touch keeps the finger in
//                 multiTouch, its release clears it. Leaving it stops the pinch
//                 and the following (the rubble only when not asked to keep it).
//     select(finger, doPinch) and deselect(doPinch) act only while moveable:
//     the spotlight with the half's settings shows (hides), the pinch starts
//     with the finger (resets) unless doPinch is false, and selected follows.
//   kTreeHalf (the tree): the fingers come from the mover itself, the mover
//     follows at speed 4 and the pinch's lost range is 30. It needs no state:
//     a tap in song mode (not selected) selects it, fades its glow thread
//     ("<mover>Glow", setGlow) in, shows the spotlight (which follows the
//     mover from start()) and raises onClick; a release the reverse and
//     onClickUp. A multi-finger touch records its finger, its lift clears it
//     and stops the pinch. select(finger) follows the pinch point, pinches
//     with the finger, then taps; deselect(doPinch) resets the pinch first
//     when asked. stop() releases the half and stops its following.
//
// Events: the finger events, the pinch point's onPinchLost and the mover's
// constraint events (raised as onMin, onMax, onStopConstraint) reach the
// half's own handling first, then its slot of the same name. stop() removes
// every hook.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "scenes/shared/PinchPoint.h"

namespace zorv {
class CutsceneThread;
class Entity;
class WorldMover;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class LyrecastMode;
class Runtime;
class Spotlight;

struct SpotlightSettings {
    zorv::Vector3 spotlightOffset;
    double spotlightScale = 1;
};

struct PullHalfRow {
    // A tap in song mode selects the half itself (the tree); else the puzzle
    // selects it once its eye has woken it (the meadow).
    bool tapInSong = false;
    std::optional<double> followSpeed;  // none: the mover's own
    PinchTuning pinch;                  // for the scene's two pinch points
};
inline constexpr PullHalfRow kCliffHalf{false, std::nullopt, kMeadowPinch};
inline constexpr PullHalfRow kTreeHalf{true, 4, kTreePinch};

class PullHalf {
public:
    static constexpr const char* kInactive = "InactiveState";
    static constexpr const char* kFree = "FreeState";
    static constexpr const char* kRumble = "QOV/miracles/cliffRumble";
    static constexpr const char* kEyesGlow = "QOV/miracles/eyesGlow";

    // The meadow's form: the eye and its touch entity.
    PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, zorv::Entity& eye, zorv::Entity& touch,
             PinchPoint& pinch);
    // The tree's form: the song mode that lets a tap select.
    PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, LyrecastMode& mode, PinchPoint& pinch);
    ~PullHalf();
    PullHalf(const PullHalf&) = delete;
    PullHalf& operator=(const PullHalf&) = delete;

    void start();
    void stop(bool keepSound = false);
    zorv::Vector3 getPosition() const;
    void useConstraints(bool on);
    void followEntity(const std::string& leader);
    void setFollowSpeed(double speed);
    void setSpotlight(Spotlight* spotlight, const SpotlightSettings& settings);
    zorv::Vector3 getSpotlightOffset() const { return spotlightSettings.spotlightOffset; }
    void setMoveable(bool on) { moveable = on; }
    void select(std::optional<int> finger, bool doPinch = true);
    void deselect(bool doPinch = true);
    zorv::Vector3 getVelocity() const;
    void stopRubble();
    // The glow thread "<mover>Glow" over glowEntity, and the other half.
    void setGlow(zorv::Entity& glowEntity, PullHalf* other);
    void setGlowLevel(int level);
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
    zorv::Entity* glow = nullptr;
    PullHalf* otherHalf = nullptr;
    int glowState = 0;

    zorv::Slot<void()> onClick, onClickUp, onPinchLost, onMin, onMax, onStopConstraint;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    enum class State { None, Inactive, Free };
    PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, zorv::Entity* eye, zorv::Entity* touch,
             LyrecastMode* mode, PinchPoint& pinch);
    void enter(State s);
    void leave(bool keepSound);
    void pressed();
    void tapped();
    void released();
    void raise(zorv::Slot<void()> PullHalf::*slot);

    Runtime& rt_;
    PullHalfRow row_;
    zorv::WorldMover& mover_;
    zorv::Entity* eye_;
    zorv::Entity* touch_;
    LyrecastMode* mode_;
    PinchPoint& pinch_;
    State state_ = State::None;
    bool hooked_ = false;
    zorv::CutsceneThread* glowThread_ = nullptr;
    zorv::Fn<void()> click_, clickUp_, lost_, min_, max_, off_, flicker_, stopPebbles_;
    zorv::Fn<void(int)> clickAt_, multi_, multiUp_;
    std::shared_ptr<Emitter> pebbles_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
