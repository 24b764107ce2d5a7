/*
 * Drives the opponent's states as lists of animations whose order the queue hooks can bend. A hook
 * receives the place about to be queued, counted from 1, and returns the place to play: a smaller
 * one repeats a loop, one past the end finishes the state. Finishing leads to goOn(), which picks
 * the next state and hands the combatant over. Walks and the charged strike also own a cutscene
 * thread, created in start() and destroyed in stop(). Handlers raised on the way may replace the
 * state, so the code holds a pointer to itself and asks isCurrent() again afterwards.
 */
#include "game/combat/MeleeStates.h"

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

zorv::CutsceneManager& cutscenes(Combat_Combatant& c) { return c.runtime().scene().cutscenes(); }

}  // namespace

std::vector<AnimEntry> sheetEntries(const char* sheet, const std::vector<std::string>& animations) {
    std::vector<AnimEntry> out;
    out.reserve(animations.size());
    for (const auto& a : animations) out.push_back(AnimEntry::pair(sheet, a));
    return out;
}

std::string positionOf(const MeleeFamily& family, const Combat_Combatant& opponent) {
    // A field that was never set reads as "up", so isDown() is false until something stores
    // "down".
    return opponent.fields.get(family.positionField).stringOr("up");
}

bool isDown(const MeleeFamily& family, const Combat_Combatant& opponent) {
    return positionOf(family, opponent) == "down";
}

void setPositionOf(const MeleeFamily& family, Combat_Combatant& opponent, const std::string& position) {
    opponent.fields.set(family.positionField, position);
}

// ----------------------------------------------------------- queued states

MeleeQueuedState::MeleeQueuedState(const MeleeFamily& family, std::string stateName,
                                   const std::vector<std::string>& animations)
    : Combat_QueuedAnimController(std::move(stateName), sheetEntries(family.sheet, animations)), family_(family) {}

void MeleeQueuedState::goOn() {
    if (!isCurrent()) return;
    // The routine called by resolve() may replace this state and drop the last other reference to
    // it; the checks below still need the object.
    const auto keep = shared_from_this();
    CombatStatePtr next = nextState ? nextState.resolve() : nullptr;
    // The routine may have handed the combatant over already.
    if (!isCurrent()) return;
    // Reached when no next state is set and also when its routine returned null.
    if (!next) next = defaultNext();
    parent->changeState(next);
}

// ------------------------------------------------------------------- walks

MeleeWalkDown::MeleeWalkDown(const MeleeFamily& family) : MeleeQueuedState(family, "walkDown", {family.walkDown}) {}

void MeleeWalkDown::start() {
    setPositionOf(family(), *parent, "down");
    cutscenes(*parent).createThread(family().walkThread).setCurrent(family().moveDown);
    onAnimationDone();
}

void MeleeWalkDown::stop() { cutscenes(*parent).destroyThread(family().walkThread); }

MeleeWalkUp::MeleeWalkUp(const MeleeFamily& family, bool instant)
    : MeleeQueuedState(family, "walkUp", {"reversewalkNE"}), instant_(instant) {}

void MeleeWalkUp::start() {
    // Both references are taken before goOn(), which may release this state; the last line of this
    // method then touches only them, not the object.
    Combat_Combatant& opponent = *parent;
    const MeleeFamily& f = family();
    if (!instant_) {
        setPositionOf(f, opponent, "up");
        cutscenes(opponent).createThread(f.walkThread).setCurrent(f.moveUp);
        onAnimationDone();
        return;
    }
    // The choice shows in what a next-state routine reads during goOn(): "up" when the field is
    // set here, the old value when it is set afterwards.
    if (!f.upAfterHandOver) setPositionOf(f, opponent, "up");
    opponent.setPosition(opponent.runtime().scene().position(f.upSpot));
    // The next state starts from here, so the arena hears it before it hears
    // this walk-up.
    goOn();
    if (f.upAfterHandOver) setPositionOf(f, opponent, "up");
}

void MeleeWalkUp::stop() {
    // An instant walk has created no thread, so it destroys none.
    if (!instant_) cutscenes(*parent).destroyThread(family().walkThread);
}

// ------------------------------------------------------------- side strike

MeleeSideStrike::MeleeSideStrike(const MeleeFamily& family)
    : MeleeQueuedState(family, "attackLR", {"gotochargeL", "chargingL", "attackLR", "attackLRrecover"}) {}

void MeleeSideStrike::attack(bool) { attackAsked_ = true; }

