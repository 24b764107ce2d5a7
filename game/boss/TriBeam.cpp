/*
 * Runs the stage that charges sets of beams at the hero and fires them in time with the synth
 * notes. The stage's doAction() walks from step to step, each one naming its successor, while the
 * beam state keeps its own charge timer. The two meet in fire(), which the stage calls on a note
 * and which plays the shot and schedules a further charge. Charges overlap shots, so the state
 * tracks both the set being charged and the one the shot leaves from. begin() has to run before
 * any charge, as it makes the trails and sets the thread's points.
 */
#include "game/boss/TriBeam.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr double kChargeGap = 3.5;
constexpr double kLastChargeGap = 7;
constexpr double kGatherLead = 0.8;
constexpr double kStarOut = 0.8;
// Counted by the stage, apart from the state's fireCount. Raising this alone adds shots without
// adding charges, since fire() schedules none once timesFired exceeds fireCount.
constexpr int kShots = 5;

// The charge actions aimed at each beam of a set, and the shot's.
const char* const kLeftCharge[] = {"triangleShootBeamLeft", "triangleShootBeam2Left1", "triangleShootBeam2Left2"};
const char* const kCentreCharge[] = {"triangleShootBeamCentre", "triangleShootBeam2Centre1",
                                     "triangleShootBeam2Centre2"};
const char* const kRightCharge[] = {"triangleShootBeamRight", "triangleShootBeam2Right1", "triangleShootBeam2Right2"};
const char* const kShot[] = {"triangleShootBeam", "trianglePostShootCentre1", "trianglePostShootCentre2"};

struct BeamReset {
    double rotation;
    zorv::Vector3 scale;
};
// The side beams lean 55 to either side of the centre's 180. An x scale of 0.01 leaves a beam
// almost without width until its charge action plays.
constexpr BeamReset kLeftReset{125, {0.01, 3, 1}};
constexpr BeamReset kCentreReset{180, {0.01, 2.2, 1}};
constexpr BeamReset kRightReset{235, {0.01, 3, 1}};

// A set comes round again every third charge, so whatever its last use left on the beam has to be
// undone first.
void reset(zorv::Entity& beam, const BeamReset& r) {
    beam.setRotation(r.rotation);
    beam.setScale(r.scale);
    beam.setAlpha(0);
}

}  // namespace

// ------------------------------------------------------------ the beam state

TriangleShootBeamState::TriangleShootBeamState(int count) : TriangleAttackState("shootBeam", {}, false), fireCount(count) {
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        sets_[i].left = "AttackBeamLeft" + n;
        sets_[i].centre = "AttackBeamCentre" + n;
        sets_[i].right = "AttackBeamRight" + n;
    }
    charge_ = lifeline_.bind([this] { charge(); });
}

TriangleShootBeamState::~TriangleShootBeamState() {
    if (parent) parent->runtime().timer().clearTimer(charge_);
}

// The argument is the number of charges begun before this one, so the fifth charge asks with 4 and
// gets 5.3.
double TriangleShootBeamState::telegraphDelay(int started) {
    if (started == 0) return 3.6;
    if (started <= 3) return 4.5;
    if (started == 4) return 5.3;
    return 4.9;
}

void TriangleShootBeamState::begin() {
    Runtime& r = rt();
    zorv::Scene& scene = r.scene();
    ParticleEmitters& emitters = sceneEmitters(r);
    for (BeamSet& set : sets_) {
        auto trail = [&](const std::string& beam) {
            return emitters.make("SpriteTrail", {&scene.get(beam), 0.5, EmitterArg(), zorv::Colour(255, 255, 255, 255),
                                                 1.5, false, false});
        };
        // Trails for all three sets are made once here and started only when their set is charged;
        // the centre beam has none.
        set.leftTrail = trail(set.left);
        set.rightTrail = trail(set.right);
    }
    zorv::CutsceneManager& cutscenes = scene.cutscenes();
    zorv::CutsceneThread& beam = cutscenes.createThread(kBeamThread);
    cutscenes.createThread(kGlowThread);
    TriangleCombatant* t = &triangle();
    Runtime* rp = &r;
    beam.point("onShootBeamStart") = zorv::Fn<void()>([rp] { rp->engine().audio().playEvent("QOV/trigon/tripodHardBeam"); });
    // The last shot lands after the stage has moved on (the retract follows
    // its fire at once): the point acts on the triangle, not on this state.
    beam.point("onShootBeam") = zorv::Fn<void()>([t, rp] {
        safeCall(t->onAttack, *t, std::string("T"));
        t->explodeBeam();
        rp->engine().audio().playEvent("QOV/trigon/tripodHardBeamBlocked");
    });
    t->flickerBeam(1, 2);
    // The first two charges come from here, at once and 3.5 s later; the others come from fire().
    // With fireCount 4 the first three shots add one each, which makes five, provided no shot
    // replaces a charge still pending.
    charge();
    r.timer().setTimeout(charge_, kChargeGap);
}

void TriangleShootBeamState::onStop() {
    Runtime& r = rt();
    r.timer().clearTimer(charge_);
    r.engine().audio().playEvent("QOV/trigon/tripodStop");
    for (BeamSet& set : sets_)
        for (const auto& trail : {set.leftTrail, set.rightTrail})
            if (trail) trail->stop();
}

// The action is looked up by name and changed in place, so the aim holds for later plays until
// another charge changes it.
void TriangleShootBeamState::aim(const std::string& action, const std::string& beam) {
    rt().scene().cutscenes().action(action).subject = beam;
}

