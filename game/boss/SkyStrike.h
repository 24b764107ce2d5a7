// The pink fight's own stage (BattleStage3): the triangle splits, its halves
// shoot upwards, it hovers above the hero and drops two beams on her, two
// bars apart, then snaps back together. Every blow is a "T": only a dodge in
// the window its telegraph opens escapes it.
//
// Steps (each through the stage's ActionManager):
//   start                onDFAStart; "skyStrike" at synth note 17
//   "skyStrike"          the thread "ExpandTriangleBeam" plays
//                        expandTriangleBeam1 + dimWorld1 + expandSplitGlow;
//                        the rise; after it "moveToRezuze" at the next synth
//                        note (the idle between without blinking)
//   "moveToRezuze"       the hover; onDFABeforeImpact 4 s later;
//                        "startSkyStrikeDown" at synth note 22
//   "startSkyStrikeDown" the strike state over the hero's position now;
//                        "skyStrikeDown" on the next frame
//   "skyStrikeDown"      fire(); the first also warns the ambience; the
//                        second (the next synth note) starts the recovery,
//                        after which "reappear" on the next frame
//   "reappear"           the snap back; after it "nextState" on the next frame
//   "nextState"          the arena's next stage
// stop(): the strike image stops, the stage's delays and manager end.
//
// States:
//   "skyStrikeUp"        triangleSplitWait, triangleSplit, triangleRotateUpwards,
//                        triangleShootUp, triangleShootCloseBeam; the halves
//                        "triangleSplitLeft"/"Right" take the triangle's place
//                        and it goes invisible; the split, the two shots up (the
//                        right one 1 s after the left), the closing beam
//                        stopping every emitter the rise started
//   "skyStrikeMove"      triangleMoveDown1; the camera to "DFACamera" (9 s,
//                        zoom level 6); the ambience 0.2 at 7.5 s, 0.3 at 9.5 s;
//                        stays until the stage replaces it
//   "skyStrikeDown"      its own thread "triangleSkyStrikeDown": fire() plays
//                        triangleStrikeDownBeam and telegraphs; 0.6 s later the
//                        strike (trianglePostStrikeDownBeamAfter, a "T" blow,
//                        the beam impact at the hero, the strike image);
//                        startRecover() lets the beam play out, then
//                        triangleStrikeRecover, then the next state
//   "recoverStrikeDown"  triangleSnapBack; the beat glow's highest alpha
//                        returns to its default when it stops
// Every state cancels its delayed effects and stops its emitters when it
// stops, however early it is replaced.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"

#include "engine/Math.h"
#include "game/boss/AttackStage.h"

namespace lyrecast::goldmaster {

class TriangleSkyStrikeUp : public TriangleAttackState {
public:
    TriangleSkyStrikeUp(ScreenFlicker& flicker, BattleCamera& camera);

protected:
    void begin() override;
    void onActionStarted(std::size_t index) override;
    void onStop() override;

private:
    void shootUp(const std::string& half);

    ScreenFlicker& flicker_;
    BattleCamera& camera_;
};

class TriangleSkyStrikeMove : public TriangleAttackState {
public:
    TriangleSkyStrikeMove(ScreenFlicker& flicker, BattleCamera& camera);

protected:
    void begin() override;
    void onActionStarted(std::size_t index) override;

private:
    ScreenFlicker& flicker_;
    BattleCamera& camera_;
};

class TriangleSkyStrikeDown : public TriangleAttackState {
public:
    static constexpr const char* kThread = "triangleSkyStrikeDown";
    TriangleSkyStrikeDown(const zorv::Vector3& RezuzePosition, const StrikeImage& strikeImage,
                          ScreenFlicker& flicker, BattleCamera& camera);

    void fire();
    void ambianceWarn();
    void startRecover();
    const zorv::Vector3& groundPoint() const { return position_; }

protected:
    void begin() override;
    void onStop() override;

private:
    enum class Phase { Striking, AwaitingRecovery, Recovering };
    void strike(const std::shared_ptr<Emitter>& down);
    void recover();
    void threadDone();

    zorv::Vector3 position_;
    // A copy: the state can outlive its stage (a fall ends the stage while
    // the strike is still on its way).
    StrikeImage strikeImage_;
    ScreenFlicker& flicker_;
    BattleCamera& camera_;
    Phase phase_ = Phase::Striking;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TriangleRecoverStrikeDown : public TriangleAttackState {
public:
    TriangleRecoverStrikeDown();

protected:
    void begin() override;
    void onStop() override;
};

class BattleStage3 : public AttackStage {
public:
    explicit BattleStage3(Arena& arena);
    void start() override;
    void stop() override;
    void doAction(const std::string& action) override;
    void onRezuzeAttack(const std::string&) override {}

    int strikeCount = 0;
    StrikeImage& strikeImage() { return strikeImage_; }

private:
    StrikeImage strikeImage_;
    std::shared_ptr<TriangleSkyStrikeDown> strikeDown_;
};

}  // namespace lyrecast::goldmaster
