#include "game/combat/wolf/WolfBattle.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/adventure/TouchShadow.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/wolf/WolfStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::wolfbattle {

namespace {

zorv::Camera& mainCamera(Runtime& rt) { return rt.scene().getAs<zorv::Camera>("MainCamera"); }

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

WolfIdleState* idleWolf(Combat_Combatant& wolf) {
    return wolf.stateName() == "idle" ? static_cast<WolfIdleState*>(wolf.state().get()) : nullptr;
}

}  // namespace

int attackPatternFor(int wolfHealth) {
    if (wolfHealth < 0 || wolfHealth > 5) throw zorv::GameError("Invalid Wolf health");
    return 6 - wolfHealth;
}

// ------------------------------------------------------------------- arena

Arena::Arena(Runtime& rt)
    : MeleeArena(rt, "Rezuze", "Wolf"),
      Camera(std::make_unique<wolf::BattleCamera>(rt)),
      AttackIcon(std::make_unique<wolf::AttackIcon>(rt)),
      DefendIcon(std::make_unique<wolf::DefendIcon>(rt)),
      BloodOverlay(std::make_unique<wolf::BloodOverlay>(rt, "BloodOverlay", "BloodOverlay")),
      rules(std::make_unique<melee::HeroPressRules>(rt, *Rezuze)) {
    useIcons(*AttackIcon, *DefendIcon);
}

Arena::~Arena() = default;

void Arena::start() {
    Runtime& rt = runtime();
    input->start();
    Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(rt));
    Opponent->start(std::make_shared<WolfIdleState>());

    Opponent->health = kWolfHealth;
    healthHud = std::make_unique<wolf::HealthHud>(rt, "Wolf", kWolfHealth);
    phantom = std::make_unique<wolf::Phantom>(rt, "WolfPhantom", kWolfHealth);
    startHeroHearts();
    rezuzePhantom = std::make_unique<wolf::Phantom>(rt, "RezuzePhantom", Rezuze->health);
    shadow = std::make_unique<wolf::CombatShadow>(rt, "CombatShadowWolf", "ShadowWolf");
    rezuzeShadow = std::make_unique<wolf::CombatShadow>(rt, "CombatShadowRezuze", "ShadowRezuze");

    hookCombatants();
    Camera->start();
    Combat_ButtonPositions(rt).start();

    updateMusicParam();
    rt.engine().audio().beginMusicCue(kCue);
}

void Arena::updateMusicParam() {
    runtime().engine().audio().setMusicParam("attackPattern", attackPatternFor(Opponent->health));
}

void Arena::setNextState() { setState(std::make_shared<BattleStage1>(*this)); }

void Arena::onRezuzeState(Combat_Combatant&, const CombatStatePtr& state) {
    rezuzeShadow->show();
    DefendIcon->show();
    if (state->name == "mauled") {
        static_cast<Combat_RezuzeMauledState&>(*state).onMaulCycle =
            zorv::Slot<void()>(lifeline_.bind([this] { onMaulCycle(); }));
        Camera->setMauling(true);
        AttackIcon->flash();
        DefendIcon->flash();
    } else if (state->name == "maulRecover") {
        mainCamera(runtime()).doIncreasedShake(4, 0.4);
        Camera->setMauling(false);
        AttackIcon->unflash();
        DefendIcon->unflash();
    }
    if (auto* stage = dynamic_cast<BattleStage1*>(this->state().get())) stage->onRezuzeSetState(state);
}

// Once the hero has fallen the maul costs nothing more: the death stage is
// final and is started once.
void Arena::onMaulCycle() {
    if (finalStageSet()) return;
    if (woundHero(rezuzePhantom.get())) setState(std::make_shared<RezuzeDeathStage>(*this));
}

