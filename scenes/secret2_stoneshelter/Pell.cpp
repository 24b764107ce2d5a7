/*
 * Plays the musician through four states that share one entity and one cutscene thread. Body
 * animations go straight to the entity through play(), while the wave and the sit-down also run an
 * action on the thread, whose end handler moves things on. Dialog events enter through
 * setDialog()'s callbacks, reach the current state first and then the owner's slots. start() picks
 * no state, so the owner sets one afterwards.
 */
#include "scenes/secret2_stoneshelter/Pell.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

namespace {

constexpr const char* kPellWhatsUp = "QOV/pelljam/whatsup";
constexpr const char* kPellStoryStrum = "pellvantorStrum2";

}  // namespace

// A state of the musician: its reactions to a story and to sit().
class Pell::PellState : public State {
public:
    // The three reactions do nothing by default, so a state overrides just those it answers: a
    // story during Wave or Stand leaves the pose alone, and sit() outside Stand has no effect.
    PellState(Pell& pell, const char* name) : State(name), pell(pell) {}
    virtual void storyStarted() {}
    virtual void storyEnded() {}
    virtual void sit() {}

protected:
    // The reaction of the strumming states: "whatsup" and one strum.
    void greet() {
        pell.runtime().engine().audio().playEvent(kPellWhatsUp, pell.getPosition());
        pell.play(kPellStoryStrum, false);
    }

    Pell& pell;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

namespace {

class PellIdleState : public Pell::PellState {
public:
    explicit PellIdleState(Pell& p) : PellState(p, "Idle") {
        on<>("onClick", lifeline_.bind([this] { pell.setStateWithName(Pell::kWave); }));
    }
    void start() override { pell.play("pellvantorStrum1", true); }
    void storyStarted() override { greet(); }
    // greet() has replaced the loop with a single strum, so entering again is what brings the loop
    // back.
    void storyEnded() override { start(); }
};

class PellWaveState : public Pell::PellState {
public:
    explicit PellWaveState(Pell& p) : PellState(p, "Wave") {}
    void start() override {
        pell.entity().setAnimationLoop(false);
        pell.thread().onDead = lifeline_.bind([this] { pell.setStateWithName(Pell::kIdle); });
        pell.thread().setCurrent("PellWave");
    }
    // Without this, leaving Wave early, for Stand say, would let the end of the wave push him back
    // to Idle.
    void stop(const zorv::ScriptArgs&) override { pell.thread().onDead = zorv::Fn<void()>(); }
};

class PellStandState : public Pell::PellState {
public:
    explicit PellStandState(Pell& p) : PellState(p, "Stand") {}
    void start() override { pell.play("pellStandUp", false); }
    void stop(const zorv::ScriptArgs&) override { pell.thread().onDead = zorv::Fn<void()>(); }
    // Doesn't change the state: he counts as standing until an onSat listener picks the next one.
    // Leaving Stand before the thread ends drops the handler, and onSat is then not raised.
    void sit() override {
        // The handler holds Pell and not this state, because an onSat listener may switch states
        // and so release it.
        Pell* p = &pell;
        pell.thread().onDead = lifeline_.bind([p] {
            p->thread().onDead = zorv::Fn<void()>();
            safeCall(p->onSat);
        });
        pell.thread().setCurrent("PellSit");
        pell.play("pellSitDown", false);
    }
};

class PellSongState : public Pell::PellState {
public:
    PellSongState(Pell& p, std::vector<int> melody) : PellState(p, "Song"), melody_(std::move(melody)) {
        tick_ = lifeline_.bind([this] { step(); });
        unpause_ = lifeline_.bind([this] { paused_ = false; });
    }
    void start() override {
        // No timer runs without a melody, which keeps step() from indexing an empty list.
        if (melody_.empty()) {
            pell.play("pellvantorStrum3", true);
            return;
        }
        pell.entity().setAnimationLoop(false);
        pell.runtime().timer().setTimer(tick_, Pell::kNoteEvery);
    }
    void stop(const zorv::ScriptArgs&) override { halt(); }
    void storyStarted() override {
        halt();
        greet();
    }
    void storyEnded() override { start(); }

private:
    // paused_ must be reset along with the timers: with unpause_ cancelled, nothing else would
    // lift the pause and the melody would stay silent. index_ is kept, so the melody resumes where
    // it broke off, or at the first note if it was in the pause.
    void halt() {
        pell.runtime().timer().clearTimer(tick_);
        pell.runtime().timer().clearTimer(unpause_);
        paused_ = false;
    }
    void step() {
        // The tick keeps running through the pause. Counted from the first of five notes, the last
        // sounds at 6 s, the tick at 7.5 s is dropped, the pause lifts at 8 s and the tick at 9 s
        // plays the first note again.
        if (paused_) return;
        pell.playNote(melody_[index_]);
        pell.play("pellvantorStrumOnce", false);
        if (++index_ < melody_.size()) return;
        index_ = 0;
        paused_ = true;
        pell.runtime().timer().setTimeout(unpause_, Pell::kMelodyPause);
    }

