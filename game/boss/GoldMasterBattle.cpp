/*
 * Runs the boss battle from set-up to the scene change that ends it. GoldMasterBattle_start builds
 * the arena and returns it unstarted; Arena::start then hooks input, fighters, probe and rhythm
 * and enters the first stage. Events reach the arena, which gives its own feedback where it has
 * some (icons, camera, flicker) and passes them to the current stage. Presses and blows come back
 * to the arena when the stage has installed the matching rule. Stages hand over through
 * setNextState until the victory or the death stage is reached, sharing the hero's health, the
 * current stage and the saved battleResult.
 */
#include "game/boss/GoldMasterBattle.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/adventure/TouchShadow.h"
#include "game/boss/FinaleStage.h"
#include "game/boss/GroundBeam.h"
#include "game/boss/PingPongStage.h"
#include "game/boss/SkyStrike.h"
#include "game/boss/TriBeam.h"
#include "game/boss/TriangleOutline.h"
#include "game/combat/BattleHud.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/MeleeRules.h"
#include "game/hero/RezuzeHealth.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

// Sets both the triangle's health and the size of its star display. It has to stay within 0 to 5,
// since updateMusicParam throws outside that range.
constexpr int kTriangleHealth = 3;
constexpr const char* kIntroCue = "triangle";
constexpr const char* kCombatCue = "TheGoldMasterCombat";

}  // namespace

// ---------------------------------------------------------------- Stage

Stage::Stage(Arena& a) : arena(a) {}

// The beat routine holds a bare Arena pointer. The handle is empty unless TriangleOnBeat was
// installed, hence the test.
Stage::~Stage() {
    if (triangleBeat_) onBeat = unhookFunction(onBeat, triangleBeat_);
}

// Stages that never call makeManager, such as the victory and death stages, have no manager, so
// the pointer may be null here.
void Stage::stop() {
    if (manager_) manager_->stop();
}

// The step callback captures the bare stage pointer, which holds because the stage owns the
// manager. It goes through the virtual doAction, so a derived constructor may call this before it
// arms its first step in start().
ActionManager& Stage::makeManager() {
    manager_ = std::make_unique<ActionManager>(arena.runtime(), onBeat, *arena.song,
                                               ActionManager::DoAction([this](const std::string& a) { doAction(a); }));
    manager_->start();
    return *manager_;
}

// The returned maker runs later, when the triangle's state asks for its successor, and by then the
// stage may be gone. It therefore carries a weak token along with the stage pointer, and keeps its
// own copies of the action, delay and count.
CombatStateMaker Stage::armingNextState(std::string action, ActionDelay delay, std::optional<double> count,
                                        CombatStateMaker then) {
    std::weak_ptr<bool> alive = alive_;
    return CombatStateMaker([this, alive, action = std::move(action), delay = std::move(delay), count,
                             then = std::move(then)] {
        // The token is tested first because reading manager_ already goes through the stage
        // pointer. With the stage gone nothing is armed, yet the triangle still gets a state to
        // enter.
        if (!alive.expired() && manager_) manager_->setNextAction(action, delay, count);
        return then ? then() : CombatStatePtr(std::make_shared<TriangleIdleState>());
    });
}

// The rules just raise flags that the default handlers below test. A stage that overrides a
// handler, as IntroStage does with onOpponentAttack, goes past the flag unless it calls the base
// version.
void RezuzeCanAttack(Stage& stage, Arena&) { stage.attackRule_ = true; }
void RezuzeCanDefend(Stage& stage, Arena&) { stage.defendRule_ = true; }
void TriangleCanHitRezuze(Stage& stage, Arena&) { stage.hitRule_ = true; }

// Looks up the triangle's state afresh on each beat, so the hook stays good across state changes;
// a state that is not a TriangleState fails the cast and the beat is dropped. Install it once per
// stage: triangleBeat_ keeps a single handle, and that is the one the destructor takes off.
void TriangleOnBeat(Stage& stage, Arena& arena) {
    Arena* a = &arena;
    stage.triangleBeat_ = zorv::Fn<void(int, int)>([a](int bar, int beat) {
        if (auto* s = dynamic_cast<TriangleState*>(a->Opponent->state().get())) s->onBeat(bar, beat);
    });
    stage.onBeat = hookFunction(stage.onBeat, stage.triangleBeat_);
}

void Stage::onUserStartAttack() {
    if (attackRule_) arena.pressAttack();
}

void Stage::onUserStartDefend() {
    if (defendRule_) arena.pressDefend();
}

void Stage::onUserStopDefend() {
    if (defendRule_) arena.releaseDefend();
}

