/*
 * Runs the triangle boss from the music: beats reach the combatant, which turns every second one
 * into a delayed heartbeat, and the glow and the blinking states hang on that heartbeat through
 * one slot. States work on the combatant through their parent pointer; they set its actions, start
 * its effects and hand over to a next state when their actions are played. What must outlive a
 * single state, such as the own colour, the flare, the cyclone and the levitation, is kept on the
 * combatant. Hooks, timeouts and emitters live outside the object that starts them, so stop() and
 * the destructors have to take them back.
 */
#include "game/boss/Triangle.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr double kHeartbeatDelay = 0.404;
constexpr double kBlinkSeconds = 0.25;
const zorv::Colour kWhite(255, 255, 255, 255);
const char* const kColumnFollowers[] = {"groundGlow1", "lightColumn1", "GroundStrikeGlow1"};

}  // namespace

// ------------------------------------------------------------ TriangleBeatGlow

TriangleBeatGlow::TriangleBeatGlow(Runtime& runtime, std::string entity, TriangleCombatant& parent)
    : runtime_(runtime), entity_(std::move(entity)), parent_(parent) {
    runtime_.scene().cutscenes().createThread(entity_).setDefaultSubject(entity_);
    // Bound once and kept, because hooking and unhooking must both name the same listener.
    listener_ = lifeline_.bind([this] { pulse(); });
}

// The parent owns this glow in beatGlow_, declared after onHeartbeat; members die in reverse
// order, so the slot still exists when the glow unhooks from it.
TriangleBeatGlow::~TriangleBeatGlow() { unhookFunction(&parent_, &TriangleCombatant::onHeartbeat, listener_); }

void TriangleBeatGlow::start() {
    // TriangleHeartBeat calls this on each entry. From the second call on it ends here, so the
    // listener is hooked once and an alpha chosen in the meantime is kept.
    if (active) return;
    active = true;
    // Overwrites an alpha that was set before the first start, so setBeatGlowAlpha() has to come
    // after it to last.
    setMaxAlpha(0.5);
    hookFunction(&parent_, &TriangleCombatant::onHeartbeat, listener_);
}

// Changes the scene's own action, not a copy held here. With alpha 0, pulse() still sets that
// action on the thread; only the ghost is left out.
void TriangleBeatGlow::setMaxAlpha(double alpha) {
    zorv::actionElement(runtime_.scene().cutscenes().action("triangleGlowPulse"), "a").params.set("alpha", alpha);
    disable = alpha == 0;
}

void TriangleBeatGlow::pulse() {
    if (!active) return;
    runtime_.scene().cutscenes().createThread(entity_).setCurrent("triangleGlowPulse");
    if (!disable) sceneEmitters(runtime_).setup("trigonBeatGhost", {parent_.getPosition(), parent_.getOrgColour()});
}

// ------------------------------------------------------------ TriangleCombatant

TriangleCombatant::TriangleCombatant(Runtime& runtime, std::string entity, std::string thread, std::string debugText)
    : Combat_Combatant(runtime, std::move(entity), std::move(thread), std::move(debugText)) {
    const std::string& scene = runtime.scene().name();
    // Pink gives 1, blue gives 2 and any other scene 0. explodeBeam() tests the same two names for
    // its sprite sheet, so a new scene variant needs both places.
    specialFinaleType = scene == "combatpinkgoldmaster" ? 1 : scene == "combatbluegoldmaster" ? 2 : 0;
    beatGlow_ = std::make_unique<TriangleBeatGlow>(runtime, "TriangleBeatGlow", *this);
    beatListener_ = lifeline_.bind<void(int, int)>([this](int bar, int beat) { onBeat(bar, beat); });
    runtime.rhythm().addListener(beatListener_, "onBeat");
    // Made once and only started by startCyclone(). The position is passed as a value, so the
    // cyclone stays where groundGlow1 stands at construction.
    cyclone_ = sceneEmitters(runtime).make("TrigonCyclone", {runtime.scene().get("groundGlow1").getPosition()});
    // These three routines are members reused by every call, so a newer timeout takes the place of
    // a pending one: a second flash or impact prolongs the effect instead of being cut short by
    // the first.
    beamDone_ = lifeline_.bind([this] { this->runtime().scene().get("BeamLight").stopFlicker(); });
    bloodOut_ = lifeline_.bind([this] { playOn("triangleBloodOutlines", "triangleBloodOutlineOut"); });
    impactsDone_ = lifeline_.bind([this] {
        for (const auto& e : impacts_) e->stop();
        impacts_.clear();
    });
    runtime.scene().getAs<zorv::Phantom>("triangleBloodOutline1").setBloodSettings(1.0, 1.5, 0.5);
    runtime.scene().getAs<zorv::Phantom>("triangleBloodOutline2").setBloodSettings(1.0, 1.5, 0);
}