void MeleeSideStrike::shouldBounce(bool bounce) {
    // Element 3 of the list is place 4 in the hook's counting. The call has an effect only before
    // that animation is queued.
    animations_[3] = AnimEntry::pair(family().sheet, bounce ? "attackLRrecoverknocked" : "attackLRrecover");
}

int MeleeSideStrike::queueAnimationHook(int index) {
    if (index == 3) {
        // A request made during "gotochargeL" is remembered, but place 2 passes through unchanged,
        // so "chargingL" still plays once before the strike.
        if (!attackAsked_) return 2;  // charging until the strike is asked for
        Combat_Combatant& opponent = *parent;
        const auto keep = shared_from_this();
        safeCall(opponent.onAttack, opponent, std::string("L"));
        // The list has four places, so 5 lies past its end.
        return isCurrent() ? 3 : 5;  // a strike reaction that replaced the state ends this one
    }
    // Going on is left to a timer, so the state is not replaced while this hook is still running.
    // The weak pointer covers a state gone by then, goOn() one no longer current, and exited_
    // keeps the timer from being set twice.
    if (index == 4 && earlyExit && nextState && !exited_) {
        exited_ = true;
        const std::weak_ptr<Combat_CombatantState> self = weak_from_this();
        runtime().timer().setTimeout(TimerRoutine([self] {
                                         const auto s = self.lock();
                                         if (s) static_cast<MeleeSideStrike&>(*s).goOn();
                                     }),
                                     0);
    }
    return index;
}

// ---------------------------------------------------------- charged strike

MeleeChargedStrike::MeleeChargedStrike(const MeleeFamily& family)
    : MeleeQueuedState(family, "attack",
                       {"gotochargeT", "chargingT", "chargeAttackTB", "chargeattackTBvulnerable",
                        "chargeAttackTBrecover"}) {}

void MeleeChargedStrike::start() {
    zorv::CutsceneManager& cm = cutscenes(*parent);
    cm.destroyThread(family().strikeThread);
    cm.createThread(family().strikeThread).setCurrent(family().moveUp);
    onAnimationDone();
}

void MeleeChargedStrike::stop() { cutscenes(*parent).destroyThread(family().strikeThread); }

void MeleeChargedStrike::attack(bool recoverImmediate) {
    attackAsked_ = true;
    // A later attack(false) does not withdraw a recovery already asked for.
    if (recoverImmediate) recoverAsked_ = true;
}

bool MeleeChargedStrike::isVulnerable() const {
    const int i = getCurrentAnimationIndex();
    return i == 4 || i == 5;
}

int MeleeChargedStrike::queueAnimationHook(int index) {
    if (index == 3) {
        if (!attackAsked_) return 2;  // charging until the strike is asked for
        Combat_Combatant& who = *parent;
        const auto keep = shared_from_this();
        // The field and the lunge come before onAttack, so a handler already finds the opponent
        // "down". Without the strike thread the lunge is skipped and the strike goes on.
        setPositionOf(family(), who, "down");
        if (zorv::CutsceneThread* move = cutscenes(who).thread(family().strikeThread))
            move->setCurrent(family().moveDownFast);
        safeCall(who.onAttack, who, std::string("T"));
        // The list has five places, so 6 lies past its end.
        return isCurrent() ? 3 : 6;  // a strike reaction that replaced the state ends this one
    }
    // After attack(true) place 5 passes at once, so the open animation plays a single time; after
    // attack(false) 5 becomes 4 until recover().
    if (index == 5 && !recoverAsked_) return 4;  // open until the recovery is asked for
    return index;
}

// ------------------------------------------------------------------- dazed

MeleeDazed::MeleeDazed(const MeleeFamily& family, const std::vector<std::string>& animations, int loop)
    : MeleeQueuedState(family, "vulnerable", animations), loop_(loop) {}

int MeleeDazed::queueAnimationHook(int index) {
    // With loop 2, index 3 is turned back to 2 until recover() is called; with loop 0 the list
    // runs straight through.
    if (loop_ > 0 && index == loop_ + 1 && !recoverAsked_) return loop_;
    return MeleeQueuedState::queueAnimationHook(index);
}

// ------------------------------------------------------------------- wound

MeleeRecoverHit::MeleeRecoverHit(const MeleeFamily& family, const std::vector<std::string>& animations)
    : MeleeQueuedState(family, "minorRecover", animations) {}

}  // namespace lyrecast
