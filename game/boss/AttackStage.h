// What the boss's attack stages and the triangle's attack states share.
//
// Delays: the delayed effects of one owner (a stage or a triangle state),
// each a one-shot timer of its own, so none replaces another; cancel() clears
// every one still pending. An owner cancels its delays when it stops, so no
// effect of a stage or a state left behind lands in the one that follows.
//
// AttackStage: a stage of the arena paced by its own ActionManager, built
// with the four common rules installed (the hero's presses, the triangle's
// hit rule without knock-down, the beats to the triangle's state). Its steps:
//   stepIn(name, seconds)        after seconds (0: the next frame);
//   stepAtSynth(name, index)     at that synth note (at once when sounded);
//   stepOnNextSynth(name)        at the next synth note.
// thenStep(...) is a triangle state's next-state routine: it arms the step
// (ignored once the stage has stopped, or is gone) and hands the triangle a
// new idle state, with or without blinking. afterCurrentState(name) runs the
// step once the triangle's current state has played out, or on the next frame
// when that state has no end of its own (the idle, the intro's). stop() cancels the stage's delays and its manager.
//
// TriangleAttackState: a triangle state (queued actions, next state) whose
// delays are cancelled and whose emitters are stopped when it stops, however
// early it is replaced.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/boss/Triangle.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class Emitter;
class Runtime;

namespace goldmaster {

class Delays {
public:
    Delays() = default;
    ~Delays() { cancel(); }
    Delays(const Delays&) = delete;
    Delays& operator=(const Delays&) = delete;

    void after(Runtime& runtime, double seconds, zorv::Fn<void()> effect);
    void cancel();
    // Delays armed and not yet run or cancelled.
    std::size_t pending() const;

private:
    Runtime* runtime_ = nullptr;
    std::vector<TimerRoutine> routines_;
};

class AttackStage : public Stage, public std::enable_shared_from_this<AttackStage> {
public:
    explicit AttackStage(Arena& arena);
    void stop() override;

protected:
    void stepIn(const std::string& action, double seconds);
    void stepAtSynth(const std::string& action, int index);
    void stepOnNextSynth(const std::string& action);
    NextState thenStep(const std::string& action, const ActionDelay& delay, std::optional<double> count,
                       bool blink);
    void afterCurrentState(const std::string& action);
    // Sets the state on the triangle and returns it.
    template <class S>
    std::shared_ptr<S> setTriangle(std::shared_ptr<S> state) {
        arena.Opponent->changeState(state);
        return state;
    }
    TriangleCombatant& triangle() const { return *arena.Opponent; }
    // A throw-away thread "ExpandTriangleBeam" playing the actions side by side.
    void expandTriangleBeam(const std::vector<std::string>& actions);

    Delays delays;
};

class TriangleAttackState : public TriangleState {
public:
    using TriangleState::TriangleState;
    void stop() final;

protected:
    virtual void onStop() {}
    Runtime& rt() const { return triangle().runtime(); }
    void after(double seconds, zorv::Fn<void()> effect) { delays_.after(rt(), seconds, std::move(effect)); }
    // Keeps an emitter to stop with the state.
    std::shared_ptr<Emitter> keep(std::shared_ptr<Emitter> emitter);
    void stopEmitters();

    Delays delays_;
    std::vector<std::shared_ptr<Emitter>> emitters_;
};

}  // namespace goldmaster
}  // namespace lyrecast
