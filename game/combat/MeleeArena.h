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
// woundHero), the opponent's wound and blood marks, and the two buttons, whose
// presses move their icons (useIcons; the default button reaction).
// MeleeFamilyArena builds a family's HUD and starts it by the family's table
// (MeleeStates.h); SceneArena<A> gives a family's arena its make/of: the
// scene's one arena of that type. FamilyStage<A> is a stage of the family's
// arena; the shared rules a family's rule functions install on it are
// melee::canAttack and melee::canDefend (the press rules of MeleeRules.h with
// the arena's dodge window); melee::deathFade is the fade every death stage
// begins with.
//
// Listening: start() of a family hooks both combatants' setState
// (hookCombatants) after it has started them, so their first states are not
// reported; the reactions run after the new state has started, nested changes
// innermost first (game/combat/Combat.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/combat/BattleHud.h"
#include "game/combat/Combat.h"
#include "game/combat/MeleeRules.h"
#include "game/combat/MeleeStage.h"
#include "game/combat/MeleeStates.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

class RezuzeHealth;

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
    // "attackPattern" by the opponent's health (melee::attackPatternFor).
    void setAttackPattern(const MeleeFamily& family);
    // The music parameter, the playing music stopped where the table says,
    // the family's cue.
    void beginFamilyMusic(const MeleeFamily& family);
    // The buttons' places (Combat_ButtonPositions).
    void placeButtons();
    // "MainCamera" shaken (3, 0.6) while the hero is in "defend".
    void shakeIfShielded();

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

// A family's arena Self over its table (MeleeStates.h) and its HUD types: the
// pieces every duel shows, built, started and answered the same way, and the
// scene's make/of (SceneArena<Self>); the family's Arena keeps what is its own
// (its pieces, its order of stages, its departures). Built: both combatants,
// the camera, the buttons, the blood overlay "BloodOverlay", the hero's press
// rules. The start steps, called by the family in its own order:
// startOpponent (its hearts, its first state, "up", its stars and phantom),
// startHero (her hearts, "RezuzePhantom"), startPieces (the shadows
// "CombatShadow<opponent>" / "Shadow<opponent>" and the hero's, the hooks, the
// camera, the buttons' places), startMusic.
//
// The shared reactions, which a family overrides where it departs:
//   the opponent's states (reactToPattern): a walk up whose endPattern is set
//     moves the cycle on (setNextState), a walk down shows the shield button,
//     the charged strike ("attack") opens its dodge window; then
//     reactToOpponent;
//   the opponent's strike: the blood pulse stops; a "T" strike shakes
//     "MainCamera" (3, 0.6) while the hero is in "defend"; the dodge window
//     closes after a "T" strike (after every strike when the table says
//     undodgeEveryStrike).
template <class Self, class Camera_, class AttackIcon_, class DefendIcon_, class HealthHud_, class Phantom_>
class MeleeFamilyArena : public MeleeArena, public SceneArena<Self> {
public:
    MeleeFamilyArena(Runtime& rt, const MeleeFamily& family)
        : MeleeArena(rt, "Rezuze", family.opponent),
          Camera(std::make_unique<Camera_>(rt)),
          AttackIcon(std::make_unique<AttackIcon_>(rt)),
          DefendIcon(std::make_unique<DefendIcon_>(rt)),
          BloodOverlay(std::make_unique<battlehud::BloodOverlay>(rt, "BloodOverlay", "BloodOverlay")),
          rules(std::make_unique<melee::HeroPressRules>(rt, *Rezuze)),
          family_(family) {
        useIcons(*AttackIcon, *DefendIcon);
    }

    const MeleeFamily& family() const { return family_; }
    bool canDodge() const { return DefendIcon->canDodge; }
    void updateMusicParam() { setAttackPattern(family_); }
    // The next stage of the family's order.
    virtual void setNextState() = 0;

    std::unique_ptr<Camera_> Camera;
    std::unique_ptr<AttackIcon_> AttackIcon;
    std::unique_ptr<DefendIcon_> DefendIcon;
    std::unique_ptr<battlehud::BloodOverlay> BloodOverlay;
    // The opponent's pieces.
    std::unique_ptr<HealthHud_> healthHud;
    std::unique_ptr<Phantom_> phantom;
    std::unique_ptr<battlehud::CombatShadow> shadow;
    // The hero's pieces; her hearts are the saved RezuzeHealth (rezuzeHealth).
    std::unique_ptr<Phantom_> rezuzePhantom;
    std::unique_ptr<battlehud::CombatShadow> rezuzeShadow;

    std::unique_ptr<melee::HeroPressRules> rules;

protected:
    void startOpponent(const CombatStatePtr& idle) {
        Opponent->health = family_.health;
        Opponent->start(idle);
        if (family_.positionField) setPositionOf(family_, *Opponent, "up");
        healthHud = std::make_unique<HealthHud_>(runtime(), family_.opponent, family_.health);
        phantom = std::make_unique<Phantom_>(runtime(), family_.phantoms, family_.health);
    }
    void startHero() {
        startHeroHearts();
        rezuzePhantom = std::make_unique<Phantom_>(runtime(), std::vector<std::string>{"RezuzePhantom"}, Rezuze->health);
    }
    void startPieces() {
        const std::string opponent = family_.opponent;
        shadow = std::make_unique<battlehud::CombatShadow>(runtime(), "CombatShadow" + opponent, "Shadow" + opponent);
        rezuzeShadow = std::make_unique<battlehud::CombatShadow>(runtime(), "CombatShadowRezuze", "ShadowRezuze");
        hookCombatants();
        Camera->start();
        placeButtons();
    }
    void startMusic() { beginFamilyMusic(family_); }

