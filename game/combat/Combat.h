// The fighters of every battle (package "Combat"): the combatant, the common
// combat state, the animation controllers every state mixes in, the two-area
// touch input and the button layout. The hero's states are in
// Combat_RezuzeStates.h, the HUD pieces in BattleHud.h.
//
// Combatant. One scene entity plus one cutscene thread of its own (its default
// subject is the entity), driven by exactly one current state. Nothing runs
// per frame: a combatant advances when an animation on its thread ends, when a
// timer of a state fires, or when an arena, a stage or the input calls into the
// current state.
//
//   setState (a slot, so owners can hook it): its own operation runs first:
//     1. a current state: its name goes to lastStateName, its stop() runs,
//        the thread is cleared (the running action is dropped) and the
//        thread's end slot emptied;
//     2. the debug text, when given, shows the new state's name;
//     3. the new state gets its parent, becomes current, then starts; the
//        state left is retired to the runtime (kept to the next timer pass),
//        so a state replaced from its own routine finishes that routine.
//   Listeners hooked with hookFunction run after step 3 with the combatant and
//   the state passed in. A state that changes state inside its own start is
//   stopped at once by the nested change, and the listeners hear the nested
//   change first, the outer one afterwards. A state set before a listener was
//   hooked is not reported to it.
//
//   setAnimation(sheet, animation) rewrites the package's one shared action
//   "Combat_Animation" (its element "animation": view and state; its subject:
//   the entity) and plays it with setAction. The engine copies an action when
//   its play starts, so two combatants never rely on it keeping their values.
//   setAction(action) makes the action current on the thread and arms the
//   thread's end slot once: when the thread has nothing left to play, the slot
//   is emptied and onAnimationDone of the state current then is called. A state
//   change clears thread and slot, so an old state's animation never reaches
//   the new state.
//
// Combat state. A name (the only thing arenas and stages test), the parent
// combatant, an optional nextState (a ready state or a routine that builds
// one: what follows when the state ends by itself), start, stop,
// onAnimationDone, and an optional onPlayAnimation consulted before every
// animation the controller plays: it keeps the pair (Keep), plays another
// (Replace) or plays nothing (Veto); a state vetoes when it has just changed
// its combatant's state from inside the hook, so that its own animation does
// not replace the first animation of the state it handed over to.
//
// Animation entries: a pair of sheet and animation, a cutscene action of the
// scene or package data, or (queued controller only) a routine.
//   set(entry): an action goes straight to the parent's setAction; a pair goes
//   to setAnimation (through onPlayAnimation).
//   Combat_LoopAnimController: at every end plays its first entry again.
//   Combat_QueuedAnimController: `current` (the entry to play next) starts at
//   1; at every end, and once from start: current = queueAnimationHook(current)
//   (same index goes on, smaller repeats, larger skips); then, within the list,
//   entry current is taken and current rises by 1: a routine entry is called
//   with the state (true: back to the hook at once; anything else: nothing
//   more now, the routine calls onAnimationDone later); a pair or an action is
//   played. Past the last entry onAllAnimationsPlayed runs, when the state has
//   one; without it nothing more plays and the state stays current.
//   getCurrentAnimationIndex() is k + 1 while entry k plays.
//
// Touch input (Combat_UserInput): a press on the sword's area raises
// onStartAttack, its release onStopAttack; the shield's area onStartDefend and
// onStopDefend, whichever finger it is (the first finger's click or another
// finger's multi-touch: the two-handed layout holds the shield with one hand
// while the other swings). With two hands on the device the areas are
// "Combat_AttackArea2" and "Combat_DefenseArea2", else (one hand, or a PC's
// none) "Combat_AttackArea" and "Combat_DefenseArea". Only presses and
// releases exist; a release without a press raises the release slot all the
// same.
//
// Button layout (Combat_ButtonPositions): places the sword and shield buttons,
// the shield's shadow, the highlights and the dodge marker, and writes the
// destinations of the shield's press and release moves ("ClickDefendIcon1/2",
// "ClickUpDefendIcon1/2", element "m"); see kLayout in Combat.cpp. The layout
// tests for one hand and takes the two-handed places otherwise (a PC too);
// with one hand it also moves the plain areas to (-w, 0, 0), w being the
// platform's width adjustment. A layout entity the scene lacks is skipped
// with the log line "missing entity <name>"; the four actions are required.
//
// Package data (data/packages/Combat.json): the touch areas (the plain and the
// "2" areas both lie under the two-handed places of the buttons: a PC, with
// no hands on it, shows the buttons there and presses the plain areas), the heal glow and
// bubble, the actions "Combat_Animation", "Combat_heal*" and
// "Combat_RezuzeWalk", and the animation lengths of the sheets "RezuzeCombat"
// and "Wolfmother" (the hero plays both).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class RezuzeHealth;
class Combat_Combatant;
class Combat_CombatantState;

