/*
 * Runs the wolf duel as one stage that repeats a cycle: the wolf idles, leaps, and the hero's
 * state at the end of the leap decides between a block, a wound and a maul. Timed actions drive
 * the cycle through doAction, while the arena passes the hero's state changes on to the stage and
 * charges her for each maul cycle. Next states are often made by callbacks that run later, so
 * these check that the stage still exists and has not ended before they use it.
 */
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
    // The cast rests on the name alone: whatever state the wolf takes under the name "idle" must
    // be a WolfIdleState.
    return wolf.stateName() == "idle" ? static_cast<WolfIdleState*>(wolf.state().get()) : nullptr;
}

}  // namespace

int attackPatternFor(int wolfHealth) { return melee::attackPatternFor(wolfHealth, "Wolf"); }

// ------------------------------------------------------------------- arena

Arena::Arena(Runtime& rt) : MeleeFamilyArena(rt, kWolf) {}

void Arena::start() {
    input->start();
    Rezuze->start(std::make_shared<Combat_RezuzeIntroState>(runtime()));
    startOpponent(std::make_shared<WolfIdleState>());
    startHero();
    startPieces();
    startMusic();
}

void Arena::setNextState() { setState(std::make_shared<BattleStage1>(*this)); }

std::shared_ptr<MeleeStage> Arena::deathStage() { return std::make_shared<RezuzeDeathStage>(*this); }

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
    // The stage may answer by launching a delayed leap. Under any other stage, such as the death
    // stage, the cast gives null and nothing is passed on.
    if (auto* stage = dynamic_cast<BattleStage1*>(this->state().get())) stage->onRezuzeSetState(state);
}

// Once the hero has fallen the maul costs nothing more: the death stage is
// final and is started once.
void Arena::onMaulCycle() {
    if (finalStageSet()) return;
    if (woundHero(rezuzePhantom.get())) setState(deathStage());
}

void Arena::onOpponentState(Combat_Combatant&, const CombatStatePtr& state) {
    const std::string& name = state->name;
    reactToOpponent(name);
    if (name == "attackBlocked" || name == "minorRecover") mainCamera(runtime()).doIncreasedShake(4, 0.5);
}

// ------------------------------------------------------------------- stage

void RezuzeCanAttack(BattleStage1& stage, Arena& arena) {
    BattleStage1* s = &stage;
    Arena* a = &arena;
    stage.installed.startAttack = zorv::Fn<void()>([s, a] {
        // During a maul the press only counts towards breaking free and never reaches the ordinary
        // press rules.
        if (a->Rezuze->stateName() == "mauled") {
            s->onActionWhileMauled("attack");
            return;
        }
        a->rules->attackPress();
    });
}

void RezuzeCanDefend(BattleStage1& stage, Arena& arena) {
    melee::canDefend(stage, arena);
    BattleStage1* s = &stage;
    Arena* a = &arena;
    // The shared handler is copied before the slot is overwritten. Unlike the attack press, the
    // defend press still runs its shared rule first and is then counted if the hero is being
    // mauled.
    zorv::Fn<void()> press = stage.installed.startDefend;
    stage.installed.startDefend = zorv::Fn<void()>([s, a, press] {
        press();
        if (a->Rezuze->stateName() == "mauled") s->onActionWhileMauled("defend");
    });
}

BattleStage1::BattleStage1(Arena& arena) : FamilyStage(arena) {
    RezuzeCanAttack(*this, arena);
    RezuzeCanDefend(*this, arena);
    wound_ = lifeline_.bind([this] { wolfGetHurt(); });
    Runtime* r = &arena.runtime();
    leapSound_ = TimerRoutine([r] { r->engine().audio().playEvent("QOV/RezuzeCombat/dodgebuttonAppears"); });
}

void BattleStage1::start() { actions.setNextAction("idle", 0); }

