/*
 * Runs a deer as a small state machine whose states play actions on one cutscene thread and chain
 * them through that thread's onDead slot. Since the slot is shared, each state sets it after
 * starting an action and clears it on leaving. Input reaches the states only once start() has run,
 * and the escape ends by stopping the whole machine.
 */
#include "game/songmagic/DeerAI.h"

#include <memory>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kDeerCalm = "CalmState";
constexpr const char* kDeerAlert = "AlertState";
constexpr const char* kDeerEscape = "EscapeState";

using Vec = zorv::Vector3;

class DeerState : public State {
public:
    // The kind is kept as a bare pointer, so it must outlive the state; the subclasses pass string
    // literals.
    DeerState(DeerAI& deer, const char* kind) : deer_(deer), kind_(kind) {}
    const char* kind() const { return kind_; }

protected:
    DeerAI& deer_;

private:
    const char* kind_;
};

class DeerCalmState : public DeerState {
public:
    explicit DeerCalmState(DeerAI& deer) : DeerState(deer, "calm") {
        on<>("onClick", [this] { deer_.setState(kDeerAlert, {true}); });
        // Range names other than these two leave the deer calm.
        on<const std::string&, const Vec&>("onInRange", [this](const std::string& range, const Vec&) {
            if (range == "startle")
                deer_.setState(kDeerAlert, {false});
            else if (range == "escape")
                deer_.setState(kDeerEscape);
        });
    }
    // The slot stays set after it fires, so each end of the idle action starts the next one until
    // stop() clears it.
    void start() override {
        deer_.play("idle");
        deer_.thread().onDead = lifeline_.bind([this] { deer_.play("idle"); });
    }
    void stop(const zorv::ScriptArgs&) override {
        deer_.thread().clear();
        deer_.thread().onDead.clear();
    }
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class DeerAlertState : public DeerState {
public:
    // The two routines are kept as members because the timer needs the same objects again to
    // cancel them. The range handler ignores the range's name, so even a new "startle" entry makes
    // an alert deer bolt.
    DeerAlertState(DeerAI& deer, bool forced) : DeerState(deer, "alert"), forced_(forced) {
        look_ = lifeline_.bind([this] { look(); });
        escape_ = lifeline_.bind([this] { deer_.setState(kDeerEscape); });
        on<>("onClick", [this] { deer_.setState(kDeerEscape); });
        on<const std::string&, const Vec&>("onInRange",
                                           [this](const std::string&, const Vec&) { deer_.setState(kDeerEscape); });
    }
    void start() override {
        deer_.play("goToAlert");
        timer().setTimer(look_, period());
        // The forced delay of 2 s is shorter than the minimum look period of 3 s, so a forced deer
        // bolts before its first look.
        if (forced_) timer().setTimeout(escape_, DeerAI::kForcedEscapeDelay);
    }
    // Both timers must go, or a pending look or forced escape could still act after the deer has
    // left this state.
    void stop(const zorv::ScriptArgs&) override {
        timer().clearTimer(look_);
        timer().clearTimer(escape_);
        deer_.thread().onDead.clear();
    }
    std::string side() const { return right_ ? "R" : "L"; }

private:
    Timer& timer() { return deer_.runtime().timer(); }
    double period() { return math::random(deer_.runtime().random(), DeerAI::kLookMin, DeerAI::kLookMax); }
    // Flips the side first, so the initial false gives "R" on the first look. The tween plays, and
    // its end starts the look action for the side captured in next.
    void look() {
        right_ = !right_;
        deer_.play("lookTween");
        const char* next = right_ ? "lookR" : "lookL";
        deer_.thread().onDead = lifeline_.bind([this, next] {
            // Cleared before playing, so the end of the look action does not start the same look
            // again.
            deer_.thread().onDead.clear();
            deer_.play(next);
        });
        timer().setTimer(look_, period());
    }

    bool forced_;
    bool right_ = false;  // the look side: "L" at the start
    zorv::Fn<void()> look_, escape_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class DeerEscapeState : public DeerState {
public:
    explicit DeerEscapeState(DeerAI& deer) : DeerState(deer, "escape") {}
    void start() override {
        deer_.play("escape1");
        // The end of "escape1" starts "escape2" and puts a second routine in the slot; the end of
        // that action hides the entity and stops the machine. The entity may be gone by then,
        // hence the null test.
        deer_.thread().onDead = lifeline_.bind([this] {
            deer_.play("escape2");
            deer_.thread().onDead = lifeline_.bind([this] {
                DeerAI& d = deer_;
                if (zorv::Entity* e = d.entity()) e->setAlpha(0);
                d.stop();
            });
        });
    }
    void stop(const zorv::ScriptArgs&) override { deer_.thread().onDead.clear(); }
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace

// Keeps the entity's name instead of its address, so later uses look it up in the scene. The
// prefix is set before the machine because the calm state entered below already plays an action
// with it.
DeerAI::DeerAI(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread& thread, bool isBuck)
    : runtime_(runtime),
      entityName_(entity.name()),
      thread_(thread),
      buck_(isBuck),
      prefix_(isBuck ? "DeerAI_buck_" : "DeerAI_doe_"),
      machine_(runtime, "DeerAI " + entity.name(), entityEvents(runtime.scene(), entity.name())) {
    machine_.addState(kDeerCalm,
                      [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<DeerCalmState>(*this); });
    // Without an argument the alert is unforced; only the calm state's tap passes true.
    machine_.addState(kDeerAlert, [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<DeerAlertState>(*this, !a.empty() && a[0].boolOr(false));
    });
    machine_.addState(kDeerEscape,
                      [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<DeerEscapeState>(*this); });
    // After this, entity() returns nullptr without searching the scene and start() does nothing,
    // so a later entity of the same name is not taken for this deer.
    entity.onDelete = lifeline_.bind([this] {
        stop();
        deleted_ = true;
    });
    machine_.setStateWithName(kDeerCalm);
}

// The thread and the entity are not owned by the deer, so the routines it left in their slots are
// taken out here.
DeerAI::~DeerAI() {
    thread_.onDead.clear();
    if (zorv::Entity* e = entity()) e->onDelete.clear();
}

void DeerAI::start() {
    if (deleted_) return;
    machine_.start({EventSpec("onInRange").stateOnly(), EventSpec("onOutOfRange").stateOnly(),
                    EventSpec("onClick").stateOnly()});
}

void DeerAI::stop() { machine_.stop(); }

// The cast yields null when there is no current state, and the result is then an empty string.
std::string DeerAI::stateKind() const {
    const auto* s = dynamic_cast<const DeerState*>(machine_.currentState().get());
    return s ? s->kind() : "";
}

std::optional<std::string> DeerAI::lookSide() const {
    if (const auto* s = dynamic_cast<const DeerAlertState*>(machine_.currentState().get())) return s->side();
    return std::nullopt;
}

// The first call builds the overrides table. For a buck, "idle" becomes "DeerAI_buck_idle";
// assign() replaces the former name, so suffixes do not pile up.
void DeerAI::play(std::string_view suffix) {
    if (!playOverrides_.isTable()) {
        playOverrides_ = zorv::Value::table();
        playOverrides_.set("subject", entityName_);
    }
    actionName_.assign(prefix_).append(suffix);
    thread_.setCurrent(actionName_, playOverrides_);
}

zorv::Entity* DeerAI::entity() const { return deleted_ ? nullptr : runtime_.scene().find(entityName_); }

void registerDeerAI(GameRegistry& registry) {
    registry.addPackage<DeerAI, zorv::Entity*, zorv::CutsceneThread*, bool>(
        DeerAI::kPackage, [](Runtime& rt, zorv::Entity* entity, zorv::CutsceneThread* thread, bool isBuck) {
            zorv::check(entity != nullptr, "DeerAI needs the deer's entity");
            zorv::check(thread != nullptr, "DeerAI needs a cutscene thread");
            return std::make_shared<DeerAI>(rt, *entity, *thread, isBuck);
        });
}

}  // namespace lyrecast
