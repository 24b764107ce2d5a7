/*
 * Two clocks feed one set of counters and two flags here. Song notes and gaps drive the slow
 * phase, and beats 3 and 1 take over once the probe is faster. One flag says that the triangle
 * owes a launch, the other that the next probe to reach the top may be returned. doAction() steps
 * through the opening and the ending on the manager's timing; between them the handlers change the
 * states of triangle and probe directly. No note is counted before start() hooks the song, and
 * stop() or the destructor unhooks it.
 */
#include "game/boss/PingPongStage.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "game/boss/ProbeCombatant.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/MeleeRules.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr double kSignalStep = 4.5;
constexpr int kLaunchSynth = 6;
constexpr int kFasterSynth = 11;
constexpr int kLastRelaunchSynth = 10;
constexpr int kReturnGaps = 9;
// The count compared with it starts at -1, so the values 0 to 13 make fourteen grants.
constexpr int kReturnBeatGaps = 13;
constexpr int kFasterLaunchBeat = 4;
constexpr int kLastRelaunchBeat = 12;
constexpr int kEndBeat = 14;

}  // namespace

PingPongStage::PingPongStage(Arena& a, int stage) : Stage(a), probeStage(stage) {
    makeManager();
    RezuzeCanAttack(*this, arena);
    RezuzeCanDefend(*this, arena);
    ProbeCanHitRezuze(*this, arena);
    TriangleCanDeflectProbe(*this, arena);
    // The rally's beats are its own: the manager hears none.
    onBeat = zorv::Slot<void(int, int)>(lifeline_.bind<void(int, int)>([this](int bar, int beat) { onRallyBeat(bar, beat); }));
    synth_ = lifeline_.bind<void(int)>([this](int index) { onSynth(index); });
    gap_ = lifeline_.bind([this] { onSynthGap(); });
}

PingPongStage::~PingPongStage() { unhookSong(); }

void PingPongStage::unhookSong() {
    // With this flag stop() followed by the destructor unhooks only once, and a stage that was
    // never started leaves the song alone.
    if (!listening_) return;
    listening_ = false;
    unhookFunction(arena.song.get(), &Song::onSynth, synth_);
    unhookFunction(arena.song.get(), &Song::onSynthGap, gap_);
}

void PingPongStage::start() {
    TriangleCombatant& tri = *arena.Opponent;
    if (tri.stateName() == "intro") tri.changeState(std::make_shared<TriangleIdleState>());
    arena.runtime().engine().audio().playEvent("QOV/trigon/pingpongstart");
    if (tri.stateName() == "idle") {
        manager()->setNextAction("attack", kSignalStep);
    } else {
        // An attack timed from now could cut the triangle's current state short, so it is armed on
        // that state's end instead.
        tri.state()->nextState = NextState(armingNextState("attack", kSignalStep));
    }
    arena.probe->setStage(probeStage);
    arena.Camera->setPosition("PingPongCamera", 0);
    hookFunction(arena.song.get(), &Song::onSynth, synth_);
    hookFunction(arena.song.get(), &Song::onSynthGap, gap_);
    listening_ = true;
}

void PingPongStage::stop() {
    unhookSong();
    Stage::stop();
}

void PingPongStage::doAction(const std::string& action) {
    TriangleCombatant& tri = *arena.Opponent;
    ProbeCombatant& probe = *arena.probe;
    if (action == "attack") {
        tri.changeState(TriangleSignalExpandState());
        // The attack step makes the first expansion itself, so timesExpanded is already 1 when the
        // next is timed. Calls at 4.5, 9, 13.5 and 18 s bring it to 4, and the gathering follows
        // the fourth with no further delay.
        doAction("expandNext");
    } else if (action == "expandNext") {
        if (auto* signal = dynamic_cast<TriangleSignalExpand*>(tri.state().get())) signal->expandNext();
        ++timesExpanded;
        if (timesExpanded >= 4)
            manager()->setNextAction("gatherProbe", 0.0);
        else
            manager()->setNextAction("expandNext", kSignalStep);
    } else if (action == "gatherProbe") {
        arena.callHook("onPingPongGather");
        probe.resetProbe();
        probe.changeState(ProbeAppearState());
        tri.changeState(TriangleGatherProbeState());
        manager()->setNextAction("launchProbe", "onSynthIndex", kLaunchSynth);
    } else if (action == "launchProbe") {
        probe.changeState(ProbeLaunchState());
        tri.changeState(TriangleLaunchProbeState());
    } else if (action == "recover") {
        tri.outlineRipple();
        tri.changeState(TriangleSignalRetractState());
        // onProbeStopped() may have absorbed the probe already, and entering the state again would
        // replay its sound and spikes.
        if (probe.stateName() != "absorb" && probe.stateName() != "dissipate") probe.changeState(ProbeAbsorbState());
        manager()->setNextAction("nextState", 0.0);
    } else if (action == "nextState") {
        arena.setNextState();
    }
}

// ---- the song

void PingPongStage::onSynth(int) {
    ProbeCombatant& probe = *arena.probe;
    if (probe.isFasterProbe()) return;
    TriangleCombatant& tri = *arena.Opponent;
    ++synthPassed;
    if (synthPassed == 1) tri.outlineRipple();
    // The switch falls inside the handling of the 11th note, so that note still counts: an owed
    // launch becomes a recharge below, with wantToLaunchProbe left set, and a pending probe is
    // returned. Later notes end at the check above.
    if (synthPassed == kFasterSynth) probe.startFasterProbe();
    if (wantToLaunchProbe) {
        if (synthPassed <= kLastRelaunchSynth) {
            wantToLaunchProbe = false;
            tri.changeState(TriangleQuickLaunchProbe());
        } else if (synthPassed == kFasterSynth) {
            tri.changeState(TriangleAnticipateState());
            probe.changeState(ProbeRechargeState());
        }
    } else if (probe.stateName() == "pending") {
        tri.changeState(TriangleDeflectState());
    }
}