using CombatStatePtr = std::shared_ptr<Combat_CombatantState>;
using CombatStateMaker = zorv::Fn<CombatStatePtr()>;

// What follows a state that ends by itself: a ready state, or a routine that
// builds one when it is needed (resolved as initObject resolves a value).
struct NextState {
    NextState() = default;
    NextState(CombatStatePtr s) : state(std::move(s)) {}
    NextState(CombatStateMaker m) : make(std::move(m)) {}
    explicit operator bool() const { return state != nullptr || static_cast<bool>(make); }
    CombatStatePtr resolve() const { return state ? state : make ? make() : nullptr; }

    CombatStatePtr state;
    CombatStateMaker make;
};

// One entry of a controller's list.
struct AnimEntry {
    enum class Kind { Pair, Action, Routine };
    static AnimEntry pair(std::string sheet, std::string animation);
    static AnimEntry action(std::string action);
    static AnimEntry routine(zorv::Fn<bool(Combat_CombatantState&)> routine);

    Kind kind = Kind::Pair;
    std::string sheet, animation;  // Pair
    std::string actionName;        // Action
    zorv::Fn<bool(Combat_CombatantState&)> call;  // Routine
};

// What onPlayAnimation decides for one animation.
struct PlayChoice {
    enum class Kind { Keep, Replace, Veto };
    static PlayChoice keep() { return {}; }
    static PlayChoice replace(std::string sheet, std::string animation) {
        return {Kind::Replace, std::move(sheet), std::move(animation)};
    }
    static PlayChoice veto() { return {Kind::Veto, {}, {}}; }

    Kind kind = Kind::Keep;
    std::string sheet, animation;
};

class Combat_CombatantState : public std::enable_shared_from_this<Combat_CombatantState> {
public:
    using PlayHook = zorv::Fn<PlayChoice(Combat_CombatantState&, const std::string& sheet, const std::string& animation)>;

    explicit Combat_CombatantState(std::string stateName) : name(std::move(stateName)) {}
    virtual ~Combat_CombatantState() = default;
    Combat_CombatantState(const Combat_CombatantState&) = delete;
    Combat_CombatantState& operator=(const Combat_CombatantState&) = delete;

    void setParent(Combat_Combatant& combatant) { parent = &combatant; }
    virtual void start() {}
    virtual void stop() {}
    virtual void onAnimationDone() {}

    // The animation controller every state mixes in.
    void set(const AnimEntry& entry);
    void setAnimation(const std::string& sheet, const std::string& animation);

    // True while this state is its parent's current state.
    bool isCurrent() const;

    std::string name;
    Combat_Combatant* parent = nullptr;
    NextState nextState;
    PlayHook onPlayAnimation;
};

// Plays its first entry again at every end.
class Combat_LoopAnimController : public Combat_CombatantState {
public:
    Combat_LoopAnimController(std::string stateName, std::vector<AnimEntry> animations);
    void onAnimationDone() override;

protected:
    std::vector<AnimEntry> animations_;
};

// A state named "idle" that loops its first entry from its start.
class Combat_IdleState : public Combat_LoopAnimController {
public:
    explicit Combat_IdleState(std::vector<AnimEntry> animations);
    void start() override { onAnimationDone(); }
};

// Plays its entries one after the other (see the top of this file).
class Combat_QueuedAnimController : public Combat_CombatantState {
public:
    Combat_QueuedAnimController(std::string stateName, std::vector<AnimEntry> animations);
    void onAnimationDone() override;
    int getCurrentAnimationIndex() const { return current_; }
    std::size_t entryCount() const { return animations_.size(); }