// Without the hit rule a blow counts as missed (no value), which differs from false, the result
// for a blocked one.
std::optional<bool> Stage::onOpponentAttack(const std::string& direction) {
    if (!hitRule_) return std::nullopt;
    return arena.hitRezuze(direction);
}

// ---------------------------------------------------------------- Arena

const std::vector<std::string>& Arena::triangleFamily() {
    // Built once, on first use, and shared by reference afterwards. The groups add up as 1 + 4 + 8
    // + 15 + 2 + 3 + 1 + 12 = 46 names, the last twelve being three beam sides with four parts
    // each.
    static const std::vector<std::string> family = [] {
        std::vector<std::string> f = {"triangle"};
        for (int i = 1; i <= 4; ++i) f.push_back("triangleOutline" + std::to_string(i));
        f.insert(f.end(), {"triangleBloodOutline1", "triangleBloodOutline2", "TriangleSplitGlow",
                           "TriangleSplitVerticalLine", "triangleOutlineParallax", "TriangleLiftGlowLeft",
                           "TriangleLiftGlowRight", "groundGlow1"});
        for (int i = 1; i <= 15; ++i) f.push_back("triangleGrid" + std::to_string(i));
        f.insert(f.end(), {"lightColumn1", "TriangleBeatGlow"});
        for (int i = 1; i <= 3; ++i) f.push_back("projectile" + std::to_string(i));
        f.push_back("triangleEye");
        for (const char* side : {"Left", "Centre", "Right"})
            for (int i = 1; i <= 4; ++i) f.push_back(std::string("AttackBeam") + side + std::to_string(i));
        return f;
    }();
    return family;
}

// Builds the parts but hooks nothing; the listeners wait for start(). The fighters come first
// because pressRules_ takes a reference to the hero. stateOrder and victoryState are defaults that
// the set-up routine can still replace, since no stage is made before start().
Arena::Arena(Runtime& rt) : rt_(rt) {
    zorv::Scene& scene = rt.scene();
    Rezuze = std::make_shared<Combat_Combatant>(rt, "Rezuze", "Rezuze");
    Opponent = std::make_shared<TriangleCombatant>(rt, "triangle", "Triangle",
                                                   scene.find("triangleDebug") ? "triangleDebug" : "");
    probe = std::make_shared<ProbeCombatant>(rt, "probe", "Probe");
    Camera = std::make_unique<BattleCamera>(rt, "MainCamera");
    AttackIcon = std::make_unique<boss::AttackIcon>(rt);
    DefendIcon = std::make_unique<boss::DefendIcon>(rt);
    BloodOverlay = std::make_unique<boss::BloodOverlay>(rt, "BloodOverlay", "BloodOverlay");
    Flicker = std::make_unique<ScreenFlicker>(rt, "FlickerOverlay");
    song = std::make_unique<Song>(rt);
    input = std::make_shared<Combat_UserInput>(rt);
    buttons = std::make_shared<Combat_ButtonPositions>(rt);
    pressRules_ = std::make_unique<melee::HeroPressRules>(rt, *Rezuze);
    stateOrder = stageOrderFor(scene.name());
    victoryState = [](Arena& a) { return std::make_shared<VictoryStage>(a); };
}

// Takes back what start() and the later reactions put on the timer, the fighters and the rhythm.
// The arena may be destroyed without having been started, so each listener handle is tested and
// the input and rhythm hooks depend on listening_. The probe's entity is looked up by name again,
// as the scene may no longer have it.
Arena::~Arena() {
    Timer& timer = rt_.timer();
    for (const TimerRoutine* t :
         {&flyLowLater_, &megaLater_, &beamDown_, &holdRelease_, &absorbSpume_, &introCue_, &timeDebug_})
        timer.clearTimer(*t);
    if (absorbSpumeEmitter_) absorbSpumeEmitter_->stop();
    if (probeListener_) unhookFunction(static_cast<Combat_Combatant*>(probe.get()), &Combat_Combatant::setState,
                                       probeListener_);
    if (probeStopped_) unhookFunction(probe.get(), &ProbeCombatant::onMoveStopped, probeStopped_);
    if (probeRange_)
        if (zorv::Entity* e = rt_.scene().find(probe->entityName()))
            unhookFunction(e, &zorv::Entity::onInRange, probeRange_);
    if (heroListener_) unhookFunction(Rezuze.get(), &Combat_Combatant::setState, heroListener_);
    if (triangleListener_) unhookFunction(static_cast<Combat_Combatant*>(Opponent.get()), &Combat_Combatant::setState,
                                          triangleListener_);
    if (listening_) {
        unhookFunction(input.get(), &Combat_UserInput::onStartAttack, startAttack_);
        unhookFunction(input.get(), &Combat_UserInput::onStopAttack, stopAttack_);
        unhookFunction(input.get(), &Combat_UserInput::onStartDefend, startDefend_);
        unhookFunction(input.get(), &Combat_UserInput::onStopDefend, stopDefend_);
        unhookFunction(Opponent.get(), &TriangleCombatant::onTelegraph, telegraph_);
        rt_.rhythm().removeListener(beat_, "onBeat");
        rt_.rhythm().removeListener(segmentStart_, "onSegmentStart");
        rt_.rhythm().removeListener(segmentEnd_, "onSegmentEnd");
    }
}

