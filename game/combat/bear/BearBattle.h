// The bear duel (scene "bearbattle"): the bear family's arena, its stages and
// its death stage, on the melee protocol (game/combat/MeleeArena.h,
// MeleeStage.h, MeleeRules.h). The bear's states are in BoorStates.h.
//
// The fight is a cycle of five stages, each one pattern of the bear, and a
// sixth, the kill:
//   stage  pattern                                          ends
//   1-3    taunt, walk down, 1 / 2 / 3 side strikes          the walk back up
//   4      a charged top strike                             the walk back up
//   5      2 side strikes; a blocked second one: the bear   the walk back up
//          walks up (no stage change) and charges a top
//          strike 3 s after it arrives
//   6      the kill: grovel, the hero's walk, the camera    the fade to white
// A walk-up whose endPattern is set moves the cycle on: 1, 2, 3, 4, 5, 1, ...;
// stage 3 is skipped one time in ten (a uniform draw below 0.1 as the index
// reaches 3). The bear's collapse starts stage 6; the hero's last heart starts
// the death stage, after which no other stage is set.
//
// Stage timings: a chain stage taunts 0.8 s after its start, walks down 1.8 s
// later, and strikes 0.5 s after each strike's wind-up began (the stage's own
// timer, cancelled with the stage); a blocked last strike leaves the bear
// dazed, with "recover" 1 s later. Stage 4 charges 0.8 s after its start and
// strikes 3 s later. A dodged charged strike in stages 4 and 5 lets the bear
// recover 4 s later ("recover").
//
// The hero's swings (every stage's onRezuzeAttack) count only while the bear
// is "down": a swing wounds it (didHitBoor) when its shield is not up, while
// its charged strike is open (isVulnerable) or while it is dazed; it raises
// its shield when idle; in stages 1 to 3 a swing that glances off shows the
// sprite "blockedFX" at "blockFX". Five wounds: four minor ones, each sending
// the bear back up at once (its walk-up ends the stage), and the collapse.
//
// Outcome (the scene's own save branch, read as persistence.bearbattle):
// battleResult "defeated" after the kill, "won" after the hero's fall; both
// lead to "secret3_hollowtree". The music parameter "attackPattern" follows
// the bear's health (5 gives 1 ... 0 gives 6); it is set at the arena's start
// and at the start of the kill.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"

#include "game/combat/BattleCamera.h"
#include "game/combat/BattleHud.h"
#include "game/combat/MeleeArena.h"
#include "game/combat/MeleePatterns.h"
#include "game/combat/MeleeStage.h"
#include "game/combat/bear/BoorStates.h"

namespace lyrecast::bear {

inline constexpr const char* kScene = "bearbattle";
inline constexpr const char* kNextScene = "secret3_hollowtree";
inline constexpr const char* kResultKey = "battleResult";

using ActionManager = lyrecast::ActionManager;

// The bear's arena: the shared pieces of its table (MeleeFamilyArena) and the
// bear's star.
class Arena : public MeleeFamilyArena<Arena, BattleCamera, AttackIcon, DefendIcon, HealthHud, Phantom> {
public:
    explicit Arena(Runtime& rt);

    void start();
    // The next stage of the cycle.
    void setNextState() override;
    // The switch out of the scene after the hero's fall (RezuzeDeathStage).
    void leaveAfterFall();

    std::unique_ptr<BoorStatusIcon> star;

protected:
    std::shared_ptr<MeleeStage> deathStage() override;
    // The star learns every state; the collapse starts stage 6.
    void onOpponentState(Combat_Combatant& bear, const CombatStatePtr& state) override;
};

// The rules a stage installs on itself: the hero's press rules (the attack
// press; the shield's press and release), and the strike rules
// (melee::strikeHero) with the stage's onAttackBlocked and
// onDodgedChargeAttack, a charged strike that lands letting the bear recover.
void RezuzeCanAttack(MeleeStage& stage, Arena& arena);
void RezuzeCanDefend(MeleeStage& stage, Arena& arena);
void BoorCanHitRezuze(MeleeStage& stage, Arena& arena);

// didHitBoor: whether a swing from the direction hurts the bear (testing a
// bear whose shield is up plays its block). hitBoor wounds it.
bool didHitBoor(Combat_Combatant& bear, const std::string& direction);
void hitBoor(Arena& arena);

// The bear's row for the shared stages (game/combat/MeleePatterns.h): the
// rules above; a swing that does not wound an idle bear meets its raised
// shield, one that glances off in the chain stages shows the sprite
// "blockedFX" at "blockFX"; the walk down 1.8 s after every taunt; each strike
// released 0.5 s after it began, a release finding none walking the bear
// back; a blocked last strike dazes it for 1 s; stage 4's walk back charges
// again 2 s after it starts.
extern const MeleePattern<Arena> kBoorPattern;

// Stages 4 (the charged strike) and 5; 1 to 3 are chains (below).
using BattleStage4 = MeleeChargeStage<Arena, kBoor, kBoorPattern>;
using BattleStage5 = MeleeChainChargeStage<Arena, kBoor, kBoorPattern>;

class BattleStage6 : public FamilyStage<Arena> {
public:
    explicit BattleStage6(Arena& arena) : FamilyStage(arena) {}

protected:
    void start() override;

private:
    void killWalk();
    void endScene();
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The fall: "won", then the save's screenshot and the switch to the hollow
// tree (Arena::leaveAfterFall).
using RezuzeDeathStage = MeleeDeathStage<Arena>;

// Stages 1 to 3 are chains of that many strikes.
std::shared_ptr<MeleeStage> BattleStage1(Arena& arena);
std::shared_ptr<MeleeStage> BattleStage2(Arena& arena);
std::shared_ptr<MeleeStage> BattleStage3(Arena& arena);
// The stage constructor named "BattleStage" followed by 1 to 6;
// zorv::MissingRoutineError naming it for any other name.
std::shared_ptr<MeleeStage> makeStage(const std::string& name, Arena& arena);

}  // namespace lyrecast::bear
