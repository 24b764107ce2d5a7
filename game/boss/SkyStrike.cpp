/*
 * The triangle splits in two, shoots up, hovers, strikes twice from above and snaps back. The
 * stage at the end walks through named steps, which put the triangle in one of four states or call
 * the strike state directly. A step is reached by a song note, by a delay, or through a state's
 * nextState when that state ends. The stage keeps the strike state between steps, since it is
 * fired twice and then told to recover; it runs on a cutscene thread of its own instead of a list
 * of actions.
 */
#include "game/boss/SkyStrike.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

// This is the time between onTelegraph and onAttack, and so the time left to react to a strike.
constexpr double kStrikeAfterTelegraph = 0.6;

void play(Runtime& rt, const char* event) { rt.engine().audio().playEvent(event); }

}  // namespace

// ------------------------------------------------------------ the rise

TriangleSkyStrikeUp::TriangleSkyStrikeUp(ScreenFlicker& flicker, BattleCamera& camera)
    : TriangleAttackState("skyStrikeUp", {"triangleSplitWait", "triangleSplit", "triangleRotateUpwards",
                                          "triangleShootUp", "triangleShootCloseBeam"}),
      flicker_(flicker),
      camera_(camera) {}

void TriangleSkyStrikeUp::begin() {
    TriangleCombatant& t = triangle();
    zorv::Scene& scene = rt().scene();
    play(rt(), "QOV/trigon/DFAstart");
    // The halves are placed on the triangle before it is hidden, so they take over at the same
    // spot. Its outlines have alphas of their own and are hidden one by one below.
    for (const char* half : {"triangleSplitLeft", "triangleSplitRight"}) {
        zorv::Entity& e = scene.get(half);
        e.setPosition(t.getPosition());
        e.setAlpha(1);
    }
    t.setBeatGlowAlpha(0);
    t.getEntity().setAlpha(0);
    t.getEntity().setBaseAlpha(0);
    for (int i = 1; i <= 4; ++i) scene.get("triangleOutline" + std::to_string(i)).setBaseAlpha(0);
    scene.get("triangleOutlineParallax").setBaseAlpha(0);
    t.startLevitateParticles();
}

void TriangleSkyStrikeUp::onActionStarted(std::size_t index) {
    TriangleCombatant& t = triangle();
    ParticleEmitters& emitters = sceneEmitters(rt());
    // The index counts from 0, so the cases number the constructor's list from 1: case 2 is
    // triangleSplit and case 4 triangleShootUp. The third, triangleRotateUpwards, has no effects
    // here and falls to default.
    switch (index + 1) {
        case 1:
            after(2, [this] {
                flicker_.baseAmbientAlpha = 0.1;
                flicker_.flickerAmbient(3.5, 0.3);
            });
            break;
        case 2: {
            t.showStarExplosion(3);
            after(0.4, [this] { triangle().scaleOutStarExplosion(); });
            play(rt(), "QOV/trigon/DFAseparate");
            keep(emitters.setup("LyrecastRipple", {t.getPosition(), 1.0, EmitterArg(), t.getOrgColour()}));
            camera_.camera().doIncreasedShake(12, 0.5);
            camera_.setZoomLevel(7);
            EmitterPtr line = keep(emitters.setup("TriangleSplitLine", {t.getPosition()}));
            // The lambda holds its own reference to the line, so the emitter is still there to be
            // stopped a second later.
            after(1, [line] { line->stop(); });
            break;
        }
        case 4:
            t.setBeatGlowAlpha(0);
            shootUp("triangleSplitLeft");
            flicker_.baseAmbientAlpha = 0;
            flicker_.flickerAmbient(0.2);
            after(1, [this] {
                shootUp("triangleSplitRight");
                flicker_.flickerAmbient(0.2);
            });
            break;
        case 5:
            t.stopLevitateParticles();
            stopEmitters();
            break;
        default:
            break;
    }
}

// The fifth action already does this on a full run; here it covers a rise that is left earlier.
void TriangleSkyStrikeUp::onStop() { triangle().stopLevitateParticles(); }