void Arena::start() {
    // 1. the input and the fighters
    input->start();
    // The opening states go in before the setState listeners are hooked further down, so entering
    // them here moves no camera and costs no heart.
    Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(rt_));
    Opponent->start(std::make_shared<TriangleIdleState>());
    probe->start(ProbeHiddenState());
    buttons->start();
    // 2. health
    Opponent->health = kTriangleHealth;
    triangleHealthHud = std::make_unique<boss::HealthHud>(rt_, "Triangle", kTriangleHealth);
    rezuzeHealth = rt_.setupObject<RezuzeHealth>(RezuzeHealth::kPackage);
    rezuzeHealth->setOrientation("v");
    rezuzeHealth->show();
    Rezuze->healthHud = rezuzeHealth.get();
    // The heart display supplies the starting count and the hero gets a copy. From then on a loss
    // must be applied to both, as the "recover" reaction and the "Mega" blow do, or the two drift
    // apart.
    Rezuze->health = rezuzeHealth->getHealth();
    // 3. the presses go to the current stage after the icons' feedback
    startAttack_ = lifeline_.bind([this] {
        AttackIcon->onClick();
        // The local copy of the shared pointer keeps the stage alive during its own handler, even
        // if that handler makes the arena switch to another stage. The other forwarding routines
        // below do the same.
        if (const auto s = state) s->onUserStartAttack();
    });
    stopAttack_ = lifeline_.bind([this] {
        AttackIcon->onClickUp();
        if (const auto s = state) s->onUserStopAttack();
    });
    startDefend_ = lifeline_.bind([this] {
        DefendIcon->onClick();
        if (const auto s = state) s->onUserStartDefend();
    });
    stopDefend_ = lifeline_.bind([this] {
        DefendIcon->onClickUp();
        if (const auto s = state) s->onUserStopDefend();
    });
    hookFunction(input.get(), &Combat_UserInput::onStartAttack, startAttack_);
    hookFunction(input.get(), &Combat_UserInput::onStopAttack, stopAttack_);
    hookFunction(input.get(), &Combat_UserInput::onStartDefend, startDefend_);
    hookFunction(input.get(), &Combat_UserInput::onStopDefend, stopDefend_);
    Rezuze->onAttack = lifeline_.bind<void(Combat_Combatant&, const std::string&)>(
        [this](Combat_Combatant&, const std::string& direction) {
            if (const auto s = state) s->onRezuzeAttack(direction);
        });
    Opponent->onAttack = lifeline_.bind<void(Combat_Combatant&, const std::string&)>(
        [this](Combat_Combatant&, const std::string& direction) { attack(direction); });
    // A telegraph opens the dodge window; attackReaction shuts it with undodge() when the blow
    // lands. pressDefend reads the window in between, through canDodge().
    telegraph_ = lifeline_.bind([this] { DefendIcon->dodge(); });
    hookFunction(Opponent.get(), &TriangleCombatant::onTelegraph, telegraph_);
    // the probe's move end and range events go to the current stage
    probeStopped_ = lifeline_.bind([this] {
        if (const auto s = state) s->onProbeStopped();
    });
    hookFunction(probe.get(), &ProbeCombatant::onMoveStopped, probeStopped_);
    probeRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& range, const zorv::Vector3&) {
            // Range events can arrive before the first stage is entered, when state is still null.
            // Range names other than these two are ignored.
            const auto s = state;
            if (!s) return;
            if (range == "nearTriangle")
                s->onProbeNearTriangle();
            else if (range == "nearRezuze")
                s->onProbeNearRezuze();
        });
    hookFunction(&probe->getEntity(), &zorv::Entity::onInRange, probeRange_);
    // 4. the reactions to the fighters' and the probe's states
    heroListener_ = lifeline_.bind<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant&, const CombatStatePtr& s) { onRezuzeState(s); });
    triangleListener_ = lifeline_.bind<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant&, const CombatStatePtr& s) { onTriangleState(s); });
    hookFunction(Rezuze.get(), &Combat_Combatant::setState, heroListener_);
    hookFunction(static_cast<Combat_Combatant*>(Opponent.get()), &Combat_Combatant::setState, triangleListener_);
    probeListener_ = lifeline_.bind<void(Combat_Combatant&, const CombatStatePtr&)>(
        [this](Combat_Combatant&, const CombatStatePtr& s) { onProbeState(s); });
    hookFunction(static_cast<Combat_Combatant*>(probe.get()), &Combat_Combatant::setState, probeListener_);
    // 5. the music events, the camera, the song
    beat_ = lifeline_.bind<void(int, int)>([this](int bar, int beat) {
        if (const auto s = state) safeCall(s->onBeat, bar, beat);
    });
    segmentStart_ = lifeline_.bind<void(int)>([this](int id) {
        if (const auto s = state) s->onSegmentStart(id);
    });
    segmentEnd_ = lifeline_.bind<void(int)>([this](int id) {
        if (const auto s = state) s->onSegmentEnd(id);
    });
    rt_.rhythm().addListener(beat_, "onBeat");
    rt_.rhythm().addListener(segmentStart_, "onSegmentStart");
    rt_.rhythm().addListener(segmentEnd_, "onSegmentEnd");
    // Tells the destructor that the input, telegraph and rhythm hooks above are in place.
    listening_ = true;
    Camera->start();
    song->start();
    // 6. the music
    updateMusicParam();
    // The cue begins after updateMusicParam has set the attack pattern, so the music starts on the
    // pattern for full health.
    rt_.engine().audio().beginMusicCue(kCombatCue);
    // 7. the tint
    if (triangleColour) {
        const zorv::Colour colour = *triangleColour;
        // The colour is consumed here, so the tint is applied once. setOrgColour below records it
        // for the particle effects, which read it back through getOrgColour.
        triangleColour.reset();
        tint(colour);
        Opponent->setOrgColour(colour);
    }
    // 8.
    setNextState();
}

