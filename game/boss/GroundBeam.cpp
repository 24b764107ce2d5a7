/*
 * Runs a boss stage in which pillars rise, gather, advance and strike unless sword swings break
 * them first. BattleStage4 steps through named actions on synth notes and passes the work to
 * TriangleGroundBeamAttackState, but only while that state is the triangle's current one. The
 * state owns the pillars and addresses them by number, and each GroundSpike drives the animations
 * on its own cutscene thread. Pillar follow-ups hang on the end of an animation: play() records
 * what to wait for and actionEnded() reacts once. Volleys that fall due before the attack state
 * stands are counted in the stage and handed over when the state is made.
 */
#include "game/boss/GroundBeam.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

constexpr double kRowStep = 2.7;
constexpr double kCycleStep = 0.15;
// Both delays count from the start of the advance: the row flashes at 4.3 s and swings begin to
// count at 5.3 s, so the flash leads by one second.
constexpr double kArmFlash = 4.3;
constexpr double kArmed = 5.3;
constexpr int kVolleys = 3;

// The formation is a signed slot relative to the centre of the row, and health is the number of
// swings needed to shatter the pillar.
struct Pillar {
    const char* entity;
    const char* glow;
    int formation;
    int health;
};
// The order matters: pillar number n is entry n - 1, and volleys, sounds and the sword's target
// all use these numbers. Formation slots follow a different order, so pillar 5 stands at slot 2,
// the far end of the positive x side.
constexpr std::array<Pillar, 5> kPillars = {{
    {"groundSpike1", "groundSpikeGlow1", 0, 3},
    {"groundSpike2", "groundSpikeGlow2", -1, 1},
    {"groundSpike3", "groundSpikeGlow3", 1, 1},
    {"groundSpike4", "groundSpikeGlow4", -2, 1},
    {"groundSpike5", "groundSpikeGlow5", 2, 1},
}};

// The pillars of each volley.
const std::vector<int>& volley(int n) {
    // Volleys count from 1, so n must lie between 1 and kVolleys; shootBeam() checks the upper
    // bound before it asks. The table is static, which keeps the returned reference valid after
    // the call.
    static const std::array<std::vector<int>, kVolleys> volleys = {{{1}, {2, 3}, {4, 5}}};
    return volleys[n - 1];
}

zorv::Value colourValue(const zorv::Colour& c) {
    zorv::Value v = zorv::Value::table();
    v.set("r", c.r);
    v.set("g", c.g);
    v.set("b", c.b);
    v.set("a", c.a);
    return v;
}

// Slot 0 keeps the named position itself; slot -2 gives x - 5.4 and slot 2 gives x + 5.4. The
// vector is taken by value, so the caller's position stays as it was.
zorv::Vector3 shifted(zorv::Vector3 p, int index) {
    p.x += kRowStep * index;
    return p;
}

void sound(Runtime& rt, const std::string& event) { rt.engine().audio().playEvent(event); }

}  // namespace

// ------------------------------------------------------------ GroundSpike

GroundSpike::GroundSpike(Runtime& runtime, std::string entity, std::string glow, const zorv::Vector3& gather,
                         const zorv::Vector3& attack, int formationIndex, int startHealth)
    : health(startHealth),
      initialHealth(startHealth),
      runtime_(runtime),
      entity_(std::move(entity)),
      glow_(std::move(glow)),
      gather_(shifted(gather, formationIndex)),
      attack_(shifted(attack, formationIndex)),
      index_(formationIndex) {
    // The parameters entity and glow have been moved from by now, so the body reads the members
    // entity_ and glow_.
    zorv::Scene& scene = runtime.scene();
    // The colour is read once, before any flash, because the flash back and the slice effect both
    // need the pillar's original colour.
    colour = scene.get(entity_).getColour();
    zorv::CutsceneThread& t = scene.cutscenes().createThread(entity_);
    t.setDefaultSubject(entity_);
    // Callbacks that capture this are bound through lifeline_, which ties them to the pillar's
    // lifetime.
    t.onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { actionEnded(a); });
    Runtime* rt = &runtime;
    const std::string glowName = glow_;
    // This handler captures the runtime pointer and a copy of the glow's name rather than this, so
    // it touches no member of the pillar. The position is looked up when the point fires, not now.
    t.point("onSpike") = zorv::Fn<void()>([rt, glowName] {
        sceneEmitters(*rt).setup("LyrecastRipple", {rt->scene().get(glowName).getPosition(), 0.6, 0.1,
                                                    zorv::Colour(255, 255, 180, 64)});
    });
    cycle_ = lifeline_.bind([this] { cycleTick(); });
    gatheredFlash_ = lifeline_.bind([this] { flashWhite(); });
    // Ends the shatter sparks a second after the last hit. If the pillar is destroyed sooner, the
    // destructor stops them instead.
    sparksDone_ = lifeline_.bind([this] {
        if (sparks_) sparks_->stop();
        sparks_.reset();
    });
}

