/*
 * Runs the bone-soldier duel from scene set-up to the saved result. bonesoldierbattle_start
 * prepares the scene and, after a delay, battleStart builds the arena, copies the options into it
 * and sets the first stage. Patterns then follow one another through setNextState, at random or in
 * a short easy cycle, with kBonePattern giving the shared stages their rules and timings. A hit on
 * the last heart opens stage 6, where a charged attack by the hero kills the soldier. That stage
 * and the death stage both write the result and then call onBattleEnd, which leads out of the
 * scene.
 */
#include "game/combat/bonesoldier/BoneSoldierBattle.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Config.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/adventure/AdventureSetup.h"
#include "game/adventure/TouchShadow.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/bonesoldier/BoneStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::bone {

namespace {

zorv::Camera& mainCamera(Runtime& rt) { return rt.scene().getAs<zorv::Camera>("MainCamera"); }

void setResult(Runtime& rt, const char* result) { rt.engine().persistence().root().set(kResultKey, result); }

// The components are pushed in the order red, green, blue, alpha, and a reader of the table has to
// rely on that order.
zorv::Value colourValue(const zorv::Colour& c) {
    zorv::Value v = zorv::Value::table();
    for (double x : {c.r, c.g, c.b, c.a}) v.asTable().push(zorv::Value(x));
    return v;
}

// The emitters started at a point and stopped half a second later.
void burst(Runtime& rt, const zorv::Vector3& at, std::optional<double> scale) {
    ParticleEmitters& emitters = sceneEmitters(rt);
    for (const char* name : {"SmashSparks", "SmashSpikes"}) {
        // Without a scale the emitter gets the point as its only argument, so its own default size
        // applies.
        std::vector<EmitterArg> args{at};
        if (scale) args.emplace_back(*scale);
        EmitterPtr e = emitters.setup(name, std::move(args));
        // The routine holds its own copy of the emitter pointer, which keeps it valid until the
        // stop half a second later.
        rt.timer().setTimeout(TimerRoutine([e] { e->stop(); }), 0.5);
    }
}

}  // namespace

int attackPatternFor(int boneHealth) { return melee::attackPatternFor(boneHealth, "Bone"); }

// ------------------------------------------------------------------ sparks

BlockFX::BlockFX(Runtime& rt, std::string entity) : rt_(rt), entity_(std::move(entity)) {}

// The sparks are scattered around a point beside the sprite: x lies between -5.5 and -1.5 and y
// between 13 and 17 from its position. The two draws are separate statements, which fixes their
// order in the random sequence.
void BlockFX::block() {
    zorv::Entity& fx = rt_.scene().get(entity_);
    fx.setAnimation(kSheet, "blockedfx");
    zorv::Random& random = rt_.random();
    const double dx = -3.5 + random.randFloat(-2, 2);
    const double dy = 15 + random.randFloat(-2, 2);
    burst(rt_, fx.getPosition() + zorv::Vector3{dx, dy, 0}, 0.65);
}

// ------------------------------------------------------------------- arena

Arena::Arena(Runtime& rt, const zorv::Colour& colour)
    : MeleeFamilyArena(rt, kBone), BlockFX(std::make_unique<bone::BlockFX>(rt)) {
    rules->holdDodge = false;
    Runtime* r = &rt;
    // This is the default ending; battleStart replaces it when the options bring their own.
    onBattleEnd = zorv::Fn<void()>([r] { fadeToScene(*r, kDefaultNextScene, "Black"); });
    zorv::CutsceneManager& cm = rt.scene().cutscenes();
    // The colour is written into the parameters of both walk-down actions here, before a stage can
    // start either walk.
    for (const char* action : {"BoneMoveDown", "BoneMoveDownFast"})
        zorv::actionElement(cm.action(action), "c").params.set("colour", colourValue(colour));
}