// Gathers names until a whole pass adds none, because the entity list need not put parents before
// children. If C hangs under B, B under "triangle", and C is listed first, pass one adds B, pass
// two adds C and pass three ends the loop. Each repeated pass has added at least one name, so even
// a loop of parents comes to an end. Family names absent from the scene match nothing.
void Arena::tint(const zorv::Colour& colour) {
    const std::vector<std::string>& family = triangleFamily();
    std::set<std::string> tinted(family.begin(), family.end());
    // Children (at any depth) of a tinted entity take the tint as well.
    std::vector<zorv::Entity*> all = rt_.scene().entities();
    bool grew = true;
    while (grew) {
        grew = false;
        for (zorv::Entity* e : all)
            if (!tinted.count(e->name()) && !e->getParent().empty() && tinted.count(e->getParent())) {
                tinted.insert(e->name());
                grew = true;
            }
    }
    for (zorv::Entity* e : all)
        if (tinted.count(e->name())) e->setColour(colour);
}

// stateIndex counts from 1, so stage i sits at stateOrder[i - 1]. With four stages, calls one to
// four enter entries 0 to 3 and the fifth finds 5 > 4 and makes the victory stage. The guard comes
// before the save write so that a finished defeat keeps its result.
void Arena::setNextState() {
    if (deathStageSet()) return;
    rt_.engine().persistence().root().set(kResultKey, "defeated");
    const std::size_t i = stateIndex++;
    const StageMaker& make = i <= stateOrder.size() ? stateOrder[i - 1] : victoryState;
    setState(make(*this));
}

// The order matters: the old stage stops first, then the new one becomes current, and its start()
// runs last. Events raised from within start() therefore already reach the new stage, and a death
// stage refuses further switches from its first step on.
void Arena::setState(const std::shared_ptr<Stage>& stage) {
    if (deathStageSet()) return;
    if (state) {
        const std::shared_ptr<Stage> old = state;
        old->stop();
        // The switch may come from the old stage's own step, which runs on
        // after it: the runtime keeps the stage to the next pass.
        rt_.retire(old);
    }
    state = stage;
    if (stage) stage->start();
}

bool Arena::canDodge() const { return DefendIcon->canDodge; }

// The pattern rises as the triangle weakens: health 3 gives 6 - 3 = 3, health 1 gives 5 and health
// 0 gives 6. Call it after each change of the triangle's health, as nothing here watches the
// value.
void Arena::updateMusicParam() {
    if (Opponent->health < 0 || Opponent->health > 5) throw zorv::GameError("Invalid Triangle health");
    rt_.engine().audio().setMusicParam("attackPattern", 6 - Opponent->health);
}

