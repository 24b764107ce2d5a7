// The bone soldier's combat states: the opponent of the bone-soldier duel is a
// combatant (game/combat/Combat.h) over the scene entity "Bone" with the
// thread "Bone", animated from the sheet "BonesAntlerShield". The stages
// (BoneSoldierBattle.h) choose its states and set their next states; the arena
// reacts to the names.
//
//   name            animations                                    ends
//   "idle"          loops "idle3Hearts"; a next state is taken     at a loop's end
//   "taunt"         "challenge1" n times                           by itself
//   "walkDown"      "walkSW" (thread "boneMove": "BoneMoveDown")   by itself
//   "walkUp"        "reversewalkNE" ("boneMove": "BoneMoveUp"),    by itself
//                   or instant: placed at "BoneCombatUp", goes on from its start
//   "attackLR"      "gotochargeL", "chargingL" until attack(),     by itself
//                   strike "L" and "attackLR", "attackLRrecover"
//                   ("attackLRrecoverknocked" after shouldBounce(true));
//                   doEarlyExit(): the next state one frame after "attackLR"
//   "attack"        "gotochargeT", "chargingT" until attack(),     by itself
//                   strike "T" and "chargeAttackTB", the open loop
//                   "chargeattackTBvulnerable" until recover(),
//                   "chargeAttackTBrecover" (thread "BoneAttackMove")
//   "vulnerable"    "chargeLtovulnerable", "vulnerableShield"       by itself
//                   until recover(), "vulnerableShieldWakeUp"
//   "minorRecover"  one of three hit animations (a draw)           by itself, to a walk-up
//   "collapse"      one of three collapse animations (a draw)      by itself
//   "collapse"      the killed state: plays nothing                never
//   "finalVulnerable" "vulnerableShieldHit", then "vulnerable"     never
//   "victory"       "victory" once, then onDone                    by itself
//
// A state that ends by itself goes to its next state when one was set, else to
// a new idle (the hit to a walk-up). The family field "bonePosition" ("up" out
// of the hero's reach, "down" in front of her) lives in the combatant's fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast::bone {

inline constexpr const char* kSheet = "BonesAntlerShield";
inline constexpr const char* kPositionField = "bonePosition";

// "up" or "down"; "up" when never set.
std::string bonePosition(const Combat_Combatant& bone);
void setBonePosition(Combat_Combatant& bone, const std::string& position);
bool boneIsDown(const Combat_Combatant& bone);

// Picks one of three by a uniform draw r in [0, 1): above 0.66 the first,
// above 0.33 the second, else the third.
std::size_t pickOfThree(double r);

// The soldier's queued states (game/combat/MeleeStates.h) over its sheet;
// without a next state a new idle follows.
class BoneQueuedState : public MeleeQueuedState {
public:
    BoneQueuedState(std::string stateName, const std::vector<std::string>& animations);
};

class BoneIdleState : public Combat_CombatantState {
public:
    BoneIdleState() : Combat_CombatantState("idle") {}
    void start() override { onAnimationDone(); }
    void onAnimationDone() override;
};

class BoneTaunt : public BoneQueuedState {
public:
    explicit BoneTaunt(int times);
};

class BoneWalkDown : public BoneQueuedState {
public:
    BoneWalkDown();
    void start() override;
    void stop() override;
};

class BoneWalkUp : public BoneQueuedState {
public:
    explicit BoneWalkUp(bool instant = false);
    void start() override;
    void stop() override;
    bool instant() const { return instant_; }
    // The arena starts the next stage when the soldier takes this walk.
    bool endPattern = true;

private:
    bool instant_;
};

class BoneLRAttackState : public BoneQueuedState {
public:
    BoneLRAttackState();
    void attack() { attackAsked_ = true; }
    void shouldBounce(bool bounce);
    void doEarlyExit() { earlyExit = true; }
    bool isVulnerable() const { return false; }
    int queueAnimationHook(int index) override;

    bool earlyExit = false;

private:
    bool attackAsked_ = false;
    bool exited_ = false;
};

// The charged strike (game/combat/MeleeStates.h) on the thread
// "BoneAttackMove": "BoneMoveUp", then the lunge "BoneMoveDownFast".
class BoneAttackState : public MeleeChargedStrike {
public:
    static constexpr const char* kMoveThread = "BoneAttackMove";
    BoneAttackState();
};

class BoneVulnerable : public BoneQueuedState {
public:
    BoneVulnerable(bool setup = true, bool withShield = true);
    void recover() { recoverAsked_ = true; }
    int queueAnimationHook(int index) override;

private:
    int loopIndex_;
    bool recoverAsked_ = false;
};

class BoneRecoverHitState : public BoneQueuedState {
public:
    // r: the draw that picks the animation.
    explicit BoneRecoverHitState(double r);

protected:
    CombatStatePtr defaultNext() const override;
};

class BoneCollapseFromHitState : public BoneQueuedState {
public:
    explicit BoneCollapseFromHitState(double r);
};

class BoneKilledState : public Combat_CombatantState {
public:
    BoneKilledState() : Combat_CombatantState("collapse") {}
};

class BoneFinalVulnerable : public Combat_CombatantState {
public:
    BoneFinalVulnerable() : Combat_CombatantState("finalVulnerable") {}
    void start() override { setAnimation(kSheet, "vulnerableShieldHit"); }
    void onAnimationDone() override { setAnimation(kSheet, "vulnerable"); }
};

class BoneVictoryState : public Combat_CombatantState {
public:
    BoneVictoryState() : Combat_CombatantState("victory") {}
    void start() override { setAnimation(kSheet, "victory"); }
    void onAnimationDone() override;
    zorv::Fn<void()> onDone;

private:
    bool done_ = false;
};

}  // namespace lyrecast::bone
