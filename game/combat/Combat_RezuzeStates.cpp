/*
 * Plays the hero's side of a fight as state objects that choose animations and react when one
 * ends. The queued states hand an entry list to their base and steer it through hooks; the charged
 * strike, the shield, the hit reaction and the walk set each animation themselves. A state
 * finishes by calling changeState on its parent, mostly through goOn. What has to outlast a single
 * state sits on the combatant: attackChainCount, health and invincible. Timer and cutscene
 * callbacks can fire after a state was left, so they hold it by weak pointer, except for the
 * blink, which owns its state.
 */
#include "game/combat/Combat_RezuzeStates.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

using namespace rezuzecombat;

namespace {

AnimEntry hero(const char* animation) { return AnimEntry::pair(kSheet, animation); }
AnimEntry mauling(const char* animation) { return AnimEntry::pair(kMaulSheet, animation); }

// Going on: the state's next state when one was set, else a fresh idle.
void goOn(Combat_CombatantState& state, Runtime& runtime) {
    // Without a parent there is no combatant to switch, so nothing happens.
    if (!state.parent) return;
    CombatStatePtr next = state.nextState ? state.nextState.resolve() : nullptr;
    // The idle state is also the fallback when nextState is set but resolves to null.
    if (!next) next = std::make_shared<Combat_RezuzeIdleState>(runtime);
    state.parent->changeState(next);
}

const char* otherSide(const std::string& direction) { return direction == "L" ? "R" : "L"; }

}  // namespace

// ---------------------------------------------------------------------- idle

Combat_RezuzeIdleState::Combat_RezuzeIdleState(Runtime&) : Combat_IdleState({hero("idle3Hearts")}) {}

// ------------------------------------------------------------ play once, go on

Combat_RezuzePlayOnceState::Combat_RezuzePlayOnceState(Runtime& runtime, std::string stateName, const char* sheet,
                                                       const char* animation)
    : Combat_QueuedAnimController(std::move(stateName), {AnimEntry::pair(sheet, animation)}), runtime_(runtime) {}

void Combat_RezuzePlayOnceState::onAllAnimationsPlayed() { goOn(*this, runtime_); }

Combat_RezuzeExhaustedState::Combat_RezuzeExhaustedState(Runtime& runtime)
    : Combat_RezuzePlayOnceState(runtime, "exhausted", kSheet, "idleExhausted") {}

Combat_RezuzeIntroState::Combat_RezuzeIntroState(Runtime& runtime)
    : Combat_RezuzePlayOnceState(runtime, "intro", kSheet, "combatStandingNE") {}

Combat_RezuzeMaulRecoverState::Combat_RezuzeMaulRecoverState(Runtime& runtime)
    : Combat_RezuzePlayOnceState(runtime, "maulRecover", kMaulSheet, "beingmauledrecover") {}

// -------------------------------------------------------------- swing chain

namespace {

// Builds the queue for one swing: three entries with the wind-up, two without. Any direction but
// "L" yields the right-hand set here; the constructor's check is what rejects other strings.
std::vector<AnimEntry> swingEntries(const std::string& direction, bool setup) {
    const bool left = direction == "L";
    std::vector<AnimEntry> out;
    if (setup) out.push_back(hero(left ? "gotochargeL" : "gotochargeR"));
    out.push_back(hero(left ? "attackLR" : "attackRL"));
    out.push_back(hero(left ? "attackLRrecover" : "attackRLrecover"));
    return out;
}

}  // namespace

// The base is initialised before the members, so swingEntries still reads dir before it is moved
// into direction. The check in the body must therefore use direction, as dir has been moved from
// by then.
Combat_RezuzeAttackState::Combat_RezuzeAttackState(Runtime& runtime, std::string dir, bool setup, NextState next)
    : Combat_QueuedAnimController("attack", swingEntries(dir, setup)),
      direction(std::move(dir)),
      runtime_(runtime),
      setup_(setup) {
    zorv::check(direction == "L" || direction == "R", "a swing goes \"L\" or \"R\", not \"" + direction + "\"");
    nextState = std::move(next);
    onPlayAnimation = PlayHook([this](Combat_CombatantState&, const std::string&, const std::string& animation) {
        return choose(animation);
    });
}

