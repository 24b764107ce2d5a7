/*
 * Lets the player hold and drag the moon through a state machine whose three states decide which
 * touches count. Touches end in select and deselect, which alone change dragging and keep follow,
 * speed, shake and spotlight in step with it. The owner calls start before use, picks the state by
 * name, and hears of multi-touches through the moon's slots.
 */
#include "scenes/lakecrosspedestal/PuzzleMoon.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace lyrecast {

namespace {

constexpr double kDragErrorDistance = 80;

}  // namespace

PuzzleMoon::PuzzleMoon(Runtime& runtime, zorv::FingerFollower& entity, Spotlight* spotlight,
                       std::shared_ptr<LyrecastMode> mode)
    : runtime_(runtime),
      entity_(entity),
      spotlight_(spotlight),
      mode_(std::move(mode)),
      machine_(runtime, "PuzzleMoon " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    machine_.addState(kDraggable, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto s = std::make_shared<State>("Draggable");
        // Picks up a drag that lasted through another state; without a finger on the moon nothing
        // happens.
        s->whenStarted = lifeline_.bind([this] {
            if (!dragging) return;
            entity_.followCursor(0);
            entity_.setSpeed(kDragSpeed);
            stopShake();
        });
        s->on<>("onClick", lifeline_.bind([this] {
            if (!dragging) select();
        }));
        s->on<>("onClickUp", lifeline_.bind([this] { deselect(); }));
        // The flag is set before the slot is raised, since listeners such as the miracle's hold
        // read it.
        s->on<int>("onMultiTouch", lifeline_.bind<void(int)>([this](int i) {
            multiTouching = true;
            select(i);
            onMultiTouch(i);
        }));
        s->on<int>("onMultiTouchUp", lifeline_.bind<void(int)>([this](int i) {
            multiTouching = false;
            deselect();
            onMultiTouchUp(i);
        }));
        return s;
    });
    machine_.addState(kCross, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto s = std::make_shared<State>("Cross");
        s->on<>("onClickUp", lifeline_.bind([this] { deselect(); }));
        return s;
    });
    machine_.addState(kMultiTouch, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto s = std::make_shared<State>("MultiTouch");
        // One finger marks the moon as held but doesn't move it; the follow waits for a later
        // select that asks for it.
        s->on<>("onClick", lifeline_.bind([this] { select(std::nullopt, false); }));
        s->on<>("onClickUp", lifeline_.bind([this] { deselect(); }));
        s->on<int>("onMultiTouch", lifeline_.bind<void(int)>([this](int i) {
            // A second finger on the moon is ignored, so touchIndex stays that of the first.
            if (multiTouching) return;
            multiTouching = true;
            touchIndex = i;
            onMultiTouch(i);
        }));
        s->on<int>("onMultiTouchUp", lifeline_.bind<void(int)>([this](int i) {
            if (!multiTouching) return;
            multiTouching = false;
            touchIndex.reset();
            onMultiTouchUp(i);
        }));
        return s;
    });
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onClickUp", onClickUp);
}

// Leaves the current state while the members its handlers use still exist.
PuzzleMoon::~PuzzleMoon() { machine_.setState(nullptr); }

void PuzzleMoon::start() {
    if (started_) return;
    started_ = true;
    entity_.setDragErrorNotifier("x", kDragErrorDistance);
    entity_.constrainAxis("x");
    // Connected anew on each start, because stop clears it.
    entity_.onDragError = lifeline_.bind([this] { onFailDrag(); });
    // The two multi-finger events reach the states only: each state raises
    // the moon's own slot where it takes the report.
    machine_.start({"onClick", "onClickUp", EventSpec("onMultiTouch").stateOnly(),
                    EventSpec("onMultiTouchUp").stateOnly()});
    if (spotlight_) spotlight_->setFollow(entity_.name());
}

void PuzzleMoon::stop() {
    if (!started_) return;
    // Done first, so a held moon drops its follow and spotlight and raises onClickUp before the
    // machine stops.
    deselect();
    started_ = false;
    machine_.stop();
    entity_.onDragError = {};
    entity_.stopFollowCursor();
}

void PuzzleMoon::select(std::optional<int> cursorIndex, bool followCursor, bool useSpot) {
    // Nothing can be selected outside the mode. deselect has no such test, so a moon still held
    // when the mode ends can be let go.
    if (!mode_->active()) return;
    if (dragging) {
        // Selected by a touch without a follow: a follow asked for now starts it.
        if (followCursor && !entity_.isFollowingFinger()) entity_.followCursor(cursorIndex.value_or(0));
        return;
    }
    dragging = true;
    if (followCursor) entity_.followCursor(cursorIndex.value_or(0));
    entity_.setSpeed(kDragSpeed);
    stopShake();
    if (useSpot && useSpotlight && spotlight_) spotlight_->show();
    runtime_.engine().audio().playEvent(kMoonSelectedSound);
}

void PuzzleMoon::deselect(bool useSound) {
    if (!dragging) return;
    dragging = false;
    entity_.setSpeed(kRestSpeed);
    entity_.stopFollowCursor();
    if (spotlight_) spotlight_->hide(useSound);
    // Raised for each hold that ends, whether by a lifted finger, stop() or another caller; the
    // early return above prevents a second report.
    onClickUp();
}

void PuzzleMoon::setConfines(const zorv::Vector3& corner1, const zorv::Vector3& corner2) {
    entity_.setConfines(corner1, corner2);
}

zorv::Vector3 PuzzleMoon::getPosition() const { return entity_.getPosition(); }

// Expects a moon that is no longer held: a later deselect would put the rest speed back.
void PuzzleMoon::goTo(const zorv::Vector3& destination) {
    entity_.setSpeed(kTravelSpeed);
    entity_.goToDestination(destination, kTravelSpeed);
}

void PuzzleMoon::stopShake() { entity_.stopShake(); }

}  // namespace lyrecast