// The rhythm and the timer belong to the runtime and would otherwise still hold routines that use
// this combatant.
TriangleCombatant::~TriangleCombatant() {
    runtime().rhythm().removeListener(beatListener_, "onBeat");
    for (const auto& h : heartbeats_) runtime().timer().clearTimer(h);
    for (const TimerRoutine* t : {&beamDone_, &bloodOut_, &impactsDone_}) runtime().timer().clearTimer(*t);
    if (cyclone_) cyclone_->stop();
    if (levitate_) levitate_->stop();
}

// Makes the emitter on the first call and reuses it afterwards. Position and colour are therefore
// those of the first call, while the ray is a function that reads the scale of groundGlow1
// whenever it is asked: an x scale of 0.5 gives a length of 10.
void TriangleCombatant::startLevitateParticles() {
    if (!levitate_) {
        Runtime& rt = runtime();
        const zorv::Vector3 at = rt.scene().get("groundGlow1").getPosition();
        PositionFn ray([&rt] { return zorv::Vector3{20 * rt.scene().get("groundGlow1").getScale().x, 0, 0}; });
        levitate_ = sceneEmitters(rt).make("TriangleLevitate", {at, ray, getOrgColour()});
    }
    levitate_->start();
}

void TriangleCombatant::stopLevitateParticles() {
    if (levitate_) levitate_->stop();
}

void TriangleCombatant::pulseGroundBeam() {
    runtime().scene().get("GroundBeamRing").setAlpha(1);
    playOn("trianglePulse", "triangleBeamPulse");
}

// In and Out share one thread, so after the duration the Out action takes over from the In action,
// even if that is still running. The scale is set anew first, so each flash begins from the same
// size.
void TriangleCombatant::flashBloodOutlines(double duration) {
    for (const char* e : {"triangleBloodOutline1", "triangleBloodOutline2"})
        runtime().scene().get(e).setScale(zorv::Vector3{0.28, 0.28, 1});
    playOn("triangleBloodOutlines", "triangleBloodOutlineIn");
    runtime().timer().setTimeout(bloodOut_, duration);
}

// Only 2 and 3 have a variant of their own; any other index, 0 included, shows the plain star.
// Scale and alpha go to zero first so that a star left from an earlier call does not show before
// the action acts on it.
void TriangleCombatant::showStarExplosion(int index) {
    zorv::Entity& star = runtime().scene().get("StarExplosion");
    star.setScale(0.0);
    star.setAlpha(0);
    playOn("triangleStar", index == 3 ? "triangleShowStar3" : index == 2 ? "triangleShowStar2" : "triangleShowStar");
}

// The presence of a scale matters as well as its value: it also resizes the burn mark, gives the
// ripple a seventh argument and adds the lightning sparks. Passing 1.0 is therefore not the same
// as passing none.
void TriangleCombatant::explodeBeam(std::optional<zorv::Vector3> target, std::optional<double> scale) {
    Runtime& rt = runtime();
    zorv::Scene& scene = rt.scene();
    // value_or() evaluates its argument in any case, so the entity is looked up even when a target
    // is given.
    const zorv::Vector3 at = target.value_or(scene.get("Rezuze").getPosition());
    zorv::Entity& burned = scene.get("groundBurned");
    burned.setAlpha(0.5);
    // Without a scale the mark keeps the size it has, which may be that of an earlier scaled
    // impact.
    if (scale) burned.setScale(zorv::Vector3{2.1, 0.1, 1});
    ParticleEmitters& emitters = sceneEmitters(rt);
    emitters.setup("BeamImpact", {at, 0.03});
    std::vector<EmitterArg> ripple = {at, scale ? *scale : 1.0, 0.14, getOrgColour(), EmitterArg(), false};
    if (scale) ripple.push_back(1.2);
    emitters.setup("LyrecastRipple", ripple);
    // Sparks of an earlier impact end before the list is replaced, since nothing else here would
    // stop them. With impacts at 0 s and 0.3 s, the first sparks stop at 0.3 s and the second at
    // 0.8 s. The explosion and the sprite below are not in the list and run their own course.
    for (const auto& e : impacts_) e->stop();
    impacts_ = {emitters.setup("ImpactSparks", {at, 0.8}), emitters.setup("ImpactSpikes", {at, 0.8})};
    if (scale) impacts_.push_back(emitters.setup("lightningsparks", {at, zorv::Vector3{0, 5, 0}, 0.8}));
    rt.timer().setTimeout(impactsDone_, 0.5);
    emitters.setup("BeamExplosion", {at, getOrgColour(), true});
    const std::string& name = scene.name();
    const char* sheet = name == "combatbluegoldmaster"   ? "combatBlue"
                        : name == "combatpinkgoldmaster" ? "combatPink"
                                                         : "combatYellow";
    zorv::Vector3 sprite = at;
    sprite.z -= 1;
    emitters.setup("Sprite", {sprite, std::string(sheet), std::string("beamasplode"), scale.value_or(1.0)});
}

