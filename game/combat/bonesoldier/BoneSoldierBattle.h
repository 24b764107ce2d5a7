// The bone-soldier duel (scene "bonesoldierbattle1"): the family's arena, its
// stages, the shared stage rules and the death stage, on the melee protocol
// (game/combat/MeleeArena.h, MeleeStage.h, MeleeRules.h). The soldier's
// states are in BoneStates.h.
//
//   stage  pattern                                            ends
//   1-3    taunt 1 / 2 / 3 times, walk down, as many side     the walk back up
//          swings; a blocked last swing dazes it for 3 s
//   4      a charged top strike from the back                 the walk back up
//   5      2 taunts, 2 side swings; a blocked second one:     the walk back up
//          it withdraws (no stage change) and charges
//   6      dazed for good; the hero's charged strike kills    2 s after the collapse
// A dodged charged strike (stages 4, 5) leaves it open for 4 s.
//
// Order of stages: in easy mode 1, 2, 1, 2, ...; otherwise each next stage is
// a whole number drawn uniformly from 1 to 5 (stage 6 only through hitBone).
// stateDelay, when set, puts that many seconds between a walk back and the
// next stage.
//
// Three wounds: two hits, each sending the soldier back up at once (its
// instant walk back ends the stage), and the final blow, which passes through
// two states named "collapse" and so leaves the count at -1. Each wound plays
// the next blood mark ("BloodFX<n>": "bloodHit<n>") when the scene has it.
//
// Outcome (the scene's own save branch): battleResult "victory" 2 s after the
// collapse, "defeat" 3 s after the soldier's victory pose that follows the
// hero's fall; then the arena's onBattleEnd (by default a fade to black into
// "lowridgelineback"; the scene supplies its own). Once the death stage is
// current no other stage is set.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/combat/BattleCamera.h"
#include "game/combat/BattleHud.h"
#include "game/combat/MeleeArena.h"
#include "game/combat/MeleePatterns.h"
#include "game/combat/MeleeStage.h"
#include "game/combat/bonesoldier/BoneStates.h"

namespace lyrecast::bone {

inline constexpr const char* kScene = "bonesoldierbattle1";
inline constexpr const char* kDefaultNextScene = "lowridgelineback";
inline constexpr const char* kResultKey = "battleResult";
inline constexpr const char* kInitiallyHitKey = "initiallyHit";
inline const zorv::Colour kDefaultColour{212, 150, 70, 255};

using ActionManager = lyrecast::ActionManager;

// "attackPattern" for a soldier health of 5 to 0 (5 gives 1 ... 0 gives 6);
// zorv::GameError "Invalid Bone health" for any other.
int attackPatternFor(int boneHealth);

// The shield's sparks: the "blockedfx" animation on its entity and the smash
// sparks at a spot jittered by the engine's draws.
class BlockFX {
public:
    BlockFX(Runtime& rt, std::string entity = "BlockFX");
    void start() {}
    void stop() {}
    void block();

private:
    Runtime& rt_;
    std::string entity_;
};

// The soldier's arena: the shared pieces of its table (MeleeFamilyArena), its
// shield's sparks and its order of stages.
class Arena : public MeleeFamilyArena<Arena, BattleCamera, AttackIcon, DefendIcon, HealthHud, Phantom> {
public:
    Arena(Runtime& rt, const zorv::Colour& colour = kDefaultColour);

    // hit: the hero opens with a wound instead of her intro pose.
    void start(bool hit);
    void setNextState() override;
    void setRandomState();
    // Starts the stage numbered 1 to 6.
    void startStage(int index);

    std::unique_ptr<bone::BlockFX> BlockFX;

    std::optional<bool> easyMode;
    std::optional<double> stateDelay;
    zorv::Fn<void()> onBattleEnd;

protected:
    std::shared_ptr<MeleeStage> deathStage() override;
};

// The shared stage rules a stage installs on itself: the hero's attack press
// (a swing from the right at once while the soldier's charged strike is open,
// else the press rules), her shield's press and release, and the resolution
// of the soldier's strikes.
void RezuzeCanAttack(MeleeStage& stage, Arena& arena);
void RezuzeCanDefend(MeleeStage& stage, Arena& arena);
void BoneCanHitRezuze(MeleeStage& stage, Arena& arena);

// A hero swing connects: the soldier is forward and dazed, or in its charged
// strike while open. The direction plays no part.
bool didHitBone(Combat_Combatant& bone, const std::string& direction);
void hitBone(Arena& arena);
void rezuzeSmashParticles(Arena& arena, bool blood);

// The soldier's row for the shared stages (game/combat/MeleePatterns.h): the
// rules above; a swing that does not wound the soldier in front plays its
// shield's sparks (BlockFX) unless it is walking down or wounded; the walk
// down 1.8 s per strike after the taunt (3 s in stage 5); the first strike
// released 0.7 s after it began, the others 2 s; a blocked last strike dazes
// it for 3 s, cutting its recovery short.
extern const MeleePattern<Arena> kBonePattern;

// The stages 1 to 5 and what they share: the three rules above, installed,
// and the swing rule (a BoneStage alone has no pattern).
using BoneStage = MeleePatternStage<Arena, kBone, kBonePattern>;
using BattleStage4 = MeleeChargeStage<Arena, kBone, kBonePattern>;
using BattleStage5 = MeleeChainChargeStage<Arena, kBone, kBonePattern>;

// The kill: RezuzeCanDefend installed, its own attack press and release.
class BattleStage6 : public FamilyStage<Arena> {
public:
    static constexpr double kEndAfter = 2.0;
    explicit BattleStage6(Arena& arena);
    void onUserStartAttack() override;
    void onUserStopAttack() override;
    void onRezuzeChargeAttack() override;

    bool killedBone = false;

protected:
    void start() override;

private:
    bool struck_ = false;
};

class RezuzeDeathStage : public FamilyStage<Arena> {
public:
    static constexpr double kEndAfter = 3.0;
    explicit RezuzeDeathStage(Arena& arena) : FamilyStage(arena) {}
    bool isFinal() const override { return true; }

protected:
    void start() override;

private:
    void afterVictoryPose();
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

std::shared_ptr<MeleeStage> BattleStage1(Arena& arena);
std::shared_ptr<MeleeStage> BattleStage2(Arena& arena);
std::shared_ptr<MeleeStage> BattleStage3(Arena& arena);
// The stage numbered 1 to 6; zorv::GameError for any other number.
std::shared_ptr<MeleeStage> makeStage(int index, Arena& arena);


// The set-up of the battle scene: black for 2 s, then the fade-in and
// battleStart.
struct BattleOptions {
    zorv::Colour colour = kDefaultColour;
    int stageIndex = 1;
    std::optional<double> stageDelay;
    zorv::Fn<void()> onBattleEnd;
    std::optional<bool> easyMode;
};
void bonesoldierbattle_start(Runtime& rt, const BattleOptions& options = {});
void battleStart(Runtime& rt, const BattleOptions& options);

}  // namespace lyrecast::bone
