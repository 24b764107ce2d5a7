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

zorv::Value colourValue(const zorv::Colour& c) {
    zorv::Value v = zorv::Value::table();
    for (double x : {c.r, c.g, c.b, c.a}) v.asTable().push(zorv::Value(x));
    return v;
}

// The emitters started at a point and stopped half a second later.
void burst(Runtime& rt, const zorv::Vector3& at, std::optional<double> scale) {
    ParticleEmitters& emitters = sceneEmitters(rt);
    for (const char* name : {"SmashSparks", "SmashSpikes"}) {
        std::vector<EmitterArg> args{at};
        if (scale) args.emplace_back(*scale);
        EmitterPtr e = emitters.setup(name, std::move(args));
        rt.timer().setTimeout(TimerRoutine([e] { e->stop(); }), 0.5);
    }
}

}  // namespace

int attackPatternFor(int boneHealth) {
    if (boneHealth < 0 || boneHealth > 5) throw zorv::GameError("Invalid Bone health");
    return 6 - boneHealth;
}

// ------------------------------------------------------------------ sparks

BlockFX::BlockFX(Runtime& rt, std::string entity) : rt_(rt), entity_(std::move(entity)) {}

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
    : MeleeArena(rt, "Rezuze", "Bone"),
      Camera(std::make_unique<bone::BattleCamera>(rt)),
      AttackIcon(std::make_unique<bone::AttackIcon>(rt)),
      DefendIcon(std::make_unique<bone::DefendIcon>(rt)),
      BloodOverlay(std::make_unique<bone::BloodOverlay>(rt, "BloodOverlay", "BloodOverlay")),
      BlockFX(std::make_unique<bone::BlockFX>(rt)),
      rules(std::make_unique<melee::HeroPressRules>(rt, *Rezuze)) {
    rules->holdDodge = false;
    useIcons(*AttackIcon, *DefendIcon);
    Runtime* r = &rt;
    onBattleEnd = zorv::Fn<void()>([r] { fadeToScene(*r, kDefaultNextScene, "Black"); });
    zorv::CutsceneManager& cm = rt.scene().cutscenes();
    for (const char* action : {"BoneMoveDown", "BoneMoveDownFast"})
        zorv::actionElement(cm.action(action), "c").params.set("colour", colourValue(colour));
}

Arena::~Arena() = default;

void Arena::start(bool hit) {
    Runtime& rt = runtime();
    input->start();

    startHeroHearts();
    rezuzePhantom = std::make_unique<bone::Phantom>(rt, std::vector<std::string>{"RezuzePhantom"}, Rezuze->health);

    if (rt.engine().config().get("skeletonAnimation", false).boolOr(false)) {
        rt.scene().get("debugSkeleton").setAlpha(1);
        Opponent->debugAnimate = "debugSkeleton";
    }

    Opponent->health = kBoneHealth;
    Opponent->start(std::make_shared<BoneIdleState>());
    setBonePosition(*Opponent, "up");
    healthHud = std::make_unique<bone::HealthHud>(rt, "Bone", kBoneHealth);
    phantom = std::make_unique<bone::Phantom>(rt, std::vector<std::string>{"BonePhantom1", "BonePhantom2"},
                                              kBoneHealth);
    rt.scene().getAs<zorv::Phantom>("BonePhantom1").setBloodSettings(0.4, 2.5, 1);
    rt.scene().getAs<zorv::Phantom>("BonePhantom2").setBloodSettings(0.4, 4.5, 0);

    shadow = std::make_unique<bone::CombatShadow>(rt, "CombatShadowBone", "ShadowBone");
    rezuzeShadow = std::make_unique<bone::CombatShadow>(rt, "CombatShadowRezuze", "ShadowRezuze");
    hookCombatants();
    Camera->start();
    BlockFX->start();
    Combat_ButtonPositions(rt).start();

    if (hit)
        Rezuze->start(std::make_shared<Combat_RezuzeHitRecoverState>(rt, 2));
    else
        Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(rt));

    updateMusicParam();
    rt.engine().audio().beginMusicCue(kCue);
}

void Arena::updateMusicParam() {
    runtime().engine().audio().setMusicParam("attackPattern", attackPatternFor(Opponent->health));
}