    std::vector<int> melody_;
    std::size_t index_ = 0;
    bool paused_ = false;
    zorv::Fn<void()> tick_, unpause_;
};

// A missing argument or one that isn't a table gives an empty melody, which is how Song becomes
// the jam. Numbers lose any fraction.
std::vector<int> melodyOf(const zorv::ScriptArgs& args) {
    std::vector<int> out;
    if (args.empty() || !args[0].isTable()) return out;
    for (const zorv::Value& n : args[0].asTable().list) out.push_back(static_cast<int>(n.asNumber()));
    return out;
}

}  // namespace

Pell::Pell(Runtime& runtime, zorv::Entity& entity, TravellerRezuze* hero, TravelCamera* camera)
    : runtime_(runtime),
      entity_(entity),
      hero_(hero),
      camera_(camera),
      thread_(runtime.scene().cutscenes().createThread(entity.name(), entity.name())),
      machine_(runtime, "Pell " + entity.name(), entityEvents(runtime.scene(), entity.name(), SlotUse::Hook)) {
    machine_.addState(kIdle, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<PellIdleState>(*this); });
    machine_.addState(kWave, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<PellWaveState>(*this); });
    machine_.addState(kStand, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<PellStandState>(*this); });
    // Builds a new state from the arguments at every entry, so choosing Song again begins at the
    // first note.
    machine_.addState(kSong, [this](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<PellSongState>(*this, melodyOf(args));
    });
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onInRange", onInRange);
    machine_.exposeSlot("onOutOfRange", onOutOfRange);
}

Pell::~Pell() {
    // Stopped before the state goes, as its story callbacks reach into the current state.
    if (dialog_) dialog_->stop();
    machine_.setState(nullptr);
}

void Pell::start() { machine_.start({"onClick", "onInRange", "onOutOfRange"}); }

void Pell::stop() {
    machine_.stop();
    if (dialog_) dialog_->stop();
}

void Pell::setDialog(const std::string& dialogId, std::vector<int> talkNodes) {
    if (dialog_) dialog_->stop();
    DialogStarterSetup setup;
    setup.dialogId = dialogId;
    setup.talker = entity_.name();
    setup.camera = camera_;
    setup.hero = hero_;
    setup.talkNodes = std::move(talkNodes);
    dialog_ = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
    dialog_->onStoryDoneDelay = 0;
    DialogStarter::LineSettings line;
    line.scale = 0.5;
    line.offset = {0, 10, -5};
    dialog_->lineSettings = line;
    // Bound to the lifeline, so a starter that outlives Pell calls nothing. Both callbacks are in
    // place before the starter begins.
    dialog_->onStoryStart = lifeline_.bind<bool()>([this] {
        storyStarted();
        return true;
    });
    dialog_->onStoryDone = lifeline_.bind([this] { storyEnded(); });
    dialog_->start();
}

void Pell::setStateWithName(const std::string& name, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(name, args);
}

// The unchecked cast holds because the four registered states derive from PellState; a new state
// must do so too. Null when no state is set, which the callers test.
Pell::PellState* Pell::state() const { return static_cast<PellState*>(machine_.currentState().get()); }

void Pell::sit() {
    if (PellState* s = state()) s->sit();
}

void Pell::storyStarted() {
    if (PellState* s = state()) s->storyStarted();
    if (talkSound) runtime_.engine().audio().playEvent(*talkSound, getPosition());
    safeCall(onStoryStart);
}

void Pell::storyEnded() {
    if (PellState* s = state()) s->storyEnded();
    safeCall(onStoryDone);
}

void Pell::playNote(int note) {
    runtime_.engine().audio().playEvent("QOV/pelljam/note" + std::to_string(note), getPosition());
}

// Leaves the thread and its end handler alone, which lets sit() show "pellSitDown" while "PellSit"
// is still running.
void Pell::play(const char* animation, bool loop) {
    entity_.setAnimation(animation);
    entity_.setAnimationLoop(loop);
}

zorv::Vector3 Pell::getPosition() const { return entity_.worldPosition(); }

}  // namespace lyrecast
