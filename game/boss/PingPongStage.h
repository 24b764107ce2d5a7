// The rally, the first attack stage of every boss fight: the triangle opens
// its signal outlines, gathers and launches the probe at the hero, returns it
// on the music's synth notes while she sends it back with her swings, speeds
// it up to one return per bar and finally swallows it.
//
// Opening (times from the stage's start): "attack" at 4.5 s (or 4.5 s after
// the triangle's state current then has played out), the three signal steps
// at 4.5, 9 and 13.5 s, the gathering at 18 s, the launch at synth note 6.
//
// Returns. A probe back at the top while a return is granted is sent down
// again at once when the triangle's note has come, else it waits "pending"
// for that note. Notes: in the slow phase the synth notes (the first nine
// gaps grant a return each); from synth note 11 on, the probe is faster and
// the notes are the beats 3 (the first fourteen beats 1 grant one each). The
// rally's beat handler takes the stage's whole beat slot, so the stage's
// manager counts no beats or bars (the rally asks for none).
//
// A missed probe hits the hero (shield or not, unless she blinks), dissipates
// and is launched anew: in the slow phase on the next synth note up to the
// 10th, in the faster phase on the next beat 3 from the 4th to the 12th. The
// faster probe is launched on the 4th beat 3 of the faster phase; the rally
// ends on the 14th (or when a probe reaches the top with no return granted
// once more than ten gaps or thirteen beats 3 have passed): the triangle
// retracts its signal, the probe is absorbed, the arena's next stage follows.
//
// Rules it installs on itself: the hero's presses; ProbeCanHitRezuze (near
// the hero a travelling probe going down becomes "hittable"; one reaching the
// bottom hits her, shield or not, and dissipates); TriangleCanDeflectProbe (a
// probe coming up near the triangle, travelling or hittable, makes it
// anticipate). A swing landing on a "hittable" probe returns it.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/boss/GoldMasterBattle.h"

namespace lyrecast::goldmaster {

class PingPongStage;

// The probe rules (see the top of the file), installed by the rally on itself.
void ProbeCanHitRezuze(PingPongStage& stage, Arena& arena);
void TriangleCanDeflectProbe(PingPongStage& stage, Arena& arena);

class PingPongStage : public Stage {
public:
    PingPongStage(Arena& arena, int probeStage);
    ~PingPongStage() override;

    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;
    void onRezuzeAttack(const std::string& direction) override;
    void onProbeNearTriangle() override;
    void onProbeNearRezuze() override;
    void onProbeStopped() override;
    void onProbeDestroyed() override;

    // The song's and the beat slot's handlers (public for tests).
    void onSynth(int index);
    void onSynthGap();
    void onRallyBeat(int bar, int beat);

    int probeStage;
    int timesExpanded = 0;
    int synthPassed = 0;
    int gapsPassed = 0;
    int beatsPassed = 0;
    int beatGapsPassed = -1;
    bool wantToLaunchProbe = false;
    bool wantToReturnProbe = true;
    bool fasterProbeLaunched = false;
    bool firstBeat = true;

private:
    friend void ProbeCanHitRezuze(PingPongStage&, Arena&);
    friend void TriangleCanDeflectProbe(PingPongStage&, Arena&);
    // The installed probe rules: a probe near the hero, one stopped on its
    // way down, one near the triangle.
    zorv::Fn<void()> nearRezuze_, stoppedDown_, nearTriangle_;

    void unhookSong();

    zorv::Fn<void(int)> synth_;
    zorv::Fn<void()> gap_;
    bool listening_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The scene's stage BattleStage1: the rally for probe stage 1.
std::shared_ptr<Stage> BattleStage1(Arena& arena);

}  // namespace lyrecast::goldmaster