// Starts the queue first and moves the chain count afterwards. Raising onAttack on the way can
// make a listener change the state, so the count is touched only while this swing is still
// current; otherwise it belongs to whatever took over.
void Combat_RezuzeAttackState::start() {
    onAnimationDone();
    if (!parent || !isCurrent()) return;
    // A follow-up is built with setup false, so it takes the else branch: a count of 0 becomes 1.
    // A missing count starts a chain at 0 even without a wind-up.
    if (setup_ || !parent->attackChainCount)
        parent->attackChainCount = 0;
    else
        parent->attackChainCount = *parent->attackChainCount + 1;
}

// A missing count reads as 0. With maxChain 9, a swing counting 9 may still be followed (making
// 10), while one counting 10 may not.
bool Combat_RezuzeAttackState::mayFollowUp() const {
    return parent && parent->attackChainCount.value_or(0) <= maxChain;
}

// Sees each animation before it plays and can refuse it. The wind-up matches neither test and is
// kept.
PlayChoice Combat_RezuzeAttackState::choose(const std::string& animation) {
    if (animation == "attackLR" || animation == "attackRL") {
        Combat_Combatant& who = *parent;
        who.onAttack(who, direction);
        return PlayChoice::keep();
    }
    if (animation == "attackLRrecover" || animation == "attackRLrecover") {
        // Set before the request is looked at, so that from here on followupAttack swings by
        // itself instead of leaving a request that this hook has already passed.
        recovering_ = true;
        if (requested_ && mayFollowUp()) {
            nextSwing();
            // The next swing has already taken over, so the recover animation must not be played
            // over it.
            return PlayChoice::veto();
        }
    }
    return PlayChoice::keep();
}

// Before recovery a call only sets a flag, so pressing three times still gives one follow-up.
// During recovery there is no later point that would read the flag, so the swing starts here, or
// is dropped when the chain is at its limit.
void Combat_RezuzeAttackState::followupAttack() {
    if (!recovering_) {
        requested_ = true;
        return;
    }
    if (mayFollowUp()) nextSwing();
}

void Combat_RezuzeAttackState::nextSwing() {
    // Passing setup as false makes the new swing continue the count, and handing over nextState
    // lets the end of the chain still reach the state chosen at its beginning.
    parent->changeState(std::make_shared<Combat_RezuzeAttackState>(runtime_, otherSide(direction), false, nextState));
}

void Combat_RezuzeAttackState::onAllAnimationsPlayed() {
    // True only for a count of 10 or more with the default maxChain. This exit does not go through
    // goOn, so nextState is not consulted.
    if (parent && parent->attackChainCount.value_or(0) > maxChain) {
        parent->changeState(std::make_shared<Combat_RezuzeExhaustedState>(runtime_));
        return;
    }
    goOn(*this, runtime_);
}

// ----------------------------------------------------------- charged strike

Combat_RezuzeChargedAttackState::Combat_RezuzeChargedAttackState(Runtime& runtime, bool autoAttack)
    : Combat_CombatantState("attackT"), runtime_(runtime), autoAttack_(autoAttack) {}

// The stage is set to Charging before attack() runs, so autoAttack merely leaves a request, and
// the strike waits for the charge animation to end.
void Combat_RezuzeChargedAttackState::start() {
    set(hero("gotochargeT"));
    stage_ = Stage::Charging;
    if (autoAttack_) attack();
}

void Combat_RezuzeChargedAttackState::attack() {
    if (stage_ == Stage::Charged)
        strike();
    else
        requested_ = true;
}

// Called from attack() when the charge is complete, or from onAnimationDone when a request was
// waiting. The callback comes last because a listener may change the state; by then the stage
// already reads Recover.
void Combat_RezuzeChargedAttackState::strike() {
    requested_ = false;
    set(hero("attackTB"));
    stage_ = Stage::Recover;
    if (parent) parent->onChargeAttack();
}

void Combat_RezuzeChargedAttackState::onAnimationDone() {
    // Each stage names what follows the running animation: Recover is set while "attackTB" plays,
    // and Stop while "attackTBrecover" plays. Only the end of Charging reads requested_.
    switch (stage_) {
        case Stage::Charging:
            stage_ = Stage::Charged;
            if (requested_)
                strike();
            else
                set(hero("readytostrikeTR"));
            break;
        case Stage::Recover:
            set(hero("attackTBrecover"));
            stage_ = Stage::Stop;
            break;
        case Stage::Stop:
            goOn(*this, runtime_);
            break;
        case Stage::None:
        case Stage::Charged:
            break;  // waiting for attack()
    }
}

