// The bear's combat states: the opponent of the bear duel is a combatant
// (game/combat/Combat.h) over the scene entity "Boor" with the thread "Boor",
// animated from the sheet "Boor". The stages (BearBattle.h) choose its states
// and set their next states; the arena reacts to the names. The walks, the
// strikes and the minor wound are the shared states (game/combat/MeleeStates.h)
// over the bear's table kBoor.
//
//   name          animations                                   ends
//   "idle"        loops "idle3Hearts" ("idle3hearts2" at 2 hearts or fewer)
//   "taunt"       "challenge1" (1), "challenge2" (2), both (3)  by itself
//   "walkDown"    "walkingSW" (thread "boorMove": "BoorMoveDown")  by itself
//   "walkUp"      "reversewalkNE" ("boorMove": "BoorMoveUp"),     by itself
//                 or instant: placed at "BoorCombatUp", goes on from its start
//   "attackLR"    the side strike                               by itself
//   "attack"      the charged strike (thread "BoorAttackMove")  by itself
//   "defend"      "gotoshieldM", "shieldreadyM" ... ,            with a next state:
//                 blocks "shieldblockMLR/MRL/MTB"                "shieldMcancel"
//   "minorRecover" "downto2Hearts"                               by itself, to a walk-up
//   "collapse"    "downto0Hearts", then "QOV/Boor/CryingOneShot" by itself
//   "vulnerable"  "hitNormalZonked", "hitNormalZonkedWake"       by itself
//   "grovel"      loops "onkneesGrovel"
//
// A state that ends by itself goes to its next state when one was set, else to
// a new idle (the minor wound to a new walk-up); this is "going on". The
// strikes call the combatant's onAttack with the direction at the moment they
// connect, which is when the strike animation is chosen.
//
// The bear's family field "BoorPosition" ("up": out of the hero's reach,
// "down": in front of her) lives in the combatant's fields (positionOf,
// isDown); the walks and the charged strike set it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/combat/Combat.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast::bear {

inline constexpr const char* kSheet = "Boor";

// The bear's names and numbers.
extern const MeleeFamily kBoor;

class BoorIdleState : public Combat_LoopAnimController {
public:
    BoorIdleState();
    void start() override;
    // The look chosen at the start.
    const std::string& look() const { return animations_.front().animation; }
};

// The shared states the bear takes, under its names (the walk down is the
// stages' own).
using BoorTaunt = FamilyState<MeleeTaunt, kBoor>;
using BoorWalkUp = FamilyState<MeleeWalkUp, kBoor>;
using BoorLRAttackState = FamilyState<MeleeSideStrike, kBoor>;
using BoorAttackState = FamilyState<MeleeChargedStrike, kBoor>;

class BoorDefendState : public Combat_CombatantState {
public:
    enum class Stage { None, Raise, Ready, Blocking, Lower };

    // setup false: the shield is up already.
    explicit BoorDefendState(bool setup);
    void start() override;
    void onAnimationDone() override;
    // Plays the block of the direction and returns true while the shield is
    // ready or blocking; otherwise plays nothing and returns false.
    bool block(const std::string& direction);
    Stage stage() const { return stage_; }

private:
    void goOn();
    Stage stage_ = Stage::None;
};

class BoorRecoverHitState : public FamilyState<MeleeRecoverHit, kBoor> {
public:
    BoorRecoverHitState();
};

class BoorCollapseFromHitState : public FamilyState<MeleeQueuedState, kBoor> {
public:
    static constexpr const char* kCrySound = "QOV/Boor/CryingOneShot";
    BoorCollapseFromHitState();
    void onAllAnimationsPlayed() override;
};

// Dazed: its two animations once (recover() changes nothing: the dazed state
// counts as recovering from its start).
class BoorVulnerable : public FamilyState<MeleeDazed, kBoor> {
public:
    explicit BoorVulnerable(bool indefinite = true);
};

class BoorGrovel : public Combat_LoopAnimController {
public:
    BoorGrovel();
    void start() override { onAnimationDone(); }
};

}  // namespace lyrecast::bear