// The hero is hooked before she starts: her opening wound is reported.
void Arena::start(bool hit) {
    Runtime& rt = runtime();
    input->start();
    startHero();

    if (rt.engine().config().get("skeletonAnimation", false).boolOr(false)) {
        rt.scene().get("debugSkeleton").setAlpha(1);
        Opponent->debugAnimate = "debugSkeleton";
    }

    startOpponent(std::make_shared<BoneIdleState>());
    rt.scene().getAs<zorv::Phantom>("BonePhantom1").setBloodSettings(0.4, 2.5, 1);
    rt.scene().getAs<zorv::Phantom>("BonePhantom2").setBloodSettings(0.4, 4.5, 0);
    startPieces();

    // The opening wound passes the number 2, while the strike rule passes the hero's current
    // health to the same state.
    if (hit)
        Rezuze->start(std::make_shared<Combat_RezuzeHitRecoverState>(rt, 2));
    else
        Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(rt));
    startMusic();
}

// Recording the index here keeps it in step with the stage that runs, whoever chose it: the easy
// cycle, a random draw, the options or the final blow.
void Arena::startStage(int index) {
    stateIndex = index;
    setState(makeStage(index, *this));
}

// In easy mode the index alternates: 1 goes to 2, and 2 becomes 3 and wraps to 1. Otherwise the
// counted index has no effect, because setRandomState draws a new one and startStage stores it.
// The same stage can therefore come twice in a row.
void Arena::setNextState() {
    ++stateIndex;
    if (easyMode == true && stateIndex > 2) stateIndex = 1;
    const bool easy = easyMode == true;
    Runtime& rt = runtime();
    if (!stateDelay) {
        if (easy)
            startStage(stateIndex);
        else
            setRandomState();
        return;
    }
    // The stage number is fixed now and carried into the routine, so a change of stateIndex during
    // the delay does not alter which stage starts.
    const int index = stateIndex;
    std::weak_ptr<Arena> self = std::static_pointer_cast<Arena>(make(rt));
    rt.timer().setTimeout(TimerRoutine([self, easy, index] {
                              const auto a = self.lock();
                              // If the arena is gone when the delay runs out, no stage is started.
                              if (!a) return;
                              if (easy)
                                  a->startStage(index);
                              else
                                  a->setRandomState();
                          }),
                          *stateDelay);
}

// A whole number from 1 to 5: an exact draw of the upper bound cannot give
// the final blow.
void Arena::setRandomState() { startStage(runtime().random().randInt(1, 5)); }

// Her phantom does nothing in this family (bone::Phantom shows nothing).
std::shared_ptr<MeleeStage> Arena::deathStage() { return std::make_shared<RezuzeDeathStage>(*this); }

// ------------------------------------------------------------- stage rules

void RezuzeCanAttack(MeleeStage& stage, Arena& arena) {
    // The routine captures the arena and looks up the soldier's state at the moment of the press.
    // While the charged strike is open, a press becomes a side swing at once; at other times it
    // follows the shared press rule.
    Arena* a = &arena;
    stage.installed.startAttack = zorv::Fn<void()>([a] {
        auto* attack = stateAs<BoneAttackState>(*a->Opponent, "attack");
        if (attack && attack->isVulnerable()) {
            a->Rezuze->changeState(std::make_shared<Combat_RezuzeAttackState>(a->runtime(), "R", false));
            return;
        }
        a->rules->attackPress();
    });
}

void RezuzeCanDefend(MeleeStage& stage, Arena& arena) { melee::canDefend(stage, arena); }

