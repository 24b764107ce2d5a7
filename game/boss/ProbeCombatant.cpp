/*
 * The probe's flight is kept apart from its look. Moves play on a thread of their own with lengths
 * set for each flight, while the state classes choose actions, sounds and particles and call the
 * moves: launch when it is left, deflect when it is entered, absorb and dissipate to end one. Two
 * fields tie them together: direction decides the deflection's sound and its new course, and
 * lastMoveDown gives the upward move its length. The end of a move reaches the outside through
 * onMoveStopped.
 */
#include "game/boss/ProbeCombatant.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr const char* kUp = "triangleCombatUp";

// An action and all of its elements last `seconds`.
void setActionDuration(zorv::CutsceneManager& cutscenes, const char* name, double seconds) {
    // The action is edited in place, so a length stays until the next call; playMove() sets it
    // anew before each flight.
    zorv::ActionData& a = cutscenes.action(name);
    a.duration = seconds;
    for (auto& e : a.elements) e.duration = seconds;
}

}  // namespace

// ------------------------------------------------------------ ProbeCombatant

ProbeCombatant::ProbeCombatant(Runtime& rt, std::string entity, std::string thread)
    : Combat_Combatant(rt, std::move(entity), std::move(thread)) {
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    move_ = &cutscenes.createThread("moveProbe");
    move_->setDefaultSubject(entityName());
    // onMoveStopped is read when the thread ends, not now, so it can be set or hooked at any time
    // after construction.
    move_->onDead = zorv::Slot<void()>(lifeline_.bind([this] { safeCall(onMoveStopped); }));
    zorv::CutsceneThread& spin = cutscenes.createThread("spinProbe");
    spin.setDefaultSubject(entityName());
    Runtime* r = &rt;
    spin.registerCommand("resetRotation", zorv::CutsceneThread::Command([r](const zorv::Value&) {
                             for (const char* star : {"ProbeStar1", "ProbeStar2"}) r->scene().get(star).setRotation(0);
                         }));
    spin.setCurrent("probeSpin");
    lastMoveDown = rt.currentTime();
    const std::string self = entityName();
    // This function and the next look their entity up by name at each call, so the emitters can
    // follow a moving probe and a changing glow. They hold the runtime and a copy of the name, not
    // this object.
    PositionFn at([r, self] { return r->scene().get(self).getPosition(); });
    ColourFn glow([r] { return r->scene().get("ProbeFastGlow").getColour(); });
    ParticleEmitters& emitters = sceneEmitters(rt);
    trails_ = emitters.make("ProbeTrails", {at});
    sprinkles_ = emitters.make("ProbeSprinkles", {at, glow});
}

ProbeCombatant::~ProbeCombatant() {
    if (trails_) trails_->stop();
    if (sprinkles_) sprinkles_->stop();
}

void ProbeCombatant::resetProbe() { setPosition(runtime().scene().position(kUp)); }

void ProbeCombatant::playMove(const char* action, const char* move, const char* glow, double seconds) {
    zorv::CutsceneManager& cutscenes = runtime().scene().cutscenes();
    setActionDuration(cutscenes, move, seconds);
    setActionDuration(cutscenes, glow, seconds);
    // setCurrent() has to come first because it replaces the flight in progress; the two timed
    // actions are then added beside it.
    move_->setCurrent(action);
    move_->addCurrent(move);
    move_->addCurrent(glow);
    startMoveParticles();
}

void ProbeCombatant::moveDown() {
    direction = "down";
    lastMoveDown = runtime().currentTime();
    playMove("probeDown", "probeDownMove", "probeDownGlow", travelTime());
}

void ProbeCombatant::moveUp() {
    direction = "up";
    // A slow probe struck 1.8 s after leaving gets 4.2 - 1.8 = 2.4 s for the way up. If it has
    // turned faster meanwhile the round trip is only 2.1 s, and a strike at 2.2 s would give -0.1,
    // which the max below turns into 0.
    const double back = 2 * travelTime() - (runtime().currentTime() - lastMoveDown);
    playMove("probeUp", "probeUpMove", "probeUpGlow", std::max(0.0, back));
}

void ProbeCombatant::deflect() {
    // Only "up" is tested, so an empty or "mega" direction also leads to moveUp().
    if (direction == "up")
        moveDown();
    else
        moveUp();
}

void ProbeCombatant::moveMegaBeam() {
    direction = "mega";
    setPosition(runtime().scene().position("triangleCombatMega"));
    move_->setCurrent("probeMega");
    startMoveParticles();
}

void ProbeCombatant::startMoveParticles() {
    // A deflection starts a move over a running one, and the flag keeps the emitters from being
    // started twice. stopMove() resets it for the next flight.
    if (moveParticlesActive) return;
    moveParticlesActive = true;
    trails_->start();
    sprinkles_->start();
}

void ProbeCombatant::stopMove() {
    moveParticlesActive = false;
    trails_->stop();
    sprinkles_->stop();
    move_->clear();
}

