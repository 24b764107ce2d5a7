// The lake pedestal's moon, dragged across the sky in song mode: a finger
// follower ("Moon") over three states.
//
//   Draggable  a touch selects it (it follows finger 0 at speed 10, spotlight
//              1 shows, "QOV/miracles/sunSelected"); the lift deselects it;
//              a multi-finger touch i selects it on finger i (multiTouching)
//   Cross      only the lift reacts (deselect), while the crossing plays
//   MultiTouch a touch selects it without following; the first multi-finger
//              touch records its finger (touchIndex) and is reported, its
//              lift reported once
// Fields: multiTouching, touchIndex, dragging, useSpotlight. select acts only
// in song mode and while not dragging (a follow asked of a moon already
// selected without one starts it); deselect only while dragging (speed 1,
// the finger let go, the spotlight hidden with its sound unless asked not
// to, onClickUp). start() asks for drag-error notices on "x" at 80 (raised
// as onFailDrag, which no state acts on), holds its x, routes the entity's
// touches to the state and then to the moon's own slots, and makes the
// spotlight follow it; stop() deselects and unwires.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class FingerFollower;
}

namespace lyrecast {

class LyrecastMode;
class Runtime;
class Spotlight;

inline constexpr const char* kMoonSelectedSound = "QOV/miracles/sunSelected";

class PuzzleMoon {
public:
    static constexpr double kDragSpeed = 10, kRestSpeed = 1, kTravelSpeed = 50;
    static constexpr const char* kDraggable = "DraggableState";
    static constexpr const char* kCross = "CrossState";
    static constexpr const char* kMultiTouch = "MultiTouchState";

    PuzzleMoon(Runtime& runtime, zorv::FingerFollower& entity, Spotlight* spotlight, std::shared_ptr<LyrecastMode> mode);
    ~PuzzleMoon();
    PuzzleMoon(const PuzzleMoon&) = delete;
    PuzzleMoon& operator=(const PuzzleMoon&) = delete;

    void start();
    void stop();
    void select(std::optional<int> cursorIndex = std::nullopt, bool followCursor = true, bool useSpotlight = true);
    void deselect(bool useSound = true);
    void setConfines(const zorv::Vector3& corner1, const zorv::Vector3& corner2);
    zorv::FingerFollower& getEntity() const { return entity_; }
    zorv::Vector3 getPosition() const;
    // Travels to the point at speed 50 (units a second), its depth kept.
    void goTo(const zorv::Vector3& destination);
    void stopShake();

    void setStateWithName(const std::string& key) { machine_.setStateWithName(key); }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    bool started() const { return started_; }

    bool multiTouching = false;
    std::optional<int> touchIndex;
    bool dragging = false;
    bool useSpotlight = true;

    zorv::Slot<void()> onClick, onClickUp, onFailDrag;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    Runtime& runtime_;
    zorv::FingerFollower& entity_;
    Spotlight* spotlight_;
    std::shared_ptr<LyrecastMode> mode_;
    StatefulEntity machine_;
    bool started_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