// Decides a strike by its direction. A side strike is stopped by a shield, and otherwise wounds. A
// top strike goes past the shield and is escaped only by a dodge. Invincibility prevents the wound
// in both cases, and for a top strike it also leaves the soldier without the recover() call.
void BoneCanHitRezuze(MeleeStage& stage, Arena& arena) {
    melee::installStrikeRule(stage, arena, [](MeleeStage& s, Arena& a, Combat_Combatant& bone, const std::string& d) {
        Runtime& rt = a.runtime();
        Combat_Combatant& hero = *a.Rezuze;
        // This copy keeps the hero's state alive while the block is played and its next state is
        // set, even if a call below were to replace it.
        const CombatStatePtr state = hero.state();
        Combat_RezuzeDefendState* shield = melee::heroShield(hero);
        if (shield && d != "T") {
            shield->block(d);
            state->nextState = NextState(a.rules->idleMaker());
            // The shield's icon is released as if the player had let go, so one press does not go
            // on to block the next strike.
            a.DefendIcon->onClickUp();
            s.onAttackBlocked(d);
        } else if (d == "T") {
            if (hero.stateName() == "dodge") {
                s.onDodgedChargeAttack();
            } else if (!hero.invincible) {
                hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt, hero.health));
                if (auto* attack = stateAs<BoneAttackState>(bone, "attack")) attack->recover();
            }
        } else if (!hero.invincible) {
            hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt, hero.health));
        }
        // The test reads the hero as the branches above left her, not as she was when the strike
        // arrived. A blocked strike gives sparks too, since a shield is neither a dodge nor
        // invincibility.
        if (hero.stateName() != "dodge" && !hero.invincible)
            burst(rt, hero.getPosition() + zorv::Vector3{2, 14, 0}, std::nullopt);
    });
}

// The direction plays no part, as this opponent has no shield. Being down comes first: a dazed or
// open soldier out of reach cannot be hit.
bool didHitBone(Combat_Combatant& bone, const std::string&) {
    if (!isDown(kBone, bone)) return false;
    if (bone.stateName() == "vulnerable") return true;
    auto* attack = stateAs<BoneAttackState>(bone, "attack");
    return attack && attack->isVulnerable();
}

void hitBone(Arena& arena) {
    Combat_Combatant& bone = *arena.Opponent;
    // Health is read before the wound. At 2 the soldier is wounded and walks back up; at 1 no
    // wound state is entered, and stage 6 takes over to wait for the charged attack.
    if (bone.health > 1) {
        auto wound = std::make_shared<BoneRecoverHitState>(arena.runtime().random().unit());
        // Unlike the bear's, this walk-up is built together with the wound and handed over as a
        // finished state.
        wound->nextState = NextState(CombatStatePtr(std::make_shared<BoneWalkUp>(true)));
        bone.changeState(wound);
    } else {
        arena.startStage(6);
    }
    rezuzeSmashParticles(arena, true);
}

void rezuzeSmashParticles(Arena& arena, bool blood) {
    Runtime& rt = arena.runtime();
    const zorv::Vector3 at = arena.Rezuze->getPosition() + zorv::Vector3{8, 18, 0};
    if (blood) sceneEmitters(rt).setup("SmashBlood", {at});
    burst(rt, at, std::nullopt);
}

// ------------------------------------------------------- the cycle's stages

namespace {

// There is no shield to raise, so a failed swing only shows the block effect. It is left out while
// the soldier walks down or recovers from a wound.
void parry(Arena& arena, Combat_Combatant& bone, const std::string&, bool) {
    const std::string& name = bone.stateName();
    if (name != "walkDown" && name != "minorRecover") arena.BlockFX->block();
}

}  // namespace

// The same row as the bear's with other values: the daze lasts 3.0 s instead of 1.0, a later
// strike comes after 2.0 s instead of 0.5, and rechargeAfter is empty where the bear has 2.0.
const MeleePattern<Arena> kBonePattern{
    .canAttack = &RezuzeCanAttack, .canDefend = &RezuzeCanDefend, .canHit = &BoneCanHitRezuze,
    .didHit = &didHitBone, .hit = &hitBone, .parry = &parry, .dazed = &newState<BoneVulnerable, true, true>,
    .walkDownAfter = 0.0, .walkDownPerStrike = 1.8, .chargeChainWalkDownAfter = 3.0,
    .firstStrikeAfter = 0.7, .nextStrikeAfter = 2.0, .dazedFor = 3.0,
    .dazedEarlyExit = true, .walkBackWithoutStrike = false, .rechargeAfter = std::nullopt,
};

