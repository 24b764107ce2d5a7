/*
 * Drives one owl through a state machine whose states play actions on a cutscene thread of the
 * owl's own. A click while perched leads to the tapped action, and the end of that action leads
 * back; flying is set from outside, with its way points, and has no way out of its own. The caller
 * calls start() and then sets the first state.
 */
#include "scenes/lakeshorelake/Owl.h"

#include <memory>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// Perched and Tapped play an action on the owl's thread; Tapped goes back to
// Perched when it has played out.
class OwlActionState : public State {
public:
    OwlActionState(const char* name, zorv::CutsceneThread& thread, std::string action, zorv::Fn<void()> then)
        : State(name), thread_(thread), action_(std::move(action)), then_(std::move(then)) {}
    void start() override {
        if (then_) thread_.onDead = then_;
        thread_.setCurrent(action_);
    }
    void stop(const zorv::ScriptArgs&) override {
        // Without this, leaving Tapped early for Fly would let the end of a later action bring
        // Perched back.
        if (then_) thread_.onDead = {};
    }

private:
    zorv::CutsceneThread& thread_;
    std::string action_;
    zorv::Fn<void()> then_;
};

}  // namespace

Owl::Owl(Runtime& runtime, zorv::Entity& entity, std::string idleAction)
    : runtime_(runtime),
      entity_(entity),
      idle_(std::move(idleAction)),
      thread_(runtime.scene().cutscenes().createThread(entity.name(), entity.name())),
      machine_(runtime, "Owl " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    machine_.addState(kPerched, [this](const zorv::ScriptArgs&) -> StatePtr {
        auto perched = std::make_shared<OwlActionState>("Perched", thread_, idle_, zorv::Fn<void()>());
        perched->on<>("onClick", lifeline_.bind([this] { setStateWithName(kTapped); }));
        return perched;
    });
    machine_.addState(kTapped, [this](const zorv::ScriptArgs&) -> StatePtr {
        return std::make_shared<OwlActionState>("Tapped", thread_, kTappedAction,
                                                lifeline_.bind([this] { setStateWithName(kPerched); }));
    });
    machine_.addState(kFly, [this](const zorv::ScriptArgs& points) -> StatePtr {
        auto fly = std::make_shared<State>("Fly");
        fly->whenStarted = lifeline_.bind([this, points] {
            zorv::ActionData& action = runtime_.scene().cutscenes().action(kFlyAction);
            zorv::Value path = zorv::Value::table();
            path.asTable().push(zorv::vectorValue(entity_.getPosition()));
            for (const zorv::Value& p : points) path.asTable().push(p);
            zorv::Value& params = zorv::actionElement(action, kFlyElement).params;
            params.set("points", path);
            // For an owl at P sent by A and B, the points are P, A, B and the destination is entry
            // 3, the table's size. Both are written before the action is set on the thread.
            params.set("destination", path.get(path.asTable().size()));
            thread_.setCurrent(kFlyAction);
        });
        return fly;
    });
    machine_.exposeSlot("onClick", onClick);
    hookFunction(&entity_, &zorv::Entity::onDelete, lifeline_.bind([this] { stop(); }));
}

// The destructor body runs before any member is destroyed, so the state being left can still reach
// the owl's members.
Owl::~Owl() { machine_.setState(nullptr); }

void Owl::start() {
    started_ = true;
    machine_.start({"onClick"});
}

void Owl::stop() {
    // Lets stop() be called again, as when the entity is deleted after an earlier stop.
    if (!started_) return;
    started_ = false;
    machine_.stop();
    thread_.onDead = {};
    thread_.clear();
}

std::string Owl::getName() const { return entity_.name(); }

}  // namespace lyrecast
