// The blue fight's own stage (BattleStage4), the rainbow ground beam: the
// triangle rises and on three synth notes drives five pillars of light out of
// the ground (one, two, two); they gather into a row, advance on the hero and
// flash faster and faster; on the next synth note what is left of them rolls
// over her. The sword is her answer: once the row is armed each swing breaks
// into the pillars 5, 4, 3, 2, 1 in this order (right outer, left outer,
// right inner, left inner, centre), whatever its direction; the centre takes
// three swings, the others one, so seven swings clear the row and no roll
// follows. A roll is a "T" blow no telegraph announces.
//
// Steps (each through the stage's ActionManager):
//   start            onRainbowStart; "flyHigh" as soon as the triangle is idle
//   "flyHigh"        "ExpandTriangleBeam" plays expandTriangleBeam1; the
//                    ambience held at 0.15; the flight up; "groundBeam" at
//                    synth note 18
//   "groundBeam"     the column followers stop; the triangle to
//                    "triangleCombatHigh"; the ground beam, after it the
//                    attack state; "shootBeam" at the next synth note
//   "shootBeam"      (notes 19, 20, 21) a volley; onSpawnRainbow; the held
//                    ambience up by 0.15 (0.3, 0.45, 0.6); after the third
//                    "gatherRainbow" at the next synth note
//   "gatherRainbow"  (22) the row gathers; "goToAttackable" next
//   "goToAttackable" (23) the row advances, armed 5.3 s later; the ambience
//                    held at 0.85 from 4.5 s later; "attack" next
//   "attack"         (24) with a pillar standing the roll (shake 35/5.5, a
//                    2.5 s full flash back to 0); "dissipate" 1 s later
//   "dissipate"      the shake's defaults; the row dissolves; "groundBeamUp";
//                    the arena's next stage
// stop(): onRainbowEnd; the stage's delays and manager end.
//
// The volleys, the roll's check and the dissolving act on the attack state
// only, while it is the triangle's state; a volley due before it stands (the
// ground beam still playing at synth note 19) is fired as it starts.
//
// A pillar (GroundSpike) plays on its own thread, named after its entity:
// spike(), moveToGather() (then its sound, a shake and a flash), moveToAttack()
// (then its sound), flashWhite(fadeOut, solid) (then the flash back to its own
// colour), the light cycle (flashes after its delay, then 0.75, 0.6, 0.45,
// 0.3, 0.15 s apart, then every 0.0075 s; a pillar gone flashes no more),
// onAttacked(direction) (the centre's first hit resists, its second only
// slices, the last hit shatters it) and dissipate() (when its thread has
// played out: the glow at alpha 1 and scale 0, the pillar at alpha 0 and
// scale 0). Its row places are the named positions "rainbowGather" and
// "rainbowAttackable" moved 2.7 units along x per formation index.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"

#include "engine/Math.h"
#include "game/boss/AttackStage.h"

namespace lyrecast::goldmaster {

class GroundSpike {
public:
    GroundSpike(Runtime& runtime, std::string entity, std::string glow, const zorv::Vector3& gather,
                const zorv::Vector3& attack, int formationIndex, int initialHealth = 2);
    ~GroundSpike();
    GroundSpike(const GroundSpike&) = delete;
    GroundSpike& operator=(const GroundSpike&) = delete;

    void spike();
    void dissipate();
    bool onAttacked(const std::string& direction);
    void moveToGather();
    void moveToAttack();
    void startCycleLights(double delay = 0);
    void stopCycleLights();
    void flashWhite(double fadeOutDuration = 0.5, bool makeSolid = false);

    int health;
    int initialHealth;
    zorv::Colour colour;
    int cycleCount = 0;
    bool dissipated = false;
    const std::string& entity() const { return entity_; }
    const std::string& glow() const { return glow_; }
    const zorv::Vector3& gatherPoint() const { return gather_; }
    const zorv::Vector3& attackPoint() const { return attack_; }
    int formationIndex() const { return index_; }
    bool cycling() const;

private:
    enum class Then { Nothing, Gathered, Vulnerable, FlashBack };
    void play(const std::string& action, Then then, const zorv::Value& overrides = {});
    void actionEnded(const std::string& action);
    void slice(const std::string& direction);
    void cycleTick();
    zorv::Value onGlow() const;

    Runtime& runtime_;
    std::string entity_, glow_;
    zorv::Vector3 gather_, attack_;
    int index_;
    std::string awaited_;
    Then then_ = Then::Nothing;
    double flashBackDuration_ = 0.5;
    bool flashBackSolid_ = false;
    TimerRoutine cycle_, gatheredFlash_, sparksDone_;
    std::shared_ptr<Emitter> sparks_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

CombatStatePtr TriangleGroundBeamState();
CombatStatePtr TriangleGroundBeamUpState();

class TriangleGroundBeamAttackState : public TriangleAttackState {
public:
    explicit TriangleGroundBeamAttackState(Runtime& runtime);

    void shootBeam();
    void moveBeamsTogether();
    void moveBeamsForward();
    bool hasBeamAlive() const;
    void steamRoll(const zorv::Vector3& target);
    void dissipate();
    void onRezuzeAttack(const std::string& direction);

    int currentBeam = 1;
    std::optional<int> attackBeamIndex;
    // Volleys asked for before the state stood, fired as it starts.
    int volleysDue = 0;
    GroundSpike& spike(int pillar) { return *spikes_[pillar - 1]; }

protected:
    void begin() override;
    void onStop() override;

private:
    std::array<std::unique_ptr<GroundSpike>, 5> spikes_;
    int sound_ = 0;
};

class BattleStage4 : public AttackStage {
public:
    explicit BattleStage4(Arena& arena);
    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;
    void onRezuzeAttack(const std::string& direction) override;

    int beamsDone = 0;
    const std::shared_ptr<TriangleGroundBeamAttackState>& attackState() const { return attack_; }

private:
    // The attack state while it is the triangle's state, else nullptr.
    TriangleGroundBeamAttackState* standing() const;

    std::shared_ptr<TriangleGroundBeamAttackState> attack_;
    int owed_ = 0;
};

}  // namespace lyrecast::goldmaster
