// The melee battle protocol every duel family shares (the bear, the bone
// soldier, the wolf): an arena owns the hero's and the opponent's combatants,
// the touch input and one current stage (MeleeStage.h), swaps stages, wires
// the input and the fighters' blows to the stage, and hears every state change
// of both fighters. A family derives its Arena from MeleeArena and overrides
// only where it departs: its reactions to the fighters' states, its reaction
// to the opponent's strike, its button looks and its order of stages.
//
// Changing stage, setStage(s):
//   1. the current stage, if any: its music listeners and its input
//      listeners are unhooked, then it ends (MeleeStage::end) and is retired
//      to the runtime (kept to the next timer pass: the switch may come from
//      its own step);
//   2. s becomes current; when it is not none it begins and is wired: each of
//      the four input events calls the arena's button reaction, then the
//      stage's handler; the hero's onAttack is the stage's onRezuzeAttack, her
//      onChargeAttack its onRezuzeChargeAttack; the opponent's onAttack runs
//      the arena's strike reaction, then the stage's onOpponentAttack; the
//      stage's music listeners join the scene's rhythm bus.
//   A stage is begun before it is wired. Listeners hooked or unhooked while an
//   input event is being delivered take effect once that delivery is over, so
//   a stage set from inside a press (a swing that wounds the opponent) sees no
//   part of the press that made it.
//
// The final stage: once a stage whose isFinal() is true (the death stage) is
// current, setStage refuses every other stage, so the opponent may play its
// pattern out (a walk-up that would end it moves no cycle) and no strike rule
// of a later stage reaches the fallen hero.
//
// The family's shared pieces, kept here: the hero's hearts (startHeroHearts,
// woundHero), the opponent's wound and blood marks, and the two buttons, whose presses move their icons
// (useIcons; the default button reaction). SceneArena<A> gives a family's
// arena its make/of: the scene's one arena of that type.
//
// Listening: start() of a family hooks both combatants' setState
// (hookCombatants) after it has started them, so their first states are not
// reported; the reactions run after the new state has started, nested changes
// innermost first (game/combat/Combat.h).
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeStage.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

class RezuzeHealth;

namespace battlehud {
class AttackIcon;
class DefendIcon;
class HealthHud;
class Phantom;
}  // namespace battlehud

class MeleeArena {
public:
    // The combatants over the scene entities of those names, each with the
    // thread of the same name, and the touch input (not started).
    MeleeArena(Runtime& rt, const std::string& hero, const std::string& opponent);
    virtual ~MeleeArena();
    MeleeArena(const MeleeArena&) = delete;
    MeleeArena& operator=(const MeleeArena&) = delete;

    // The stage switch (see the top of this file). A null stage leaves the
    // arena without one.
    void setState(const std::shared_ptr<MeleeStage>& stage);
    const std::shared_ptr<MeleeStage>& state() const { return stage_; }
    bool finalStageSet() const { return stage_ && stage_->isFinal(); }

    Runtime& runtime() const { return rt_; }

    std::shared_ptr<Combat_Combatant> Rezuze;
    std::shared_ptr<Combat_Combatant> Opponent;
    std::shared_ptr<Combat_UserInput> input;
    // The number of the current stage in the family's cycle.
    int stateIndex = 1;
    // The hero's persisted hearts (startHeroHearts).
    std::shared_ptr<RezuzeHealth> rezuzeHealth;
    // The number of the opponent's next blood mark (bloodMark).
    int bloodIndex = 1;

protected:
    enum class Button { StartAttack, StopAttack, StartDefend, StopDefend };

    // Hooks both combatants' setState with the reactions below.
    void hookCombatants();
    // Her persisted hearts (RezuzeHealth), shown upright and read into her
    // combatant's health.
    void startHeroHearts();
    // A wound of the hero: a heart less on her count and on her hearts, her
    // phantom (if any) told, "MainCamera" shaken harder (3, 0.6). True when
    // no heart is left: the family then sets its death stage.
    bool woundHero(battlehud::Phantom* phantom);
    // A wound of the opponent: a heart less on its count, its star row and
    // its phantom.
    void woundOpponent(battlehud::HealthHud& stars, battlehud::Phantom& phantom);
    // The next blood mark: the scene's entity "BloodFX<bloodIndex>", when it
    // has one, plays "bloodHit<bloodIndex>" of the sheet; the index goes up.
    void bloodMark(const char* sheet);
    // The icons the default button reaction clicks and releases.
    void useIcons(battlehud::AttackIcon& attack, battlehud::DefendIcon& defend);

    // The family's departures. Each runs before the stage's own handler
    // (button, strike) or after the new state has started (states).
    virtual void onButton(Button button);
    virtual void onRezuzeState(Combat_Combatant& hero, const CombatStatePtr& state) {
        (void)hero;
        (void)state;
    }
    virtual void onOpponentState(Combat_Combatant& opponent, const CombatStatePtr& state) {
        (void)opponent;
        (void)state;
    }
    virtual void onOpponentStrike(Combat_Combatant& opponent, const std::string& direction) {
        (void)opponent;
        (void)direction;
    }

private:
    struct Wiring {
        zorv::Fn<void()> startAttack, stopAttack, startDefend, stopDefend;
        zorv::Fn<void(int, int)> beat;
        zorv::Fn<void(int)> segmentStart, segmentEnd;
    };
    void wire(const std::shared_ptr<MeleeStage>& stage);
    void unwire();

    Runtime& rt_;
    battlehud::AttackIcon* attackIcon_ = nullptr;
    battlehud::DefendIcon* defendIcon_ = nullptr;
    std::shared_ptr<MeleeStage> stage_;
    Wiring wiring_;
    zorv::Fn<void(Combat_Combatant&, const CombatStatePtr&)> heroListener_, opponentListener_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The make/of of a family's arena A: the scene's one arena of that type.
template <class A>
struct SceneArena {
    // Made at the first call with the runtime and the arguments.
    template <class... Args>
    static std::shared_ptr<A> make(Runtime& rt, Args... args) {
        return rt.sceneObject<A>([&rt, args...] { return std::make_shared<A>(rt, args...); });
    }
    // The arena once made, else nullptr.
    static A* of(Runtime& rt) { return rt.hasSceneObject<A>() ? make(rt).get() : nullptr; }
};

}  // namespace lyrecast
