// A stage of a melee duel and its action manager.
//
// A duel is fought as a sequence of stages, one current at a time (the arena,
// MeleeArena.h, swaps them). A stage is one phase of the fight: the
// opponent's pattern, the stage's handlers for the player's presses and for
// the blows of both fighters, and one pending timed action. Every melee family
// (the bear, the bone soldier, the wolf) derives its stages from MeleeStage
// and overrides only the handlers it needs; an unset handler does nothing.
//
//   arena.setStage(s):  old stage unwired, old.end()  ->  s.begin(), s wired
//
// What a stage owns ends with it. Its action manager's pending action and the
// one-shot timers set through stageTimeout() are cancelled by end(), before
// the stage's own stop() runs, so no timer of a stage that has stopped ever
// acts on the stage current then (not even one the timer pass that stopped it
// had still to run, nor one of a stage already destroyed). A routine handed to stageTimeout() keeps
// its identity as a timer key: setting it again replaces its pending call.
//
// Installed rules: a family's rule functions (RezuzeCanAttack,
// RezuzeCanDefend, BoorCanHitRezuze, ...) install themselves on a stage
// (`installed`); the press and strike handlers a stage does not override run
// what is installed, and do nothing where nothing is.
//
// ActionManager: one named action pending at a time. setNextAction(name, s)
// replaces the pending action and its time (a delay of 0 runs at the next
// timer pass); when the time has come, the stage's doAction gets the name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class ActionManager {
public:
    using DoAction = zorv::Fn<void(const std::string&)>;

    ActionManager(Timer& timer, DoAction doAction);
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void start() {}
    // Cancels the pending action.
    void stop();
    // Cancels it for good: later calls of setNextAction do nothing (the
    // stage has ended; a handler of it still running sets nothing new).
    void retire();
    void setNextAction(const std::string& name, double delay);
    // Cancels the pending action; the manager stays usable (the same as
    // stop(): named for the stages that only drop what is pending).
    void clearNextAction() { stop(); }

    // The name of the latest action set (kept after it ran or was cancelled).
    const std::string& nextAction() const { return next_; }
    bool pending() const { return timer_.hasTimer(fire_); }

private:
    Timer& timer_;
    DoAction doAction_;
    std::string next_;
    // Set while the manager lives and is not stopped: a timer pass that has
    // already taken the call runs it only then.
    std::shared_ptr<bool> armed_ = std::make_shared<bool>(false);
    bool retired_ = false;
    TimerRoutine fire_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The hero's and the opponent's combatant, as the stage handlers receive them.
class Combat_Combatant;

class MeleeStage {
public:
    explicit MeleeStage(Timer& timer);
    virtual ~MeleeStage();
    MeleeStage(const MeleeStage&) = delete;
    MeleeStage& operator=(const MeleeStage&) = delete;

    // Called by the arena: begin() runs start(); end() cancels the action
    // manager and the stage's timeouts, then runs stop().
    void begin() { start(); }
    void end();
    bool ended() const { return ended_; }

    // The presses, each delivered after the arena's button reaction.
    virtual void onUserStartAttack();
    virtual void onUserStopAttack();
    virtual void onUserStartDefend();
    virtual void onUserStopDefend();
    // The hero's swing connects (her combatant and "L" or "R"); her charged
    // top strike is released; the opponent's strike connects ("L", "R", "T").
    virtual void onRezuzeAttack(Combat_Combatant& hero, const std::string& direction) {
        (void)hero;
        (void)direction;
    }
    virtual void onRezuzeChargeAttack() {}
    virtual void onOpponentAttack(Combat_Combatant& opponent, const std::string& direction);
    // A family's strike rule reports how the opponent's strike ended for the
    // hero: she blocked a side strike ("L" or "R"), or she dodged a charged
    // strike.
    virtual void onAttackBlocked(const std::string& direction) { (void)direction; }
    virtual void onDodgedChargeAttack() {}
    // Music listeners, added to the scene's rhythm bus while the stage is
    // current when hasMusicListeners() says so.
    virtual bool hasMusicListeners() const { return false; }
    virtual void onBeat(int bar, int beat) {
        (void)bar;
        (void)beat;
    }
    virtual void onSegmentStart(int segment) { (void)segment; }
    virtual void onSegmentEnd(int segment) { (void)segment; }

    // The action manager's pending action has come.
    virtual void doAction(const std::string& action) { (void)action; }

    // The death stage: once it is current, the arena sets no other stage.
    virtual bool isFinal() const { return false; }

    ActionManager actions;

    // The rules installed on the stage (see the top of the file).
    struct Installed {
        zorv::Fn<void()> startAttack, stopAttack, startDefend, stopDefend;
        zorv::Fn<void(Combat_Combatant&, const std::string&)> opponentAttack;
    };
    Installed installed;

protected:
    virtual void start() {}
    virtual void stop() {}
    // A one-shot timer that belongs to the stage (see the top of the file).
    void stageTimeout(const TimerRoutine& routine, double delay);
    // Held weakly by routines the stage hands to others (a combatant's next
    // state may be resolved after the stage is gone): they reach the stage
    // only while the token can be locked.
    std::weak_ptr<bool> lifeToken() const { return life_; }
    // Such a routine for a combatant's next state: `live()` while the stage
    // exists, else a bare Bare (without the stage's timers and actions).
    template <class Bare, class Live>
    CombatStateMaker whileAlive(Live live) const {
        return CombatStateMaker([live, life = lifeToken()]() -> CombatStatePtr {
            if (life.lock()) return live();
            return std::make_shared<Bare>();
        });
    }
    Timer& timer() { return timer_; }

private:
    struct Timeout {
        TimerRoutine routine;
        TimerRoutine call;  // the timer's key: runs the routine while the stage is live
    };
    Timer& timer_;
    std::vector<Timeout> timeouts_;
    // True while the stage has not ended; the timeouts' calls hold it weakly.
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
    // Exists as long as the stage does.
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
    bool ended_ = false;
};

}  // namespace lyrecast