// Counts calls and ignores bar and beat numbers. In bars of three, the heartbeats belong to beat 2
// of the first bar, then to beats 1 and 3 of the second.
void TriangleCombatant::onBeat(int, int) {
    if (!skipHeartbeat) {
        // A routine counts as free once its timeout has fired. With beats 0.15 s apart a heartbeat
        // is scheduled every 0.3 s, so the second finds the first still waiting and adds a
        // routine; at 0.6 s the first has fired and is reused, and the pool stays at two.
        TimerRoutine* free = nullptr;
        for (auto& h : heartbeats_)
            if (!runtime().timer().hasTimer(h)) {
                free = &h;
                break;
            }
        if (!free) {
            heartbeats_.push_back(lifeline_.bind([this] { heartbeat(); }));
            // Taken after push_back(), because growth can move the elements; for the same reason
            // the pointer must not be kept beyond this call.
            free = &heartbeats_.back();
        }
        runtime().timer().setTimeout(*free, kHeartbeatDelay);
    }
    skipHeartbeat = !skipHeartbeat;
}

// The slot runs before the flag is read, so a listener that calls stopBeatOutlines() already
// suppresses the outline action of this heartbeat.
void TriangleCombatant::heartbeat() {
    safeCall(onHeartbeat);
    if (outlineBeats) playOn("triangleBeatThread", "triangleOutlineBeat");
}

void TriangleCombatant::playOn(const std::string& thread, const std::string& action) {
    runtime().scene().cutscenes().createThread(thread).setCurrent(action);
}

void TriangleCombatant::startColumnFollow() {
    for (const char* f : kColumnFollowers)
        if (runtime().scene().find(f)) runtime().scene().get(f).startFollowing();
}

void TriangleCombatant::stopColumnFollow() {
    for (const char* f : kColumnFollowers)
        if (runtime().scene().find(f)) runtime().scene().get(f).stopFollowing();
}

// Derives sizes from the triangle's scale at this moment, so it has to run again after the scale
// changes; both expand states call it as they begin. At a scale of (0.5, 0.5, 1) the second
// outline becomes (0.75, 0.75, 1), with z untouched.
void TriangleCombatant::updateOutlineSizes() {
    const zorv::Vector3 s = getEntity().getScale();
    auto scaled = [&](double f) { return zorv::Vector3{s.x * f, s.y * f, s.z}; };
    const double outline[] = {0.96, 1.5, 2, 2.8};
    for (int i = 0; i < 4; ++i)
        runtime().scene().get("triangleOutline" + std::to_string(i + 1)).setScale(scaled(outline[i]));
    zorv::CutsceneManager& cutscenes = runtime().scene().cutscenes();
    // Actions the scene does not have are passed over, so the numbered names below need not all
    // exist.
    auto target = [&](const std::string& action, double f) {
        if (cutscenes.hasAction(action))
            zorv::actionElement(cutscenes.action(action), "s").params.set("scale", zorv::vectorValue(scaled(f)));
    };
    // Deflect uses the factors of the first three outlines, so its targets match the resting
    // sizes. Gather and anticipate go beyond them: 1.6 against 0.96, 2 against 1.5, 2.4 against 2.
    const double deflect[] = {0.96, 1.5, 2};
    const double gather[] = {1.6, 2, 2.4};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        target("triangleDeflect" + n, deflect[i]);
        target("triangleGatherProbe" + n, gather[i]);
        target("triangleAnticipate" + n, gather[i]);
    }
}

