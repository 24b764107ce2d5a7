/*
 * Joins a finger-following entity to song mode. start() fills the entity's press and release slots
 * and hooks the mode; presses then pass through the mode check to the tadpole's own onClick, and
 * the mode's hooks set and clear the splash timer. stop() undoes this, and isActive keeps the two
 * paired.
 */
#include "scenes/cabin/Tadpole.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast::cabin {

Tadpole::Tadpole(Runtime& runtime, const std::string& entity, const std::string& spot)
    : runtime_(runtime),
      name_(entity),
      spot_(spot),
      entity_(runtime.scene().getAs<zorv::FingerFollower>(entity)),
      thread_(runtime.scene().cutscenes().createThread("Tadpole" + entity, spot)),
      mode_(LyrecastMode::of(runtime)),
      splashInterval_(runtime.engine().random().randFloat(kSplashMin, kSplashMax)) {
    trail_ = sceneEmitters(runtime).make("SpriteTrail", {static_cast<zorv::Entity*>(&entity_)});
    // Two routines with the same body, because timers are set and cleared by routine: song mode's
    // stop clears splash_ and leaves the idle swim's timer running.
    splash_ = lifeline_.bind([this] { splash(); });
    idleSplash_ = lifeline_.bind([this] { splash(); });
    started_ = lifeline_.bind([this] { modeStarted(); });
    stopped_ = lifeline_.bind([this] { modeStopped(); });
}

Tadpole::~Tadpole() {
    // Runs whether or not stop() was called, and is the one place that clears the idle splash
    // timer.
    runtime_.timer().clearTimer(splash_);
    runtime_.timer().clearTimer(idleSplash_);
    unhookFunction(mode_.get(), &LyrecastMode::onModeStart, started_);
    unhookFunction(mode_.get(), &LyrecastMode::onModeStop, stopped_);
}

void Tadpole::start() {
    // A second start would hook the mode twice.
    if (isActive) return;
    isActive = true;
    trail_->start();
    entity_.setAlpha(1);
    entity_.onClick = lifeline_.bind([this] {
        // A captured tadpole ignores presses, so it cannot be dragged off again; the release below
        // checks the mode alone.
        if (!mode_->active() || captured) return;
        entity_.followCursor();
        safeCall(onClick);
    });
    entity_.onClickUp = lifeline_.bind([this] {
        if (mode_->active()) safeCall(onClickUp);
    });
    entity_.setListenerIsBlocking(true);
    hookFunction(mode_.get(), &LyrecastMode::onModeStart, started_);
    hookFunction(mode_.get(), &LyrecastMode::onModeStop, stopped_);
}

void Tadpole::stop() {
    if (!isActive) return;
    isActive = false;
    entity_.setListenerIsBlocking(false);
    runtime_.timer().clearTimer(splash_);
    unhookFunction(mode_.get(), &LyrecastMode::onModeStart, started_);
    unhookFunction(mode_.get(), &LyrecastMode::onModeStop, stopped_);
    // These are the entity's slots. The tadpole's own onClick and onClickUp keep their routines
    // for a later start().
    entity_.onClick.clear();
    entity_.onClickUp.clear();
    trail_->stop();
    entity_.setAlpha(0);
    deselect();
    thread_.setCurrent("tadpoleSpotOut");
}

void Tadpole::setConfines(const zorv::Vector3& topLeft, const zorv::Vector3& bottomRight) {
    entity_.setConfines(topLeft, bottomRight);
}

void Tadpole::startWander() { entity_.startWander(); }

void Tadpole::deselect() {
    selected = false;
    entity_.stopFollowCursor();
}

void Tadpole::goToDestination(const zorv::Vector3& position) {
    // The wander ends first, so that it does not compete with the swim to the destination.
    entity_.stopWander();
    entity_.goToDestination(position);
}

void Tadpole::signal() {
    sceneEmitters(runtime_).setup("LyrecastRipple", {entity_.worldPosition()});
    thread_.setCurrent("tadpoleSpotIn");
}

void Tadpole::splash() { sceneEmitters(runtime_).setup("Splash", {entity_.worldPosition()}); }

void Tadpole::splashEvery(double seconds) { runtime_.timer().setTimer(idleSplash_, seconds); }

// Tells of the song-mode timer alone; an idle splash timer does not count.
bool Tadpole::splashing() const { return runtime_.timer().hasTimer(splash_); }

// The interval was drawn in the constructor, so a tadpole that drew 4.5 uses 4.5 s at every
// song-mode start.
void Tadpole::modeStarted() { runtime_.timer().setTimer(splash_, splashInterval_); }

void Tadpole::modeStopped() { runtime_.timer().clearTimer(splash_); }

}  // namespace lyrecast::cabin