using ChainAttackStage = MeleeChainStage<Arena, kBone, kBonePattern>;

std::shared_ptr<MeleeStage> BattleStage1(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 1); }
std::shared_ptr<MeleeStage> BattleStage2(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 2); }
std::shared_ptr<MeleeStage> BattleStage3(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 3); }

// ------------------------------------------------------- stage 6: the kill

BattleStage6::BattleStage6(Arena& arena) : FamilyStage(arena) { RezuzeCanDefend(*this, arena); }

// The constructor installs only the defend rule. Attack presses reach the overrides below instead,
// so in this stage a press charges an attack and never makes a side swing.
void BattleStage6::start() { arena_.Opponent->changeState(std::make_shared<BoneFinalVulnerable>()); }

void BattleStage6::onUserStartAttack() {
    Combat_Combatant& hero = *arena_.Rezuze;
    // A press is ignored while a charge is under way and once the final blow has landed. struck_
    // covers the time from the blow on, and killedBone is set later, when the collapse ends.
    if (hero.stateName() == "attackT" || killedBone || struck_) return;
    hero.changeState(std::make_shared<Combat_RezuzeChargedAttackState>(arena_.runtime(), false));
}

void BattleStage6::onUserStopAttack() {
    Combat_Combatant& hero = *arena_.Rezuze;
    // The cast relies on the name "attackT" belonging to the charged attack state, so the name has
    // to be tested first.
    if (hero.stateName() == "attackT") static_cast<Combat_RezuzeChargedAttackState&>(*hero.state()).attack();
}

// Called when the charged attack connects. struck_ lets the first blow through and drops later
// ones, so the collapse and the ending timer are set up once.
void BattleStage6::onRezuzeChargeAttack() {
    if (struck_) return;
    struck_ = true;
    Runtime& rt = arena_.runtime();
    const zorv::Vector3 at = arena_.Rezuze->getPosition() + zorv::Vector3{8, 18, 0};
    sceneEmitters(rt).setup("SmashBlood", {at});
    sceneEmitters(rt).setup("SmashFinal", {at});
    auto collapse = std::make_shared<BoneCollapseFromHitState>(rt.random().unit());
    Arena* arena = &arena_;
    // The collapse can outlast the stage, so the token is tested before its members are used.
    // Without the stage the soldier still ends in the killed state, but no result is written.
    collapse->nextState = NextState(CombatStateMaker([this, arena, life = lifeToken()]() -> CombatStatePtr {
        if (life.lock()) {
            killedBone = true;
            stageTimeout(TimerRoutine([arena] {
                             // The result goes in before onBattleEnd, which may start leaving the
                             // scene.
                             setResult(arena->runtime(), "victory");
                             safeCall(arena->onBattleEnd);
                         }),
                         kEndAfter);
        }
        return std::make_shared<BoneKilledState>();
    }));
    arena_.Opponent->changeState(collapse);
}

// -------------------------------------------------------------- the fall

void RezuzeDeathStage::start() {
    Combat_Combatant& bone = *arena_.Opponent;
    auto victory = std::make_shared<BoneVictoryState>();
    // The callback is in place before the pose can start, so its end cannot be missed.
    victory->onDone = lifeline_.bind([this, life = lifeToken()] {
        if (life.lock()) afterVictoryPose();
    });
    // A soldier in the middle of a strike or walk finishes it first, and the pose replaces
    // whatever was to follow. One without a state takes the pose immediately.
    if (bone.state())
        bone.state()->nextState = NextState(CombatStatePtr(victory));
    else
        bone.changeState(victory);
}