// A hook the scene has not set, or has set to an empty function, is skipped without an error.
void Arena::callHook(const std::string& name) {
    auto it = hooks.find(name);
    if (it != hooks.end() && it->second) it->second();
}

// May be called twice for one death: setState turns the second stage away once a death stage is
// current, and its start() never runs.
void Arena::enterDeathStage() { setState(std::make_shared<RezuzeDeathStage>(*this)); }

// ---- the hero's states

void Arena::onRezuzeState(const CombatStatePtr& s) {
    if (s->name == "dodge") {
        // The cast relies on the name "dodge" belonging to this class alone. The onDodgeBack hook
        // is made anew for each dodge, on that dodge's own state object, and returns the camera.
        auto& dodge = static_cast<Combat_RezuzeDodgeState&>(*s);
        Camera->setRezuzeDodge(true, dodge.direction);
        DefendIcon->hide();
        hookFunction(&dodge, &Combat_RezuzeDodgeState::onDodgeBack,
                     lifeline_.bind([this] { Camera->setRezuzeDodge(false, ""); }));
    } else {
        DefendIcon->show();
    }
    // An ordinary hit costs its heart here, on entering the state, and not in hitRezuze. With 2
    // hearts the count drops to 1; after "Mega" has set it to 0, the clamp turns -1 back into 0
    // and the death stage follows.
    if (s->name == "recover") {
        Rezuze->health = std::max(0, Rezuze->health - 1);
        rezuzeHealth->hurt();
        Flicker->flicker(1.5);
        Camera->camera().doIncreasedShake(20, 1.5);
        Camera->zoomInHit();
        if (Rezuze->health <= 0) enterDeathStage();
    }
    // Reads state again after the possible switch above, so a fatal hit is reported to the death
    // stage and not to the stage just left.
    if (const auto st = state) st->onRezuzeSetState(s);
}

// ---- the triangle's states

void Arena::onTriangleState(const CombatStatePtr& s) {
    const std::string& name = s->name;
    if (name == "deflect") {
        probe->changeState(ProbeDeflectState());
    } else if (name == "quickLaunchProbe") {
        probe->resetProbe();
        probe->changeState(ProbeLaunchState());
    } else if (name == "shootBeam") {
        Flicker->flickerAmbient(std::nullopt, 0.2);
    } else if (name == "intro") {
        Camera->setPosition("PingPongCamera", 4.5);
    } else if (name == "flyHigh") {
        Camera->setPosition("HighCamera", 4.5);
        Camera->setZoomLevel(2);
    } else if (name == "flyHigher") {
        Camera->setPosition("HigherCamera", 2);
        Camera->setZoomLevel(3);
    } else if (name == "megaBeam") {
        // The raised base level outlasts this state: it is put back to 0 by the "flyLow" reaction.
        // The camera goes in two moves, the second 1 s later together with zoom level 4.
        Flicker->baseAmbientAlpha = 0.2;
        Flicker->flickerAmbient(std::nullopt, 0.2);
        Camera->setPosition("triangleCombatMega", 1.5);
        megaLater_ = lifeline_.bind([this] {
            Camera->setPosition("MegaCamera", 0.5);
            Camera->setZoomLevel(4);
        });
        rt_.timer().setTimeout(megaLater_, 1);
    } else if (name == "flyLow") {
        // Undoes the mega beam's light and the high zoom levels in one step, 0.4 s into the
        // descent.
        flyLowLater_ = lifeline_.bind([this] {
            Flicker->baseAmbientAlpha = 0;
            Flicker->flickerOutAmbient();
            Camera->setPosition("NeutralCamera", 2);
            Camera->setZoomLevel(1);
        });
        rt_.timer().setTimeout(flyLowLater_, 0.4);
    } else if (name == "groundBeam") {
        Camera->setZoomLevel(2);
    }
}

// ---- the probe's states

