// The boss: the triangle's combatant, its beat glow and its core states.
//
// Heartbeat. The combatant listens to the scene's "onBeat" from its creation
// to its end. Every second beat (the first is skipped) schedules, 0.404 s
// later, onHeartbeat and, when outlineBeats is on then, "triangleOutlineBeat"
// on the thread "triangleBeatThread". Each beat's heartbeat is a timer of its
// own (a free routine of a small pool), so none replaces another.
//
// Beat glow (TriangleBeatGlow on the entity "TriangleBeatGlow"): once started,
// every heartbeat plays "triangleGlowPulse" on its thread and, unless
// disabled (highest alpha exactly 0), starts "trigonBeatGhost" at the
// triangle in its own colour.
//
// States. A core state that ends enters its nextState, or the blinking idle
// (some: the idle without blinking). The idle blinks white for 0.25 s on every
// heartbeat; when it stops while white it is back in its remembered colour at
// once and no late restore follows. "intro" and "heartBeat" end only when a
// stage sets another state.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/combat/Combat.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class Runtime;
class Emitter;

namespace goldmaster {

class TriangleCombatant;
class TriangleOutline;

class TriangleBeatGlow {
public:
    TriangleBeatGlow(Runtime& runtime, std::string entity, TriangleCombatant& parent);
    ~TriangleBeatGlow();
    TriangleBeatGlow(const TriangleBeatGlow&) = delete;
    TriangleBeatGlow& operator=(const TriangleBeatGlow&) = delete;

    void start();
    void setMaxAlpha(double alpha = 0.5);

    bool active = false;
    bool disable = false;

private:
    void pulse();