// The cutscene thread belongs to the scene and can outlast the pillar, so the handlers placed on
// it are removed here. The onDead handler from dissipate() is left in place on purpose, since it
// must still run afterwards.
GroundSpike::~GroundSpike() {
    Timer& timer = runtime_.timer();
    for (const TimerRoutine* r : {&cycle_, &gatheredFlash_, &sparksDone_}) timer.clearTimer(*r);
    if (sparks_) sparks_->stop();
    if (zorv::CutsceneThread* t = runtime_.scene().cutscenes().thread(entity_)) {
        t->onActionEnd = {};
        t->point("onSpike") = {};
    }
}

// Override table that points an action at the glow entity, since the pillar's thread has the
// pillar as its default subject.
zorv::Value GroundSpike::onGlow() const {
    zorv::Value v = zorv::Value::table();
    v.set("subject", glow_);
    return v;
}

// The awaited name and the reaction are stored before the action starts, so they are already in
// place when its end is reported. A new call overwrites both, which drops the pending reaction of
// the action before it.
void GroundSpike::play(const std::string& action, Then then, const zorv::Value& overrides) {
    awaited_ = action;
    then_ = then;
    runtime_.scene().cutscenes().createThread(entity_).setCurrent(action, overrides);
}

void GroundSpike::actionEnded(const std::string& action) {
    // Ends of side actions added with addCurrent, and of actions that a later play() has replaced,
    // do not match the awaited name and are ignored.
    if (action != awaited_ || then_ == Then::Nothing) return;
    const Then then = then_;
    // Cleared before the reaction runs, so one awaited end triggers one reaction even if the same
    // name is reported again.
    then_ = Then::Nothing;
    switch (then) {
        case Then::Gathered:
            sound(runtime_, "QOV/trigon/groundTogether");
            runtime_.scene().getAs<zorv::Camera>("MainCamera").doIncreasedShake(8, 0.5);
            // The flash spreads outwards from the centre: slot 0 flashes after 0 s, slots -1 and 1
            // after 0.1 s, slots -2 and 2 after 0.2 s.
            runtime_.timer().setTimeout(gatheredFlash_, std::abs(index_) * 0.1);
            break;
        case Then::Vulnerable:
            sound(runtime_, "QOV/trigon/groundBeamVulnerable");
            break;
        case Then::FlashBack: {
            zorv::Value overrides = zorv::Value::table();
            zorv::Value element = zorv::Value::table();
            // Overrides are nested by element name and then by field; here the "colour" element
            // receives the stored colour and the fade time given to flashWhite().
            element.set("colour", colourValue(colour));
            element.set("duration", flashBackDuration_);
            overrides.set("colour", element);
            zorv::CutsceneThread& t = runtime_.scene().cutscenes().createThread(entity_);
            // The flash back is started directly rather than through play(), so nothing is awaited
            // after it and the chain ends here.
            awaited_.clear();
            t.setCurrent("groundSpikeFlashBack", overrides);
            if (flashBackSolid_) t.addCurrent("groundSpikeSolid");
            break;
        }
        case Then::Nothing:
            break;
    }
}

// The glow's rise is the main action and the pillar's own rise is added beside it on the same
// thread. One override table carries both the glow as subject and its scale.
void GroundSpike::spike() {
    zorv::Value overrides = onGlow();
    zorv::Value element = zorv::Value::table();
    element.set("scale", zorv::vectorValue({0.25, 0.02, 1}));
    overrides.set("scale", element);
    play("groundSpikeGlowUp", Then::Nothing, overrides);
    runtime_.scene().cutscenes().createThread(entity_).addCurrent("groundSpikeUp");
}