// ------------------------------------------------------------------- shield

Combat_RezuzeDefendState::Combat_RezuzeDefendState(Runtime& runtime)
    : Combat_CombatantState("defend"),
      runtime_(runtime),
      healThread_(&runtime.scene().cutscenes().createThread(kHealThread)) {}

// The timers are cleared here as well as in stop(), which covers a state destroyed without being
// stopped.
Combat_RezuzeDefendState::~Combat_RezuzeDefendState() {
    runtime_.timer().clearTimer(healTimer_);
    runtime_.timer().clearTimer(healingOnTimer_);
}

// Wraps a member function for the timer without keeping the state alive. It relies on
// shared_from_this, so it can't be used in the constructor; start() builds the routines instead.
// The timer pointer is captured separately because the state may be gone when the routine runs,
// and the routine then clears itself.
TimerRoutine Combat_RezuzeDefendState::routine(void (Combat_RezuzeDefendState::*member)()) {
    const std::weak_ptr<Combat_RezuzeDefendState> self =
        std::static_pointer_cast<Combat_RezuzeDefendState>(shared_from_this());
    Timer* timer = &runtime_.timer();
    return TimerRoutine([self, member, timer] {
        if (const auto s = self.lock())
            ((*s).*member)();
        else
            timer->clearTimer();
    });
}

void Combat_RezuzeDefendState::start() {
    set(hero("gotoshieldM"));
    stage_ = Stage::Raise;
    // The routines are made once and kept, since clearTimer needs the same handles to find them
    // again.
    if (!healTimer_) {
        healTimer_ = routine(&Combat_RezuzeDefendState::heal);
        healingOnTimer_ = routine(&Combat_RezuzeDefendState::setHealingOn);
    }
    runtime_.timer().setTimer(healTimer_, kHealPeriod);
    parent->attackChainCount = 0;
    healed = healFailed = healing = false;
    // Has to be true before beginHealing below, which returns at once on an inactive shield.
    active = true;
    runtime_.timer().setTimeout(healingOnTimer_, kHealingAfter);
    zorv::Scene& scene = runtime_.scene();
    for (const char* follower : {"Combat_HealGlow", "Combat_HealBubble"})
        scene.get(follower).setFollow(parent->entityName(), {4.5, 17, 1});
    beginHealing(false);
}

// Inside this class the flag only decides whether a failed heal plays its stop sound.
void Combat_RezuzeDefendState::setHealingOn() { healing = true; }

// Starts one round of the heal visuals; the heart itself comes from the timer in heal(). When the
// hearts can't heal it returns early and leaves healed as it was, so after a last successful heal
// a later failure stays silent.
void Combat_RezuzeDefendState::beginHealing(bool noDelay) {
    if (!active || !parent || !parent->healthHud || !parent->healthHud->canHeal()) return;
    healed = false;
    zorv::Scene& scene = runtime_.scene();
    scene.get("Combat_HealGlow").setScale({0.7, 0.7, 1});
    zorv::Entity& bubble = scene.get("Combat_HealBubble");
    bubble.setScale({2, 2, 1});
    bubble.setAlpha(0);
    // Drops the follow-up of an earlier success, which would otherwise start another round when
    // this cutscene ends.
    healThread_->onDead.clear();
    healThread_->setCurrent(noDelay ? "Combat_healInNoDelay" : "Combat_healIn");
}

// Runs on each tick of the heal timer. The visuals turn to success before the heart is added;
// canHeal is asked again only when that cutscene has ended, and so sees the new count.
void Combat_RezuzeDefendState::heal() {
    endHealingSuccess();
    runtime_.engine().audio().playEvent("QOV/Lyrecast/LyrecastModeStart");
    if (!parent || !parent->healthHud) return;
    RezuzeHealth& hearts = *parent->healthHud;
    hearts.heal();
    hearts.hideStarsAfterHeal = false;
    // The combatant keeps its own health number, which has to follow the health object after a
    // heal.
    parent->health = hearts.getHealth();
}