void TriangleShootBeamState::charge() {
    if (!isCurrent()) return;
    Runtime& r = rt();
    zorv::Scene& scene = r.scene();
    TriangleCombatant& t = triangle();
    r.engine().audio().playEvent("QOV/trigon/tripodSoftBeam");
    const BeamSet& set = sets_[currentBeams - 1];
    reset(scene.get(set.left), kLeftReset);
    reset(scene.get(set.centre), kCentreReset);
    reset(scene.get(set.right), kRightReset);
    for (const char* a : kLeftCharge) aim(a, set.left);
    for (const char* a : kCentreCharge) aim(a, set.centre);
    for (const char* a : kRightCharge) aim(a, set.right);
    // lastBeams trails currentBeams by one, since the next set starts charging before the shot of
    // the previous one. Charge 1 has lastBeams 0, raised to set 1; charge 2 works on set 2 but
    // still aims the shot at set 1; charge 3 aims it at set 2.
    const BeamSet& shot = sets_[std::max(1, lastBeams) - 1];
    for (const char* a : kShot) aim(a, shot.centre);
    set.leftTrail->start();
    set.rightTrail->start();
    scene.cutscenes().createThread(kBeamThread).addCurrent("triangleChargeShootBeam");

    const double d = telegraphDelay(beamsStarted);
    ++beamsStarted;
    EmitterPtr gather = keep(sceneEmitters(r).make("ProbeGather", {t.getPosition()}));
    // For the first charge d is 3.6: the gather runs from 2.8 s to 3.6 s, the star shows at 3.6 s
    // and scales out from 4.4 s.
    after(d - kGatherLead, [gather] { gather->start(); });
    // Capturing this relies on the state cancelling its delays when it stops; a delay that
    // outlived it would use a dead state.
    after(d, [this, gather] {
        gather->stop();
        TriangleCombatant& tri = triangle();
        rt().scene().cutscenes().createThread(kGlowThread).setCurrent("fadeInBeamChargeGlow");
        tri.showStarExplosion(0);
        safeCall(tri.onTelegraph);
    });
    after(d + kStarOut, [this] { triangle().scaleOutStarExplosion(); });

    // Steps 1, 2, 3 and back to 1; lastBeams follows the same cycle from its starting 0.
    currentBeams = currentBeams % 3 + 1;
    lastBeams = lastBeams % 3 + 1;
}

void TriangleShootBeamState::fire() {
    if (!isCurrent()) return;
    Runtime& r = rt();
    TriangleCombatant& t = triangle();
    t.flashBloodOutlines();
    t.hideStarExplosion();
    zorv::CutsceneManager& cutscenes = r.scene().cutscenes();
    cutscenes.createThread(kGlowThread).setCurrent("fadeOutBeamChargeGlow");
    cutscenes.createThread(kBeamThread).addCurrent("triangleShootBeam");
    ++timesFired;
    // timesFired starts at 1, so it reads 2 after the first shot. With fireCount 4 the third shot
    // brings it to 4 and picks the 7 s gap, and the fourth and fifth schedule nothing.
    if (timesFired <= fireCount) r.timer().setTimeout(charge_, timesFired == fireCount ? kLastChargeGap : kChargeGap);
}

// ------------------------------------------------------------ the stage

BattleStage5::BattleStage5(Arena& a) : AttackStage(a) {}

void BattleStage5::start() {
    arena.callHook("onTriBeamStart");
    afterCurrentState("flyHigh");
}

void BattleStage5::stop() {
    arena.callHook("onTriBeamEnd");
    AttackStage::stop();
}

void BattleStage5::doAction(const std::string& action) {
    TriangleCombatant& t = triangle();
    if (action == "flyHigh") {
        CombatStatePtr rise = TriangleFlyHighState();
        // Set before the state is handed over, so the step to "signal" is in place whenever the
        // rise ends.
        rise->nextState = thenStep("signal", 0.0, std::nullopt, true);
        setTriangle(rise);
    } else if (action == "signal") {
        expandTriangleBeam({"expandTriangleBeam1"});
        sceneEmitters(arena.runtime()).setup("trigonOutlineRipple", {t.getPosition(), t.getOrgColour()});
        setTriangle(TriangleExSignalExpandState());
        // Asked for last, because an absolute index may already have been reached, and the manager
        // then runs the step inside the call.
        stepAtSynth("startBeams", 19);
    } else if (action == "startBeams") {
        beam_ = setTriangle(std::make_shared<TriangleShootBeamState>(4));
        stepOnNextSynth("fireBeam");
    } else if (action == "fireBeam") {
        arena.callHook("onTriBeamShoot");
        if (beam_) beam_->fire();
        // Read before the increment, so 3 means the fourth shot. The delayed ripple captures the
        // triangle and the runtime, not the stage.
        if (beamsFired == 3) {
            TriangleCombatant* tp = &t;
            Runtime* rp = &arena.runtime();
            delays.after(arena.runtime(), 4.5, [tp, rp] {
                sceneEmitters(*rp).setup("trigonOutlineRipple", {tp->getPosition(), tp->getOrgColour()});
            });
        }
        ++beamsFired;
        if (beamsFired < kShots)
            stepOnNextSynth("fireBeam");
        else
            stepIn("retract", 0);
    } else if (action == "retract") {
        setTriangle(TriangleSignalRetractState());
        // The next stage follows on the next frame without waiting for the retract to play out.
        stepIn("nextStage", 0);
    } else if (action == "nextStage") {
        arena.setNextState();
    }
}

}  // namespace lyrecast::goldmaster