void Arena::onProbeState(const CombatStatePtr& s) {
    const std::string& name = s->name;
    if (name == "dissipate") {
        // The stage hears of it first, and may answer by striking the hero. Her state is read
        // after that: "defend" gets the lighter shake, while "recover" gets none here because its
        // own reaction has already shaken and flashed the screen.
        if (const auto st = state) st->onProbeDestroyed();
        Flicker->flickerAmbient(0.2);
        if (Rezuze->stateName() == "defend") {
            Camera->camera().doIncreasedShake(7, 0.4);
        } else if (Rezuze->stateName() != "recover") {
            Flicker->flicker(0.2);
            Camera->camera().doIncreasedShake(10, 0.4);
        }
    } else if (name == "deflect") {
        Flicker->flickerAmbient(0.25);
        Camera->camera().doIncreasedShake(2.2, 0.2);
        rt_.scene().cutscenes().createThread("flash").setCurrent("probeLightFlash");
    } else if (name == "absorb") {
        Flicker->flickerAmbient(1);
        Camera->camera().doIncreasedShake(5, 2);
        ParticleEmitters& emitters = sceneEmitters(rt_);
        const zorv::Colour own = Opponent->getOrgColour();
        // One handle serves all absorptions, so an emitter still running from the previous one is
        // stopped before the handle is overwritten.
        if (absorbSpumeEmitter_) absorbSpumeEmitter_->stop();
        absorbSpumeEmitter_ = emitters.setup("trigonSpumeOutwards", {Opponent->getPosition(), own});
        absorbSpume_ = lifeline_.bind([this] {
            if (absorbSpumeEmitter_) absorbSpumeEmitter_->stop();
            absorbSpumeEmitter_.reset();
        });
        rt_.timer().setTimeout(absorbSpume_, 1);
        emitters.setup("trigonOutlineRipple", {probe->getPosition(), own});
    }
}

// ---- blows

std::optional<bool> Arena::attack(const std::string& direction) {
    // The reaction comes before the hit rule because it reads the hero's state as the blow found
    // her; the rule may then move her to another state.
    attackReaction(direction);
    if (const auto s = state) return s->onOpponentAttack(direction);
    return std::nullopt;
}

void Arena::attackReaction(const std::string& direction) {
    BloodOverlay->stopPulse();
    if (direction == "T") Camera->camera().doIncreasedShake(6, 0.4);
    const std::string& tri = Opponent->stateName();
    if (tri == "shootBeam") {
        Flicker->flickerAmbient(std::nullopt, 1);
        // After half a second the light returns to the beam's level of 0.2, but just when the
        // triangle is still shooting, so that a later state's light is left alone.
        beamDown_ = lifeline_.bind([this] {
            if (Opponent->stateName() == "shootBeam") Flicker->flickerAmbient(std::nullopt, 0.2);
        });
        rt_.timer().setTimeout(beamDown_, 0.5);
    } else if (tri == "skyStrikeDown") {
        Flicker->flickerAmbient(1.5, 1);
    } else {
        Flicker->flickerAmbient(0.5, 1);
    }
    if (Rezuze->stateName() == "dodge") {
        // The routine holds the dodge state weakly and checks that it is still current, so a
        // release armed for one dodge cannot cut short a later one. Until then hold keeps the hero
        // away; a "skyStrikeDown" blow takes 1 s instead of 0.3 s.
        std::weak_ptr<Combat_CombatantState> dodge = Rezuze->state();
        holdRelease_ = TimerRoutine([dodge] {
            if (auto d = dodge.lock(); d && d->isCurrent()) static_cast<Combat_RezuzeDodgeState&>(*d).hold = false;
        });
        rt_.timer().setTimeout(holdRelease_, tri == "skyStrikeDown" ? 1.0 : 0.3);
    }
    Flicker->flicker(0.2);
    DefendIcon->undodge();
}

// The order of the tests sets the outcome. Dodging is tested first and so beats all blows, "Mega"
// included. The shield stops just "L" and "R", so "T" and "Mega" pass through to a defending hero.
std::optional<bool> Arena::hitRezuze(const std::string& direction) {
    const std::string& hero = Rezuze->stateName();
    if (hero == "dodge") return std::nullopt;
    if (hero == "defend" && (direction == "L" || direction == "R")) {
        const CombatStatePtr shield = Rezuze->state();
        static_cast<Combat_RezuzeDefendState&>(*shield).block(direction);
        // The shield state is not cut off: it plays out its block and then goes to idle. The icon
        // is released here too, since the shield ends without waiting for the player to let go.
        shield->nextState = NextState(pressRules_->idleMaker());
        DefendIcon->onClickUp();
        return false;
    }
    if (direction == "Mega") {
        Rezuze->health = 0;
        rezuzeHealth->setHealth(0);
        // A blinking hero is not hit again, yet the blow took every heart:
        // she falls all the same.
        if (Rezuze->invincible) {
            enterDeathStage();
            return true;
        }
    }
    // The recover state is given the count before this hit is taken off. A blinking hero keeps her
    // state and her hearts, but the caller still hears true.
    if (!Rezuze->invincible) Rezuze->changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt_, Rezuze->health));
    return true;
}