void Combat_RezuzeDefendState::endHealingSuccess() {
    healed = true;
    const std::weak_ptr<Combat_RezuzeDefendState> self =
        std::static_pointer_cast<Combat_RezuzeDefendState>(shared_from_this());
    zorv::CutsceneThread* thread = healThread_;
    Runtime* runtime = &runtime_;
    healThread_->setCurrent("Combat_healSuccess");
    // The bubble is hidden even if the state is gone by then; only the next round needs it alive.
    // After stop(), beginHealing finds active false and does nothing.
    healThread_->onDead = zorv::Slot<void()>(zorv::Fn<void()>([self, thread, runtime] {
        thread->onDead.clear();
        runtime->scene().get("Combat_HealBubble").setAlpha(0);
        if (const auto s = self.lock()) s->beginHealing(true);
    }));
}

// Block, unblock and stop all end here, and healFailed lets just the first of them act. For
// example, a block followed by unblock and stop plays "Combat_healOut" once. Only start() resets
// healFailed.
void Combat_RezuzeDefendState::endHealingFailure() {
    if (healed || healFailed) return;
    healFailed = true;
    if (healing) runtime_.engine().audio().playEvent("QOV/record/recordStops");
    healThread_->onDead.clear();
    healThread_->setCurrent("Combat_healOut");
}

void Combat_RezuzeDefendState::onAnimationDone() {
    // Lowering is tested first because its end leaves the shield in either case; in the other
    // stages only a set nextState does.
    if (stage_ == Stage::Lower) {
        goOn(*this, runtime_);
        return;
    }
    if (nextState) {
        goOn(*this, runtime_);
        return;
    }
    set(hero("shieldreadyM"));
    // Also reached after a block, which is what lets unblock() work again.
    stage_ = Stage::Ready;
}

bool Combat_RezuzeDefendState::block(const std::string& direction) {
    std::string animation;
    // A draw of 0.3 gives the charged block, 0.31 the plain one. A bad direction fails before the
    // heal or the stage is touched.
    if (direction == "L" || direction == "R")
        animation = runtime_.random().randFloat(0, 1) <= 0.3 ? "blockchargedM" : "blockM";
    else if (direction == "T")
        animation = "blockchargedM";
    else
        zorv::check(false, "the shield blocks a strike from \"L\", \"R\" or \"T\", not \"" + direction + "\"");
    endHealingFailure();
    set(AnimEntry::pair(kSheet, animation));
    stage_ = Stage::Blocking;
    return true;
}

// A call during a block is ignored and not remembered, so the caller has to ask again once the
// block has played out.
void Combat_RezuzeDefendState::unblock() {
    if (stage_ == Stage::Blocking) return;
    endHealingFailure();
    set(hero("shieldMcancel"));
    stage_ = Stage::Lower;
}

void Combat_RezuzeDefendState::stop() {
    // Cleared first, so a success cutscene that ends later can't begin a new round.
    active = false;
    runtime_.timer().clearTimer(healTimer_);
    runtime_.timer().clearTimer(healingOnTimer_);
    endHealingFailure();
}

// ------------------------------------------------------------- hit reaction

Combat_RezuzeHitRecoverState::Combat_RezuzeHitRecoverState(Runtime& runtime, int hearts)
    : Combat_CombatantState("recover"), health(hearts), runtime_(runtime) {}

void Combat_RezuzeHitRecoverState::start() {
    set(hero(health >= 3 ? "downto2hearts" : health == 2 ? "downto1heart" : "downto0Hearts"));
    if (health <= 1) return;
    parent->invincible = true;
    // The blink is its own timer: it keeps this state (and nothing else)
    // alive, and runs on after the state is left.
    const auto self = std::static_pointer_cast<Combat_RezuzeHitRecoverState>(shared_from_this());
    // The state is held strongly because it carries blinkCount, the fighter weakly so that the
    // timer does not keep it alive.
    const std::weak_ptr<Combat_Combatant> who = parent->weak_from_this();
    runtime_.timer().setTimer(TimerRoutine([self, who] {
                                  const auto combatant = who.lock();
                                  self->blinkTick(combatant.get());
                              }),
                              kBlinkPeriod);
}

void Combat_RezuzeHitRecoverState::blinkTick(Combat_Combatant* combatant) {
    if (!combatant) {  // the fighter is gone
        runtime_.timer().clearTimer();
        return;
    }
    // The last toggle has count kBlinkToggles - 1 = 34, which is even and shows her. An even
    // kBlinkToggles would leave her hidden.
    if (blinkCount < kBlinkToggles) {
        blinkCount % 2 == 0 ? combatant->show() : combatant->hide();
    } else {
        runtime_.timer().clearTimer();
        combatant->invincible = false;
    }
    ++blinkCount;
}

