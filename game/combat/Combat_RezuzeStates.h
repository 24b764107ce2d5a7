// The hero's combat states (package "Combat"), on the combatant over the scene
// entity "Rezuze", animated from the sheet "RezuzeCombat" (the two maul states
// from "Wolfmother"). The stages decide when she enters which state; arenas
// react to the names:
//
//   idle "idle"           loops "idle3Hearts"
//   attack "attack"       one swing of a chain: [wind-up] strike, recover
//   exhausted             "idleExhausted" once
//   attackT "attackT"     the charged top strike
//   defend "defend"       the raised shield with its slow heal
//   recover "recover"     the hit reaction with its invincibility blink
//   dodge "dodge"         the sidestep, held while `hold`
//   intro "intro"         "combatStandingNE" once
//   walkUp "walkUp"       a scripted walk
//   mauled, maulRecover   being mauled by the wolf, and getting up
//
// A state that ends by itself "goes on": to its nextState when one was set,
// else to a fresh idle.
//
// Swing chain: the first swing of a chain counts 0 in attackChainCount (a
// wind-up swing or a raised shield restart it), each follow-up one more. The
// strike animation raises the combatant's onAttack (combatant, direction) the
// moment it is chosen; that is when a swing connects. A follow-up asked for
// before the recover animation is remembered (one request) and replaces the
// recover animation with the next swing; asked for during the recovery it
// swings at once. Swings counting 0 to 9 (maxChain) may be followed up; when
// the eleventh (count 10) has played out she is exhausted. The next swing goes
// the other way, without wind-up, and carries the same nextState.
//
// Charged strike: "gotochargeT" (charging), then "readytostrikeTR" once and a
// wait (charged); attack() in the charged stage plays "attackTB" and raises
// onChargeAttack, earlier it is remembered and fires as the charge completes;
// autoAttack asks for it at the start. Then "attackTBrecover" and go on.
//
// Shield: raised with "gotoshieldM", then "shieldreadyM" at every end (or go
// on at once when a next state is set). The chain count restarts. The glow and
// bubble "Combat_HealGlow" and "Combat_HealBubble" follow her at (4.5, 17, 1).
// Healing runs on the thread "Combat_heal": it begins (`Combat_healIn`, or
// `Combat_healInNoDelay` right after a heal) only while her hearts can heal and
// the shield is up. Every 13 s (a repeating timer) the heal succeeds: the
// sound "QOV/Lyrecast/LyrecastModeStart", one heart through her health object
// (none when full), its stars kept on screen (hideStarsAfterHeal false), her
// health copied to the combatant, and `Combat_healSuccess`, after which the
// bubble is cleared and healing begins again at once. Lowering the shield,
// blocking or the state's stop end the heal without success, once, unless it
// has just succeeded: `Combat_healOut`, and "QOV/record/recordStops" when the
// shield has been up 4 s or more. block(d) plays "blockM" for "L" and "R" (a
// uniform draw at most 0.3 makes it "blockchargedM") and "blockchargedM" for
// "T"; any other direction is an AssertionFailure. unblock() plays
// "shieldMcancel" and lowers the shield, except while a block plays.
//
// Hit reaction (health = her hearts before the hit): "downto2hearts" (3 or
// more), "downto1heart" (2), "downto0Hearts" (1 or less). Above one heart she
// is invincible and blinks every 0.05 s: hidden on odd counts, shown on even
// ones, 35 toggles ending visible; the 36th tick (1.8 s) ends the blink and the
// invincibility. The blink is its own timer and runs on after she leaves the
// state. At one heart or less nothing follows the animation: the state stays.
//
// Dodge: the side is drawn whatever the argument ("L" when a uniform draw in
// [0, 1) is above 0.35): step out, recover, hold (repeated while `hold`, left
// out when it is false), step back (raising onDodgeBack), recover, go on.
//
// Maul: "gotomaul", four "beingmauled", "beingmauledhit" (raising onMaulCycle),
// then round again from the first "beingmauled" until a next state is set; then
// one more "beingmauled" and go on.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "game/combat/Combat.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class Runtime;

namespace rezuzecombat {
constexpr const char* kSheet = "RezuzeCombat";
constexpr const char* kMaulSheet = "Wolfmother";
constexpr const char* kHealThread = "Combat_heal";
constexpr const char* kWalkThread = "Combat_RezuzeWalk";
constexpr int kMaxChain = 9;
constexpr double kHealPeriod = 13.0;
constexpr double kHealingAfter = 4.0;
constexpr double kBlinkPeriod = 0.05;
constexpr int kBlinkToggles = 35;
}  // namespace rezuzecombat

class Combat_RezuzeIdleState : public Combat_IdleState {
public:
    explicit Combat_RezuzeIdleState(Runtime& runtime);
};

