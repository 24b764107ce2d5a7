/*
 * Runs one draggable half of scenery, in one of two forms chosen by row_.tapInSong: touched
 * through a separate entity and woken with its eye, or tapped on the mover itself during the song
 * mode. The constructor binds the handlers, start() hooks them and stop() takes them off again;
 * they turn events of the mover, the touch entity and the pinch point into the half's own slots.
 * Entering Free ties the mover to the pinch point, and select() and deselect() then start and
 * reset the pull. Selection, glow and spotlight change together in the song form, through tapped()
 * and released().
 */
#include "scenes/shared/PullHalf.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/MoverGadgets.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace lyrecast {

namespace {

constexpr double kEyeFade = 1;
constexpr double kFlickerDelay = 1;
constexpr double kPebbleTime = 0.5;
constexpr double kRumbleStart = 0.04, kRumbleStop = 0.05;

}  // namespace

// The two public constructors pass null for the parts their form lacks, and the shared one checks
// that the row agrees with what was given.
PullHalf::PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, zorv::Entity& eye,
                   zorv::Entity& touch, PinchPoint& pinch)
    : PullHalf(rt, row, mover, &eye, &touch, nullptr, pinch) {}

PullHalf::PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, LyrecastMode& mode,
                   PinchPoint& pinch)
    : PullHalf(rt, row, mover, nullptr, nullptr, &mode, pinch) {}

PullHalf::PullHalf(Runtime& rt, const PullHalfRow& row, zorv::WorldMover& mover, zorv::Entity* eye,
                   zorv::Entity* touch, LyrecastMode* mode, PinchPoint& pinch)
    : rt_(rt), row_(row), mover_(mover), eye_(eye), touch_(touch), mode_(mode), pinch_(pinch) {
    // Later code relies on this check: start() and stop() use touch_ untested whenever tapInSong
    // is false.
    if (row_.tapInSong ? !mode_ : !(eye_ && touch_))
        throw zorv::GameError("PullHalf " + mover_.name() +
                              (row_.tapInSong ? ": a half selected by a tap needs the song mode"
                                              : ": a half woken by its eye needs the eye and its touch entity"));
    if (row_.followSpeed) mover_.setFollowSpeed(*row_.followSpeed);
    click_ = lifeline_.bind([this] {
        // Pebbles fall only for a press on an inactive half, while onClick is raised in every
        // state.
        if (state_ == State::Inactive) pressed();
        raise(&PullHalf::onClick);
    });
    clickAt_ = lifeline_.bind<void(int)>([this](int) { tapped(); });
    clickUp_ = lifeline_.bind([this] {
        // released() raises onClickUp itself, and only if the half was selected, so in the song
        // form a finger lifted from an unselected half raises nothing.
        if (row_.tapInSong)
            released();
        else
            raise(&PullHalf::onClickUp);
    });
    multi_ = lifeline_.bind<void(int)>([this](int finger) {
        // The eye form remembers the finger only while Free, but the slot below is raised with it
        // in any state.
        if (row_.tapInSong || state_ == State::Free) multiTouch = finger;
        const auto slot = onMultiTouch;
        slot(finger);
    });
    multiUp_ = lifeline_.bind<void(int)>([this](int finger) {
        if (row_.tapInSong || state_ == State::Free) multiTouch.reset();
        // The pull ends before the slot is raised, so a handler may start a new pinch or a reset
        // without having it stopped again here.
        if (row_.tapInSong) pinch_.stopPinch();
        const auto slot = onMultiTouchUp;
        slot(finger);
    });
    lost_ = lifeline_.bind([this] { raise(&PullHalf::onPinchLost); });
    min_ = lifeline_.bind([this] { raise(&PullHalf::onMin); });
    max_ = lifeline_.bind([this] { raise(&PullHalf::onMax); });
    off_ = lifeline_.bind([this] { raise(&PullHalf::onStopConstraint); });
    // The eye is not tested here because enter() sets this timeout only when there is one.
    flicker_ = lifeline_.bind([this] { eye_->doFlicker(0.7, 0.9, 1.5); });
    stopPebbles_ = lifeline_.bind([this] {
        // Dropping the emitter makes a second call harmless; both the timer and pressed() run this
        // routine.
        if (pebbles_) pebbles_->stop();
        pebbles_.reset();
    });
}

PullHalf::~PullHalf() {
    // The rubble sound is left alone on destruction. Both timeouts are cleared afterwards, since
    // leave() clears the flicker only when the half is Free and never clears the pebbles' one.
    stop(true);
    rt_.timer().clearTimer(flicker_);
    rt_.timer().clearTimer(stopPebbles_);
}