    // The hook and the end: a derived state overrides them, a state built
    // from outside sets the routines below.
    virtual int queueAnimationHook(int index) { return queueHook ? queueHook(index) : index; }
    virtual bool hasAllAnimationsPlayed() const { return static_cast<bool>(allPlayed); }
    virtual void onAllAnimationsPlayed() { safeCallAllPlayed(); }

    zorv::Fn<int(int)> queueHook;
    zorv::Fn<void()> allPlayed;

protected:
    std::vector<AnimEntry> animations_;
    int current_ = 1;

private:
    void safeCallAllPlayed() {
        if (allPlayed) allPlayed();
    }
};

class Combat_Combatant : public std::enable_shared_from_this<Combat_Combatant> {
public:
    using SetStateSlot = zorv::Slot<void(Combat_Combatant&, const CombatStatePtr&)>;
    static constexpr const char* kPackage = "Combat";
    static constexpr const char* kAnimationAction = "Combat_Animation";

    // The entity and the thread by name; the thread is made (or taken) and its
    // default subject becomes the entity. A debug text entity is optional.
    Combat_Combatant(Runtime& runtime, std::string entity, std::string thread, std::string debugText = "");
    ~Combat_Combatant();
    Combat_Combatant(const Combat_Combatant&) = delete;
    Combat_Combatant& operator=(const Combat_Combatant&) = delete;

    void start(const CombatStatePtr& s) { changeState(s); }
    // Calls the setState slot (the operation and its listeners).
    void changeState(const CombatStatePtr& s) { setState(*this, s); }
    void stop();
    void setAnimation(const std::string& sheet, const std::string& animation);
    void setAction(const std::string& action);

    void hide();
    void show();
    zorv::Vector3 getPosition() const;
    void setPosition(const zorv::Vector3& position);
    void setScale(const zorv::Vector3& scale);
    void setColour(double r, double g, double b, double a);
    void setColour(const zorv::Colour& colour);
    zorv::Colour getColour() const;
    void prepareForCutscene();
    zorv::Entity& getEntity() const;
    zorv::CutsceneThread& thread() const { return *thread_; }
    const std::string& entityName() const { return entity_; }
    Runtime& runtime() const { return runtime_; }

    const CombatStatePtr& state() const { return state_; }
    const std::string& stateName() const;  // empty without a state

    // The hookable state change (see the top of this file).
    SetStateSlot setState;

    std::optional<std::string> lastStateName;
    std::string debugAnimate;  // a text entity's name, empty for none
    std::string debugText;

    // Fields the states and owners share.
    int health = 0;
    RezuzeHealth* healthHud = nullptr;  // the hero's hearts (her shield heals them)
    std::optional<int> attackChainCount;
    bool invincible = false;
    zorv::Slot<void(Combat_Combatant&, const std::string&)> onAttack;
    zorv::Slot<void()> onChargeAttack;
    // Family values owners hang on a combatant by name ("BoorPosition", ...).
    zorv::Value fields = zorv::Value::table();

private:
    void apply(const CombatStatePtr& s);
    void armEndSlot();

    Runtime& runtime_;
    std::string entity_;
    zorv::CutsceneThread* thread_;
    CombatStatePtr state_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The four touch events of a battle.
class Combat_UserInput {
public:
    explicit Combat_UserInput(Runtime& runtime);
    ~Combat_UserInput();
    Combat_UserInput(const Combat_UserInput&) = delete;
    Combat_UserInput& operator=(const Combat_UserInput&) = delete;

    // Binds (unbinds) the press and release slots of both areas.
    void start();
    void stop();

    std::string attackArea;
    std::string defenseArea;
    zorv::Slot<void()> onStartAttack, onStopAttack, onStartDefend, onStopDefend;

private:
    void bind(const std::string& area, zorv::Slot<void()> Combat_UserInput::*press,
              zorv::Slot<void()> Combat_UserInput::*release);
    void unbind(const std::string& area);

    Runtime& runtime_;
    bool bound_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Places the battle buttons for one or two hands.
class Combat_ButtonPositions {
public:
    explicit Combat_ButtonPositions(Runtime& runtime) : runtime_(runtime) {}
    void start();
    void stop() {}

private:
    Runtime& runtime_;
};

// Registers the package "Combat": the constructors "Combat_Combatant"
// (entity, thread, debug text), "Combat_UserInput" and
// "Combat_ButtonPositions".
void registerCombat(GameRegistry& registry);

}  // namespace lyrecast