// One-shot: a switch that takes longer than the timer does not run the end
// routine a second time.
void RezuzeDeathStage::afterVictoryPose() {
    // The fade begins with the timer, so it has kEndAfter seconds before the result is written and
    // the scene is left.
    melee::deathFade(arena_.runtime());
    Arena* arena = &arena_;
    stageTimeout(TimerRoutine([arena] {
                     setResult(arena->runtime(), "defeat");
                     safeCall(arena->onBattleEnd);
                 }),
                 kEndAfter);
}

// ------------------------------------------------------------ constructors

std::shared_ptr<MeleeStage> makeStage(int index, Arena& arena) {
    // The number may come straight from the options, so a stageIndex of 0 or 7 ends in the error
    // and not in a silent default.
    switch (index) {
        case 1: return BattleStage1(arena);
        case 2: return BattleStage2(arena);
        case 3: return BattleStage3(arena);
        case 4: return std::make_shared<BattleStage4>(arena);
        case 5: return std::make_shared<BattleStage5>(arena);
        case 6: return std::make_shared<BattleStage6>(arena);
        default: throw zorv::GameError("no bone-soldier stage " + std::to_string(index) + " (1 to 6)");
    }
}

// ----------------------------------------------------------------- set-up

void battleStart(Runtime& rt, const BattleOptions& options) {
    rt.scene().get("Bone").setAnimationLoop(true);
    zorv::Camera& camera = mainCamera(rt);
    camera.start();
    camera.stopUserControl();
    camera.stopRubberband();
    // The music is carried over at the next switch (the flag in common, not
    // the volatile one the other duels write).
    rt.engine().persistence().common().set(zorv::kResetMusicKey, false);
    // An unset flag counts as true, so unless the save says otherwise the hero starts with the
    // opening wound.
    const zorv::Value hit = rt.engine().persistence().root().get(kInitiallyHitKey);
    auto arena = Arena::make(rt, options.colour);
    // The options are copied in before the first stage is set, because setNextState reads the
    // delay and the mode when a pattern ends.
    arena->stateDelay = options.stageDelay;
    arena->easyMode = options.easyMode;
    if (options.onBattleEnd) arena->onBattleEnd = options.onBattleEnd;
    arena->start(hit.boolOr(true));
    // The first stage is set only after arena->start(), since a stage acts on combatants that
    // already have their states.
    if (options.easyMode == false)
        arena->setRandomState();
    else
        arena->startStage(options.stageIndex);
}

void bonesoldierbattle_start(Runtime& rt, const BattleOptions& options) {
    // The packages are loaded first, as the fade and the objects set up below may draw on them.
    rt.loadPackage("Combat");
    rt.loadPackage(kFadesPackage);
    setClearColour(rt.engine(), {131, 150, 133, 255});
    mainCamera(rt).setCurrentCamera();
    ParticleEmitters& emitters = sceneEmitters(rt);
    emitters.setup("TrigonCycloneBack", {zorv::Vector3{-100, 0, 23}, zorv::Vector3{100, 90, 0}});
    emitters.setup("TrigonCyclone", {zorv::Vector3{70, -10, -10.5}, zorv::Vector3{120, -30, 0}});
    auto shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    setFingerShadow(rt, shadow.get());
    zorv::CutsceneThread& main = rt.scene().cutscenes().createThread("main");
    Fades_quickFromBlack(rt, main);
    // The fade is queued on the thread but held back; the timer below plays it just before the
    // battle starts.
    main.stop();
    Runtime* r = &rt;
    // The options are captured by copy because the caller's reference may be gone after two
    // seconds. The thread is looked up again by name for the same reason, and the battle starts
    // even if it is no longer there.
    rt.timer().setTimeout(TimerRoutine([r, options] {
                              if (zorv::CutsceneThread* t = r->scene().cutscenes().thread("main")) t->play();
                              BattleOptions o = options;
                              battleStart(*r, o);
                          }),
                          2.0);
}

}  // namespace lyrecast::bone