void PingPongStage::onSynthGap() {
    if (arena.probe->isFasterProbe()) return;
    // Gaps past the ninth are counted too, since onProbeStopped() compares the total with the
    // notes and with ten.
    ++gapsPassed;
    if (gapsPassed <= kReturnGaps) wantToReturnProbe = true;
}

void PingPongStage::onRallyBeat(int, int beat) {
    ProbeCombatant& probe = *arena.probe;
    if (!probe.isFasterProbe()) return;
    const bool first = firstBeat;
    firstBeat = false;
    if (first && beat == 3) return;  // it can be the very beat of the note that made the probe faster
    TriangleCombatant& tri = *arena.Opponent;
    if (beat == 3) {
        ++beatsPassed;
        // The fourth beat 3 launches whether or not a launch is owed, so this test comes first,
        // and it clears both flags to keep an older debt or grant from acting on the new flight.
        // The end of the rally is tested before a relaunch or a return, so neither can follow it.
        if (beatsPassed >= kFasterLaunchBeat && !fasterProbeLaunched) {
            fasterProbeLaunched = true;
            wantToLaunchProbe = false;
            wantToReturnProbe = false;
            tri.changeState(TriangleQuickLaunchProbe());
        } else if (beatsPassed >= kEndBeat) {
            manager()->setNextAction("recover", 0.0);
        } else if (wantToLaunchProbe && beatsPassed >= kFasterLaunchBeat && beatsPassed <= kLastRelaunchBeat) {
            wantToLaunchProbe = false;
            tri.changeState(TriangleQuickLaunchProbe());
        } else if (probe.stateName() == "pending") {
            tri.changeState(TriangleDeflectState());
        }
    } else if (beat == 1) {
        ++beatGapsPassed;
        // The beat 1 of the last bar grants a return too, so the probe back
        // before the final beat 3 waits for it and the rally ends there.
        if (beatGapsPassed <= kReturnBeatGaps) wantToReturnProbe = true;
    }
}

// ---- the probe

void PingPongStage::onRezuzeAttack(const std::string&) {
    ProbeCombatant& probe = *arena.probe;
    // The swing's direction plays no part. Deflecting replaces the hittable state, so a second
    // swing at the same probe does nothing.
    if (probe.stateName() != "hittable") return;
    probe.changeState(ProbeDeflectState());
    melee::smashSparks(arena.runtime(), arena.runtime().scene().position("RezuzeTarget"));
}

void TriangleCanDeflectProbe(PingPongStage& stage, Arena& arena) {
    // The rule holds a pointer to the arena, which therefore has to outlive the stage's use of it.
    Arena* a = &arena;
    stage.nearTriangle_ = zorv::Fn<void()>([a] {
        ProbeCombatant& probe = *a->probe;
        const std::string& s = probe.stateName();
        if (probe.direction == "up" && (s == "travel" || s == "hittable"))
            a->Opponent->changeState(TriangleAnticipateState());
    });
}

void ProbeCanHitRezuze(PingPongStage& stage, Arena& arena) {
    Arena* a = &arena;
    stage.nearRezuze_ = zorv::Fn<void()>([a] {
        ProbeCombatant& probe = *a->probe;
        if (probe.direction == "down" && probe.stateName() == "travel") probe.changeState(ProbeHittableState());
    });
    stage.stoppedDown_ = zorv::Fn<void()>([a] {
        Combat_Combatant& hero = *a->Rezuze;
        if (!hero.invincible)
            hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(a->runtime(), hero.health));
        a->probe->changeState(ProbeDissipateState());
    });
}

void PingPongStage::onProbeNearTriangle() {
    if (nearTriangle_) nearTriangle_();
}

void PingPongStage::onProbeNearRezuze() {
    if (nearRezuze_) nearRezuze_();
}

void PingPongStage::onProbeStopped() {
    ProbeCombatant& probe = *arena.probe;
    if (probe.direction == "down") {
        if (stoppedDown_) stoppedDown_();
        return;
    }
    if (probe.direction != "up") return;
    if (!wantToReturnProbe) {
        // With ten gaps and no beat 3 counted, an ungranted probe recharges at the top; with
        // eleven gaps, or with thirteen beats, it is absorbed and the rally ends.
        if (gapsPassed <= 10 && beatsPassed < 13) {
            probe.changeState(ProbeRechargeState());
        } else {
            probe.changeState(ProbeAbsorbState());
            manager()->setNextAction("recover", 0.0);
        }
    } else {
        // The note has come when the notes are one ahead of the gaps. With 7 notes and 6 gaps, 7
        // >= 7 holds and the probe is returned at once; after the 7th gap, 7 >= 8 fails and it
        // waits for note 8. The beats work alike, as 5 beats 3 with beatGapsPassed at 4 give 5 >=
        // 5.
        const bool noteCame =
            probe.isFasterProbe() ? beatsPassed >= beatGapsPassed + 1 : synthPassed >= gapsPassed + 1;
        if (noteCame)
            arena.Opponent->changeState(TriangleDeflectState());
        else
            probe.changeState(ProbePendingState());
    }
    // A grant serves one arrival only; the next gap or beat 1 that allows it has to renew it.
    wantToReturnProbe = false;
}

void PingPongStage::onProbeDestroyed() {
    wantToLaunchProbe = true;
    wantToReturnProbe = false;
}

std::shared_ptr<Stage> BattleStage1(Arena& arena) { return std::make_shared<PingPongStage>(arena, 1); }

}  // namespace lyrecast::goldmaster
