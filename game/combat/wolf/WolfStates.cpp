/*
 * Runs the wolf through the duel one state at a time: a state plays animations, a cutscene thread
 * or both, and hands over when what it waits for has ended. The leap and the walk back each wait
 * for an animation and a movement, whichever ends last. A state that is stopped unhooks its
 * thread's end routine before destroying the thread, so a broken-off movement cannot push the
 * fight on. The murdered and leave states store the result and time the fade instead of choosing
 * another state.
 */
#include "game/combat/wolf/WolfStates.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::wolfbattle {

namespace {

zorv::CutsceneManager& cutscenes(Combat_Combatant& c) { return c.runtime().scene().cutscenes(); }

// The thread's end raises the routine once, while the state is alive.
template <class State, class Base>
void onThreadEnd(zorv::CutsceneThread& thread, State& state, void (Base::*then)()) {
    // Held weakly, since the slot belongs to the thread and must not keep a dropped state alive.
    std::weak_ptr<Combat_CombatantState> weak = state.shared_from_this();
    thread.onDead = zorv::Slot<void()>(zorv::Fn<void()>([weak, then] {
        if (auto s = weak.lock()) (static_cast<State&>(*s).*then)();
    }));
}

// The result is stored at once and only the fade waits; its routine copies the scene name and
// needs no state.
void endOutcome(Runtime& rt, const char* result, const std::string& scene, double after) {
    rt.engine().persistence().root().set(kResultKey, result);
    Runtime* r = &rt;
    rt.timer().setTimeout(TimerRoutine([r, scene] { fadeToScene(*r, scene, "Black"); }), after);
}

}  // namespace

namespace {
CombatStatePtr newIdle() { return std::make_shared<WolfIdleState>(); }
CombatStatePtr newWalkUp() { return std::make_shared<WolfWalkUp>(); }
}  // namespace

const MeleeFamily kWolf{
    .opponent = "Wolf", .sheet = kSheet, .health = 3, .idle = &newIdle, .walkBack = &newWalkUp,
    .phantoms = {"WolfPhantom"}, .lastWound = "murdered", .bloodSheet = "wolfmother", .cue = "TheWolfCombat",
};

// -------------------------------------------------------------------- idle

WolfIdleState::WolfIdleState() : Combat_CombatantState("idle") {}

// Takes at most one step per animation end: without the else, a ready wolf would pass from Idle
// through Crouch to Charged in one call and never play "gotoattackTB". start() comes through here
// too, so a state made ready beforehand crouches at once.
void WolfIdleState::onAnimationDone() {
    if (phase_ == Phase::Idle && ready_) phase_ = Phase::Crouch;
    else if (phase_ == Phase::Crouch) phase_ = Phase::Charged;
    switch (phase_) {
        case Phase::Idle: setAnimation(kSheet, "idle3Hearts"); break;
        case Phase::Crouch: setAnimation(kSheet, "gotoattackTB"); break;
        case Phase::Charged: setAnimation(kSheet, "chargingTB"); break;
    }
}

// -------------------------------------------------------------------- leap

WolfAttackState::WolfAttackState(bool setup)
    : WolfQueuedState("attack", {"gotoattackTB", "chargingTBtelegraph", "attackTB", "attackTBvulnerable"}),
      setup_(setup) {
    if (!setup) current_ = 2;  // already crouched
}

int WolfAttackState::queueAnimationHook(int index) {
    // The hook counts from 1, so 3 is "attackTB". A routine on onLeap may change the wolf's state,
    // so keep holds this one; if it is no longer current, the index returned is 4 + 1 = 5, past
    // the last entry.
    if (index == 3) {
        const auto keep = shared_from_this();
        cutscenes(*parent).createThread(kThread).setCurrent("WolfMoveDown");
        onLeap();
        if (!isCurrent()) return static_cast<int>(entryCount()) + 1;
    }
    return index;
}

void WolfAttackState::onAllAnimationsPlayed() {
    zorv::CutsceneThread* move = cutscenes(*parent).thread(kThread);
    if (move && move->isPlaying()) {
        onThreadEnd(*move, *this, &WolfAttackState::goOn);
        return;
    }
    goOn();
}