// The flag stops later heartbeats and clear() the action already on the thread. That thread is
// made on the first outline beat, so the pointer is null if none has played.
void TriangleCombatant::stopBeatOutlines() {
    outlineBeats = false;
    if (auto* t = runtime().scene().cutscenes().thread("triangleBeatThread")) t->clear();
}

void TriangleCombatant::startFlicker() { getEntity().doFlicker(0.8, 1, 50); }

void TriangleCombatant::stopFlicker() {
    getEntity().stopFlicker();
    getEntity().setAlpha(1);
}

// Target alpha and duration are written into the scene's action and must be set before it is
// played. Without a final alpha the beam ends at its base alpha. The timeout has the same
// duration, so the flicker stops as the fade ends.
void TriangleCombatant::flickerBeam(double duration, std::optional<double> finalAlpha) {
    zorv::Entity& beam = runtime().scene().get("BeamLight");
    zorv::CutsceneManager& cutscenes = runtime().scene().cutscenes();
    zorv::ActionElementData& a = zorv::actionElement(cutscenes.action("triangleFlickerBeam"), "a");
    a.params.set("alpha", finalAlpha.value_or(beam.getBaseAlpha()));
    a.duration = duration;
    beam.doFlicker(0.8, 1.0, 16.0);
    playOn("triangleBeam", "triangleFlickerBeam");
    runtime().timer().setTimeout(beamDone_, duration);
}

void TriangleCombatant::startCyclone() {
    if (cyclone_) cyclone_->start();
}

void TriangleCombatant::stopCyclone() {
    if (cyclone_) cyclone_->stop();
}

// Remembers the colour at the first call, so that call has to come while the triangle is not
// blinking; during a blink it would keep white as the own colour. setOrgColour() replaces the
// remembered value.
zorv::Colour TriangleCombatant::getOrgColour() {
    if (!originalColour) originalColour = getColour();
    return *originalColour;
}

void TriangleCombatant::outlineRipple() {
    sceneEmitters(runtime()).setup("trigonOutlineRipple", {getPosition(), getOrgColour()});
}

// ------------------------------------------------------------ TriangleState

TriangleState::TriangleState(std::string name, std::vector<std::string> actions, bool ends, bool blinkingNext)
    : Combat_CombatantState(std::move(name)), actions_(std::move(actions)), ends_(ends), blinkingNext_(blinkingNext) {}

// begin() may itself change the state, and then this one must not set an action any more.
// Otherwise the first action starts through the same path as the later ones.
void TriangleState::start() {
    begin();
    if (!isCurrent()) return;
    onAnimationDone();
}

// Steps through the list: with two actions, start() plays the first, the first end plays the
// second, and the second end moves on. next_ is not set back in start(), so an object plays its
// list once and a new entry needs a new object.
void TriangleState::onAnimationDone() {
    if (next_ < actions_.size()) {
        const std::size_t i = next_++;
        parent->setAction(actions_[i]);
        onActionStarted(i);
        return;
    }
    if (ends_) moveOn();
}

void TriangleState::moveOn() {
    CombatStatePtr next = nextState.resolve();
    if (!isCurrent()) return;  // the next-state routine handed the triangle over itself
    // signalRetract, launchProbe and deflect pass false for the blink, so the triangle keeps its
    // colour in the idle that follows them.
    if (!next) next = std::make_shared<TriangleIdleState>(blinkingNext_);
    parent->changeState(next);
}

// ------------------------------------------------------------ TriangleIdleState

TriangleIdleState::TriangleIdleState(bool blink) : Combat_CombatantState("idle"), doBlink(blink) {
    blink_ = lifeline_.bind([this] {
        if (!parent) return;
        white_ = true;
        parent->setColour(kWhite);
        parent->runtime().timer().setTimeout(restore_, kBlinkSeconds);
    });
    restore_ = lifeline_.bind([this] {
        if (!parent) return;
        white_ = false;
        parent->setColour(remembered_);
    });
}

TriangleIdleState::~TriangleIdleState() {
    if (parent) parent->runtime().timer().clearTimer(restore_);
}

