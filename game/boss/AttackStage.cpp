#include "game/boss/AttackStage.h"

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

// ---------------------------------------------------------------- Delays

void Delays::after(Runtime& runtime, double seconds, zorv::Fn<void()> effect) {
    runtime_ = &runtime;
    // A routine of its own for every delay (a timer set during a pass is not
    // seen until the pass ends, so no routine is taken for used up).
    routines_.push_back(TimerRoutine(std::move(effect)));
    runtime.timer().setTimeout(routines_.back(), seconds);
}

void Delays::cancel() {
    if (!runtime_) return;
    for (const TimerRoutine& r : routines_) runtime_->timer().clearTimer(r);
    routines_.clear();
}

std::size_t Delays::pending() const {
    std::size_t n = 0;
    if (runtime_)
        for (const TimerRoutine& r : routines_) n += runtime_->timer().hasTimer(r) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- AttackStage

AttackStage::AttackStage(Arena& a) : Stage(a) {
    makeManager();
    RezuzeCanAttack(*this, arena);
    RezuzeCanDefend(*this, arena);
    TriangleCanHitRezuze(*this, arena);
    TriangleOnBeat(*this, arena);
}

void AttackStage::stop() {
    delays.cancel();
    Stage::stop();
}

void AttackStage::stepIn(const std::string& action, double seconds) { manager()->setNextAction(action, seconds); }

void AttackStage::stepAtSynth(const std::string& action, int index) {
    manager()->setNextAction(action, std::string("onSynthIndex"), index);
}

void AttackStage::stepOnNextSynth(const std::string& action) {
    manager()->setNextAction(action, std::string("onNextSynth"));
}

NextState AttackStage::thenStep(const std::string& action, const ActionDelay& delay, std::optional<double> count,
                                bool blink) {
    std::weak_ptr<AttackStage> self = weak_from_this();
    return NextState(CombatStateMaker([self, action, delay, count, blink]() -> CombatStatePtr {
        if (auto s = self.lock()) s->manager()->setNextAction(action, delay, count);
        return std::make_shared<TriangleIdleState>(blink);
    }));
}

void AttackStage::afterCurrentState(const std::string& action) {
    const CombatStatePtr& now = triangle().state();
    // A state without an end of its own (the idle, the intro's, a signal held
    // until replaced) is not waited for.
    const auto* own = dynamic_cast<const TriangleState*>(now.get());
    if (!own || !own->endsByItself()) {
        stepIn(action, 0);
        return;
    }
    now->nextState = thenStep(action, 0.0, std::nullopt, true);
}

void AttackStage::expandTriangleBeam(const std::vector<std::string>& actions) {
    zorv::CutsceneManager& cutscenes = arena.runtime().scene().cutscenes();
    cutscenes.destroyThread("ExpandTriangleBeam");
    zorv::CutsceneThread& t = cutscenes.createThread("ExpandTriangleBeam");
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i == 0)
            t.setCurrent(actions[i]);
        else
            t.addCurrent(actions[i]);
    }
    cutscenes.destroyThread(t);
}

// ---------------------------------------------------------------- TriangleAttackState

void TriangleAttackState::stop() {
    onStop();
    delays_.cancel();
    stopEmitters();
}

std::shared_ptr<Emitter> TriangleAttackState::keep(std::shared_ptr<Emitter> emitter) {
    emitters_.push_back(emitter);
    return emitter;
}

void TriangleAttackState::stopEmitters() {
    for (const auto& e : emitters_) e->stop();
    emitters_.clear();
}

}  // namespace lyrecast::goldmaster