void Arena::onOpponentState(Combat_Combatant&, const CombatStatePtr& state) {
    const std::string& name = state->name;
    if (name == "attack")
        BloodOverlay->pulse();
    else
        BloodOverlay->stopPulse();
    if (name == "minorRecover" || name == "murdered") {
        woundOpponent(*healthHud, *phantom);
        bloodMark("wolfmother");
    }
    if (name == "attackBlocked" || name == "minorRecover") mainCamera(runtime()).doIncreasedShake(4, 0.5);
    if (name == "minorRecover")
        shadow->hide();
    else
        shadow->show();
}

// ------------------------------------------------------------------- stage

BattleStage1::BattleStage1(Arena& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {
    wound_ = lifeline_.bind([this] { wolfGetHurt(); });
    Runtime* r = &arena.runtime();
    leapSound_ = TimerRoutine([r] { r->engine().audio().playEvent("QOV/RezuzeCombat/dodgebuttonAppears"); });
}

void BattleStage1::start() { actions.setNextAction("idle", 0); }

void BattleStage1::onUserStartAttack() {
    if (hero().stateName() == "mauled") {
        onActionWhileMauled("attack");
        return;
    }
    arena_.rules->attackPress();
}

void BattleStage1::onUserStartDefend() {
    arena_.rules->defendPress(arena_.canDodge());
    if (hero().stateName() == "mauled") onActionWhileMauled("defend");
}

void BattleStage1::onUserStopDefend() { arena_.rules->defendRelease(); }

void BattleStage1::doAction(const std::string& action) {
    Runtime& rt = arena_.runtime();
    if (action == "idle" || action == "idleQuick") {
        if (wolf().stateName() != "idle") wolf().changeState(std::make_shared<WolfIdleState>());
        idleTauntCount = 0;
        double pause;
        if (action == "idle") {
            const std::string& scene = rt.engine().sceneName();
            pause = scene == "combatwolfupslope1" || scene == "combatwolfmountain" ? 0.0
                                                                                   : 2.0 + 4.0 * rt.random().unit();
        } else {
            pause = 2.0 + 2.0 * rt.random().unit();
        }
        actions.setNextAction("attack", pause);
    } else if (action == "attack") {
        if (hero().stateName() != "attack") {
            wolfAttack(true);
        } else if (WolfIdleState* idle = idleWolf(wolf())) {
            idle->getReadyToAttack();
        }
    } else if (action == "leave") {
        wolf().changeState(std::make_shared<WolfLeaveState>(arena_.victoryScene));
        rt.engine().platform().unlockAchievement(kAchievement);
    }
}

void BattleStage1::onRezuzeSetState(const CombatStatePtr& state) {
    WolfIdleState* idle = idleWolf(wolf());
    if (idle && idle->isReadyToAttack() && isOneOf(state->name, {"idle", "defend", "exhausted"})) wolfAttack(false);
}

void BattleStage1::wolfAttack(bool setup) {
    auto leap = std::make_shared<WolfAttackState>(setup);
    // Resolved when the leap has ended; once the stage is gone (the hero has
    // fallen) the wolf only idles.
    leap->nextState = NextState(CombatStateMaker([this, life = lifeToken()]() -> CombatStatePtr {
        if (life.lock() && !ended()) return leapEnded();
        return std::make_shared<WolfIdleState>();
    }));
    wolf().changeState(leap);
    if (setup)
        stageTimeout(leapSound_, 0.4);
    else
        leapSound_();
}

CombatStatePtr BattleStage1::leapEnded() {
    Runtime& rt = arena_.runtime();
    Combat_Combatant& h = hero();
    const std::string name = h.stateName();
    if (name == "defend") {
        const CombatStatePtr shield = h.state();
        static_cast<Combat_RezuzeDefendState&>(*shield).block("T");
        shield->nextState = NextState(arena_.rules->idleMaker());
        arena_.DefendIcon->onClickUp();
        ++blockCount;
        const bool flees = blockCount > 5 && rt.random().unit() > 0.5 && !arena_.neverLeave;
        actions.setNextAction(flees ? "leave" : "idleQuick", 1.5);
        sparks();
        auto blocked = std::make_shared<WolfAttackBlockedState>();
        blocked->nextState = NextState(CombatStatePtr(std::make_shared<WolfWalkUp>()));
        return blocked;
    }
    if (name == "attack") {
        stageTimeout(wound_, 0);
        sparks();
        return std::make_shared<WolfIdleState>();
    }
    maulActionCount = 0;
    h.changeState(std::make_shared<Combat_RezuzeMauledState>(rt));
    return std::make_shared<WolfMaulState>();
}

void BattleStage1::sparks() {
    Runtime& rt = arena_.runtime();
    melee::smashSparks(rt, hero().getPosition() + zorv::Vector3{2, 14, 0});
    if (rt.scene().find("CombatShadow")) rt.scene().cutscenes().createThread("sparkFlash").setCurrent("sparkFlash");
}

void BattleStage1::wolfGetHurt() {
    actions.clearNextAction();
    Combat_Combatant& w = wolf();
    auto hitThen = [this](const char* action, double after) {
        auto hit = std::make_shared<WolfRecoverHitState>();
        std::string next = action;
        hit->nextState = NextState(CombatStateMaker([this, life = lifeToken(), next, after]() -> CombatStatePtr {
            if (life.lock() && !ended()) actions.setNextAction(next, after);
            return std::make_shared<WolfWalkUp>();
        }));
        return hit;
    };
    if (arena_.alwaysLeave && w.health == 2)
        w.changeState(hitThen("leave", 0.8));
    else if (w.health > 1)
        w.changeState(hitThen("idle", 2.0));
    else
        w.changeState(std::make_shared<WolfMurderedState>(arena_.victoryScene));
}

void BattleStage1::onRezuzeAttack(Combat_Combatant&, const std::string&) {
    WolfIdleState* idle = idleWolf(wolf());
    if (idle && !idle->isReadyToAttack()) {
        wolf().getEntity().setAnimation(kSheet, "growlSW");
        if (++idleTauntCount >= 2) actions.setNextAction("attack", 0);
    }
    if (++attackCount == 1) arena_.runtime().engine().audio().setMusicParam("songState", 1.5);
}

void BattleStage1::onActionWhileMauled(const std::string&) {
    if (++maulActionCount <= 6) return;
    Runtime& rt = arena_.runtime();
    auto recover = std::make_shared<Combat_RezuzeMaulRecoverState>(rt);
    Runtime* r = &rt;
    recover->nextState = NextState(CombatStateMaker([this, life = lifeToken(), r]() -> CombatStatePtr {
        if (life.lock() && !ended()) {
            wolf().changeState(std::make_shared<WolfWalkUp>());
            actions.setNextAction("idle", 3.0);
        }
        return std::make_shared<Combat_RezuzeIdleState>(*r);
    }));
    hero().changeState(recover);
}

// -------------------------------------------------------------- the fall

RezuzeDeathStage::RezuzeDeathStage(Arena& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {}

// One-shot: the switch comes once, 5 s after the first death.
void RezuzeDeathStage::start() {
    Runtime& rt = arena_.runtime();
    rt.scene().cutscenes().createThread("DeathFade").setCurrent("fadeInDeathOverlay");
    rt.engine().audio().stopAllEvents();
    rt.engine().audio().fadeOutMusic();
    Runtime* r = &rt;
    Arena* a = &arena_;
    stageTimeout(TimerRoutine([r, a] {
                     r->engine().persistence().root().set(kResultKey, "won");
                     fadeToScene(*r, a->defeatScene, "Black");
                 }),
                 kSwitchAfter);
}

// ------------------------------------------------------------------ set-up

std::shared_ptr<Arena> WolfBattle_start(Runtime& rt) {
    rt.loadPackage("Combat");
    rt.loadPackage(kFadesPackage);
    auto shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    setFingerShadow(rt, shadow.get());
    auto arena = Arena::make(rt);
    arena->victoryScene = rt.engine().sceneName();
    arena->defeatScene = rt.engine().sceneName();
    arena->alwaysLeave = false;
    arena->start();
    arena->setState(std::make_shared<BattleStage1>(*arena));
    return arena;
}

}  // namespace lyrecast::wolfbattle
