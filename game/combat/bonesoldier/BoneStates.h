// The bone soldier's combat states: the opponent of the bone-soldier duel is a
// combatant (game/combat/Combat.h) over the scene entity "Bone" with the
// thread "Bone", animated from the sheet "BonesAntlerShield". The stages
// (BoneSoldierBattle.h) choose its states and set their next states; the arena
// reacts to the names. The walks, the strikes and the minor wound are the
// shared states (game/combat/MeleeStates.h) over the soldier's table kBone.
//
//   name            animations                                    ends
//   "idle"          loops "idle3Hearts"; a next state is taken     at a loop's end
//   "taunt"         "challenge1" n times                           by itself
//   "walkDown"      "walkSW" (thread "boneMove": "BoneMoveDown")   by itself
//   "walkUp"        "reversewalkNE" ("boneMove": "BoneMoveUp"),    by itself
//                   or instant: placed at "BoneCombatUp", goes on from its start
//   "attackLR"      the side strike; doEarlyExit() is the soldier's by itself
//   "attack"        the charged strike (thread "BoneAttackMove")   by itself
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
// of the hero's reach, "down" in front of her) lives in the combatant's fields
// (positionOf, isDown).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast::bone {

inline constexpr const char* kSheet = "BonesAntlerShield";

// The soldier's names and numbers.
extern const MeleeFamily kBone;

// Picks one of three by a uniform draw r in [0, 1): above 0.66 the first,
// above 0.33 the second, else the third.
std::size_t pickOfThree(double r);

class BoneIdleState : public Combat_CombatantState {
public:
    BoneIdleState() : Combat_CombatantState("idle") {}
    void start() override { onAnimationDone(); }
    void onAnimationDone() override;
};

// The shared states the soldier takes, under its names.
using BoneTaunt = FamilyState<MeleeTaunt, kBone>;
using BoneWalkDown = FamilyState<MeleeWalkDown, kBone>;
using BoneWalkUp = FamilyState<MeleeWalkUp, kBone>;
using BoneLRAttackState = FamilyState<MeleeSideStrike, kBone>;
using BoneAttackState = FamilyState<MeleeChargedStrike, kBone>;

class BoneVulnerable : public FamilyState<MeleeDazed, kBone> {
public:
    BoneVulnerable(bool setup = true, bool withShield = true);
};

class BoneRecoverHitState : public FamilyState<MeleeRecoverHit, kBone> {
public:
    // r: the draw that picks the animation.
    explicit BoneRecoverHitState(double r);
};

class BoneCollapseFromHitState : public FamilyState<MeleeQueuedState, kBone> {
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
