// The rally's probe: a glowing ball the triangle sends down at the hero and the
// hero sends back with a swing, on the entity "probe" with the thread "Probe".
//
// Moves. The thread "moveProbe" (default subject the probe) plays the moves;
// when it runs out by itself onMoveStopped is raised (a move replaced by
// another, or cleared by stopMove(), raises nothing).
//   moveDown()  "down": the travel time, 2.1 s (1.05 s once faster); the
//               actions "probeDownMove" and "probeDownGlow" take it as their
//               duration and play beside "probeDown"; lastMoveDown = now.
//   moveUp()    "up": twice the travel time minus the time since the last move
//               down began ("probeUpMove", "probeUpGlow", "probeUp"), so a
//               probe is back at the top 4.2 s (2.1 s) after it left, however
//               early or late it was returned.
//   deflect()   reverses: down after up, up otherwise.
//   moveMegaBeam()  "mega": from "triangleCombatMega", plays "probeMega".
// Every move starts the move emitters "ProbeTrails" and "ProbeSprinkles" (in
// the colour of "ProbeFastGlow"), which follow the probe; stopMove() stops
// them and clears the move thread. The thread "spinProbe" plays "probeSpin"
// from creation and offers the command "resetRotation" (the two stars of the
// probe back to rotation 0).
//
// States (a state that ends enters its nextState, else "travel"):
//   hidden -> appear -> launch -> travel <-> hittable -> deflect -> travel ...
//   recharge, pending (waiting at the top), absorb and dissipate (ends), and
//   megaBeam (the finale's one last flight, hidden when it lands).
// Scene content: "probe" (its data record "Stage1" with BaseScale), the
// entities "ProbeStar1", "ProbeStar2", "ProbeFastGlow", "ProbeGroundGlow", the
// positions "triangleCombatUp", "triangleCombatMega", "probeGroundUp", and the
// probe actions of the boss package.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class Emitter;
class Runtime;

namespace goldmaster {

class ProbeCombatant : public Combat_Combatant {
public:
    static constexpr double kTravelTime = 2.1;

    ProbeCombatant(Runtime& runtime, std::string entity = "probe", std::string thread = "Probe");
    ~ProbeCombatant();

    void resetProbe();
    void moveDown();
    void moveUp();
    void deflect();
    void moveMegaBeam();
    void stopMove();
    void setTrailScale(double scale);
    // 1 and the BaseScale of the stage's data record ("Stage1").
    std::pair<double, double> calculateScale() const;
    void setStage(int s) { stage = s; }
    void startFasterProbe() { fasterProbe = true; }
    bool isFasterProbe() const { return fasterProbe; }
    double travelTime() const { return fasterProbe ? kTravelTime / 2 : kTravelTime; }
    zorv::CutsceneThread& moveThread() const { return *move_; }

    std::string direction;  // "down", "up", "mega", or empty before the first move
    int stage = 1;
    bool fasterProbe = false;
    double lastMoveDown = 0;
    int timesRezuzeHit = 0;
    bool moveParticlesActive = false;
    zorv::Slot<void()> onMoveStopped;

private:
    void playMove(const char* action, const char* move, const char* glow, double seconds);
    void startMoveParticles();

    zorv::CutsceneThread* move_;
    std::shared_ptr<Emitter> trails_, sprinkles_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The probe's states by the names the rally and the arena use.
CombatStatePtr ProbeHiddenState();
CombatStatePtr ProbeAppearState();
CombatStatePtr ProbeLaunchState();
CombatStatePtr ProbeTravelState();
CombatStatePtr ProbeHittableState();
CombatStatePtr ProbeDeflectState();
CombatStatePtr ProbeRechargeState();
CombatStatePtr ProbeAbsorbState();
CombatStatePtr ProbeDissipateState();
CombatStatePtr ProbePendingState();
CombatStatePtr ProbeMegaBeamState();

}  // namespace goldmaster
}  // namespace lyrecast