void Combat_RezuzeHitRecoverState::onAnimationDone() {
    if (health > 1) goOn(*this, runtime_);
}

// -------------------------------------------------------------------- dodge

namespace {

// The order matters: queueAnimationHook addresses these entries by position, counted from 1, so
// the hold is 3 and the step back is 4.
std::vector<AnimEntry> dodgeEntries(const std::string& side) {
    if (side == "L")
        return {hero("sidestepML"), hero("sidestepMLrecover"), hero("sidestepLhold"), hero("sidestepLM"),
                hero("sidestepLMrecover")};
    return {hero("sidestepMR"), hero("sidestepMRrecover"), hero("sidestepRhold"), hero("sidestepRM"),
            hero("sidestepRMrecover")};
}

// A draw of 0.35 gives "R" and 0.36 gives "L", so about 65 in 100 dodges go left.
std::string drawSide(Runtime& runtime) { return runtime.random().unit() > 0.35 ? "L" : "R"; }

}  // namespace

// The base starts with an empty list because the side is drawn only when the members are
// initialised, after the base. The body then fills the queue to match.
Combat_RezuzeDodgeState::Combat_RezuzeDodgeState(Runtime& runtime, const std::string&)
    : Combat_QueuedAnimController("dodge", {}), direction(drawSide(runtime)), runtime_(runtime) {
    animations_ = dodgeEntries(direction);
}

// With hold false, 3 becomes 4 and the hold is skipped. With hold true, 4 turns back into 3 and
// the hold repeats until the flag is cleared. onDodgeBack is raised only when the step back is
// really chosen.
int Combat_RezuzeDodgeState::queueAnimationHook(int index) {
    if (index == 3 && !hold) index = 4;
    if (index == 4 && hold) index = 3;
    if (index == 4) onDodgeBack();
    return index;
}

void Combat_RezuzeDodgeState::onAllAnimationsPlayed() { goOn(*this, runtime_); }

// ---------------------------------------------------------------- walk up

Combat_RezuzeWalkUpState::Combat_RezuzeWalkUpState(Runtime& runtime, zorv::Value destination,
                                                   zorv::Fn<void()> whenDone)
    : Combat_CombatantState("walkUp"),
      runtime_(runtime),
      destination_(std::move(destination)),
      whenDone_(std::move(whenDone)) {}

void Combat_RezuzeWalkUpState::start() {
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    zorv::CutsceneThread& walk = cutscenes.createThread(kWalkThread);
    zorv::ActionData& action = cutscenes.action("Combat_RezuzeWalk");
    // The action is looked up by name and rewritten on each start, so destination and subject must
    // be in place before setCurrent runs it.
    zorv::actionElement(action, "move").params.set("destination", destination_);
    action.subject = parent->entityName();
    walk.setCurrent("Combat_RezuzeWalk");
    set(hero("walkNE"));
}

void Combat_RezuzeWalkUpState::onAnimationDone() {
    // whenDone_ may change the state and release the last other reference to this one; keep holds
    // it until the isCurrent() test is done.
    const auto keep = shared_from_this();
    if (whenDone_) whenDone_();
    if (isCurrent()) goOn(*this, runtime_);
}

// Ends the move too when the state is stopped before she has arrived.
void Combat_RezuzeWalkUpState::stop() { runtime_.scene().cutscenes().destroyThread(kWalkThread); }

// -------------------------------------------------------------------- maul

Combat_RezuzeMauledState::Combat_RezuzeMauledState(Runtime& runtime)
    : Combat_QueuedAnimController("mauled", {mauling("gotomaul"), mauling("beingmauled"), mauling("beingmauled"),
                                             mauling("beingmauled"), mauling("beingmauled"),
                                             mauling("beingmauledhit"), mauling("beingmauled")}),
      runtime_(runtime) {}

// Positions count from 1: 6 is "beingmauledhit" and 7 the closing "beingmauled". Without a next
// state, 7 goes back to 2, so "gotomaul" is not repeated. A listener of onMaulCycle that sets
// nextState at 6 lets 7 play and the maul end.
int Combat_RezuzeMauledState::queueAnimationHook(int index) {
    if (index == 6) onMaulCycle();
    if (index == 7 && !nextState) return 2;
    return index;
}

void Combat_RezuzeMauledState::onAllAnimationsPlayed() { goOn(*this, runtime_); }

}  // namespace lyrecast
