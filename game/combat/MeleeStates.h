// The opponent states every duel family shares (the bear, the bone soldier,
// the wolf): the queued state that goes on to its next state, and the
// charged overhead strike of the bear and the bone soldier; stateAs, a
// combatant's state by its name.
//
// Queued state (MeleeQueuedState): start() plays the first animation of its
// list; the end of the last goes on: to the next state when one is set (a
// routine is called for it; when the routine has handed the combatant over
// itself, nothing more happens), else to the family's default (a new idle).
// Nothing happens when the state is no longer the combatant's current one.
//
// Charged strike ("attack", MeleeChargedStrike), with the family's sheet, its
// position field and its move thread and actions:
//   "gotochargeT", then "chargingT" again and again until attack(); at the
//   first end of "chargingT" after it: the position field becomes "down", the
//   move thread plays the lunge, the combatant's onAttack is raised with "T"
//   (a reaction that replaces the state ends it) and "chargeAttackTB" plays;
//   then "chargeattackTBvulnerable" again and again until recover() (or once,
//   after attack(true)); then "chargeAttackTBrecover", and it goes on.
//   isVulnerable() from the start of "chargeAttackTB" until the recovery
//   starts. start() makes the move thread anew and plays the step back on it;
//   stop() destroys it.
#pragma once

#include <string>
#include <vector>

#include "game/combat/Combat.h"

namespace lyrecast {

// The combatant's current state as a State when it bears the name, else
// nullptr.
template <class State>
State* stateAs(Combat_Combatant& c, const char* name) {
    return c.stateName() == name ? static_cast<State*>(c.state().get()) : nullptr;
}

// The entries of the animations, each of the sheet.
std::vector<AnimEntry> sheetEntries(const char* sheet, const std::vector<std::string>& animations);

class MeleeQueuedState : public Combat_QueuedAnimController {
public:
    // idle: the family's new idle, the state that follows without a next state.
    using IdleMaker = CombatStatePtr (*)();
    MeleeQueuedState(std::string stateName, const char* sheet, const std::vector<std::string>& animations,
                     IdleMaker idle);
    void start() override { onAnimationDone(); }
    bool hasAllAnimationsPlayed() const override { return true; }
    void onAllAnimationsPlayed() override { goOn(); }

protected:
    // The state that follows without a next state: by default the new idle.
    virtual CombatStatePtr defaultNext() const { return idle_(); }
    void goOn();
    Runtime& runtime() const { return parent->runtime(); }

private:
    IdleMaker idle_;
};

// What a family's charged strike plays and where.
struct ChargedStrikeLook {
    const char* sheet;
    const char* positionField;
    const char* moveThread;
    const char* stepBack;  // the move thread's action at the start
    const char* lunge;     // its action at the strike
};

class MeleeChargedStrike : public MeleeQueuedState {
public:
    MeleeChargedStrike(const ChargedStrikeLook& look, IdleMaker idle);
    void start() override;
    void stop() override;
    // Asks for the strike; with true also for the recovery.
    void attack(bool recoverImmediate = false);
    // Asks for the recovery from the open loop.
    void recover() { recoverAsked_ = true; }
    bool isVulnerable() const;
    int queueAnimationHook(int index) override;

private:
    ChargedStrikeLook look_;
    bool attackAsked_ = false;
    bool recoverAsked_ = false;
};

}  // namespace lyrecast