void Arena::pressAttack() {
    if (deathStageSet()) return;
    pressRules_->attackPress();
}

void Arena::pressDefend() {
    if (deathStageSet()) return;
    // The dodge window is read at the moment of the press and handed to the press rules, so
    // whether it is open counts at that instant.
    pressRules_->defendPress(canDodge());
}

void Arena::releaseDefend() { pressRules_->defendRelease(); }

// ---------------------------------------------------------------- set-up

std::shared_ptr<Arena> GoldMasterBattle_start(Runtime& rt, std::optional<zorv::Colour> colour,
                                              const std::function<void(Arena&)>& setupCallback) {
    rt.loadPackage(Combat_Combatant::kPackage);
    rt.loadPackage("Fades");
    rt.loadPackage(kPackage);
    zorv::Engine& engine = rt.engine();
    engine.audio().loadSounds("QOV/trigon");
    engine.preloadSprite("lightning");
    auto shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    setFingerShadow(rt, shadow.get());

    auto arena = rt.keep(std::make_shared<Arena>(rt));
    // Runs before the three assignments below, so hooks and stage order set by the routine stand,
    // while return scenes or a colour set there are overwritten. The caller can still change those
    // on the returned arena before starting it.
    if (setupCallback) setupCallback(*arena);
    arena->victoryScene = rt.scene().name();
    arena->defeatScene = rt.scene().name();
    arena->triangleColour = colour;

    engine.audio().setMusicParam("triangleState", 2);
    // A cue that is already playing goes on without a break. The delayed start is kept in the
    // arena so that its destructor can cancel it.
    if (!engine.audio().isCueActive(kIntroCue)) {
        engine.audio().stopMusic();
        engine.audio().setMusicVolume(1);
        arena->introCue_ = TimerRoutine([&rt] { rt.engine().audio().beginMusicCue(kIntroCue); });
        rt.timer().setTimeout(arena->introCue_, 0);
    }
    if (zorv::Entity* debug = rt.scene().find("timeDebug")) {
        const double since = rt.currentTime();
        const std::string name = debug->name();
        // Looks the entity up by name on each tick instead of keeping the pointer, so the text may
        // leave the scene while the timer runs. snprintf cuts the text to the buffer's 64 bytes.
        arena->timeDebug_ = TimerRoutine([&rt, since, name] {
            char text[64];
            std::snprintf(text, sizeof text, "time: %f", rt.currentTime() - since);
            if (zorv::Entity* e = rt.scene().find(name)) e->setText(text);
        });
        rt.timer().setTimer(arena->timeDebug_, 0.2);
    }
    return arena;
}

namespace {

// Wraps a stage class as a maker, so that a stage is built when the arena enters it and not when
// the order is put together.
template <class S>
StageMaker maker() {
    return [](Arena& a) { return std::make_shared<S>(a); };
}

}  // namespace

// A colour scene gets four stages; other scene names match none of the tests and get three, going
// from the rally straight to the finale. BattleStage1 is itself a maker and needs no wrapping.
std::vector<StageMaker> stageOrderFor(const std::string& scene) {
    // Every boss scene opens with the intro and the rally, fights its colour
    // stage and closes with the finale.
    std::vector<StageMaker> order = {maker<IntroStage>(), BattleStage1};
    if (scene == "combatyellowgoldmaster") order.push_back(maker<BattleStage5>());
    if (scene == "combatpinkgoldmaster") order.push_back(maker<BattleStage3>());
    if (scene == "combatbluegoldmaster") order.push_back(maker<BattleStage4>());
    order.push_back(maker<BattleStage6>());
    return order;
}

// ---------------------------------------------------------------- IntroStage

IntroStage::IntroStage(Arena& a) : Stage(a) {
    // The manager must exist before start(), which arms the first step through manager().
    makeManager();
    RezuzeCanAttack(*this, arena);
    RezuzeCanDefend(*this, arena);
}

void IntroStage::start() {
    arena.callHook("onIntroStart");
    arena.Opponent->changeState(std::make_shared<TriangleIntroState>());
    // Each step arms the next, so the delays add up: glow at 2.386, move up at 2.386 + 0.214 =
    // 2.6, ripple at 11.9 and the next stage at 20.1.
    manager()->setNextAction("beatGlow", 2.386);
    if (arena.Rezuze->health <= 1) {
        // Remembers that the hint was shown, so that the last step withdraws it just in that case.
        healHint_ = true;
        arena.DefendIcon->indicateHeal();
    }
}

