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
// The stage's pause before a leap ("idle"): none in "combatwolfupslope1" and
// "combatwolfmountain", a uniform draw from 2 to 6 s elsewhere; "idleQuick" 2
// to 4 s. Two swings at an idle wolf that is not crouched provoke its leap; a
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
#include "game/combat/MeleeRules.h"
#include "game/combat/MeleeStage.h"

namespace lyrecast {

class RezuzeHealth;

namespace wolfbattle {

inline constexpr const char* kPackage = "wolfbattle";
inline constexpr const char* kCue = "TheWolfCombat";
inline constexpr const char* kAchievement = "ACHIEVEMENT_WOLF_BATTLE";
inline constexpr int kWolfHealth = 3;

using ActionManager = lyrecast::ActionManager;

// "attackPattern" for a wolf health of 5 to 0 (1 to 6); zorv::GameError
// "Invalid Wolf health" for any other.
int attackPatternFor(int wolfHealth);

class Arena : public MeleeArena, public SceneArena<Arena> {
public:
    explicit Arena(Runtime& rt);
    ~Arena() override;

    // make(rt) / of(rt) (SceneArena): the scene's arena, made at the first
    // call; of(rt) finds it, nullptr before it is made.

    void start();
    // A fresh stage 1 (the wolf's walk backs never call it).
    void setNextState();
    void updateMusicParam();
    bool canDodge() const { return false; }

    std::unique_ptr<wolf::BattleCamera> Camera;
    std::unique_ptr<wolf::AttackIcon> AttackIcon;
    std::unique_ptr<wolf::DefendIcon> DefendIcon;
    std::unique_ptr<wolf::BloodOverlay> BloodOverlay;
    bool alwaysLeave = false;
    bool neverLeave = false;
    std::string victoryScene, defeatScene;

    // The wolf's pieces.
    std::unique_ptr<wolf::HealthHud> healthHud;
    std::unique_ptr<wolf::Phantom> phantom;
    std::unique_ptr<wolf::CombatShadow> shadow;
    // The hero's pieces; her hearts are the saved RezuzeHealth (the
    // arena's rezuzeHealth).
    std::unique_ptr<wolf::Phantom> rezuzePhantom;
    std::unique_ptr<wolf::CombatShadow> rezuzeShadow;

    std::unique_ptr<melee::HeroPressRules> rules;

protected:
    void onRezuzeState(Combat_Combatant& hero, const CombatStatePtr& state) override;
    void onOpponentState(Combat_Combatant& wolf, const CombatStatePtr& state) override;

private:
    void onMaulCycle();
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The whole fight (see the top of this file).
class BattleStage1 : public MeleeStage {
public:
    explicit BattleStage1(Arena& arena);

    // The hero's button rules (RezuzeCanAttack, RezuzeCanDefend).
    void onUserStartAttack() override;
    void onUserStartDefend() override;
    void onUserStopDefend() override;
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
    Combat_Combatant& wolf() const { return *arena_.Opponent; }
    Combat_Combatant& hero() const { return *arena_.Rezuze; }

    Arena& arena_;
    TimerRoutine wound_, leapSound_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class RezuzeDeathStage : public MeleeStage {
public:
    static constexpr double kSwitchAfter = 5.0;
    explicit RezuzeDeathStage(Arena& arena);
    bool isFinal() const override { return true; }

protected:
    void start() override;

private:
    Arena& arena_;
};

// The scene's set-up: the packages "Combat" and "Fades", the touch shadow as
// the fingerShadow, the arena with both scenes set to the current one,
// started, with stage 1 set.
std::shared_ptr<Arena> WolfBattle_start(Runtime& rt);

}  // namespace wolfbattle
}  // namespace lyrecast