void WolfAttackState::stop() {
    if (zorv::CutsceneThread* move = cutscenes(*parent).thread(kThread)) {
        // Unhooked first, so that destroying the thread cannot raise goOn for a state being left.
        move->onDead.clear();
        cutscenes(*parent).destroyThread(*move);
    }
}

CombatStatePtr WolfAttackState::defaultNext() const { return std::make_shared<WolfMaulState>(); }

WolfAttackBlockedState::WolfAttackBlockedState() : WolfQueuedState("attackBlocked", {"attackTBblocked"}) {}

WolfRecoverHitState::WolfRecoverHitState() : FamilyState(std::vector<std::string>{"downto2Hearts"}) {}

// --------------------------------------------------------------- walk back

WolfWalkUp::WolfWalkUp() : Combat_CombatantState("walkUp") {}

void WolfWalkUp::start() {
    zorv::CutsceneThread& move = cutscenes(*parent).createThread(kThread);
    move.setCurrent("WolfMoveUp");
    onThreadEnd(move, *this, &WolfWalkUp::moveDone);
    setAnimation(kSheet, "reversewalkNE");
}

void WolfWalkUp::stop() {
    if (zorv::CutsceneThread* move = cutscenes(*parent).thread(kThread)) {
        move->onDead.clear();
        cutscenes(*parent).destroyThread(*move);
    }
}

void WolfWalkUp::onAnimationDone() {
    animationDone_ = true;
    goOnWhenBoth();
}

void WolfWalkUp::moveDone() {
    moveDone_ = true;
    goOnWhenBoth();
}

// Both ends call this: the first finds the other flag still false and returns, the second goes on.
void WolfWalkUp::goOnWhenBoth() {
    if (!animationDone_ || !moveDone_ || !isCurrent()) return;
    const auto keep = shared_from_this();
    CombatStatePtr next = nextState ? nextState.resolve() : nullptr;
    // Resolving may run a routine that changes the state itself; that choice stands and next is
    // dropped.
    if (!isCurrent()) return;
    parent->changeState(next ? next : std::make_shared<WolfIdleState>());
}

// -------------------------------------------------------------------- maul

void WolfMaulState::start() { parent->getEntity().setAlpha(0); }
void WolfMaulState::stop() { parent->getEntity().setAlpha(1); }

// ------------------------------------------------------------------- death

WolfMurderedState::WolfMurderedState(std::string nextScene)
    : WolfQueuedState("murdered", {"stunnedMurdered"}), nextScene_(std::move(nextScene)) {}

// Never calls goOn, so a next state set on this one is not used.
void WolfMurderedState::onAllAnimationsPlayed() {
    endOutcome(parent->runtime(), "murdered", nextScene_, kSwitchAfter);
}

// ------------------------------------------------------------------ flight

WolfLeaveState::WolfLeaveState(std::string nextScene)
    : Combat_CombatantState("leave"), nextScene_(std::move(nextScene)) {}

void WolfLeaveState::start() {
    parent->prepareForCutscene();
    zorv::CutsceneThread& flight = cutscenes(*parent).createThread(kThread);
    flight.setCurrent("WolfLeaves");
    onThreadEnd(flight, *this, &WolfLeaveState::flightDone);
}

void WolfLeaveState::flightDone() {
    // A second call would store the result again and time a second fade.
    if (done_) return;
    done_ = true;
    if (zorv::CutsceneThread* flight = cutscenes(*parent).thread(kThread)) {
        flight->onDead.clear();
        cutscenes(*parent).destroyThread(*flight);
    }
    endOutcome(parent->runtime(), "leave", nextScene_, kSwitchAfter);
}

void WolfLeaveState::stop() {
    // Finds a thread only when the flight was cut short; no result is stored then.
    if (zorv::CutsceneThread* flight = cutscenes(*parent).thread(kThread)) {
        flight->onDead.clear();
        cutscenes(*parent).destroyThread(*flight);
    }
}

}  // namespace lyrecast::wolfbattle
