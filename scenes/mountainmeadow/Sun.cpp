/*
 * Carries the sun from the player's finger to its pole and announces each stage. A press starts
 * the drag, the range event ends it, and the arrival event locks the sun. Each of the three
 * handlers checks the state first, so an event that comes in another state changes nothing. State
 * changes go through enter(), which undoes the old state with leave() before it sets up the new
 * one.
 */
#include "scenes/mountainmeadow/Sun.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace lyrecast {

namespace {

constexpr double kFlareRise = 10;
constexpr double kFlareScale = 1.5;
constexpr double kRippleScale = 2;
constexpr double kGlowAlpha = 0.8;
constexpr double kGlowFade = 0.5;

}  // namespace

Sun::Sun(Runtime& rt, zorv::FingerFollower& sun, zorv::Entity& glow, zorv::Entity&, zorv::Entity&)
    : rt_(rt), sun_(sun), glow_(glow), thread_(rt.scene().cutscenes().createThread("Sun")) {
    press_ = lifeline_.bind([this] {
        if (state_ != State::Free || !moveable_) return;
        if (spotlight_) spotlight_->show(PuzzlePiece::of(sun_));
        rt_.engine().audio().playEvent(kSelected);
        sun_.stopDestination();
        sun_.startFollow();
    });
    inRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& range, const zorv::Vector3&) {
            if (state_ == State::Free && range == kPoleRange) enter(State::Snap);
        });
    arrived_ = lifeline_.bind([this] {
        if (state_ == State::Snap) enter(State::Locked);
    });
}

Sun::~Sun() { stop(); }

// The handlers are hooked once; a repeated call returns early, so a press can't run its handler
// twice.
void Sun::start() {
    if (hooked_) return;
    hooked_ = true;
    hookFunction(&sun_, &zorv::Entity::onClick, press_);
    hookFunction(&sun_, &zorv::Entity::onInRange, inRange_);
    hookFunction(&sun_, &zorv::FingerFollower::onDestinationReached, arrived_);
}

void Sun::stop() {
    // leave() reads state_, so it has to run before the state is cleared. Both happen even when
    // the handlers were never hooked.
    leave();
    state_ = State::None;
    if (!hooked_) return;
    hooked_ = false;
    sun_.onClick = unhookFunction(sun_.onClick, press_);
    sun_.onInRange = unhookFunction(sun_.onInRange, inRange_);
    sun_.onDestinationReached = unhookFunction(sun_.onDestinationReached, arrived_);
}

void Sun::signal() {
    thread_.setCurrent("sunSignal");
    sceneEmitters(rt_).setup("LyrecastRipple", {sun_.worldPosition()});
}

void Sun::setMoveable(bool on) {
    moveable_ = on;
    // Switching it on starts no drag: the player must press the sun again. Outside Free there is
    // no drag to end.
    if (on || state_ != State::Free) return;
    if (spotlight_) spotlight_->hide();
    sun_.stopFollow();
}

void Sun::setStateWithName(const std::string& key) {
    if (key == kFree) return enter(State::Free);
    if (key == kSnap) return enter(State::Snap);
    if (key == kLocked) return enter(State::Locked);
    throw zorv::GameError("Sun " + sun_.name() + ": no state '" + key + "'");
}

std::string Sun::getStateName() const {
    switch (state_) {
        case State::Free: return "Free";
        case State::Snap: return "Snap";
        case State::Locked: return "Locked";
        case State::None: break;
    }
    return {};
}

void Sun::enter(State s) {
    // Coming from Free, this stops the finger follow, so the finger no longer pulls at the sun
    // when the glide to the glow starts.
    leave();
    state_ = s;
    switch (s) {
        case State::Snap: {
            // A copy of the slot is called, so a handler may replace onSnapState while it runs.
            const auto slot = onSnapState;
            slot();
            // The handler may have changed the state; the glide starts only if Snap still holds.
            if (state_ == State::Snap) sun_.goToDestination(glow_.worldPosition());
            break;
        }
        case State::Locked: {
            const zorv::Vector3 at = sun_.worldPosition();
            ParticleEmitters& emitters = sceneEmitters(rt_);
            flare_ = emitters.make("TriangleFlare", {at + zorv::Vector3{0, 0, kFlareRise}, kFlareScale});
            thread_.setCurrent("brightenSun");
            glow_.doFade(kGlowAlpha, kGlowFade);
            emitters.setup("LyrecastRipple", {at, kRippleScale});
            flare_->start();
            rt_.engine().audio().playEvent(kMiracle);
            const auto slot = onLocked;
            slot();
            break;
        }
        case State::Free:
        case State::None: break;
    }
}

void Sun::leave() {
    // This cleans up after the state being left and doesn't change state_, which enter() and
    // stop() set afterwards.
    switch (state_) {
        case State::Free:
            sun_.stopDestination();
            sun_.stopFollow();
            break;
        case State::Snap:
            if (spotlight_) spotlight_->hide();
            break;
        case State::Locked:
            if (flare_) flare_->stop();
            flare_.reset();
            break;
        case State::None: break;
    }
}

}  // namespace lyrecast