void Arena::startStage(int index) {
    stateIndex = index;
    setState(makeStage(index, *this));
}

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
    const int index = stateIndex;
    std::weak_ptr<Arena> self = std::static_pointer_cast<Arena>(make(rt));
    rt.timer().setTimeout(TimerRoutine([self, easy, index] {
                              const auto a = self.lock();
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

void Arena::onRezuzeState(Combat_Combatant&, const CombatStatePtr& state) {
    if (state->name == "dodge") {
        rezuzeShadow->hide();
        DefendIcon->hide();
    } else {
        rezuzeShadow->show();
        DefendIcon->show();
    }
    // Her phantom does nothing in this family: it is not told.
    if (state->name == "recover" && woundHero(nullptr)) setState(std::make_shared<RezuzeDeathStage>(*this));
}

void Arena::onOpponentState(Combat_Combatant&, const CombatStatePtr& state) {
    const std::string& name = state->name;
    if (name == "walkUp" && static_cast<BoneWalkUp&>(*state).endPattern) setNextState();
    if (name == "walkDown") DefendIcon->show();
    if (name == "attack" || name == "attackLR")
        BloodOverlay->pulse();
    else
        BloodOverlay->stopPulse();
    if (name == "minorRecover" || name == "collapse") {
        woundOpponent(*healthHud, *phantom);
        bloodMark(kSheet);
    }
    if (name == "attack") DefendIcon->dodge();
    if (name == "minorRecover")
        shadow->hide();
    else
        shadow->show();
}

void Arena::onOpponentStrike(Combat_Combatant&, const std::string& direction) {
    BloodOverlay->stopPulse();
    if (direction == "T" && Rezuze->stateName() == "defend") mainCamera(runtime()).doIncreasedShake(3, 0.6);
    DefendIcon->undodge();
}

// ------------------------------------------------------------- stage rules

BoneStage::BoneStage(Arena& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {}

void BoneStage::onUserStartAttack() {
    Combat_Combatant& b = bone();
    auto* attack = stateAs<BoneAttackState>(b, "attack");
    if (attack && attack->isVulnerable()) {
        arena_.Rezuze->changeState(std::make_shared<Combat_RezuzeAttackState>(arena_.runtime(), "R", false));
        return;
    }
    arena_.rules->attackPress();
}

void BoneStage::onUserStartDefend() { arena_.rules->defendPress(arena_.canDodge()); }
void BoneStage::onUserStopDefend() { arena_.rules->defendRelease(); }

void BoneStage::onOpponentAttack(Combat_Combatant&, const std::string& direction) {
    Runtime& rt = arena_.runtime();
    Combat_Combatant& hero = *arena_.Rezuze;
    const CombatStatePtr state = hero.state();
    const std::string name = state ? state->name : std::string();
    if (name == "defend" && direction != "T") {
        static_cast<Combat_RezuzeDefendState&>(*state).block(direction);
        state->nextState = NextState(arena_.rules->idleMaker());
        arena_.DefendIcon->onClickUp();
        onAttackBlocked(direction);
    } else if (direction == "T") {
        if (name == "dodge") {
            onDodgedChargeAttack();
        } else if (!hero.invincible) {
            hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt, hero.health));
            if (auto* attack = stateAs<BoneAttackState>(bone(), "attack")) attack->recover();
        }
    } else if (!hero.invincible) {
        hero.changeState(std::make_shared<Combat_RezuzeHitRecoverState>(rt, hero.health));
    }
    if (hero.stateName() != "dodge" && !hero.invincible)
        burst(rt, hero.getPosition() + zorv::Vector3{2, 14, 0}, std::nullopt);
}

void BoneStage::onRezuzeAttack(Combat_Combatant&, const std::string& direction) {
    Combat_Combatant& b = bone();
    if (!boneIsDown(b)) return;
    if (didHitBone(b, direction)) {
        actions.stop();
        hitBone(arena_);
        return;
    }
    const std::string& name = b.stateName();
    if (name != "walkDown" && name != "minorRecover") arena_.BlockFX->block();
}

CombatStatePtr BoneStage::walkBack(bool taunt) {
    if (taunt) actions.setNextAction("taunt", 1.0);
    return std::make_shared<BoneWalkUp>();
}

bool BoneStage::strikeAction(const std::string& action, const CombatStateMaker& back, bool taunt, bool dazed) {
    Combat_Combatant& b = bone();
    auto* attack = stateAs<BoneAttackState>(b, "attack");
    if (action == "chargedAttack") {
        if (attack) {
            attack->attack(false);
            attack->nextState = NextState(back);
        }
        return true;
    }
    if (action != "recover") return false;
    if (attack) {
        attack->recover();
        attack->nextState = NextState(back);
    } else if (auto* open = dazed ? stateAs<BoneVulnerable>(b, "vulnerable") : nullptr) {
        open->recover();
        open->nextState = NextState(back);
    } else {
        b.changeState(walkBack(taunt));
    }
    return true;
}

bool didHitBone(Combat_Combatant& bone, const std::string&) {
    if (!boneIsDown(bone)) return false;
    if (bone.stateName() == "vulnerable") return true;
    auto* attack = stateAs<BoneAttackState>(bone, "attack");
    return attack && attack->isVulnerable();
}

void hitBone(Arena& arena) {
    Combat_Combatant& bone = *arena.Opponent;
    if (bone.health > 1) {
        auto wound = std::make_shared<BoneRecoverHitState>(arena.runtime().random().unit());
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

// ------------------------------------------------------------ chain stages

ChainAttackStage::ChainAttackStage(Arena& arena, int count) : BoneStage(arena), chainCount(count) {
    swingMaker_ = whileAlive<BoneLRAttackState>([this] { return swing(); });
    walkBackMaker_ = whileAlive<BoneWalkUp>([this] { return walkBack(true); });
    release_ = lifeline_.bind([this] { release(); });
}

void ChainAttackStage::start() { actions.setNextAction("taunt", 0.8); }

void ChainAttackStage::doAction(const std::string& action) {
    Combat_Combatant& b = bone();
    if (action == "taunt") {
        actions.setNextAction("walkDown", tauntTime());
        b.changeState(std::make_shared<BoneTaunt>(chainCount));
    } else if (action == "walkDown") {
        attackIndex = 1;
        auto walk = std::make_shared<BoneWalkDown>();
        walk->nextState = NextState(swingMaker_);
        b.changeState(walk);
    } else if (action == "recover") {
        if (auto* dazed = stateAs<BoneVulnerable>(b, "vulnerable")) {
            dazed->recover();
            dazed->nextState = NextState(walkBackMaker_);
        } else {
            b.changeState(walkBack(true));
        }
    }
}

CombatStatePtr ChainAttackStage::swing() {
    stageTimeout(release_, attackIndex <= 1 ? 0.7 : 2.0);
    return std::make_shared<BoneLRAttackState>();
}

void ChainAttackStage::release() {
    if (auto* attack = stateAs<BoneLRAttackState>(bone(), "attackLR")) {
        attack->attack();
        attack->nextState = NextState(attackIndex < chainCount ? swingMaker_ : walkBackMaker_);
    }
    ++attackIndex;
}

void ChainAttackStage::onAttackBlocked(const std::string&) {
    auto* attack = stateAs<BoneLRAttackState>(bone(), "attackLR");
    if (!attack) return;
    attack->shouldBounce(true);
    if (attackIndex - 1 == chainCount) {
        actions.setNextAction("recover", 3.0);
        attack->doEarlyExit();
        attack->nextState = NextState(CombatStatePtr(std::make_shared<BoneVulnerable>(true, true)));
    }
}

std::shared_ptr<MeleeStage> BattleStage1(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 1); }
std::shared_ptr<MeleeStage> BattleStage2(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 2); }
std::shared_ptr<MeleeStage> BattleStage3(Arena& arena) { return std::make_shared<ChainAttackStage>(arena, 3); }

// ---------------------------------------------------------------- stage 4

BattleStage4::BattleStage4(Arena& arena) : BoneStage(arena) {
    walkBackMaker_ = CombatStateMaker([] { return std::make_shared<BoneWalkUp>(); });
}

void BattleStage4::start() { actions.setNextAction("startChargedAttack", 0.8); }

void BattleStage4::doAction(const std::string& action) {
    Combat_Combatant& b = bone();
    if (action == "startChargedAttack") {
        actions.setNextAction("chargedAttack", 3.0);
        b.changeState(std::make_shared<BoneAttackState>());
    } else {
        strikeAction(action, walkBackMaker_, false, true);
    }
}

void BattleStage4::onDodgedChargeAttack() { actions.setNextAction("recover", 4.0); }

// ---------------------------------------------------------------- stage 5

BattleStage5::BattleStage5(Arena& arena) : ChainAttackStage(arena, 2) {}

void BattleStage5::doAction(const std::string& action) {
    if (!strikeAction(action, walkBackMaker_, true, false)) ChainAttackStage::doAction(action);
}

void BattleStage5::onAttackBlocked(const std::string&) {
    auto* attack = stateAs<BoneLRAttackState>(bone(), "attackLR");
    if (!attack) return;
    attack->shouldBounce(true);
    if (attackIndex - 1 != chainCount) return;
    auto up = std::make_shared<BoneWalkUp>();
    up->endPattern = false;
    up->nextState = NextState(whileAlive<BoneAttackState>([this]() -> CombatStatePtr {
        actions.setNextAction("chargedAttack", 3.0);
        return std::make_shared<BoneAttackState>();
    }));
    attack->nextState = NextState(CombatStatePtr(up));
}

void BattleStage5::onDodgedChargeAttack() { actions.setNextAction("recover", 4.0); }

// ------------------------------------------------------- stage 6: the kill

BattleStage6::BattleStage6(Arena& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {}

void BattleStage6::start() { arena_.Opponent->changeState(std::make_shared<BoneFinalVulnerable>()); }

void BattleStage6::onUserStartAttack() {
    Combat_Combatant& hero = *arena_.Rezuze;
    if (hero.stateName() == "attackT" || killedBone || struck_) return;
    hero.changeState(std::make_shared<Combat_RezuzeChargedAttackState>(arena_.runtime(), false));
}

void BattleStage6::onUserStopAttack() {
    Combat_Combatant& hero = *arena_.Rezuze;
    if (hero.stateName() == "attackT") static_cast<Combat_RezuzeChargedAttackState&>(*hero.state()).attack();
}

void BattleStage6::onUserStartDefend() { arena_.rules->defendPress(arena_.canDodge()); }
void BattleStage6::onUserStopDefend() { arena_.rules->defendRelease(); }

void BattleStage6::onRezuzeChargeAttack() {
    if (struck_) return;
    struck_ = true;
    Runtime& rt = arena_.runtime();
    const zorv::Vector3 at = arena_.Rezuze->getPosition() + zorv::Vector3{8, 18, 0};
    sceneEmitters(rt).setup("SmashBlood", {at});
    sceneEmitters(rt).setup("SmashFinal", {at});
    auto collapse = std::make_shared<BoneCollapseFromHitState>(rt.random().unit());
    Arena* arena = &arena_;
    collapse->nextState = NextState(CombatStateMaker([this, arena, life = lifeToken()]() -> CombatStatePtr {
        if (life.lock()) {
            killedBone = true;
            stageTimeout(TimerRoutine([arena] {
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

RezuzeDeathStage::RezuzeDeathStage(Arena& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {}

void RezuzeDeathStage::start() {
    Combat_Combatant& bone = *arena_.Opponent;
    auto victory = std::make_shared<BoneVictoryState>();
    victory->onDone = lifeline_.bind([this, life = lifeToken()] {
        if (life.lock()) afterVictoryPose();
    });
    if (bone.state())
        bone.state()->nextState = NextState(CombatStatePtr(victory));
    else
        bone.changeState(victory);
}

// One-shot: a switch that takes longer than the timer does not run the end
// routine a second time.
void RezuzeDeathStage::afterVictoryPose() {
    Runtime& rt = arena_.runtime();
    rt.scene().cutscenes().createThread("DeathFade").setCurrent("fadeInDeathOverlay");
    rt.engine().audio().stopAllEvents();
    rt.engine().audio().fadeOutMusic();
    Arena* arena = &arena_;
    stageTimeout(TimerRoutine([arena] {
                     setResult(arena->runtime(), "defeat");
                     safeCall(arena->onBattleEnd);
                 }),
                 kEndAfter);
}

// ------------------------------------------------------------ constructors

std::shared_ptr<MeleeStage> makeStage(int index, Arena& arena) {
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
    rt.engine().persistence().commonVolatile().set("resetMusic", false);
    const zorv::Value hit = rt.engine().persistence().root().get(kInitiallyHitKey);
    auto arena = Arena::make(rt, options.colour);
    arena->stateDelay = options.stageDelay;
    arena->easyMode = options.easyMode;
    if (options.onBattleEnd) arena->onBattleEnd = options.onBattleEnd;
    arena->start(hit.boolOr(true));
    if (options.easyMode == false)
        arena->setRandomState();
    else
        arena->startStage(options.stageIndex);
}

void bonesoldierbattle_start(Runtime& rt, const BattleOptions& options) {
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
    main.stop();
    Runtime* r = &rt;
    rt.timer().setTimeout(TimerRoutine([r, options] {
                              if (zorv::CutsceneThread* t = r->scene().cutscenes().thread("main")) t->play();
                              BattleOptions o = options;
                              battleStart(*r, o);
                          }),
                          2.0);
}

}  // namespace lyrecast::bone