// The colour is read before the blink is hooked, so it cannot be the blink's white. doBlink has to
// keep its value until stop(), which uses it to decide whether there is a hook to remove.
void TriangleIdleState::start() {
    remembered_ = triangle().getOrgColour();
    parent->setAnimation("triangle", "triangle");
    if (doBlink) hookFunction(&triangle(), &TriangleCombatant::onHeartbeat, blink_);
}

void TriangleIdleState::stop() {
    if (!doBlink) return;
    // Recolours only during a blink, so a colour set by other code in the meantime is not
    // overwritten.
    if (white_) parent->setColour(remembered_);
    white_ = false;
    parent->runtime().timer().clearTimer(restore_);
    unhookFunction(&triangle(), &TriangleCombatant::onHeartbeat, blink_);
}

// Without a next state the idle animation is set again and so repeats. With one, the animation is
// not set again, even if resolving gives nothing or has already changed the state.
void TriangleIdleState::onAnimationDone() {
    if (nextState) {
        CombatStatePtr next = nextState.resolve();
        if (isCurrent() && next) parent->changeState(next);
        return;
    }
    parent->setAnimation("triangle", "triangle");
}

// ------------------------------------------------------------ TriangleHeartBeat

TriangleHeartBeat::TriangleHeartBeat() : Combat_CombatantState("heartBeat") {
    blink_ = lifeline_.bind([this] {
        if (!parent) return;
        parent->setColour(kWhite);
        parent->runtime().timer().setTimeout(restore_, kBlinkSeconds);
    });
    restore_ = lifeline_.bind([this] {
        if (parent) parent->setColour(own_);
    });
}

// Covers a state that is destroyed without stop(); the parent is null if it was never entered.
TriangleHeartBeat::~TriangleHeartBeat() {
    if (parent) parent->runtime().timer().clearTimer(restore_);
}

void TriangleHeartBeat::start() {
    own_ = triangle().getOrgColour();
    // Only this copy is made opaque; the combatant's remembered colour keeps its alpha.
    own_.a = 255;
    hookFunction(&triangle(), &TriangleCombatant::onHeartbeat, blink_);
    triangle().startBeatGlow();
    zorv::Scene& scene = parent->runtime().scene();
    if (scene.find("groundHeartBeat")) {
        zorv::Entity& ground = scene.get("groundHeartBeat");
        ground.setColour(own_);
        ground.setFollowAlpha("TriangleBeatGlow", 1);
    }
}

// Ends the blink only. The beat glow has its own hook and goes on pulsing in later states.
void TriangleHeartBeat::stop() {
    parent->runtime().timer().clearTimer(restore_);
    unhookFunction(&triangle(), &TriangleCombatant::onHeartbeat, blink_);
}

// ------------------------------------------------------------ TriangleIntroState

TriangleIntroState::TriangleIntroState() : Combat_CombatantState("intro") {}

TriangleIntroState::~TriangleIntroState() {
    if (!parent) return;
    Timer& timer = parent->runtime().timer();
    timer.clearTimer(nextFrame_);
    timer.clearTimer(replicants_);
    timer.clearTimer(spume_);
}

// Only sets the triangle small at its first place; the rise waits for moveUp(). The columns stop
// following until stop() lets them again.
void TriangleIntroState::start() {
    zorv::Scene& scene = parent->runtime().scene();
    parent->setPosition(scene.position("triangleInitial"));
    parent->setScale({0.1, 0.1, 0});
    triangle().stopColumnFollow();
}

void TriangleIntroState::stop() {
    triangle().startColumnFollow();
    parent->runtime().engine().audio().setMusicParam("trigonState", 3);
    Timer& timer = parent->runtime().timer();
    // Timeouts are cleared before the emitters are stopped. If the intro ends after 3 s, the
    // replicants and the spume, due at 4 s and 5 s, would otherwise still start with nobody left
    // to stop them. The cyclone is not in the list and runs on until stopCyclone().
    timer.clearTimer(nextFrame_);
    timer.clearTimer(replicants_);
    timer.clearTimer(spume_);
    for (const auto& e : emitters_) e->stop();
    emitters_.clear();
}