// One shared action serves the whole row, because the destination override sends each pillar to
// its own slot.
void GroundSpike::moveToGather() {
    zorv::Value overrides = zorv::Value::table();
    zorv::Value element = zorv::Value::table();
    element.set("destination", zorv::vectorValue(gather_));
    overrides.set("move", element);
    play("groundSpikeGather", Then::Gathered, overrides);
}

void GroundSpike::moveToAttack() {
    zorv::Value overrides = zorv::Value::table();
    zorv::Value element = zorv::Value::table();
    element.set("destination", zorv::vectorValue(attack_));
    overrides.set("move", element);
    play("groundSpikeAttackable", Then::Vulnerable, overrides);
}

// The fade time and the solid flag wait in members until the white flash ends, when actionEnded()
// uses them. A second call before that replaces them, so the latest values win.
void GroundSpike::flashWhite(double fadeOutDuration, bool makeSolid) {
    flashBackDuration_ = fadeOutDuration;
    flashBackSolid_ = makeSolid;
    play("groundSpikeFlashWhite", Then::FlashBack);
}

void GroundSpike::startCycleLights(double delay) {
    // Restarting the count brings back the slow rhythm; the delay only shifts the first flash.
    cycleCount = 0;
    runtime_.timer().setTimer(cycle_, delay);
}

void GroundSpike::stopCycleLights() { runtime_.timer().clearTimer(cycle_); }

bool GroundSpike::cycling() const { return runtime_.timer().hasTimer(cycle_); }

void GroundSpike::cycleTick() {
    // A tick arriving after the pillar broke must not flash, because flashWhite() goes through
    // play() and would replace the death animation.
    if (dissipated) return;
    flashWhite(0.1);
    ++cycleCount;
    // The count has already gone up, so the first wait is (6 - 1) * 0.15 = 0.75 s and the fifth is
    // 0.15 s. From the sixth on the floor of 0.05 applies, which keeps the wait above zero at
    // 0.0075 s.
    runtime_.timer().resetTimer(cycle_, std::max(6.0 - cycleCount, 0.05) * kCycleStep);
}

// Places the streak 12 units up and 2 units to one side, with its ray pointing back across the
// pillar: "L" starts at x - 2 and points towards positive x. Any other string counts as the
// opposite side.
void GroundSpike::slice(const std::string& direction) {
    zorv::Vector3 at = runtime_.scene().get(entity_).getPosition();
    at.y += 12;
    const bool left = direction == "L";
    at.x += left ? -2 : 2;
    const zorv::Vector3 ray{left ? 10.0 : -10.0, 0, 0};
    sceneEmitters(runtime_).setup("RainbowSlice", {at, ray, colour, 1.0, 0.05});
}

// Returns true only for the hit that shatters the pillar. The centre goes from 3 to 2 to 1 to 0
// and returns false, false, true; a pillar starting at 1 falls straight through to the shatter.
// Nothing here rejects a pillar already at 0, so the caller must move to the next target after a
// true result.
bool GroundSpike::onAttacked(const std::string& direction) {
    zorv::CutsceneThread& t = runtime_.scene().cutscenes().createThread(entity_);
    if (health > 2) {
        zorv::Entity& e = runtime_.scene().get(entity_);
        e.stopPulse();
        e.doFlicker(1.0, 0.8, 25);
        // Waiting for Nothing also cancels a pending flash back, so it cannot replace the weaken
        // animation.
        play("groundSpikeWeaken", Then::Nothing);
        t.addCurrent("groundSpikeWeakenGlow", onGlow());
        sound(runtime_, "QOV/trigon/groundBeamResist");
        slice(direction);
        health = 2;
        return false;
    }
    if (health == 2) {
        slice(direction);
        health = 1;
        return false;
    }
    // Set before the death animation starts, so later light cycle ticks leave it alone.
    dissipated = true;
    play("groundSpikeDeath", Then::Nothing);
    t.addCurrent("groundSpikeDeathGlow", onGlow());
    sound(runtime_, "QOV/trigon/groundBeamShatter");
    slice(direction);
    ParticleEmitters& emitters = sceneEmitters(runtime_);
    const zorv::Vector3 target = runtime_.scene().position("RezuzeTarget");
    emitters.setup("SmashSparks", {target});
    emitters.setup("SmashSpikes", {target});
    if (sparks_) sparks_->stop();
    sparks_ = emitters.setup("RainbowSparks", {runtime_.scene().get(entity_).getPosition(), zorv::Vector3{1, 180, 0}});
    runtime_.timer().setTimeout(sparksDone_, 1);
    health = 0;
    return true;
}