void TriangleSkyStrikeUp::shootUp(const std::string& half) {
    TriangleCombatant& t = triangle();
    zorv::Scene& scene = rt().scene();
    ParticleEmitters& emitters = sceneEmitters(rt());
    const zorv::Vector3 at = scene.get(half).getPosition();
    keep(emitters.setup("TrianglesUp", {at, 0.05}));
    play(rt(), "QOV/trigon/DFAmove");
    // The effect belongs on the ground below the half, so it takes the half's x and the ground
    // glow's y: a half at x = -2 gives the point (-2, the glow's y, 0).
    const zorv::Vector3 ground{at.x, scene.get("groundGlow1").getPosition().y, 0};
    EmitterPtr effect = keep(emitters.setup("GroundEffect", {ground, t.getOrgColour()}));
    emitterAs<GroundEffect>(effect).setHeaviness(0, 1);
    camera_.camera().doIncreasedShake(7, 0.15);
}

// ------------------------------------------------------------ the hover

TriangleSkyStrikeMove::TriangleSkyStrikeMove(ScreenFlicker& flicker, BattleCamera& camera)
    : TriangleAttackState("skyStrikeMove", {"triangleMoveDown1"}, false), flicker_(flicker), camera_(camera) {}

void TriangleSkyStrikeMove::begin() {
    // Both delays run from the start of the hover, so the second flicker comes 2 s after the
    // first.
    after(7.5, [this] {
        play(rt(), "QOV/trigon/DFAincoming");
        flicker_.flickerAmbient(std::nullopt, 0.2);
    });
    after(9.5, [this] { flicker_.flickerAmbient(std::nullopt, 0.3); });
}

void TriangleSkyStrikeMove::onActionStarted(std::size_t index) {
    if (index != 0) return;
    camera_.setPosition("DFACamera", 9);
    camera_.setZoomLevel(6);
}

// ------------------------------------------------------------ the strike

TriangleSkyStrikeDown::TriangleSkyStrikeDown(const zorv::Vector3& RezuzePosition, const StrikeImage& strikeImage,
                                             ScreenFlicker& flicker, BattleCamera& camera)
    : TriangleAttackState("skyStrikeDown", {}, false),
      position_(RezuzePosition),
      strikeImage_(strikeImage),
      flicker_(flicker),
      camera_(camera) {}

void TriangleSkyStrikeDown::begin() {
    // fire(), strike() and recover() ask for the thread by this same name, so the end of what they
    // play on it is reported to threadDone().
    zorv::CutsceneThread& thread = rt().scene().cutscenes().createThread(kThread);
    thread.setDefaultSubject(triangle().entityName());
    thread.onDead = lifeline_.bind([this] { threadDone(); });
}

void TriangleSkyStrikeDown::onStop() {
    // The thread belongs to the scene and can outlast this state, so the callback is taken off
    // when the state is left. The thread may also be gone by then, hence the test.
    if (zorv::CutsceneThread* thread = rt().scene().cutscenes().thread(kThread)) thread->onDead = {};
}

void TriangleSkyStrikeDown::fire() {
    if (!isCurrent()) return;
    TriangleCombatant& t = triangle();
    rt().scene().cutscenes().createThread(kThread).setCurrent("triangleStrikeDownBeam");
    EmitterPtr down = keep(sceneEmitters(rt()).setup("TrianglesDown", {position_, 0.05}));
    safeCall(t.onTelegraph);
    // Each call hands its own emitter on to its own strike, so a second strike never stops the
    // triangles of the first.
    after(kStrikeAfterTelegraph, [this, down] { strike(down); });
}

void TriangleSkyStrikeDown::strike(const std::shared_ptr<Emitter>& down) {
    TriangleCombatant& t = triangle();
    rt().scene().cutscenes().createThread(kThread).setCurrent("trianglePostStrikeDownBeamAfter");
    play(rt(), "QOV/trigon/DFAimpact");
    safeCall(t.onAttack, t, std::string("T"));
    // A listener to onAttack may have changed the triangle's state, and then the explosion and the
    // flash are left out.
    if (!isCurrent()) return;
    t.explodeBeam();
    strikeImage_.flash();
    after(0.5, [down] { down->stop(); });
}

void TriangleSkyStrikeDown::ambianceWarn() {
    after(3, [this] { flicker_.flickerAmbient(std::nullopt, 0.2); });
    after(4, [this] { flicker_.flickerAmbient(std::nullopt, 0.3); });
}

void TriangleSkyStrikeDown::startRecover() {
    if (!isCurrent()) return;
    camera_.setPosition("HighCamera", 9);
    camera_.setZoomLevel(1);
    rt().scene().get("TriangleLiftGlowLeft").setFollow(triangle().entityName());
    // The phase is set before the thread is looked at. A beam still playing will report its end to
    // threadDone(), which then starts the recovery; an idle thread has no end left to report, so
    // recover() is called at once.
    phase_ = Phase::AwaitingRecovery;
    zorv::CutsceneThread* thread = rt().scene().cutscenes().thread(kThread);
    if (!thread || !thread->isPlaying()) recover();
}