class Combat_RezuzeAttackState : public Combat_QueuedAnimController {
public:
    Combat_RezuzeAttackState(Runtime& runtime, std::string direction, bool setup, NextState next = {});
    void start() override;
    void onAllAnimationsPlayed() override;
    bool hasAllAnimationsPlayed() const override { return true; }

    void followupAttack();

    std::string direction;
    int maxChain = rezuzecombat::kMaxChain;
    bool recovering() const { return recovering_; }

private:
    PlayChoice choose(const std::string& animation);
    bool mayFollowUp() const;
    void nextSwing();

    Runtime& runtime_;
    bool recovering_ = false;
    bool requested_ = false;
    bool setup_;
};

// A state that plays one animation once and goes on.
class Combat_RezuzePlayOnceState : public Combat_QueuedAnimController {
public:
    Combat_RezuzePlayOnceState(Runtime& runtime, std::string stateName, const char* sheet, const char* animation);
    void start() override { onAnimationDone(); }
    bool hasAllAnimationsPlayed() const override { return true; }
    void onAllAnimationsPlayed() override;

protected:
    Runtime& runtime_;
};

class Combat_RezuzeExhaustedState : public Combat_RezuzePlayOnceState {
public:
    explicit Combat_RezuzeExhaustedState(Runtime& runtime);
};

class Combat_RezuzeChargedAttackState : public Combat_CombatantState {
public:
    enum class Stage { None, Charging, Charged, Recover, Stop };
    Combat_RezuzeChargedAttackState(Runtime& runtime, bool autoAttack);
    void start() override;
    void onAnimationDone() override;
    void attack();

    std::string direction = "T";
    Stage stage() const { return stage_; }

private:
    void strike();

    Runtime& runtime_;
    bool autoAttack_;
    bool requested_ = false;
    Stage stage_ = Stage::None;
};

class Combat_RezuzeDefendState : public Combat_CombatantState {
public:
    enum class Stage { Raise, Ready, Blocking, Lower };
    explicit Combat_RezuzeDefendState(Runtime& runtime);
    ~Combat_RezuzeDefendState() override;
    void start() override;
    void stop() override;
    void onAnimationDone() override;

    bool block(const std::string& direction);
    void unblock();

    bool healed = false;
    bool healFailed = false;
    bool healing = false;
    bool active = false;
    Stage stage() const { return stage_; }

private:
    void beginHealing(bool noDelay);
    void heal();
    void setHealingOn();
    void endHealingSuccess();
    void endHealingFailure();
    // A timer routine that reaches this state while it lives.
    TimerRoutine routine(void (Combat_RezuzeDefendState::*member)());

    Runtime& runtime_;
    zorv::CutsceneThread* healThread_;
    Stage stage_ = Stage::Raise;
    TimerRoutine healTimer_;
    TimerRoutine healingOnTimer_;
};

class Combat_RezuzeHitRecoverState : public Combat_CombatantState {
public:
    Combat_RezuzeHitRecoverState(Runtime& runtime, int health);
    void start() override;
    void onAnimationDone() override;

    int health;
    int blinkCount = 0;

private:
    void blinkTick(Combat_Combatant* combatant);

    Runtime& runtime_;
};

class Combat_RezuzeDodgeState : public Combat_QueuedAnimController {
public:
    Combat_RezuzeDodgeState(Runtime& runtime, const std::string& direction = "");
    void start() override { onAnimationDone(); }
    int queueAnimationHook(int index) override;
    bool hasAllAnimationsPlayed() const override { return true; }
    void onAllAnimationsPlayed() override;

    std::string direction;
    bool hold = false;
    zorv::Slot<void()> onDodgeBack;

private:
    Runtime& runtime_;
};

class Combat_RezuzeIntroState : public Combat_RezuzePlayOnceState {
public:
    explicit Combat_RezuzeIntroState(Runtime& runtime);
};

class Combat_RezuzeWalkUpState : public Combat_CombatantState {
public:
    // The destination is what a move element takes: a vector or the name of a
    // scene position.
    Combat_RezuzeWalkUpState(Runtime& runtime, zorv::Value destination, zorv::Fn<void()> whenDone = {});
    void start() override;
    void stop() override;
    void onAnimationDone() override;

private:
    Runtime& runtime_;
    zorv::Value destination_;
    zorv::Fn<void()> whenDone_;
};

class Combat_RezuzeMauledState : public Combat_QueuedAnimController {
public:
    explicit Combat_RezuzeMauledState(Runtime& runtime);
    void start() override { onAnimationDone(); }
    int queueAnimationHook(int index) override;
    bool hasAllAnimationsPlayed() const override { return true; }
    void onAllAnimationsPlayed() override;

    zorv::Slot<void()> onMaulCycle;

private:
    Runtime& runtime_;
};

class Combat_RezuzeMaulRecoverState : public Combat_RezuzePlayOnceState {
public:
    explicit Combat_RezuzeMaulRecoverState(Runtime& runtime);
};

}  // namespace lyrecast
