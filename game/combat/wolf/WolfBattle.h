// The wolf duel (scenes "combatwolfmountain", "combatwolfupslope" and
// "combatwolfupslope1"): the wolf family's arena, its one stage and its death
// stage, on the melee protocol (game/combat/MeleeArena.h, MeleeStage.h,
// MeleeRules.h). The wolf's states are in WolfStates.h.
//
// Departures from the shared protocol: one stage for the whole fight; the
// hero cannot dodge; the wolf never strikes, it leaps, and the hero's state
// when a leap has ended (its move included) decides it:
//   "defend"   blocked: her shield blocks "T", she lowers it (idle next, the
//              shield button springs back), the wolf plays "attackBlocked" and
//              walks back; from the sixth block on a uniform draw above 0.5
//              sends the wolf away ("leave" 1.5 s later) unless neverLeave,
//              else "idleQuick" 1.5 s later; sparks;
//   "attack"   a swing meets the leap: the wound in a zero-second timeout,
//              sparks, the wolf idles meanwhile;
//   otherwise  the maul: the hero is pinned, the wolf is hidden.
// A wound: with alwaysLeave at the wolf's second wound it flees (after its
// hit, "leave" 0.8 s later); above one heart a hit, a walk back and "idle"
// 2 s later; at the last heart it dies.
// The maul: each cycle costs the hero a heart; at none left the death stage
// follows, once: it is final, so later cycles cost nothing more. Every press
// of either button while mauled counts; the seventh frees her ("maulRecover",
// then the wolf walks back, "idle" 3 s later, the hero idles).
// The stage's pause before a leap ("idle"): none when the arena's leapAtOnce
// is set (the scenes "combatwolfupslope1" and "combatwolfmountain" set it), a
// uniform draw from 2 to 6 s otherwise; "idleQuick" 2 to 4 s. Two swings at an idle wolf that is not crouched provoke its leap; a
// swinging hero makes it crouch instead and it leaps, without its wind-up, as
// soon as she is "idle", "defend" or "exhausted". The first swing sets the
// music's "songState" to 1.5.
//
// Outcome (the scene's own save branch, battleResult): "murdered" (to the
// victory scene 1.5 s after "stunnedMurdered"), "leave" (to the victory scene
// 0.5 s after "WolfLeaves", with the achievement "ACHIEVEMENT_WOLF_BATTLE"
// unlocked as the flight begins), "won" (to the defeat scene 5 s after the
// hero's first death). Every switch fades to black.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"

#include "game/combat/BattleCamera.h"
#include "game/combat/BattleHud.h"
#include "game/combat/MeleeArena.h"
#include "game/combat/MeleeStage.h"

namespace lyrecast::wolfbattle {

inline constexpr const char* kPackage = "wolfbattle";
inline constexpr const char* kAchievement = "ACHIEVEMENT_WOLF_BATTLE";

using ActionManager = lyrecast::ActionManager;

// "attackPattern" for a wolf health of 5 to 0 (1 to 6); zorv::GameError
// "Invalid Wolf health" for any other.
int attackPatternFor(int wolfHealth);

// The wolf's arena: the shared pieces of its table (MeleeFamilyArena); the
// hero cannot dodge.
class Arena : public MeleeFamilyArena<Arena, wolf::BattleCamera, wolf::AttackIcon, wolf::DefendIcon,
                                      wolf::HealthHud, wolf::Phantom> {
public:
    explicit Arena(Runtime& rt);

    void start();
    // A fresh stage 1 (the wolf's walk backs never call it).
    void setNextState() override;
    // The switch out of the scene after the hero's fall (RezuzeDeathStage).
    void leaveAfterFall();
    bool canDodge() const { return false; }

    bool alwaysLeave = false;
    bool neverLeave = false;
    // The pause before a leap at the action "idle": none when set (the
    // scene's starter sets it), else a uniform draw from 2 to 6 s.
    bool leapAtOnce = false;
    std::string victoryScene, defeatScene;

protected:
    std::shared_ptr<MeleeStage> deathStage() override;
    void onRezuzeState(Combat_Combatant& hero, const CombatStatePtr& state) override;
    void onOpponentState(Combat_Combatant& wolf, const CombatStatePtr& state) override;

private:
    void onMaulCycle();
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class BattleStage1;

// The hero's button rules the stage installs on itself: the attack press (a
// mauled hero's press is counted instead) and the shield's press (counted
// too while she is mauled) and release. The hero cannot dodge.
void RezuzeCanAttack(BattleStage1& stage, Arena& arena);
void RezuzeCanDefend(BattleStage1& stage, Arena& arena);

// The whole fight (see the top of this file).
class BattleStage1 : public FamilyStage<Arena> {
public:
    explicit BattleStage1(Arena& arena);

    void onRezuzeAttack(Combat_Combatant& hero, const std::string& direction) override;
    void doAction(const std::string& action) override;

    // Every new hero state, after the arena's reaction.
    void onRezuzeSetState(const CombatStatePtr& state);
    // A press of either button ("attack" or "defend") while she is mauled.
    void onActionWhileMauled(const std::string& kind);

    int blockCount = 0;
    int attackCount = 0;
    int idleTauntCount = 0;
    int maulActionCount = 0;

protected:
    void start() override;

private:
    void wolfAttack(bool setup);
    // The wolf's state after a leap, by the hero's state now.
    CombatStatePtr leapEnded();
    void wolfGetHurt();
    void sparks();

    TimerRoutine wound_, leapSound_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The fall: "won", then the fade to black into the defeat scene
// (Arena::leaveAfterFall).
using RezuzeDeathStage = MeleeDeathStage<Arena>;

// The scene's set-up: the packages "Combat" and "Fades", the touch shadow as
// the fingerShadow, the arena with both scenes set to the current one,
// started, with stage 1 set.
std::shared_ptr<Arena> WolfBattle_start(Runtime& rt);

}  // namespace lyrecast::wolfbattle