void BattleStage1::doAction(const std::string& action) {
    Runtime& rt = arena_.runtime();
    if (action == "idle" || action == "idleQuick") {
        if (opponent().stateName() != "idle") opponent().changeState(std::make_shared<WolfIdleState>());
        idleTauntCount = 0;
        // With a draw of 0.5, "idle" waits 4 s and "idleQuick" 3 s; the ranges are 2 to 6 s and 2
        // to 4 s. leapAtOnce removes only the pause of "idle".
        double pause;
        if (action == "idle") {
            pause = arena_.leapAtOnce ? 0.0 : 2.0 + 4.0 * rt.random().unit();
        } else {
            pause = 2.0 + 2.0 * rt.random().unit();
        }
        actions.setNextAction("attack", pause);
    } else if (action == "attack") {
        // The wolf does not leap into a swing already under way. It is made ready instead, and
        // onRezuzeSetState launches the leap once the hero goes to idle, defend or exhausted.
        if (hero().stateName() != "attack") {
            wolfAttack(true);
        } else if (WolfIdleState* idle = idleWolf(opponent())) {
            idle->getReadyToAttack();
        }
    } else if (action == "leave") {
        opponent().changeState(std::make_shared<WolfLeaveState>(arena_.victoryScene));
        rt.engine().platform().unlockAchievement(kAchievement);
    }
}

void BattleStage1::onRezuzeSetState(const CombatStatePtr& state) {
    WolfIdleState* idle = idleWolf(opponent());
    if (idle && idle->isReadyToAttack() && isOneOf(state->name, {"idle", "defend", "exhausted"})) wolfAttack(false);
}

// With setup the sound follows the start of the leap by 0.4 s; a leap that was held ready sounds
// at once.
void BattleStage1::wolfAttack(bool setup) {
    auto leap = std::make_shared<WolfAttackState>(setup);
    // Resolved when the leap has ended; once the stage is gone (the hero has
    // fallen) the wolf only idles.
    leap->nextState = NextState(CombatStateMaker([this, life = lifeToken()]() -> CombatStatePtr {
        // The token must be tested first: ended() reads the stage, which may be gone by the time
        // the leap is over.
        if (life.lock() && !ended()) return leapEnded();
        return std::make_shared<WolfIdleState>();
    }));
    opponent().changeState(leap);
    if (setup)
        stageTimeout(leapSound_, 0.4);
    else
        leapSound_();
}

// Called while the wolf's next state is being resolved: the return value is that state, and the
// effects on the hero, the icons and the action queue happen here.
CombatStatePtr BattleStage1::leapEnded() {
    Runtime& rt = arena_.runtime();
    Combat_Combatant& h = hero();
    const std::string name = h.stateName();
    if (Combat_RezuzeDefendState* shield = melee::heroShield(h)) {
        shield->block("T");
        shield->nextState = NextState(arena_.rules->idleMaker());
        arena_.DefendIcon->onClickUp();
        ++blockCount;
        // The draw is taken only once blockCount is above 5; then 0.7 sends the wolf away and 0.5
        // does not, unless neverLeave is set. Otherwise the next attack comes due 3.5 to 5.5 s
        // after the block: 1.5 s here plus the pause of "idleQuick".
        const bool flees = blockCount > 5 && rt.random().unit() > 0.5 && !arena_.neverLeave;
        actions.setNextAction(flees ? "leave" : "idleQuick", 1.5);
        sparks();
        auto blocked = std::make_shared<WolfAttackBlockedState>();
        blocked->nextState = NextState(CombatStatePtr(std::make_shared<WolfWalkUp>()));
        return blocked;
    }
    if (name == "attack") {
        // Deferred even at zero delay, because wolfGetHurt changes the wolf's state itself. Done
        // here, that change would fall inside the one being resolved, and the idle returned below
        // would follow it.
        stageTimeout(wound_, 0);
        sparks();
        return std::make_shared<WolfIdleState>();
    }
    // Cleared for each maul, so presses from an earlier one do not help. No action is queued,
    // since the way back to idle comes from onActionWhileMauled.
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
    // Drops whatever was pending, so an attack queued earlier cannot cut into the wolf's recovery.
    actions.clearNextAction();
    Combat_Combatant& w = opponent();
    // The follow-up action is queued when the hit state ends, not now, so its delay runs from the
    // start of the walk up. The walk is returned even if the stage is over.
    auto hitThen = [this](const char* action, double after) {
        auto hit = std::make_shared<WolfRecoverHitState>();
        std::string next = action;
        hit->nextState = NextState(CombatStateMaker([this, life = lifeToken(), next, after]() -> CombatStatePtr {
            if (life.lock() && !ended()) actions.setNextAction(next, after);
            return std::make_shared<WolfWalkUp>();
        }));
        return hit;
    };
    // Health is read here, not lowered. At 3 the wolf recovers and idles, at 2 it does the same or
    // leaves under alwaysLeave, and at 1 it dies.
    if (arena_.alwaysLeave && w.health == 2)
        w.changeState(hitThen("leave", 0.8));
    else if (w.health > 1)
        w.changeState(hitThen("idle", 2.0));
    else
        w.changeState(std::make_shared<WolfMurderedState>(arena_.victoryScene));
}