void ProbeCombatant::setTrailScale(double scale) { emitterAs<SpawnerEmitter>(trails_).setScale(scale); }

std::pair<double, double> ProbeCombatant::calculateScale() const {
    // The record follows the stage number, so setStage() has to come before a state asks for the
    // scale. Without a number in BaseScale the scale is 1.
    const zorv::Value record = getEntity().data.get("Stage" + std::to_string(stage));
    return {1.0, record.get("BaseScale").numberOr(1.0)};
}

// ------------------------------------------------------------ states

namespace {

class ProbeState : public Combat_CombatantState {
public:
    using Combat_CombatantState::Combat_CombatantState;
    // The cast is unchecked: only a ProbeCombatant may enter these states, and parent has to be
    // set before this is called.
    ProbeCombatant& probe() const { return static_cast<ProbeCombatant&>(*parent); }
    Runtime& rt() const { return parent->runtime(); }
    zorv::Scene& scene() const { return rt().scene(); }
    void sound(const std::string& event) const { rt().engine().audio().playEvent(event); }
    // Ends the state: its nextState, else "travel".
    void moveOn() {
        // Resolving comes before the check, so that if it has already changed the state, this one
        // does not override the change.
        CombatStatePtr next = nextState.resolve();
        if (!isCurrent()) return;
        parent->changeState(next ? next : ProbeTravelState());
    }
    void scaleTo(double s) { parent->setScale({s, s, 1}); }
    double baseScale() const { return probe().calculateScale().second; }
};

class Hidden : public ProbeState {
public:
    Hidden() : ProbeState("hidden") {}
    void start() override { probe().resetProbe(); }
};

class Appear : public ProbeState {
public:
    Appear() : ProbeState("appear") {
        later_ = lifeline_.bind([this] {
            if (isCurrent()) moveOn();
        });
    }
    ~Appear() override {
        // rt() goes through parent, so a state without one must not reach for the timer.
        if (parent) rt().timer().clearTimer(later_);
    }
    void start() override {
        scaleTo(0.28);
        gather_ = sceneEmitters(rt()).setup("ProbeGather", {parent->getPosition(), 20.0});
        parent->setAction("probeAppear");
        sound("QOV/trigon/pingpongappears");
    }
    void onAnimationDone() override {
        if (gather_) gather_->stop();
        rt().timer().setTimeout(later_, 1);
    }
    void stop() override {
        rt().timer().clearTimer(later_);
        if (gather_) gather_->stop();
    }

private:
    std::shared_ptr<Emitter> gather_;
    TimerRoutine later_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The flight begins in stop() and not with the launch action, so leaving this state in any way
// sends the probe down.
class Launch : public ProbeState {
public:
    Launch() : ProbeState("launch") {}
    void start() override {
        zorv::Entity& ground = scene().get("ProbeGroundGlow");
        ground.setPosition(scene().position("probeGroundUp"));
        ground.setAlpha(0.2);
        ground.enableScaleNear();
        if (probe().isFasterProbe()) {
            zorv::Entity& fast = scene().get("ProbeFastGlow");
            fast.setAnimation("spotlightSolid");
            fast.setScale({0.6, 0.6, 1});
            fast.setBaseAlpha(1);
        }
        scaleTo(0.6);
        parent->show();
        parent->setAction("probeLaunch");
    }
    void onAnimationDone() override { moveOn(); }
    void stop() override { probe().moveDown(); }
};

// Its two uses, travel and hittable, differ only in name and action. Neither touches the move
// thread, so switching between them in flight changes the look and not the course. The action is
// started again each time it ends, and action_ is a bare pointer, so the string has to outlive the
// state, as the literals passed below do.
class Looping : public ProbeState {
public:
    Looping(const char* name, const char* action) : ProbeState(name), action_(action) {}
    void start() override { parent->setAction(action_); }
    void onAnimationDone() override { parent->setAction(action_); }

private:
    const char* action_;
};

class Deflect : public ProbeState {
public:
    Deflect() : ProbeState("deflect") {}
    void start() override {
        ProbeCombatant& p = probe();
        scaleTo(baseScale());
        p.setTrailScale(1);
        // The direction still tells where the probe was heading, so the sound has to be chosen
        // before deflect() turns it: "up" is a return by the triangle, anything else a hit by the
        // hero. The hit count goes on but the sound stops at the fifth, so a seventh hit plays
        // "pingpongdeflected5".
        if (p.direction == "up") {
            sound("QOV/trigon/pingpongreturned");
        } else {
            ++p.timesRezuzeHit;
            sound("QOV/trigon/pingpongdeflected" + std::to_string(std::min(p.timesRezuzeHit, 5)));
        }
        parent->setAction("probeDeflect");
        p.deflect();
        sceneEmitters(rt()).setup("LyrecastRipple", {parent->getPosition(), 0.5});
    }
    void onAnimationDone() override { moveOn(); }
};

// The end of the animation only stops the gathering particles; the probe then stays in this state
// until it is given another.
class Recharge : public ProbeState {
public:
    Recharge() : ProbeState("recharge") {}
    void start() override {
        sound("QOV/trigon/pingpongappears");
        probe().resetProbe();
        zorv::Entity& fast = scene().get("ProbeFastGlow");
        gather_ = sceneEmitters(rt()).setup("ProbeGather", {fast.getPosition(), 20.0, fast.getColour()});
        parent->setAction("probeRecharge");
    }
    void onAnimationDone() override {
        if (gather_) gather_->stop();
    }
    void stop() override {
        if (gather_) gather_->stop();
    }

private:
    std::shared_ptr<Emitter> gather_;
};

class Absorb : public ProbeState {
public:
    Absorb() : ProbeState("absorb") {}
    void start() override {
        sceneEmitters(rt()).setup("SmashSpikes", {parent->getPosition()});
        sound("QOV/trigon/pingpongStop");
        zorv::Entity& ground = scene().get("ProbeGroundGlow");
        ground.disableScaleNear();
        parent->setAction("probeAbsorb");
        // Clearing the move keeps an unfinished flight from carrying the probe on during the
        // absorb action.
        probe().stopMove();
        ground.setAlpha(0);
    }
};

class Dissipate : public ProbeState {
public:
    Dissipate() : ProbeState("dissipate") {
        // Only the sparks and spikes are kept in impacts_, to be stopped 0.5 s after the hit;
        // nothing here stops the beam impact or the explosion.
        impactsDone_ = lifeline_.bind([this] {
            for (const auto& e : impacts_) e->stop();
            impacts_.clear();
        });
    }
    ~Dissipate() override {
        if (parent) rt().timer().clearTimer(impactsDone_);
    }
    void start() override {
        zorv::Entity& ground = scene().get("ProbeGroundGlow");
        ground.disableScaleNear();
        parent->setAction("probeDissipate");
        probe().stopMove();
        sound("QOV/trigon/pingpongdamage");
        const zorv::Vector3 at = parent->getPosition();
        ParticleEmitters& emitters = sceneEmitters(rt());
        emitters.setup("BeamImpact", {at, 0.03});
        impacts_ = {emitters.setup("ImpactSparks", {at, 0.8}), emitters.setup("ImpactSpikes", {at, 0.8})};
        rt().timer().setTimeout(impactsDone_, 0.5);
        emitters.setup("Explosion", {at, 1.0, false, 0.12});
        ground.setAlpha(0);
    }

private:
    std::vector<std::shared_ptr<Emitter>> impacts_;
    TimerRoutine impactsDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// It adds only a name for the rally to test, and no action, sound or move of its own.
class Pending : public ProbeState {
public:
    Pending() : ProbeState("pending") {}
};

class MegaBeam : public ProbeState {
public:
    MegaBeam() : ProbeState("megaBeam") {
        landed_ = lifeline_.bind([this] {
            // onMoveStopped is raised for the other moves too, so the direction tells whether it
            // was this flight that landed.
            if (!parent || probe().direction != "mega") return;
            probe().stopMove();
            parent->hide();
        });
    }
    void start() override {
        const double s = baseScale();
        scaleTo(s);
        probe().setTrailScale(1);
        parent->show();
        // The hook is set before the move begins so that its end cannot be missed, and stop()
        // removes it so that later moves do not reach this state.
        hookFunction(&probe(), &ProbeCombatant::onMoveStopped, landed_);
        probe().moveMegaBeam();
    }
    void stop() override { unhookFunction(&probe(), &ProbeCombatant::onMoveStopped, landed_); }

private:
    zorv::Fn<void()> landed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace

// Each call makes a new state, because several of them hold emitters, timers or hooks that two
// uses must not share.
CombatStatePtr ProbeHiddenState() { return std::make_shared<Hidden>(); }
CombatStatePtr ProbeAppearState() { return std::make_shared<Appear>(); }
CombatStatePtr ProbeLaunchState() { return std::make_shared<Launch>(); }
CombatStatePtr ProbeTravelState() { return std::make_shared<Looping>("travel", "probePulse"); }
CombatStatePtr ProbeHittableState() { return std::make_shared<Looping>("hittable", "probeHittable"); }
CombatStatePtr ProbeDeflectState() { return std::make_shared<Deflect>(); }
CombatStatePtr ProbeRechargeState() { return std::make_shared<Recharge>(); }
CombatStatePtr ProbeAbsorbState() { return std::make_shared<Absorb>(); }
CombatStatePtr ProbeDissipateState() { return std::make_shared<Dissipate>(); }
CombatStatePtr ProbePendingState() { return std::make_shared<Pending>(); }
CombatStatePtr ProbeMegaBeamState() { return std::make_shared<MegaBeam>(); }

}  // namespace lyrecast::goldmaster