    Runtime& runtime_;
    std::string entity_;
    TriangleCombatant& parent_;
    zorv::Fn<void()> listener_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TriangleCombatant : public Combat_Combatant {
public:
    TriangleCombatant(Runtime& runtime, std::string entity = "triangle", std::string thread = "Triangle",
                      std::string debugText = "");
    ~TriangleCombatant();

    void startColumnFollow();
    void stopColumnFollow();
    void updateOutlineSizes();
    void startBeatOutlines() { outlineBeats = true; }
    void stopBeatOutlines();
    void startBeatGlow() { beatGlow_->start(); }
    void setBeatGlowAlpha(double alpha) { beatGlow_->setMaxAlpha(alpha); }
    void startFlicker();
    void stopFlicker();
    void flickerBeam(double duration, std::optional<double> finalAlpha = std::nullopt);
    void startCyclone();
    void stopCyclone();
    void startLevitateParticles();
    void stopLevitateParticles();
    void pulseGroundBeam();
    void flashBloodOutlines(double duration = 0.7);
    void growGroundBeam() { playOn("triangleGroundBeam", "triangleGrowGroundBeam"); }
    void shrinkGroundBeam() { playOn("triangleGroundBeam", "triangleShrinkGroundBeam"); }
    void showEye() { playOn("triangleEye", "triangleShowEye"); }
    void scaleOutEye() { playOn("triangleEye", "triangleScaleOutEye"); }
    void showRotatingStar() { playOn("triangleRotateStar", "triangleShowRotateStar"); }
    void hideRotatingStar() { playOn("triangleRotateStar", "triangleHideRotateStar"); }
    void showStarExplosion(int index);
    void scaleOutStarExplosion() { playOn("triangleStar", "triangleScaleOutStar"); }
    void hideStarExplosion() { playOn("triangleStar", "triangleHideStar"); }
    // The beam impact at the target (the hero's entity when none), with an
    // optional scale.
    void explodeBeam(std::optional<zorv::Vector3> target = std::nullopt, std::optional<double> scale = std::nullopt);
    zorv::Colour getOrgColour();
    // The outline's ripple, in the triangle's own colour, where it stands.
    void outlineRipple();
    void setOrgColour(const zorv::Colour& colour) { originalColour = colour; }
    // Plays the action on a cutscene thread of the triangle's (made on first use).
    void playOn(const std::string& thread, const std::string& action);

    // The beat handler (what the rhythm listener calls).
    void onBeat(int bar, int beat);
    TriangleBeatGlow& beatGlow() { return *beatGlow_; }

    bool skipHeartbeat = true;
    bool outlineBeats = false;
    std::optional<zorv::Colour> originalColour;
    int specialFinaleType = 0;
    zorv::Slot<void()> onHeartbeat;
    zorv::Slot<void()> onTelegraph;  // a blow is announced: the dodge window opens
    std::shared_ptr<Emitter> flareEmitter;
    // The finale's grid, outline 1 first (set by its "showOutlines" state).
    std::vector<std::shared_ptr<TriangleOutline>> outlines;

private:
    void heartbeat();

    std::unique_ptr<TriangleBeatGlow> beatGlow_;
    zorv::Fn<void(int, int)> beatListener_;
    std::vector<TimerRoutine> heartbeats_;
    std::shared_ptr<Emitter> cyclone_, levitate_;
    std::vector<std::shared_ptr<Emitter>> impacts_;
    TimerRoutine beamDone_, bloodOut_, impactsDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// A triangle state: a name, the actions it plays one after the other, and
// what it does when it has played them (enters the next state; or stays).
class TriangleState : public Combat_CombatantState {
public:
    TriangleState(std::string name, std::vector<std::string> actions, bool ends = true, bool blinkingNext = true);
    void start() override;
    void onAnimationDone() override;

    TriangleCombatant& triangle() const { return static_cast<TriangleCombatant&>(*parent); }
    // Enters the next state (the stage's, else the default idle).
    void moveOn();
    // Whether the state ends by itself once its actions have played.
    bool endsByItself() const { return ends_; }
    // The stage's beats, while the stage passes them on (attack states).
    virtual void onBeat(int bar, int beat) {
        (void)bar;
        (void)beat;
    }

protected:
    virtual void begin() {}
    virtual void onActionStarted(std::size_t index) { (void)index; }

    std::vector<std::string> actions_;
    std::size_t next_ = 0;
    bool ends_;
    bool blinkingNext_;
};

class TriangleIdleState : public Combat_CombatantState {
public:
    explicit TriangleIdleState(bool doBlink = true);
    ~TriangleIdleState() override;
    void start() override;
    void stop() override;
    void onAnimationDone() override;

    bool doBlink;

private:
    TriangleCombatant& triangle() const { return static_cast<TriangleCombatant&>(*parent); }

    zorv::Colour remembered_;
    zorv::Fn<void()> blink_;
    TimerRoutine restore_;
    bool white_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TriangleHeartBeat : public Combat_CombatantState {
public:
    TriangleHeartBeat();
    ~TriangleHeartBeat() override;
    void start() override;
    void stop() override;

private:
    TriangleCombatant& triangle() const { return static_cast<TriangleCombatant&>(*parent); }
    zorv::Colour own_;
    zorv::Fn<void()> blink_;
    TimerRoutine restore_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TriangleIntroState : public Combat_CombatantState {
public:
    TriangleIntroState();
    ~TriangleIntroState() override;
    void start() override;
    void stop() override;
    // The rise of the intro stage.
    void moveUp();

private:
    TriangleCombatant& triangle() const { return static_cast<TriangleCombatant&>(*parent); }
    std::vector<std::shared_ptr<Emitter>> emitters_;
    TimerRoutine nextFrame_, replicants_, spume_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// "signalExpand": ends only when a stage sets another state; expandNext()
// plays "triangleSignal1", then 2, then 3 on the thread "signalExpand", then
// nothing more.
class TriangleSignalExpand : public TriangleState {
public:
    TriangleSignalExpand();
    void stop() override;
    void expandNext();
    int signals() const { return signals_; }

protected:
    void begin() override;

private:
    int signals_ = 0;
};

// The core states of the rally and the flights (constructors by the names the
// stages use).
CombatStatePtr TriangleSignalExpandState();
CombatStatePtr TriangleExSignalExpandState();
CombatStatePtr TriangleSignalRetractState();
CombatStatePtr TriangleGatherProbeState();
CombatStatePtr TriangleLaunchProbeState();
CombatStatePtr TriangleQuickLaunchProbe();
CombatStatePtr TriangleAnticipateState();
CombatStatePtr TriangleDeflectState();
CombatStatePtr TriangleFlyHighState();
CombatStatePtr TriangleFlyHigherState();
CombatStatePtr TriangleFlyLowState();

}  // namespace goldmaster
}  // namespace lyrecast