void GroundSpike::dissipate() {
    dissipated = true;
    play("groundSpikeGlowDissipate", Then::Nothing, onGlow());
    zorv::CutsceneThread& t = runtime_.scene().cutscenes().createThread(entity_);
    t.addCurrent("groundSpikeDissipate");
    // The end needs nothing of the pillar's object, which may go first.
    Runtime* rt = &runtime_;
    // The names are copied because the handler may run after the pillar object is destroyed.
    const std::string entity = entity_, glow = glow_;
    t.onDead = zorv::Fn<void()>([rt, entity, glow] {
        zorv::Scene& scene = rt->scene();
        zorv::Entity& g = scene.get(glow);
        g.setAlpha(1);
        g.setScale(0.0);
        zorv::Entity& p = scene.get(entity);
        p.setAlpha(0);
        p.setScale(0.0);
        // The handler removes itself as its last act, once the captured names are no longer
        // needed.
        if (zorv::CutsceneThread* own = scene.cutscenes().thread(entity)) own->onDead = {};
    });
}

// ------------------------------------------------------------ the triangle's states

CombatStatePtr TriangleGroundBeamState() {
    class GroundBeam : public TriangleAttackState {
    public:
        GroundBeam() : TriangleAttackState("groundBeam", {"triangleGroundBeam"}) {}
        void begin() override {
            TriangleCombatant& t = triangle();
            // The flare is the triangle's: the ground beam's rise ends it.
            if (t.flareEmitter) t.flareEmitter->stop();
            t.flareEmitter = sceneEmitters(rt()).setup("TriangleFlare", {t.getPosition(), 0.2});
            t.flickerBeam(2, 0.8);
            rt().scene().get("triangleOutlineParallax").setFollowScale("triangleOutline4");
        }
    };
    return std::make_shared<GroundBeam>();
}

CombatStatePtr TriangleGroundBeamUpState() {
    class GroundBeamUp : public TriangleAttackState {
    public:
        GroundBeamUp() : TriangleAttackState("groundBeamUp", {"triangleGroundBeamUp"}) {}
        void begin() override {
            TriangleCombatant& t = triangle();
            t.stopBeatOutlines();
            if (t.flareEmitter) t.flareEmitter->stop();
            t.flareEmitter.reset();
        }
    };
    return std::make_shared<GroundBeamUp>();
}

// The pillars are created with the state, so their thread handlers and original colours are set up
// before the first volley. Their places derive from two scene positions, read once here.
TriangleGroundBeamAttackState::TriangleGroundBeamAttackState(Runtime& runtime)
    : TriangleAttackState("groundBeamAttack", {}, false) {
    const zorv::Vector3 gather = runtime.scene().position("rainbowGather");
    const zorv::Vector3 attack = runtime.scene().position("rainbowAttackable");
    for (std::size_t i = 0; i < kPillars.size(); ++i) {
        const Pillar& p = kPillars[i];
        spikes_[i] = std::make_unique<GroundSpike>(runtime, p.entity, p.glow, gather, attack, p.formation, p.health);
    }
}

void TriangleGroundBeamAttackState::begin() {
    TriangleCombatant& t = triangle();
    // Must come before the loop below, because shootBeam() picks the volley by this number and
    // advances it. With two volleys owed, pillar 1 and then pillars 2 and 3 rise at once, and the
    // next note continues with volley 3.
    currentBeam = 1;
    keep(sceneEmitters(rt()).setup("trigonSpumeOutwards", {t.getPosition(), t.getOrgColour()}));
    sound_ = rt().engine().audio().playEvent("QOV/trigon/groundBeamStart");
    for (; volleysDue > 0; --volleysDue) shootBeam();
}