    // The family's death stage (RezuzeDeathStage), set once her last heart
    // is gone.
    virtual std::shared_ptr<MeleeStage> deathStage() = 0;
    // The hero's reactions (reactToHero); her last heart sets the death stage.
    void onRezuzeState(Combat_Combatant& hero, const CombatStatePtr& state) override {
        (void)hero;
        if (reactToHero(state, rezuzePhantom.get())) setState(deathStage());
    }

    void onOpponentState(Combat_Combatant& opponent, const CombatStatePtr& state) override {
        (void)opponent;
        reactToPattern(state);
    }
    void onOpponentStrike(Combat_Combatant& opponent, const std::string& direction) override {
        (void)opponent;
        BloodOverlay->stopPulse();
        if (direction == "T") shakeIfShielded();
        if (direction == "T" || family_.undodgeEveryStrike) DefendIcon->undodge();
    }

    // See the top of the class.
    void reactToPattern(const CombatStatePtr& state) {
        const std::string& name = state->name;
        if (name == "walkUp" && static_cast<MeleeWalkUp&>(*state).endPattern) setNextState();
        if (name == "walkDown") DefendIcon->show();
        if (name == "attack") DefendIcon->dodge();
        reactToOpponent(name);
    }

    // Her shadow and shield button hide while she dodges, else show; her hit
    // reaction ("recover") is a wound. True when it took her last heart.
    bool reactToHero(const CombatStatePtr& state, battlehud::Phantom* heroPhantom) {
        if (state->name == "dodge") {
            rezuzeShadow->hide();
            DefendIcon->hide();
        } else {
            rezuzeShadow->show();
            DefendIcon->show();
        }
        return state->name == "recover" && woundHero(heroPhantom);
    }
    // Its strikes pulse the blood overlay, other states stop it; its wounds
    // ("minorRecover", the last wound) cost a heart and leave a blood mark
    // where the table has them; its shadow hides while it is hit.
    void reactToOpponent(const std::string& name) {
        if (name == "attack" || name == "attackLR")
            BloodOverlay->pulse();
        else
            BloodOverlay->stopPulse();
        if (name == "minorRecover" || name == family_.lastWound) {
            woundOpponent(*healthHud, *phantom);
            if (family_.bloodSheet) bloodMark(family_.bloodSheet);
        }
        if (name == "minorRecover")
            shadow->hide();
        else
            shadow->show();
    }

private:
    const MeleeFamily& family_;
};

// A stage of the family's arena A.
template <class A>
class FamilyStage : public MeleeStage {
public:
    explicit FamilyStage(A& arena) : MeleeStage(arena.runtime().timer()), arena_(arena) {}

protected:
    Combat_Combatant& hero() const { return *arena_.Rezuze; }
    Combat_Combatant& opponent() const { return *arena_.Opponent; }
    A& arena_;
};

namespace melee {
// battleResult in the scene's own save branch.
void writeResult(Runtime& rt, const char* result);
// The start of a death stage: the thread "DeathFade" plays
// "fadeInDeathOverlay", every sound event stops, the music fades out.
void deathFade(Runtime& rt);

// Installs the rule as the stage's strike rule: it is called with the stage,
// the arena, the opponent and the strike's direction.
template <class A, class Rule>
void installStrikeRule(MeleeStage& stage, A& arena, Rule rule) {
    MeleeStage* s = &stage;
    A* a = &arena;
    stage.installed.opponentAttack = zorv::Fn<void(Combat_Combatant&, const std::string&)>(
        [s, a, rule](Combat_Combatant& opponent, const std::string& direction) { rule(*s, *a, opponent, direction); });
}
}  // namespace melee

// The death stage of a family whose duel ends with the hero's fall: the death
// fade (melee::deathFade), and kSwitchAfter seconds later battleResult "won"
// and the arena's leaveAfterFall() (its switch out of the scene).
template <class A>
class MeleeDeathStage : public FamilyStage<A> {
public:
    static constexpr double kSwitchAfter = 5.0;
    explicit MeleeDeathStage(A& arena) : FamilyStage<A>(arena) {}
    bool isFinal() const override { return true; }

protected:
    void start() override {
        melee::deathFade(this->arena_.runtime());
        A* a = &this->arena_;
        this->stageTimeout(TimerRoutine([a] {
                               melee::writeResult(a->runtime(), "won");
                               a->leaveAfterFall();
                           }),
                           kSwitchAfter);
    }
};

namespace melee {

// "attackPattern" for an opponent's health of 5 to 0 (5 gives 1 ... 0 gives
// 6); zorv::GameError "Invalid <name> health" for any other.
int attackPatternFor(int health, const char* name);

// The attack press of the press rules, installed on the stage.
template <class A>
void canAttack(MeleeStage& stage, A& arena) {
    HeroPressRules* rules = arena.rules.get();
    stage.installed.startAttack = zorv::Fn<void()>([rules] { rules->attackPress(); });
}

// The shield's press (with the arena's dodge window) and release.
template <class A>
void canDefend(MeleeStage& stage, A& arena) {
    A* a = &arena;
    stage.installed.startDefend = zorv::Fn<void()>([a] { a->rules->defendPress(a->canDodge()); });
    stage.installed.stopDefend = zorv::Fn<void()>([a] { a->rules->defendRelease(); });
}

}  // namespace melee

}  // namespace lyrecast
