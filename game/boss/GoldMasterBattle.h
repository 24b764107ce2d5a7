// The boss battle (package "goldmasterbattle"): the set-up, the arena that
// owns the fighters, the camera, the flicker, the song and the stage
// sequence, the contract every stage follows, the arena's reactions to the
// fighters' state changes, the stage rules (presses, the triangle's blows,
// beats to the triangle's state), and the intro, victory and death stages.
//
// Set-up (GoldMasterBattle_start): loads "Combat", "Fades" and
// "goldmasterbattle", the sound bank "QOV/trigon", preloads the sprite
// "lightning", publishes a started TouchShadow as the finger shadow, builds
// the arena (the set-up routine sees it), names the current scene as both
// return scenes, keeps the tint colour, sets the music parameter
// "triangleState" to 2 and, unless the cue "triangle" plays already, stops the
// music, sets the game's music level to 1 and begins "triangle" at the next
// frame. A "timeDebug" text entity shows "time: %f" every 0.2 s.
//
// Arena start: the input, the hero (intro), the triangle (idle), the buttons;
// the triangle's three stars, the hero's hearts (vertical, shown); the
// reactions hooked on both fighters' setState; the music events, the camera,
// the song; "attackPattern" and the cue "TheGoldMasterCombat"; the tint of the
// 46 triangle entities and every entity under them (by parent name), recorded
// as the triangle's own colour; then the first stage.
//
// Stage switching: setNextState() writes battleResult "defeated" and enters
// the next stage of stateOrder, or the victory stage after the last.
// setState(s) stops the current stage (its manager stops with it: a stopped
// manager arms and runs nothing), makes s current and starts it. The stage
// left is retired to the runtime (kept to the next timer pass), since the
// switch may come from inside one of its own steps (the roll that takes the
// last heart enters the death stage); a step that finds its stage stopped
// after a call that may switch returns at once. Once the death stage is
// current no other stage is entered and nothing more is written over its
// "victory".
//
// Blows: the triangle's attack (attack(direction), also its onAttack) runs
// the arena's reaction (blood pulse off, shake for "T", the ambient light,
// the dodge's hold let go 0.3 s or 1 s later, a 0.2 s flash, the dodge window
// shut), then the stage's onOpponentAttack, whose result it returns: none
// (missed), false (blocked) or true (hit). The hit rule (TriangleCanHitRezuze):
//   hero "dodge": missed; "defend" against "L"/"R": blocked, then idle;
//   "Mega": all her hearts, and the death stage even when she still blinks
//   from the last hit; otherwise hit unless invincible (result true anyway).
//
// Outcome: battleResult in the scene's own save branch, "defeated" (the hero
// won: the victory stage fades to white to victoryScene after "victory") or
// "victory" (she fell: the death stage switches to defeatScene 4 s later).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/boss/BossCamera.h"
#include "game/boss/ProbeCombatant.h"
#include "game/boss/Song.h"
#include "game/boss/Triangle.h"
#include "game/combat/Combat.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class GameRegistry;
class RezuzeHealth;
class Runtime;

namespace battlehud {
class AttackIcon;
class DefendIcon;
class BloodOverlay;
class HealthHud;
}  // namespace battlehud

namespace melee {
class HeroPressRules;
}

namespace goldmaster {

inline constexpr const char* kPackage = "goldmasterbattle";
inline constexpr const char* kResultKey = "battleResult";

class Arena;
class Stage;

// The stage rules, each installed by a stage on itself: the hero's attack
// press (the arena's pressAttack), her shield's press and release
// (pressDefend, releaseDefend), the hit rule above on the stage's
// onOpponentAttack, and TriangleOnBeat: each beat of the stage passed to the
// triangle's current state's onBeat, when it is a triangle state.
void RezuzeCanAttack(Stage& stage, Arena& arena);
void RezuzeCanDefend(Stage& stage, Arena& arena);
void TriangleCanHitRezuze(Stage& stage, Arena& arena);
void TriangleOnBeat(Stage& stage, Arena& arena);

class Stage {
public:
    explicit Stage(Arena& arena);
    virtual ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    virtual void start() {}
    // Stops the stage's manager; a derived stop() calls it.
    virtual void stop();
    virtual void doAction(const std::string& action) { (void)action; }
    virtual bool isFinal() const { return false; }

    // The stage's slots (the arena calls them while the stage is current).
    zorv::Slot<void(int, int)> onBeat;
    virtual void onSegmentStart(int id) { (void)id; }
    virtual void onSegmentEnd(int id) { (void)id; }
    virtual void onUserStartAttack();
    virtual void onUserStopAttack() {}
    virtual void onUserStartDefend();
    virtual void onUserStopDefend();
    virtual void onRezuzeAttack(const std::string& direction) { (void)direction; }
    virtual std::optional<bool> onOpponentAttack(const std::string& direction);
    virtual void onRezuzeSetState(const CombatStatePtr& state) { (void)state; }
    // The probe's events: its range events "nearTriangle" and "nearRezuze",
    // the end of a move, and its dissipation (the arena's reaction).
    virtual void onProbeNearTriangle() {}
    virtual void onProbeNearRezuze() {}
    virtual void onProbeStopped() {}
    virtual void onProbeDestroyed() {}