void TriangleGroundBeamAttackState::onStop() {
    zorv::AudioDriver& audio = rt().engine().audio();
    audio.playEvent("QOV/trigon/groundBeamStop");
    // The looping start sound is held by its handle, and a zero handle means there is nothing to
    // stop.
    if (sound_) audio.stopEvent(sound_);
    sound_ = 0;
}

void TriangleGroundBeamAttackState::shootBeam() {
    // Extra calls after the last volley do nothing, which also keeps the index into the volley
    // table in range.
    if (currentBeam > kVolleys) return;
    TriangleCombatant& t = triangle();
    for (int pillar : volley(currentBeam)) {
        spike(pillar).spike();
        sound(rt(), "QOV/trigon/groundBeam" + std::to_string(pillar));
    }
    // Earlier volleys make the triangle's beam pulse; the last one shrinks it a second later
    // instead.
    if (currentBeam < kVolleys) {
        TriangleCombatant* tp = &t;
        after(0, [tp] { tp->pulseGroundBeam(); });
    } else {
        TriangleCombatant* tp = &t;
        after(1, [tp] { tp->shrinkGroundBeam(); });
    }
    if (currentBeam == 1) t.growGroundBeam();
    ++currentBeam;
}

void TriangleGroundBeamAttackState::moveBeamsTogether() {
    for (auto& s : spikes_) s->moveToGather();
}

void TriangleGroundBeamAttackState::moveBeamsForward() {
    sound(rt(), "QOV/trigon/DFAincoming");
    for (auto& s : spikes_) s->moveToAttack();
    after(kArmFlash, [this] {
        for (auto& s : spikes_) s->flashWhite(0.1, true);
    });
    after(kArmed, [this] {
        // Swings have no effect until this is set. It starts at the highest pillar number and
        // onRezuzeAttack() counts it down.
        attackBeamIndex = 5;
        // Left to right, 0.15 s apart: the place of a pillar is its formation
        // index plus 3.
        for (auto& s : spikes_) s->startCycleLights((s->formationIndex() + 3) * kCycleStep);
    });
}

// Judged by health alone: dissolving a pillar leaves its health as it was, so ask this before
// dissipate().
bool TriangleGroundBeamAttackState::hasBeamAlive() const {
    return std::any_of(spikes_.begin(), spikes_.end(), [](const auto& s) { return s->health > 0; });
}

void TriangleGroundBeamAttackState::steamRoll(const zorv::Vector3& target) {
    TriangleCombatant& t = triangle();
    safeCall(t.onAttack, t, std::string("T"));
    t.explodeBeam(target);
    sound(rt(), "QOV/trigon/groundBeamImpact");
}

// Runs over the whole row, shattered pillars included, so each one's entity and glow end in their
// hidden state. The light cycles stop first, and moveOn() follows once every pillar has been told
// to dissolve.
void TriangleGroundBeamAttackState::dissipate() {
    for (auto& s : spikes_) {
        s->stopCycleLights();
        s->dissipate();
    }
    moveOn();
}

// The target changes only when a pillar shatters, so the centre keeps taking hits until its third.
// After pillar 1 the index is emptied and further swings do nothing.
void TriangleGroundBeamAttackState::onRezuzeAttack(const std::string& direction) {
    if (!attackBeamIndex) return;
    if (!spike(*attackBeamIndex).onAttacked(direction)) return;
    if (*attackBeamIndex > 1)
        attackBeamIndex = *attackBeamIndex - 1;
    else
        attackBeamIndex.reset();
}

// ------------------------------------------------------------ the stage

BattleStage4::BattleStage4(Arena& a) : AttackStage(a) {}

void BattleStage4::start() {
    arena.callHook("onRainbowStart");
    afterCurrentState("flyHigh");
}

void BattleStage4::stop() {
    arena.callHook("onRainbowEnd");
    AttackStage::stop();
}

