/*
 * Runs one glow entity through a three-state machine, each state built afresh by its factory when
 * it is entered by key. Every fade goes through fadeTo onto the glow's single cutscene thread, so
 * the states share that thread and its onDead slot.
 */
#include "scenes/cabin/GourdGlow.h"

#include <memory>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::cabin {

// Follows the tadpole and fades to the near-fade alpha; the fade's end
// switches the near-fade on, unless the state has stopped first.
class GourdGlow::ActiveState : public State {
public:
    ActiveState(GourdGlow& glow, std::string tadpole) : State("Active"), glow_(glow), tadpole_(std::move(tadpole)) {}
    void start() override {
        zorv::Entity& e = glow_.runtime_.scene().get(glow_.entity_);
        e.setFollow(tadpole_);
        GourdGlow* g = &glow_;
        // Set before the fade begins, so its end finds the routine. The routine clears the slot
        // first, which makes it one-shot: a later fade on this thread, such as Done's, does not
        // switch the near-fade on.
        glow_.thread_.onDead = zorv::Fn<void()>([g] {
            g->thread_.onDead.clear();
            g->runtime_.scene().get(g->entity_).enableFadeNear();
        });
        glow_.fadeTo(e.getFadeNearAlpha());
    }
    void stop(const zorv::ScriptArgs&) override {
        glow_.thread_.onDead.clear();
        // Uses find and a test where start() uses get, so stopping after the entity has left the
        // scene skips this step.
        if (zorv::Entity* e = glow_.runtime_.scene().find(glow_.entity_)) e->disableFadeNear();
    }

private:
    GourdGlow& glow_;
    std::string tadpole_;
};

GourdGlow::GourdGlow(Runtime& runtime, std::string entity)
    : runtime_(runtime),
      entity_(std::move(entity)),
      thread_(runtime.scene().cutscenes().createThread(entity_, entity_)),
      machine_(runtime, "GourdGlow '" + entity_ + "'") {
    machine_.addState("InactiveState", [](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<State>("Inactive"); });
    machine_.addState("ActiveState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        // The name is checked here, before the state that follows it is built.
        zorv::check(!a.empty() && a[0].isString(), "GourdGlow's ActiveState needs the tadpole's name");
        return std::make_shared<ActiveState>(*this, a[0].asString());
    });
    machine_.addState("DoneState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto done = std::make_shared<State>("Done");
        done->whenStarted = lifeline_.bind([this] { fadeTo(kDoneAlpha); });
        done->whenStopped = lifeline_.bind<void(const zorv::ScriptArgs&)>([this](const zorv::ScriptArgs&) { fadeTo(0); });
        return done;
    });
}

void GourdGlow::start() {
    runtime_.scene().get(entity_).disableFadeNear();
    machine_.start();
}

void GourdGlow::stop() { machine_.stop(); }

void GourdGlow::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(key, args);
}

void GourdGlow::fadeTo(double alpha) {
    // The outer key picks the action's element and the inner one its field: fadeTo(0.5) passes {
    // alpha = { alpha = 0.5 } }.
    zorv::Value params = zorv::Value::table();
    params.set("alpha", alpha);
    zorv::Value overrides = zorv::Value::table();
    overrides.set("alpha", params);
    thread_.setCurrent(kFadeAction, overrides);
}

}  // namespace lyrecast::cabin
