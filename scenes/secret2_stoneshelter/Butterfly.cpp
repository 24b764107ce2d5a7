/*
 * Runs one butterfly as a state machine whose glow, flight and animation actions share a single
 * cutscene thread: a glow becomes the current action and the flight in or out is queued behind it.
 * Only the flying state handles taps and the note timer; the others act just on being entered or
 * left. The owner calls start() and then picks the first state, since start() names none.
 * Switching takes keys such as "FlyingState", while is() compares the state's own name, here
 * "Flying".
 */
#include "scenes/secret2_stoneshelter/Butterfly.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kFlyAnimAction = "butterflyAnim";
constexpr const char* kFlyAnimElement = "a";
constexpr const char* kFlyGlowIn = "butterflyGlowIn";
constexpr const char* kFlyGlowOut = "butterflyGlowOut";
constexpr const char* kFlyIn = "butterflyIn";
constexpr const char* kFlyOut = "butterflyOut";
constexpr double kFlyRippleDepth = 5;

}  // namespace

// Flies glowing, sounds its note now and then in song mode, and is the state
// whose taps reach the puzzle.
class Butterfly::FlyingState : public State {
public:
    explicit FlyingState(Butterfly& fly) : State("Flying"), fly_(fly) {
        glowIn_ = lifeline_.bind([this] { fly_.glowIn(); });
        glowOut_ = lifeline_.bind([this] { fly_.glowOut(); });
        // Re-arms itself outside the song mode test, so the draws go on silently until song mode
        // returns. Passing the same noteTimer_ handle again is what lets stop() cancel whichever
        // round is pending.
        noteTimer_ = lifeline_.bind([this] {
            Runtime& rt = fly_.runtime();
            if (fly_.mode().active()) {
                fly_.playNote();
                zorv::Vector3 at = fly_.getPosition();
                at.z -= kFlyRippleDepth;
                sceneEmitters(rt).setup("LyrecastRipple", {at});
            }
            rt.timer().setTimeout(noteTimer_, rt.random().randFloat(kNoteMin, kNoteMax));
        });
        on<>("onClick", [this] {
            // The switch to Faded may drop this state object, so what follows it goes through the
            // local reference. onClick is raised last: a listener that picks Selected replaces
            // Faded, and the pending unfade_ then does nothing.
            Butterfly& fly = fly_;
            if (fly.playFlyNote() && fly.mode().active()) {
                fly.playNote();
                fly.setStateWithName(kFaded);
                // unfade_ belongs to the butterfly and not to this state, so it outlives the
                // stop() that the switch has just run.
                fly.runtime().timer().setTimeout(fly.unfade_, kFadedFor);
            }
            safeCall(fly.onClick);
        });
        on<>("onClickUp", [this] { safeCall(fly_.onClickUp); });
    }
    void start() override {
        fly_.glowIn();
        fly_.thread().queueAction(kFlyIn);
        hookFunction(&fly_.mode(), &LyrecastMode::onModeStart, glowIn_);
        hookFunction(&fly_.mode(), &LyrecastMode::onModeStop, glowOut_);
        if (fly_.playFlyNote())
            fly_.runtime().timer().setTimeout(noteTimer_, fly_.runtime().random().randFloat(kNoteMin, kNoteMax));
    }
    void stop(const zorv::ScriptArgs&) override {
        fly_.runtime().timer().clearTimer(noteTimer_);
        unhookFunction(&fly_.mode(), &LyrecastMode::onModeStart, glowIn_);
        unhookFunction(&fly_.mode(), &LyrecastMode::onModeStop, glowOut_);
        fly_.thread().onDead = zorv::Fn<void()>();
    }

private:
    Butterfly& fly_;
    zorv::Fn<void()> glowIn_, glowOut_, noteTimer_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

Butterfly::Butterfly(Runtime& runtime, zorv::Entity& entity, zorv::Entity& glow, int note, bool playFlyNote)
    : runtime_(runtime),
      entity_(entity),
      glow_(glow),
      note_(note),
      playFlyNote_(playFlyNote),
      mode_(LyrecastMode::of(runtime)),
      thread_(runtime.scene().cutscenes().createThread("Butterfly" + entity.name(), entity.name())),
      machine_(runtime, "Butterfly " + entity.name(), entityEvents(runtime.scene(), entity.name(), SlotUse::Hook)) {
    machine_.addState(kHidden, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto hidden = std::make_shared<State>("Hidden");
        // Tied to leaving Hidden and not to entering Flying, so a return from Faded or Selected
        // makes no entry sound, while going straight from Hidden to Disabled does sound the note.
        hidden->whenStopped = lifeline_.bind<void(const zorv::ScriptArgs&)>([this](const zorv::ScriptArgs&) { playNote(); });
        return hidden;
    });
    machine_.addState(kFlying, [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<FlyingState>(*this); });
    machine_.addState(kSelected, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto selected = std::make_shared<State>("Selected");
        selected->whenStarted = lifeline_.bind([this] {
            playNote();
            playAnimation(kStatic);
        });
        return selected;
    });
    machine_.addState(kFaded, [this](const zorv::ScriptArgs&) -> StatePtr { return goneState("Faded"); });
    machine_.addState(kDisabled, [this](const zorv::ScriptArgs&) -> StatePtr { return goneState("Disabled"); });
    unfade_ = lifeline_.bind([this] {
        if (is("Faded")) setStateWithName(kFlying);
    });
}

Butterfly::~Butterfly() {
    // setState(nullptr) below leaves the current state, and leaving Hidden would run whenStopped;
    // cutting first makes that call do nothing.
    lifeline_.cut();  // going with the scene sounds no note
    runtime_.timer().clearTimer(unfade_);
    // Done while mode_ and thread_ still exist, because FlyingState::stop() unhooks from the one
    // and clears the handler of the other.
    machine_.setState(nullptr);
}

std::shared_ptr<State> Butterfly::goneState(const char* name) {
    auto gone = std::make_shared<State>(name);
    gone->whenStarted = lifeline_.bind([this] {
        glowOut();
        thread_.queueAction(kFlyOut);
    });
    return gone;
}

void Butterfly::start() {
    mode_->start();
    machine_.start({EventSpec("onClick").stateOnly(), EventSpec("onClickUp").stateOnly()});
    entity_.setAnimation(kStatic);
}

void Butterfly::stop() { machine_.stop(); }

void Butterfly::playNote() {
    runtime_.engine().audio().playEvent("QOV/pelljam/note" + std::to_string(note_), getPosition());
}

zorv::Vector3 Butterfly::getPosition() const { return entity_.worldPosition(); }

std::string Butterfly::getName() const { return entity_.name(); }

// The state is nested under the element's name: "butterflystatic" gives {"a": {"state":
// "butterflystatic"}}. The end handler is dropped first so that one set for an earlier action
// can't fire for this one.
void Butterfly::playAnimation(const std::string& state) {
    zorv::Value params = zorv::Value::table();
    params.set("state", state);
    zorv::Value overrides = zorv::Value::table();
    overrides.set(kFlyAnimElement, params);
    thread_.onDead = zorv::Fn<void()>();
    thread_.setCurrent(kFlyAnimAction, overrides);
}

void Butterfly::glowIn() { glow(kFlyGlowIn); }

void Butterfly::glowOut() { glow(kFlyGlowOut); }

// The thread's own subject is the butterfly, so the glow entity has to be named for this one
// action.
void Butterfly::glow(const char* action) {
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", glow_.name());
    thread_.setCurrent(action, overrides);
}

}  // namespace lyrecast