// Having made the attack state is not enough, as the ground beam may still be playing or the
// triangle may have moved on. Callers must handle nullptr.
TriangleGroundBeamAttackState* BattleStage4::standing() const {
    return attack_ && attack_->isCurrent() ? attack_.get() : nullptr;
}

// Looks at the triangle's actual state, so swings during any other state are dropped.
void BattleStage4::onRezuzeAttack(const std::string& direction) {
    if (auto* s = dynamic_cast<TriangleGroundBeamAttackState*>(triangle().state().get())) s->onRezuzeAttack(direction);
}

void BattleStage4::doAction(const std::string& action) {
    Arena& a = arena;
    ScreenFlicker& flicker = *a.Flicker;
    if (action == "flyHigh") {
        expandTriangleBeam({"expandTriangleBeam1"});
        flicker.baseAmbientAlpha = 0.15;
        flicker.flickerAmbient(std::nullopt, 0.15);
        setTriangle(TriangleFlyHighState());
        stepAtSynth("groundBeam", 18);
    } else if (action == "groundBeam") {
        TriangleCombatant& t = triangle();
        t.stopColumnFollow();
        t.setPosition(a.runtime().scene().position("triangleCombatHigh"));
        CombatStatePtr beam = TriangleGroundBeamState();
        // The maker runs later, when the ground beam state hands over, and a weak pointer keeps it
        // from holding the stage alive. Without the stage the attack state is still made, but with
        // no volleys due.
        std::weak_ptr<AttackStage> self = weak_from_this();
        Runtime* rt = &a.runtime();
        beam->nextState = NextState(CombatStateMaker([self, rt]() -> CombatStatePtr {
            auto made = std::make_shared<TriangleGroundBeamAttackState>(*rt);
            if (auto s = std::static_pointer_cast<BattleStage4>(self.lock())) {
                s->attack_ = made;
                // The debt moves to the new state and is zeroed here, so the same volleys are not
                // fired twice.
                made->volleysDue = s->owed_;
                s->owed_ = 0;
            }
            return made;
        }));
        setTriangle(beam);
        stepOnNextSynth("shootBeam");
    } else if (action == "shootBeam") {
        // Counts notes rather than volleys fired, so the schedule holds even when a volley is only
        // owed. It rises before the check below: after the third note 3 < 3 is false and the
        // gathering comes next.
        ++beamsDone;
        if (auto* s = standing())
            s->shootBeam();
        else
            ++owed_;
        a.callHook("onSpawnRainbow");
        flicker.baseAmbientAlpha += 0.15;
        flicker.flickerAmbient(std::nullopt, flicker.baseAmbientAlpha);
        stepOnNextSynth(beamsDone < kVolleys ? "shootBeam" : "gatherRainbow");
    } else if (action == "gatherRainbow") {
        if (auto* s = standing()) s->moveBeamsTogether();
        stepOnNextSynth("goToAttackable");
    } else if (action == "goToAttackable") {
        ScreenFlicker* f = &flicker;
        delays.after(a.runtime(), 4.5, [f] {
            f->baseAmbientAlpha = 0.85;
            f->flickerAmbient(std::nullopt, 0.85);
        });
        if (auto* s = standing()) s->moveBeamsForward();
        stepOnNextSynth("attack");
    } else if (action == "attack") {
        auto* s = standing();
        if (s && s->hasBeamAlive()) {
            // The roll may take her last heart: the death stage replaces this one.
            s->steamRoll(a.Rezuze->getPosition());
            // Leaves before the shake, the flash and the next step, which would otherwise act on a
            // stage that has ended.
            if (stopped()) return;
            a.Camera->setShake(35, 5.5);
            flicker.baseAmbientAlpha = 0;
            flicker.flickerAmbient(2.5);
        }
        // Scheduled whether or not the roll happened, so a cleared row also leads to the dissolve
        // and the next stage.
        stepIn("dissipate", 1);
    } else if (action == "dissipate") {
        a.Camera->setShake();
        // The row dissolves while the attack state is still current; once setTriangle() below has
        // replaced it, standing() would return nullptr.
        if (auto* s = standing()) s->dissipate();
        setTriangle(TriangleGroundBeamUpState());
        a.setNextState();
    }
}

}  // namespace lyrecast::goldmaster
