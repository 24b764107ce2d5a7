// The yellow fight's own stage (BattleStage5): the triangle rises, charges
// sets of three beams (left, centre, right) and fires five "T" beams at the
// hero, one on each of the synth notes 20 to 24; each is announced by its
// charge's telegraph, and only a dodge escapes it.
//
// Steps (each through the stage's ActionManager):
//   start          onTriBeamStart; "flyHigh" on the next frame when the
//                  triangle is idle, else once its state has played out
//   "flyHigh"      the flight up; after it "signal" on the next frame
//   "signal"       "ExpandTriangleBeam" plays expandTriangleBeam1; a
//                  "trigonOutlineRipple"; the expanded signal; "startBeams"
//                  at synth note 19
//   "startBeams"   the beam state with fireCount 4; "fireBeam" at the next
//                  synth note
//   "fireBeam"     onTriBeamShoot, then fire(); after the fourth shot a ripple
//                  4.5 s later; "fireBeam" again at the next synth note until
//                  five shots have gone, then "retract" on the next frame
//   "retract"      the signal retracts; "nextStage" on the next frame
//   "nextStage"    the arena's next stage
// stop(): onTriBeamEnd; the stage's delays and manager end.
//
// The beam state ("shootBeam", TriangleShootBeamState): its beam thread
// "shootBeam" lands a shot at the named point "onShootBeam" (a "T" blow, the
// beam impact at the hero) after "onShootBeamStart"'s sound; the glow thread
// "triangleBeamGlowThread" fades the charge glow in and out. A charge resets
// and aims one of the three beam sets (1, 2, 3, 1, 2, ...), aims the shot at
// the centre beam of the set charged before it (set 1 for the first two),
// starts the set's two trails and telegraphs after 3.6 s (the first), 4.5 s
// (the next three), 5.3 s (the fifth), 4.9 s (any later), a "ProbeGather"
// gathering for the last 0.8 s before it. fire() flashes, fades the glow out,
// shoots, and schedules the next charge (3.5 s later, 7 s when the shots fired
// reach fireCount, none after that). The charge timer is one per state: a new
// schedule replaces a pending one. With fireCount 4 and five shots on notes
// 4.8 s apart, five charges are begun. On stop every delay of the state is
// cancelled and its emitters and trails stop; a shot already fired still
// lands (the fifth lands after the stage has moved on), as the beam thread's
// points act on the triangle, not on the state.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/Callback.h"

#include "game/boss/AttackStage.h"

namespace lyrecast::goldmaster {

class TriangleShootBeamState : public TriangleAttackState {
public:
    static constexpr const char* kBeamThread = "shootBeam";
    static constexpr const char* kGlowThread = "triangleBeamGlowThread";

    explicit TriangleShootBeamState(int fireCount);
    ~TriangleShootBeamState() override;

    void fire();

    int fireCount;
    int currentBeams = 1;
    int lastBeams = 0;
    int timesFired = 1;
    int beamsStarted = 0;
    // The telegraph delay of the charge begun after `started` charges.
    static double telegraphDelay(int started);

protected:
    void begin() override;
    void onStop() override;

private:
    struct BeamSet {
        std::string left, centre, right;
        std::shared_ptr<Emitter> leftTrail, rightTrail;
    };
    void charge();
    void aim(const std::string& action, const std::string& beam);

    std::array<BeamSet, 3> sets_;
    TimerRoutine charge_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class BattleStage5 : public AttackStage {
public:
    explicit BattleStage5(Arena& arena);
    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;

    int beamsFired = 0;

private:
    std::shared_ptr<TriangleShootBeamState> beam_;
};

}  // namespace lyrecast::goldmaster