    ActionManager* manager() const { return manager_.get(); }
    // True once the stage's manager has stopped (the arena left the stage).
    bool stopped() const { return manager_ && manager_->stopped(); }

protected:
    // The stage's manager over the arena's song, started (its steps go to
    // doAction).
    ActionManager& makeManager();
    // A next state for a triangle state that plays out on its own: it arms
    // the stage's step (only while the stage lives and its manager runs) and
    // is the state `then` makes, else a blinking idle.
    CombatStateMaker armingNextState(std::string action, ActionDelay delay, std::optional<double> count = std::nullopt,
                                     CombatStateMaker then = {});
    // Expires with the stage (for routines that may outlive it).
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    Arena& arena;

private:
    friend void RezuzeCanAttack(Stage&, Arena&);
    friend void RezuzeCanDefend(Stage&, Arena&);
    friend void TriangleCanHitRezuze(Stage&, Arena&);
    friend void TriangleOnBeat(Stage&, Arena&);

    std::unique_ptr<ActionManager> manager_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    zorv::Fn<void(int, int)> triangleBeat_;
    bool attackRule_ = false;
    bool defendRule_ = false;
    bool hitRule_ = false;
};

using StageMaker = std::function<std::shared_ptr<Stage>(Arena&)>;

class Arena {
public:
    explicit Arena(Runtime& runtime);
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void start();
    void setNextState();
    void setState(const std::shared_ptr<Stage>& stage);
    bool canDodge() const;
    void updateMusicParam();
    // The triangle's blow (see the top of this file).
    std::optional<bool> attack(const std::string& direction);
    // The hero's press rules and the hit rule, for the stages that install them.
    void pressAttack();
    void pressDefend();
    void releaseDefend();
    std::optional<bool> hitRezuze(const std::string& direction);
    void enterDeathStage();
    bool deathStageSet() const { return state && state->isFinal(); }
    // A scene hook by name, when the scene set it.
    void callHook(const std::string& name);

    Runtime& runtime() const { return rt_; }

    std::shared_ptr<Combat_Combatant> Rezuze;
    std::shared_ptr<TriangleCombatant> Opponent;
    std::shared_ptr<ProbeCombatant> probe;
    std::unique_ptr<BattleCamera> Camera;
    std::unique_ptr<battlehud::AttackIcon> AttackIcon;
    std::unique_ptr<battlehud::DefendIcon> DefendIcon;
    std::unique_ptr<battlehud::BloodOverlay> BloodOverlay;
    std::unique_ptr<battlehud::HealthHud> triangleHealthHud;
    std::shared_ptr<RezuzeHealth> rezuzeHealth;
    std::unique_ptr<ScreenFlicker> Flicker;
    std::unique_ptr<Song> song;
    std::shared_ptr<Combat_UserInput> input;
    std::shared_ptr<Combat_ButtonPositions> buttons;

    std::vector<StageMaker> stateOrder;
    std::shared_ptr<Stage> state;
    std::size_t stateIndex = 1;
    StageMaker victoryState;
    std::optional<zorv::Colour> triangleColour;
    std::string victoryScene, defeatScene;
    std::map<std::string, zorv::Fn<void()>> hooks;

    // The tint's entities.
    static const std::vector<std::string>& triangleFamily();

private:
    void onRezuzeState(const CombatStatePtr& s);
    void onTriangleState(const CombatStatePtr& s);
    void onProbeState(const CombatStatePtr& s);
    void tint(const zorv::Colour& colour);
    void attackReaction(const std::string& direction);

    Runtime& rt_;
    std::unique_ptr<melee::HeroPressRules> pressRules_;
    zorv::Fn<void(Combat_Combatant&, const CombatStatePtr&)> heroListener_, triangleListener_, probeListener_;
    zorv::Fn<void()> probeStopped_;
    zorv::Fn<void(const std::string&, const zorv::Vector3&)> probeRange_;
    zorv::Fn<void()> startAttack_, stopAttack_, startDefend_, stopDefend_, telegraph_;
    zorv::Fn<void(int, int)> beat_;
    zorv::Fn<void(int)> segmentStart_, segmentEnd_;
    bool listening_ = false;
    TimerRoutine flyLowLater_, megaLater_, beamDown_, holdRelease_, absorbSpume_;
    std::shared_ptr<Emitter> absorbSpumeEmitter_;
    TimerRoutine introCue_, timeDebug_;
    friend std::shared_ptr<Arena> GoldMasterBattle_start(Runtime&, std::optional<zorv::Colour>,
                                                         const std::function<void(Arena&)>&);
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The set-up; the arena is kept by the runtime and returned not yet started.
std::shared_ptr<Arena> GoldMasterBattle_start(Runtime& rt, std::optional<zorv::Colour> colour = std::nullopt,
                                              const std::function<void(Arena&)>& setupCallback = {});

// The stages of the stage order for a scene ("combatyellowgoldmaster", ...).
std::vector<StageMaker> stageOrderFor(const std::string& scene);

class IntroStage : public Stage {
public:
    explicit IntroStage(Arena& arena);
    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;
    std::optional<bool> onOpponentAttack(const std::string&) override { return std::nullopt; }

private:
    bool healHint_ = false;
};

class VictoryStage : public Stage {
public:
    explicit VictoryStage(Arena& arena) : Stage(arena) {}
    void start() override;
};

class RezuzeDeathStage : public Stage {
public:
    explicit RezuzeDeathStage(Arena& arena);
    ~RezuzeDeathStage() override;
    void start() override;
    bool isFinal() const override { return true; }
    void onUserStartAttack() override {}
    void onUserStartDefend() override {}
    void onUserStopDefend() override {}
    std::optional<bool> onOpponentAttack(const std::string&) override { return std::nullopt; }

private:
    TimerRoutine switch_;
};

// Registers the package: "GoldMasterBattle_start" (no colour), "Arena".
void registerGoldMasterBattle(GameRegistry& registry);

}  // namespace goldmaster
}  // namespace lyrecast