// Needs the state to be entered, since it uses the parent at once. The two position functions read
// the triangle's place at each call, so emitters that use them can follow the rise.
void TriangleIntroState::moveUp() {
    Runtime& rt = parent->runtime();
    TriangleCombatant& tri = triangle();
    rt.engine().audio().playEvent("QOV/trigon/trigonStart");
    parent->setAction("triangleIntro");
    TriangleCombatant* t = &tri;
    auto above = [t] {
        zorv::Vector3 p = t->getPosition();
        p.z += 1;
        return p;
    };
    auto below = [t] {
        zorv::Vector3 p = t->getPosition();
        p.y -= 1.2;
        p.z -= 1;
        return p;
    };
    ParticleEmitters& emitters = sceneEmitters(rt);
    emitters_.push_back(emitters.setup("TrigonGather", {PositionFn(above)}));
    // With a timeout of 0 the cyclone and the ground effect start from the timer, not within this
    // call.
    nextFrame_ = lifeline_.bind([this, t, &rt] {
        t->startCyclone();
        EmitterPtr ground = sceneEmitters(rt).setup(
            "GroundEffect", {rt.scene().get("groundGlow1").getPosition(), t->getOrgColour()});
        emitterAs<GroundEffect>(ground).setHeaviness(0, 6);
        emitters_.push_back(ground);
    });
    replicants_ = lifeline_.bind([this, t, below, &rt] {
        emitters_.push_back(sceneEmitters(rt).setup("trigonReplicants", {PositionFn(below), t->getOrgColour(), 20.0}));
    });
    spume_ = lifeline_.bind([this, t, below, &rt] {
        emitters_.push_back(sceneEmitters(rt).setup("trigonSpumeDown", {PositionFn(below), t->getOrgColour(), 0.0}));
    });
    rt.timer().setTimeout(nextFrame_, 0);
    rt.timer().setTimeout(replicants_, 4);
    rt.timer().setTimeout(spume_, 5);
}

// ------------------------------------------------------------ core states

namespace {

// A state that plays its actions with an extra step at its start and stop.
class CoreState : public TriangleState {
public:
    using Step = zorv::Fn<void(TriangleCombatant&)>;
    CoreState(std::string name, std::vector<std::string> actions, bool ends, bool blinkingNext, Step onStart,
              Step onStop)
        : TriangleState(std::move(name), std::move(actions), ends, blinkingNext),
          onStart_(std::move(onStart)),
          onStop_(std::move(onStop)) {}

protected:
    // start() calls this before it sets the first action, so the step can prepare what that action
    // uses.
    void begin() override {
        if (onStart_) onStart_(triangle());
    }
    void stop() override {
        if (onStop_) onStop_(triangle());
    }

private:
    Step onStart_, onStop_;
};

CombatStatePtr core(std::string name, std::vector<std::string> actions, bool ends = true, bool blinkingNext = true,
                    CoreState::Step onStart = {}, CoreState::Step onStop = {}) {
    return std::make_shared<CoreState>(std::move(name), std::move(actions), ends, blinkingNext, std::move(onStart),
                                       std::move(onStop));
}

void ripple(TriangleCombatant& t) {
    sceneEmitters(t.runtime()).setup("LyrecastRipple", {t.getPosition()});
}

}  // namespace

// ------------------------------------------------------------ signalExpand

TriangleSignalExpand::TriangleSignalExpand() : TriangleState("signalExpand", {}, false) {}

void TriangleSignalExpand::begin() {
    triangle().updateOutlineSizes();
    zorv::Scene& scene = parent->runtime().scene();
    scene.cutscenes().createThread("signalExpand");
    if (zorv::Entity* parallax = scene.find("triangleOutlineParallax")) parallax->setFollowScale("triangleOutline3");
}

void TriangleSignalExpand::stop() {
    // Ends a signal action that is still playing. The outlines begin to beat only now, so the
    // heartbeat does not play over the expansion.
    parent->runtime().scene().cutscenes().destroyThread("signalExpand");
    triangle().startBeatOutlines();
}

void TriangleSignalExpand::expandNext() {
    // Once the state has been left, a late call must not go on, as it would make again the thread
    // that stop() has destroyed.
    if (signals_ >= 3 || !isCurrent()) return;
    ++signals_;
    parent->runtime().scene().cutscenes().createThread("signalExpand").setCurrent("triangleSignal" +
                                                                                  std::to_string(signals_));
}

CombatStatePtr TriangleSignalExpandState() { return std::make_shared<TriangleSignalExpand>(); }