void IntroStage::stop() {
    // Pairs with "onIntroStart". The base call must stay, since it is what stops the manager and
    // with it the steps still pending.
    arena.callHook("onIntroEnd");
    Stage::stop();
}

void IntroStage::doAction(const std::string& action) {
    TriangleCombatant& tri = *arena.Opponent;
    Runtime& rt = arena.runtime();
    if (action == "beatGlow") {
        tri.startBeatGlow();
        manager()->setNextAction("moveUp", 0.214);
    } else if (action == "moveUp") {
        // The cast fails when the triangle has already left its intro state; the move is then
        // skipped and the cutscene still runs.
        if (auto* intro = dynamic_cast<TriangleIntroState*>(tri.state().get())) intro->moveUp();
        zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
        cutscenes.destroyThread("IntroStage");
        zorv::CutsceneThread& t = cutscenes.createThread("IntroStage");
        t.setCurrent("restoreTriangleBeam");
        t.addCurrent("introBackground");
        manager()->setNextAction("ripple", 9.3);
    } else if (action == "ripple") {
        sceneEmitters(rt).setup("trigonOutlineRipple", {tri.getPosition(), tri.getOrgColour()});
        manager()->setNextAction("nextStage", 8.2);
    } else if (action == "nextStage") {
        if (healHint_) arena.DefendIcon->unindicateHeal();
        healHint_ = false;
        // Has to stay the last call of the step: it stops this stage and makes the next one
        // current.
        arena.setNextState();
    }
}

// ---------------------------------------------------------------- VictoryStage

void VictoryStage::start() {
    Runtime& rt = arena.runtime();
    // This stage installs no rules and has no manager, so presses and blows do nothing and the end
    // of the cutscene alone leads out of it.
    arena.Opponent->stopColumnFollow();
    arena.Opponent->changeState(std::make_shared<TriangleHeartBeat>());
    rt.engine().audio().playEvent("QOV/trigon/powerdown");
    zorv::CutsceneThread& t = rt.scene().cutscenes().createThread("VictoryStage");
    Runtime* r = &rt;
    const std::string scene = arena.victoryScene;
    // Set before the cutscene begins, so its end cannot be missed. The routine copies the scene
    // name and holds the runtime, and so depends on neither the stage nor the arena.
    t.onDead = zorv::Fn<void()>([r, scene] { fadeToScene(*r, scene, "White"); });
    t.setCurrent("victory");
}

// ---------------------------------------------------------------- RezuzeDeathStage

RezuzeDeathStage::RezuzeDeathStage(Arena& a) : Stage(a) {}

// Cancels the pending scene switch if the stage goes away before its four seconds are up.
RezuzeDeathStage::~RezuzeDeathStage() { arena.runtime().timer().clearTimer(switch_); }

void RezuzeDeathStage::start() {
    Runtime& rt = arena.runtime();
    rt.scene().cutscenes().createThread("DeathFade").setCurrent("fadeInDeathOverlay");
    rt.engine().audio().fadeOutMusic();
    rt.engine().audio().playEvent("QOV/trigon/DFAimpact");
    rt.engine().takeScreenshotForSave();
    // Replaces the "defeated" that setNextState wrote on entering the previous stages. It stays,
    // because isFinal() makes the arena refuse later switches.
    rt.engine().persistence().root().set(kResultKey, "victory");
    Runtime* r = &rt;
    const std::string scene = arena.defeatScene;
    switch_ = TimerRoutine([r, scene] { r->engine().switchScene(scene); });
    rt.timer().setTimeout(switch_, 4);
}

// ---------------------------------------------------------------- registration

void registerGoldMasterBattle(GameRegistry& registry) {
    // The scene's projectile pool comes with the package.
    registry.addPackage(kPackage).onLoad = [](Runtime& rt) { outlineResources(rt); };
    // Passes the runtime alone, so the colour stays unset and start() leaves the triangle
    // untinted. Whoever constructs the arena this way still has to call start().
    registry.addConstructor<Arena>(kPackage, "GoldMasterBattle_start",
                                   [](Runtime& rt) { return GoldMasterBattle_start(rt); });
    registry.addConstructor<TriangleCombatant, std::string, std::string, std::string>(
        kPackage, "TriangleCombatant", [](Runtime& rt, std::string entity, std::string thread, std::string debug) {
            return std::make_shared<TriangleCombatant>(rt, std::move(entity), std::move(thread), std::move(debug));
        });
    registry.addConstructor<Song>(kPackage, "Song", [](Runtime& rt) { return std::make_shared<Song>(rt); });
}

}  // namespace lyrecast::goldmaster
