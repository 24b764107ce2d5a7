// The bear's combat states: the opponent of the bear duel is a combatant
// (game/combat/Combat.h) over the scene entity "Boor" with the thread "Boor",
// animated from the sheet "Boor". The stages (BearStages.h) choose its states
// and set their next states; the arena (BearArena.h) reacts to the names.
//
//   name          animations                                   ends
//   "idle"        loops "idle3Hearts" ("idle3hearts2" at 2 hearts or fewer)
//   "taunt"       "challenge1" (1), "challenge2" (2), both (3)  by itself
//   "walkDown"    "walkingSW" (thread "boorMove": "BoorMoveDown")  by itself
//   "walkUp"      "reversewalkNE" ("boorMove": "BoorMoveUp"),     by itself
//                 or instant: placed at "BoorCombatUp", goes on from its start
//   "attackLR"    "gotochargeL", "chargingL" until attack(),     by itself
//                 strike "L" and "attackLR", "attackLRrecover"
//                 ("attackLRrecoverknocked" after shouldBounce(true))
//   "attack"      "gotochargeT", "chargingT" until attack(),     by itself
//                 strike "T" and "chargeAttackTB", the vulnerable
//                 "chargeattackTBvulnerable" until recover(),
//                 "chargeAttackTBrecover" (thread "BoorAttackMove")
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
// "down": in front of her) lives in the combatant's fields; the walks and the
// charged strike set it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/combat/Combat.h"
#include "game/combat/MeleeStates.h"

namespace lyrecast::bear {

inline constexpr const char* kSheet = "Boor";
inline constexpr const char* kPositionField = "BoorPosition";

// "up" or "down"; "up" when never set.
std::string boorPosition(const Combat_Combatant& bear);
void setBoorPosition(Combat_Combatant& bear, const std::string& position);
bool boorIsDown(const Combat_Combatant& bear);

// The bear's queued states (game/combat/MeleeStates.h) over its sheet; without
// a next state a new idle follows.
class BoorQueuedState : public MeleeQueuedState {
public:
    BoorQueuedState(std::string stateName, const std::vector<std::string>& animations);
};

class BoorIdleState : public Combat_LoopAnimController {
public:
    BoorIdleState();
    void start() override;
    // The look chosen at the start.
    const std::string& look() const { return animations_.front().animation; }
};

class BoorTaunt : public BoorQueuedState {
public:
    explicit BoorTaunt(int times);
};

class BoorWalkDown : public BoorQueuedState {
public:
    BoorWalkDown();
    void start() override;
    void stop() override;
};

class BoorWalkUp : public BoorQueuedState {
public:
    explicit BoorWalkUp(bool instant = false);
    void start() override;
    void stop() override;
    bool instant() const { return instant_; }

    // True unless the stage says otherwise: the arena moves to the next stage
    // when the bear takes this walk.
    bool endPattern = true;

private:
    bool instant_;
};

class BoorLRAttackState : public BoorQueuedState {
public:
    BoorLRAttackState();
    // Asks for the strike (the argument has no effect).
    void attack(bool bounce = false);
    // The recover animation: knocked back (true) or plain.
    void shouldBounce(bool bounce);
    int queueAnimationHook(int index) override;

private:
    bool attackAsked_ = false;
};

// The charged strike (game/combat/MeleeStates.h) on the thread
// "BoorAttackMove": "BoorMoveUp", then the lunge "BoorMoveDownFast".
class BoorAttackState : public MeleeChargedStrike {
public:
    static constexpr const char* kMoveThread = "BoorAttackMove";
    BoorAttackState();
};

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

class BoorRecoverHitState : public BoorQueuedState {
public:
    BoorRecoverHitState();

protected:
    CombatStatePtr defaultNext() const override;
};

class BoorCollapseFromHitState : public BoorQueuedState {
public:
    static constexpr const char* kCrySound = "QOV/Boor/CryingOneShot";
    BoorCollapseFromHitState();
    void onAllAnimationsPlayed() override;
};

class BoorVulnerable : public BoorQueuedState {
public:
    explicit BoorVulnerable(bool indefinite = true);
    // Nothing: the dazed state counts as recovering from its start.
    void recover() {}
};

class BoorGrovel : public Combat_LoopAnimController {
public:
    BoorGrovel();
    void start() override { onAnimationDone(); }
};

}  // namespace lyrecast::bear
