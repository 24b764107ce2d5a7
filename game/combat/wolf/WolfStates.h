// The wolf mother's combat states: the opponent of the wolf duel is a
// combatant (game/combat/Combat.h) over the scene entity "Wolf" with the
// thread "Wolf", animated from the sheet "Wolfmother". The stage
// (WolfBattle.h) chooses its states and their next states; the arena reacts to
// the names. Its queued states and its minor wound are the shared states
// (game/combat/MeleeStates.h) over the wolf's table kWolf.
//
//   name            animations and course
//   "idle"          loops "idle3Hearts"; once made ready (getReadyToAttack),
//                   at the end of the "idle3Hearts" in progress "gotoattackTB"
//                   once, then "chargingTB" again and again (crouched)
//   "attack"        the leap: "gotoattackTB" (left out without set-up),
//                   "chargingTBtelegraph", "attackTB", "attackTBvulnerable";
//                   as "attackTB" is about to play its thread "wolfAttack"
//                   plays "WolfMoveDown" and onLeap is raised; after the last
//                   animation it waits for that thread, then goes on (no next
//                   state: the maul)
//   "attackBlocked" "attackTBblocked" once, goes on
//   "minorRecover"  "downto2Hearts" once, goes on (no next state: a walk back)
//   "walkUp"        "reversewalkNE" once while its thread "wolfWalkUp" plays
//                   "WolfMoveUp"; goes on when both have ended
//   "maul"          plays nothing; the wolf is transparent while it lasts
//   "murdered"      "stunnedMurdered" once; then battleResult "murdered" and,
//                   1.5 s later, the fade to black into its scene
//   "leave"         its thread "WolfLeave" plays "WolfLeaves"; when that ends,
//                   battleResult "leave" and, 0.5 s later, the fade to black
//
// Going on: to the next state when one was set (a routine is called then, so
// the stage decides at that moment), else to the state's default (a new idle
// unless said above). Each state destroys its own thread when it stops.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast::wolfbattle {

inline constexpr const char* kSheet = "Wolfmother";
inline constexpr const char* kResultKey = "battleResult";

// The wolf's names and numbers (it walks and leaps in states of its own).
extern const MeleeFamily kWolf;

using WolfQueuedState = FamilyState<MeleeQueuedState, kWolf>;

class WolfIdleState : public Combat_CombatantState {
public:
    WolfIdleState();
    void start() override { onAnimationDone(); }
    void onAnimationDone() override;
    void getReadyToAttack() { ready_ = true; }
    bool isReadyToAttack() const { return ready_; }
    // True once "gotoattackTB" has begun.
    bool crouching() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, Crouch, Charged };
    Phase phase_ = Phase::Idle;
    bool ready_ = false;
};

class WolfAttackState : public WolfQueuedState {
public:
    static constexpr const char* kThread = "wolfAttack";
    explicit WolfAttackState(bool setup);
    int queueAnimationHook(int index) override;
    void onAllAnimationsPlayed() override;
    void stop() override;
    bool setup() const { return setup_; }

    zorv::Slot<void()> onLeap;

protected:
    CombatStatePtr defaultNext() const override;

private:
    bool setup_;
};

class WolfAttackBlockedState : public WolfQueuedState {
public:
    WolfAttackBlockedState();
};

class WolfRecoverHitState : public FamilyState<MeleeRecoverHit, kWolf> {
public:
    WolfRecoverHitState();
};

class WolfWalkUp : public Combat_CombatantState {
public:
    static constexpr const char* kThread = "wolfWalkUp";
    WolfWalkUp();
    void start() override;
    void stop() override;
    void onAnimationDone() override;

    bool endPattern = false;

private:
    void moveDone();
    void goOnWhenBoth();
    bool animationDone_ = false, moveDone_ = false;
};

class WolfMaulState : public Combat_CombatantState {
public:
    WolfMaulState() : Combat_CombatantState("maul") {}
    void start() override;
    void stop() override;
};

class WolfMurderedState : public WolfQueuedState {
public:
    static constexpr double kSwitchAfter = 1.5;
    explicit WolfMurderedState(std::string nextScene);
    void onAllAnimationsPlayed() override;

private:
    std::string nextScene_;
};

class WolfLeaveState : public Combat_CombatantState {
public:
    static constexpr const char* kThread = "WolfLeave";
    static constexpr double kSwitchAfter = 0.5;
    explicit WolfLeaveState(std::string nextScene);
    void start() override;
    void stop() override;

private:
    void flightDone();
    std::string nextScene_;
    bool done_ = false;
};

}  // namespace lyrecast::wolfbattle