void TriangleSkyStrikeDown::threadDone() {
    if (!isCurrent()) return;
    // One callback serves two ends: the first after startRecover() begins the recovery, and the
    // next, that of triangleStrikeRecover, leaves the state. Ends that come before startRecover()
    // are ignored, or the first strike could finish the state before the second.
    if (phase_ == Phase::AwaitingRecovery)
        recover();
    else if (phase_ == Phase::Recovering)
        moveOn();
}

void TriangleSkyStrikeDown::recover() {
    phase_ = Phase::Recovering;
    flicker_.flickerAmbient(std::nullopt, 0.1);
    rt().scene().cutscenes().createThread(kThread).setCurrent("triangleStrikeRecover");
}

// ------------------------------------------------------------ the snap back

TriangleRecoverStrikeDown::TriangleRecoverStrikeDown() : TriangleAttackState("recoverStrikeDown", {"triangleSnapBack"}) {}

void TriangleRecoverStrikeDown::begin() {
    zorv::Scene& scene = rt().scene();
    play(rt(), "QOV/trigon/DFAStop");
    scene.get("lightColumn1").setScale(zorv::Vector3{0, 5, 1.1});
    scene.get("BeamLight").setBaseAlpha(0);
    triangle().flickerBeam(8, 0.5);
}

// The rise set the beat glow to 0; leaving the snap back raises it again.
void TriangleRecoverStrikeDown::onStop() { triangle().setBeatGlowAlpha(0.5); }

// ------------------------------------------------------------ the stage

BattleStage3::BattleStage3(Arena& a) : AttackStage(a), strikeImage_(a.runtime(), "strikeImage") {}

void BattleStage3::start() {
    strikeImage_.start();
    arena.callHook("onDFAStart");
    stepAtSynth("skyStrike", 17);
}

void BattleStage3::stop() {
    strikeImage_.stop();
    AttackStage::stop();
}

void BattleStage3::doAction(const std::string& action) {
    Arena& a = arena;
    if (action == "skyStrike") {
        expandTriangleBeam({"expandTriangleBeam1", "dimWorld1", "expandSplitGlow"});
        auto rise = std::make_shared<TriangleSkyStrikeUp>(*a.Flicker, *a.Camera);
        // nextState is set before the rise is entered, so it is in place whenever the rise ends.
        rise->nextState = thenStep("moveToRezuze", std::string("onNextSynth"), std::nullopt, false);
        setTriangle(rise);
    } else if (action == "moveToRezuze") {
        setTriangle(std::make_shared<TriangleSkyStrikeMove>(*a.Flicker, *a.Camera));
        Arena* ap = &a;
        delays.after(a.runtime(), 4, [ap] { ap->callHook("onDFABeforeImpact"); });
        stepAtSynth("startSkyStrikeDown", 22);
    } else if (action == "startSkyStrikeDown") {
        // The hero's position is asked for here, once, and not again at each strike.
        strikeDown_ = setTriangle(
            std::make_shared<TriangleSkyStrikeDown>(a.Rezuze->getPosition(), strikeImage_, *a.Flicker, *a.Camera));
        stepIn("skyStrikeDown", 0);
    } else if (action == "skyStrikeDown") {
        // Without a strike state there is nothing to fire, and the count stays as it is.
        if (!strikeDown_) return;
        strikeDown_->fire();
        // The count is still the old one here, so only the first strike adds the extra flickers.
        // Raised to 1, it asks for a second strike on the next synth note; raised to 2, it starts
        // the recovery, whose end leads to "reappear".
        if (strikeCount == 0) strikeDown_->ambianceWarn();
        ++strikeCount;
        if (strikeCount == 1) {
            stepOnNextSynth("skyStrikeDown");
        } else if (strikeCount == 2) {
            strikeDown_->startRecover();
            // The state moves on only from threadDone(), after the recovery action has ended, so
            // nextState can still be set after startRecover().
            strikeDown_->nextState = thenStep("reappear", 0.0, std::nullopt, false);
        }
    } else if (action == "reappear") {
        auto snap = std::make_shared<TriangleRecoverStrikeDown>();
        snap->nextState = thenStep("nextState", 0.0, std::nullopt, true);
        setTriangle(snap);
    } else if (action == "nextState") {
        a.setNextState();
    }
}

}  // namespace lyrecast::goldmaster
