// The finale, the last attack stage of every boss fight (BattleStage6): the
// triangle rises, a grid of fifteen outlines comes into view around it on
// synth notes 26 to 30, it volleys on the song's eleven pre-attack and attack
// notes, climbs to the mega point and fires the mega beam on synth note 31,
// sinks on synth note 32, and the arena's victory stage follows.
//
// Steps (the stage's manager): "flyHigh" at once (or when the triangle's
// current state has played out), "stopUpParticles" 4 beats later,
// "showOutlines" at synth note 26, "showStep" on each next synth note (the
// third step, at synth 29, fills the outlines: the hook
// "onFinaleOutlinesFilled"), "startAttacks" the frame after the fifth,
// "attack" on each attack note, "hideOutlines" after the eleventh, then
// "fireMegabeam" and "flyLow" on the next two synth notes and "next" when the
// sink has played out.
//
// Volleys. Each pre-attack note prepares (in the outline attack state) what
// the following attack note fires, first in first out. Note k (from 0) is
// special at 2, 4 and 7: by the triangle's specialFinaleType, yellow (0) an
// ordinary shot, pink (1) an eye beam and a slow corner shot, blue (2) a slow
// and a fast shot from one corner. Notes 0 and 10 are eye beams (the last
// because the ordinary list is used up). An ordinary shot comes from a
// random outline of the list; the draw is rounded up, so the list's first
// entry is taken last. One outline's volley wounds the hero at most once (its
// relay clears itself); a swing breaks every hittable projectile in flight,
// flashing the ambient light once per break.
//
// The mega beam: "megaBeam" telegraphs 2.9 s after it starts; a dodge lets
// the hero live, anything else (the shield too) kills her.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/boss/Triangle.h"

namespace lyrecast::goldmaster {

class TriangleOutline;

// "showOutlines": builds the grid (outline i on "triangleGridI", its glow
// "triangleGridGlowI" when the scene has one) around the triangle and steps
// it through five stages, the first at its start; it ends with the fifth.
class TriangleShowOutlinesState : public TriangleState {
public:
    TriangleShowOutlinesState();
    void step();
    int stage = 1;

    // Grid cells (column, row) of outlines 1 to 15.
    static const int kCells[15][2];

protected:
    void begin() override;
};

// "outlineAttack": prepares and fires the volleys at `target`.
class TriangleOutlineAttackState : public TriangleState {
public:
    explicit TriangleOutlineAttackState(const zorv::Vector3& target);
    ~TriangleOutlineAttackState() override;
    void stop() override;

    void prepAttack(bool useBeam, std::vector<int>* list = nullptr);
    void prepSpecial();
    void attackOnce(bool useBeam, bool slowTriangle = false);
    void attackTwice();
    void attackSpecial();
    // Raises the triangle's onAttack.
    void onAttack(const std::string& direction);

    zorv::Vector3 target;
    std::vector<int> ordinary{3, 5, 8, 11, 12, 14};
    std::vector<int> corners{1, 7, 15};
    std::deque<int> prepared;
    int specialType = 0;

protected:
    void begin() override;

private:
    TriangleOutline& outline(int number) const;
    void relay(TriangleOutline& o);
    void fireEyeBeam();

    std::shared_ptr<Emitter> beamPending_;
    TimerRoutine star_, telegraph_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// "hideOutlines": the outlines fade out; 1 s later they are hidden and the
// state ends.
class TriangleHideOutlinesState : public TriangleState {
public:
    TriangleHideOutlinesState();
    ~TriangleHideOutlinesState() override;
    void stop() override;

protected:
    void begin() override;

private:
    TimerRoutine done_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// "megaBeam": the climb to the mega point (at speed 85), the telegraph at
// 2.9 s, and fire(): the mega beam ("Mega" at its point "onShootBeam").
class TriangleMegaBeamState : public TriangleState {
public:
    static constexpr double kSpeed = 85;
    TriangleMegaBeamState();
    ~TriangleMegaBeamState() override;
    void stop() override;
    void fire();

protected:
    void begin() override;

private:
    void clearTimers();

    std::shared_ptr<Emitter> emitter1_, emitter2_, emitter3_, ground_;
    TimerRoutine groundOut_, rise_, telegraph_, scaleOut_, eyeOut_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class BattleStage6 : public Stage {
public:
    explicit BattleStage6(Arena& arena);
    ~BattleStage6() override;
    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;
    void onRezuzeAttack(const std::string& direction) override;
    void onPreAttackNote();

    static bool isSpecial(int note) { return note == 2 || note == 4 || note == 7; }

    int showStepsDone = 0;
    int preAttackNotesDone = 0;
    int attackNotesDone = 0;
    std::shared_ptr<Emitter> upParticles, finaleParticles, megaParticles;

private:
    void unhookSong();
    TriangleOutlineAttackState* attackState() const;

    zorv::Fn<void()> preAttack_;
    bool listening_ = false;
    TimerRoutine megaCamera_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast::goldmaster
