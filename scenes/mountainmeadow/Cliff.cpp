/*
 * Runs one cliff as a small state machine between its eye, its touch entity, its pinch point and
 * the mover carrying the rock. The constructor binds the handlers, start() hooks them to the
 * outside events and stop() takes them off again. Each handler does the state's own work and then
 * raises the matching slot for the owner. State changes go through enter(), which first undoes
 * what the old state had set up.
 */
#include "scenes/mountainmeadow/Cliff.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/MoverGadgets.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "scenes/shared/PinchPoint.h"

namespace lyrecast {

namespace {

constexpr double kEyeFade = 1;
constexpr double kFlickerDelay = 1;
constexpr double kPebbleTime = 0.5;
constexpr double kRumbleStart = 0.04, kRumbleStop = 0.05;

}  // namespace

Cliff::Cliff(Runtime& rt, zorv::WorldMover& mover, zorv::Entity& eye, zorv::Entity& touch, PinchPoint& pinch)
    : rt_(rt), mover_(mover), eye_(eye), touch_(touch), pinch_(pinch) {
    // Every handler is bound once and kept as a member, because stop() has to pass the same
    // function to unhookFunction() that start() hooked.
    click_ = lifeline_.bind([this] {
        if (state_ == State::Inactive) pressed();
        raise(&Cliff::onClick);
    });
    clickUp_ = lifeline_.bind([this] { raise(&Cliff::onClickUp); });
    multi_ = lifeline_.bind<void(int)>([this](int finger) {
        if (state_ == State::Free) multiTouch = finger;
        // The slot is copied before the call, as in raise(), so a handler may replace or clear it
        // while it runs.
        const auto slot = onMultiTouch;
        slot(finger);
    });
    multiUp_ = lifeline_.bind<void(int)>([this](int finger) {
        if (state_ == State::Free) multiTouch.reset();
        const auto slot = onMultiTouchUp;
        slot(finger);
    });
    lost_ = lifeline_.bind([this] { raise(&Cliff::onPinchLost); });
    min_ = lifeline_.bind([this] { raise(&Cliff::onMin); });
    max_ = lifeline_.bind([this] { raise(&Cliff::onMax); });
    off_ = lifeline_.bind([this] { raise(&Cliff::onStopConstraint); });
    flicker_ = lifeline_.bind([this] { eye_.doFlicker(0.7, 0.9, 1.5); });
    stopPebbles_ = lifeline_.bind([this] {
        if (pebbles_) pebbles_->stop();
        pebbles_.reset();
    });
}

// Keeps the rubble sound going when the cliff is destroyed. Both timers are cleared here because
// stop() leaves the pebble timer running.
Cliff::~Cliff() {
    stop(true);
    rt_.timer().clearTimer(flicker_);
    rt_.timer().clearTimer(stopPebbles_);
}

void Cliff::raise(zorv::Slot<void()> Cliff::*slot) {
    const auto s = this->*slot;
    s();
}

// A second start() does nothing until stop() has run, so no event is hooked twice.
void Cliff::start() {
    if (hooked_) return;
    hooked_ = true;
    hookFunction(&touch_, &zorv::Entity::onClick, click_);
    hookFunction(&touch_, &zorv::Entity::onClickUp, clickUp_);
    hookFunction(&touch_, &zorv::Entity::onMultiTouch, multi_);
    hookFunction(&touch_, &zorv::Entity::onMultiTouchUp, multiUp_);
    hookFunction(&pinch_, &PinchPoint::onPinchLost, lost_);
    hookFunction(&mover_, &zorv::WorldMover::onConstraintMin, min_);
    hookFunction(&mover_, &zorv::WorldMover::onConstraintMax, max_);
    hookFunction(&mover_, &zorv::WorldMover::onNotAtConstraint, off_);
}

// leave() reads the current state, so it has to run before the state becomes None. That part
// happens even if start() was never called; only the unhooking depends on it.
void Cliff::stop(bool keepSound) {
    leave(keepSound);
    state_ = State::None;
    if (!hooked_) return;
    hooked_ = false;
    touch_.onClick = unhookFunction(touch_.onClick, click_);
    touch_.onClickUp = unhookFunction(touch_.onClickUp, clickUp_);
    touch_.onMultiTouch = unhookFunction(touch_.onMultiTouch, multi_);
    touch_.onMultiTouchUp = unhookFunction(touch_.onMultiTouchUp, multiUp_);
    pinch_.onPinchLost = unhookFunction(pinch_.onPinchLost, lost_);
    mover_.onConstraintMin = unhookFunction(mover_.onConstraintMin, min_);
    mover_.onConstraintMax = unhookFunction(mover_.onConstraintMax, max_);
    mover_.onNotAtConstraint = unhookFunction(mover_.onNotAtConstraint, off_);
}

zorv::Vector3 Cliff::getPosition() const { return mover_.getPosition(); }

void Cliff::useConstraints(bool on) { mover_.useConstraints(on); }

void Cliff::followEntity(const std::string& leader) { mover_.followEntity(leader); }

void Cliff::setSpotlight(Spotlight* s, const SpotlightSettings& settings) {
    spotlight = s;
    spotlightSettings = settings;
}

// Ignored entirely while the cliff is not moveable, `selected` included. The same holds for
// deselect(), so deselect a cliff before making it immovable.
void Cliff::select(std::optional<int> finger, bool doPinch) {
    if (!moveable) return;
    if (spotlight)
        spotlight->show(PuzzlePiece::record(PuzzlePiece::of(mover_), spotlightSettings.spotlightOffset,
                                            spotlightSettings.spotlightScale));
    if (doPinch) pinch_.startPinch(finger);
    selected = true;
    mover_.leaderMoved();
}

void Cliff::deselect(bool doPinch) {
    if (!moveable) return;
    if (spotlight) spotlight->hide();
    if (doPinch) pinch_.resetPinch();
    selected = false;
}

zorv::Vector3 Cliff::getVelocity() const { return mover_.getVelocity(); }

void Cliff::stopRubble() { mover_.stopRubble(); }

// Takes the keys ending in "State", while getStateName() returns the short names. A name read
// there can't be passed back here, and it is empty before the first state is set.
void Cliff::setStateWithName(const std::string& key) {
    if (key == kInactive) return enter(State::Inactive);
    if (key == kFree) return enter(State::Free);
    throw zorv::GameError("Cliff " + mover_.name() + ": no state '" + key + "'");
}

std::string Cliff::getStateName() const {
    switch (state_) {
        case State::Inactive: return "Inactive";
        case State::Free: return "Free";
        case State::None: break;
    }
    return {};
}

// Entering Free while already Free also passes through leave(), so the pinch stops and the flicker
// timer starts afresh.
void Cliff::enter(State s) {
    leave(false);
    state_ = s;
    if (s != State::Free) return;
    eye_.doFade(1, kEyeFade);
    rt_.timer().setTimeout(flicker_, kFlickerDelay);
    // Read only on entry: changing shouldRumble later has no effect until Free is entered again.
    if (shouldRumble) mover_.setRubbleSound(kRumble, "stop", kRumbleStart, kRumbleStop);
    rt_.engine().audio().playEvent(kEyesGlow);
    mover_.followEntity(pinch_.getEntity().name());
}

// Only Free has anything to undo. An empty leader name ends the following, and clearing the timer
// stops a flicker that is still waiting for its second to pass.
void Cliff::leave(bool keepSound) {
    if (state_ != State::Free) return;
    pinch_.stopPinch();
    if (!keepSound) mover_.stopRubble();
    mover_.followEntity("");
    rt_.timer().clearTimer(flicker_);
}

// Ends any burst still running before starting a new one, so the cliff holds one emitter at a
// time.
void Cliff::pressed() {
    stopPebbles_();
    pebbles_ = sceneEmitters(rt_).setup("Pebbles", {touch_.worldPosition(), zorv::Vector3{3, 0, 0}});
    rt_.timer().setTimeout(stopPebbles_, kPebbleTime);
}

}  // namespace lyrecast