void PullHalf::raise(zorv::Slot<void()> PullHalf::*slot) {
    // Calling a copy lets a handler reassign the slot that is being raised.
    const auto s = this->*slot;
    s();
}

void PullHalf::start() {
    // A second start() must not hook the handlers again, or each event would be passed on twice.
    if (hooked_) return;
    hooked_ = true;
    if (row_.tapInSong) {
        hookFunction(&mover_, &zorv::WorldMover::onClickAt, clickAt_);
        hookFunction(&mover_, &zorv::WorldMover::onClickUp, clickUp_);
        hookFunction(&mover_, &zorv::WorldMover::onMultiTouch, multi_);
        hookFunction(&mover_, &zorv::WorldMover::onMultiTouchUp, multiUp_);
    } else {
        hookFunction(touch_, &zorv::Entity::onClick, click_);
        hookFunction(touch_, &zorv::Entity::onClickUp, clickUp_);
        hookFunction(touch_, &zorv::Entity::onMultiTouch, multi_);
        hookFunction(touch_, &zorv::Entity::onMultiTouchUp, multiUp_);
    }
    hookFunction(&pinch_, &PinchPoint::onPinchLost, lost_);
    hookFunction(&mover_, &zorv::WorldMover::onConstraintMin, min_);
    hookFunction(&mover_, &zorv::WorldMover::onConstraintMax, max_);
    hookFunction(&mover_, &zorv::WorldMover::onNotAtConstraint, off_);
    // The spotlight is told whom to follow only here, so in the song form setSpotlight() has to
    // come before start().
    if (row_.tapInSong && spotlight) spotlight->setFollow(mover_.name());
}

void PullHalf::stop(bool keepSound) {
    // This must run while state_ still holds the old state, because leave() acts only on Free. It
    // also comes before the hook test, as a state can be entered without start().
    leave(keepSound);
    state_ = State::None;
    if (!hooked_) return;
    hooked_ = false;
    if (row_.tapInSong) {
        mover_.onClickAt = unhookFunction(mover_.onClickAt, clickAt_);
        mover_.onClickUp = unhookFunction(mover_.onClickUp, clickUp_);
        mover_.onMultiTouch = unhookFunction(mover_.onMultiTouch, multi_);
        mover_.onMultiTouchUp = unhookFunction(mover_.onMultiTouchUp, multiUp_);
    } else {
        touch_->onClick = unhookFunction(touch_->onClick, click_);
        touch_->onClickUp = unhookFunction(touch_->onClickUp, clickUp_);
        touch_->onMultiTouch = unhookFunction(touch_->onMultiTouch, multi_);
        touch_->onMultiTouchUp = unhookFunction(touch_->onMultiTouchUp, multiUp_);
    }
    pinch_.onPinchLost = unhookFunction(pinch_.onPinchLost, lost_);
    mover_.onConstraintMin = unhookFunction(mover_.onConstraintMin, min_);
    mover_.onConstraintMax = unhookFunction(mover_.onConstraintMax, max_);
    mover_.onNotAtConstraint = unhookFunction(mover_.onNotAtConstraint, off_);
    if (!row_.tapInSong) return;
    // A half still selected is let go here, which fades its glow, hides the spotlight and raises
    // onClickUp one last time.
    released();
    // The follow is changed here as well, because select() sets it in any state of the song form,
    // whereas leave() touches it only in Free.
    mover_.followEntity("");
}

zorv::Vector3 PullHalf::getPosition() const { return mover_.getPosition(); }

void PullHalf::useConstraints(bool on) { mover_.useConstraints(on); }

void PullHalf::followEntity(const std::string& leader) { mover_.followEntity(leader); }

void PullHalf::setFollowSpeed(double speed) { mover_.setFollowSpeed(speed); }

void PullHalf::setSpotlight(Spotlight* s, const SpotlightSettings& settings) {
    spotlight = s;
    spotlightSettings = settings;
}

void PullHalf::select(std::optional<int> finger, bool doPinch) {
    // In the song form doPinch and moveable are not consulted. The follow and the pinch start even
    // if tapped() then returns early, for instance because the half is already selected.
    if (row_.tapInSong) {
        mover_.followEntity(pinch_.getEntity().name());
        pinch_.startPinch(finger);
        tapped();
        return;
    }
    if (!moveable) return;
    if (spotlight)
        spotlight->show(PuzzlePiece::record(PuzzlePiece::of(mover_), spotlightSettings.spotlightOffset,
                                            spotlightSettings.spotlightScale));
    if (doPinch) pinch_.startPinch(finger);
    selected = true;
    mover_.leaderMoved();
}