void BattleStage1::onRezuzeAttack(Combat_Combatant&, const std::string&) {
    WolfIdleState* idle = idleWolf(opponent());
    if (idle && !idle->isReadyToAttack()) {
        opponent().getEntity().setAnimation(kSheet, "growlSW");
        // The second swing at an idle wolf brings the attack forward. If the hero is still
        // swinging when it is handled, doAction only readies the wolf.
        if (++idleTauntCount >= 2) actions.setNextAction("attack", 0);
    }
    if (++attackCount == 1) arena_.runtime().engine().audio().setMusicParam("songState", 1.5);
}

void BattleStage1::onActionWhileMauled(const std::string&) {
    // The count is raised before the test, so six presses do nothing and the seventh frees her.
    // Attack and defend presses count alike.
    if (++maulActionCount <= 6) return;
    Runtime& rt = arena_.runtime();
    auto recover = std::make_shared<Combat_RezuzeMaulRecoverState>(rt);
    Runtime* r = &rt;
    // The runtime is captured separately because the hero needs her idle state even when the stage
    // is gone. The wolf backs off only when her recovery ends, and idles 3 s later.
    recover->nextState = NextState(CombatStateMaker([this, life = lifeToken(), r]() -> CombatStatePtr {
        if (life.lock() && !ended()) {
            opponent().changeState(std::make_shared<WolfWalkUp>());
            actions.setNextAction("idle", 3.0);
        }
        return std::make_shared<Combat_RezuzeIdleState>(*r);
    }));
    hero().changeState(recover);
}

// -------------------------------------------------------------- the fall

// One-shot: the death stage is final and set once, so the switch comes once,
// 5 s after the first death.
void Arena::leaveAfterFall() { fadeToScene(runtime(), defeatScene, "Black"); }

// ------------------------------------------------------------------ set-up

std::shared_ptr<Arena> WolfBattle_start(Runtime& rt) {
    rt.loadPackage("Combat");
    rt.loadPackage(kFadesPackage);
    auto shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    setFingerShadow(rt, shadow.get());
    auto arena = Arena::make(rt);
    // Both outcomes lead back to the current scene by default; a caller can set other scenes on
    // the returned arena.
    arena->victoryScene = rt.engine().sceneName();
    arena->defeatScene = rt.engine().sceneName();
    arena->alwaysLeave = false;
    // Must precede setState: the stage's first action asks for the wolf's current state, which
    // start() supplies.
    arena->start();
    arena->setState(std::make_shared<BattleStage1>(*arena));
    return arena;
}

}  // namespace lyrecast::wolfbattle