CombatStatePtr TriangleExSignalExpandState() {
    return core("exSignalExpand", {"exTriangleSignal"}, true, true,
                [](TriangleCombatant& t) {
                    t.updateOutlineSizes();
                    t.runtime().engine().audio().playEvent("QOV/trigon/tripodStart");
                    zorv::Scene& scene = t.runtime().scene();
                    if (scene.find("triangleOutlineParallax"))
                        scene.get("triangleOutlineParallax").setFollowScale("triangleOutline4");
                    // Kept on the combatant because the flare outlasts this state: signalRetract
                    // stops and releases it when it ends.
                    t.flareEmitter = sceneEmitters(t.runtime()).setup("TriangleFlare", {t.getPosition(), 0.8});
                },
                [](TriangleCombatant& t) { t.startBeatOutlines(); });
}

CombatStatePtr TriangleSignalRetractState() {
    return core("signalRetract", {"triangleSignalRetract"}, true, false,
                [](TriangleCombatant& t) { t.stopBeatOutlines(); },
                [](TriangleCombatant& t) {
                    if (t.flareEmitter) t.flareEmitter->stop();
                    t.flareEmitter.reset();
                });
}

// The beam's 9 s run on the combatant's own timeout. Leaving the state earlier ends the triangle's
// flicker but not the beam's.
CombatStatePtr TriangleGatherProbeState() {
    return core("gatherProbe", {"triangleGatherProbe"}, true, true,
                [](TriangleCombatant& t) {
                    t.startFlicker();
                    t.flickerBeam(9, 0.5);
                },
                [](TriangleCombatant& t) { t.stopFlicker(); });
}

CombatStatePtr TriangleLaunchProbeState() {
    return core("launchProbe", {"triangleLaunchProbe"}, true, false, [](TriangleCombatant& t) {
        ripple(t);
        t.stopCyclone();
    });
}

CombatStatePtr TriangleQuickLaunchProbe() {
    class QuickLaunch : public TriangleState {
    public:
        QuickLaunch() : TriangleState("quickLaunchProbe", {"triangleAnticipate", "triangleDeflect"}) {}
        // Index 1 is the deflect, so the ripple appears with the launch and not during the
        // anticipation.
        void onActionStarted(std::size_t index) override {
            if (index == 1) ripple(triangle());
        }
    };
    return std::make_shared<QuickLaunch>();
}

CombatStatePtr TriangleAnticipateState() { return core("anticipate", {"triangleAnticipate"}); }

CombatStatePtr TriangleDeflectState() { return core("deflect", {"triangleDeflect"}, true, false); }

namespace {

// "flyHigh" and "flyHigher": the levitation, the spume and the replicants
// under the triangle, the ground glow; the three emitters stop with the state.
class Flight : public TriangleState {
public:
    Flight(const char* name, const char* action, double heaviness)
        : TriangleState(name, {action}), heaviness_(heaviness) {}
    void begin() override {
        TriangleCombatant& t = triangle();
        Runtime& rt = t.runtime();
        // Not stopped in stop(), so the levitation carries on from flyHigh into flyHigher; flyLow
        // ends it when it stops.
        t.startLevitateParticles();
        t.stopColumnFollow();
        TriangleCombatant* tri = &t;
        PositionFn below([tri] {
            zorv::Vector3 p = tri->getPosition();
            p.y -= 1.2;
            p.z -= 1;
            return p;
        });
        ParticleEmitters& emitters = sceneEmitters(rt);
        emitters_ = {emitters.setup("trigonSpumeDown", {below, t.getOrgColour(), 0.0}),
                     emitters.setup("trigonReplicants", {below, t.getOrgColour(), 20.0})};
        EmitterPtr ground =
            emitters.setup("GroundEffect", {rt.scene().get("groundGlow1").getPosition(), t.getOrgColour()});
        emitterAs<GroundEffect>(ground).setHeaviness(0, heaviness_);
        emitters_.push_back(ground);
    }
    void stop() override {
        for (const auto& e : emitters_) e->stop();
        emitters_.clear();
    }

private:
    double heaviness_;
    std::vector<EmitterPtr> emitters_;
};

}  // namespace

CombatStatePtr TriangleFlyHighState() { return std::make_shared<Flight>("flyHigh", "triangleFlyHigh", 8); }

CombatStatePtr TriangleFlyHigherState() { return std::make_shared<Flight>("flyHigher", "triangleFlyHigher", 16); }

CombatStatePtr TriangleFlyLowState() {
    return core("flyLow", {"triangleFlyLow"}, true, true, {}, [](TriangleCombatant& t) { t.stopLevitateParticles(); });
}


}  // namespace lyrecast::goldmaster