// In the song form the pinch can be reset even when the half is not selected, since only
// released() tests that. The eye form does nothing at all while moveable is false, so a half made
// immovable while selected stays selected.
void PullHalf::deselect(bool doPinch) {
    if (row_.tapInSong) {
        if (doPinch) pinch_.resetPinch();
        released();
        return;
    }
    if (!moveable) return;
    if (spotlight) spotlight->hide();
    if (doPinch) pinch_.resetPinch();
    selected = false;
}

zorv::Vector3 PullHalf::getVelocity() const { return mover_.getVelocity(); }

void PullHalf::stopRubble() { mover_.stopRubble(); }

void PullHalf::setGlow(zorv::Entity& glowEntity, PullHalf* other) {
    glow = &glowEntity;
    otherHalf = other;
    const std::string name = mover_.name() + "Glow";
    zorv::CutsceneManager& cutscenes = rt_.scene().cutscenes();
    // The thread is looked up before it is created, so calling this again for the same mover
    // reuses it: a mover named "left" gets "leftGlow" once.
    glowThread_ = cutscenes.thread(name);
    if (!glowThread_) glowThread_ = &cutscenes.createThread(name);
    glowThread_->setDefaultSubject(glowEntity.name());
}

void PullHalf::setGlowLevel(int level) {
    // Without a thread the level is not recorded either, so a level asked for before setGlow() can
    // still be asked for afterwards. Repeating the current level does not restart its fade.
    if (level == glowState || !glowThread_) return;
    glowState = level;
    glowThread_->setCurrent(level == 1 ? "fadeInTreeGlow" : "fadeOutTreeGlow");
}

void PullHalf::setStateWithName(const std::string& key) {
    if (key == kInactive) return enter(State::Inactive);
    if (key == kFree) return enter(State::Free);
    throw zorv::GameError("PullHalf " + mover_.name() + ": no state '" + key + "'");
}

std::string PullHalf::getStateName() const {
    switch (state_) {
        case State::Inactive: return "Inactive";
        case State::Free: return "Free";
        case State::None: break;
    }
    return {};
}

// Leaving first means that entering Free again stops the pinch and the rubble and drops a waiting
// flicker before everything is set up anew. Entering Inactive only records the state after that.
void PullHalf::enter(State s) {
    leave(false);
    state_ = s;
    if (s != State::Free) return;
    if (eye_) {
        eye_->doFade(1, kEyeFade);
        // The flicker goes through the timer so that leave() can still cancel it if the half
        // leaves Free before the delay is over.
        rt_.timer().setTimeout(flicker_, kFlickerDelay);
    }
    // shouldRumble is read only on entry, so changing it while Free has no effect until the state
    // is entered again.
    if (shouldRumble) mover_.setRubbleSound(kRumble, "stop", kRumbleStart, kRumbleStop);
    rt_.engine().audio().playEvent(kEyesGlow);
    mover_.followEntity(pinch_.getEntity().name());
}

void PullHalf::leave(bool keepSound) {
    if (state_ != State::Free) return;
    pinch_.stopPinch();
    if (!keepSound) mover_.stopRubble();
    mover_.followEntity("");
    rt_.timer().clearTimer(flicker_);
}

void PullHalf::pressed() {
    if (!touch_) return;
    // A quick second press ends the earlier pebbles first; otherwise their emitter would be
    // overwritten below without being stopped.
    stopPebbles_();
    pebbles_ = sceneEmitters(rt_).setup("Pebbles", {touch_->worldPosition(), zorv::Vector3{3, 0, 0}});
    rt_.timer().setTimeout(stopPebbles_, kPebbleTime);
}

void PullHalf::tapped() {
    // The test of selected lets a touch on the mover and a call of select() both arrive here while
    // onClick is raised once. It is set before the slot is raised, so a handler that calls
    // select() does not come round again.
    if (selected || !mode_ || !mode_->active()) return;
    selected = true;
    setGlowLevel(1);
    if (spotlight)
        spotlight->show(PuzzlePiece::record(PuzzlePiece::of(mover_), spotlightSettings.spotlightOffset,
                                            spotlightSettings.spotlightScale));
    safeCall(onClick);
}

void PullHalf::released() {
    if (!selected) return;
    // Cleared before onClickUp is raised, so a handler that calls deselect() finds nothing left to
    // release. The song mode is not tested here, which lets a half be released after the mode has
    // ended.
    selected = false;
    setGlowLevel(0);
    if (spotlight) spotlight->hide(true);
    safeCall(onClickUp);
}

}  // namespace lyrecast
