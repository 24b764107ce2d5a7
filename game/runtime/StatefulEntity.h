// Named states for any game object, with engine events routed to the state.
//
// The owner (the game object) holds a StatefulEntity and forwards to it; the
// machine gives it setState, setStateWithName, getStateName and currentState.
// Events of a provider (an engine entity or another game object) are taken
// over by start(): each listed provider slot is set to a routing hook that
// calls, at each event,
//   1. the current state's handler of the notify name, when it has one;
//   2. then, unless the event was listed state-only, the owner's slot of the
//      notify name (exposed with exposeSlot), when it is set.
// The current state is looked up at each event, so a handler that changes the
// state in step 1 has the new state hear the next event, and the owner's slot
// is still called for this one. The hook replaces what the provider's slot
// held and stop() empties every slot start() took over, unless the entity's
// slots were offered with SlotUse::Hook (then the hook joins the slot's
// listeners and stop() takes out that hook alone).
//
// A state is a State (or a class derived from it): start(), stop(args), an
// optional name, and handlers by event name with the event's arguments.
// States are built by constructors kept by name ("PerchedState"); the name of
// the constructor and the state's own name are two things ("Perched").
//
// Providers. entityEvents(scene, name) offers the slots of the scene's entity
// of that name, looked up at every use, so a deleted entity is simply skipped:
//   every entity: onClick, onClickUp, onMultiTouch, onMultiTouchUp,
//                 onInRange, onOutOfRange, onDelete, onAnimationEnd;
//   walkers:      onArrivedAt, onMoveToNode, onTravelDirectionChanged,
//                 onTravelSpeedChanged, onSlowToStop;
//   finger followers: onDirectionChanged, onSpeedChanged;
//   the camera:   onStartUserCamera, onUserMovedCamera, onUserZoom,
//                 onStopUserCamera.
// A game object offers its own slots through an EventSlots member; once the
// object is gone, its slots are skipped too.
//
// A state replaced from inside one of its own routines (a handler, a timer it
// set, a thread's end it armed) finishes that routine: setState keeps the
// state left alive. A machine made with the scene's runtime retires it to the
// runtime (kept to the next timer pass); one made without keeps the last
// state left until the next switch or its own end. An event routed to a state
// holds that state until its handler returns, either way.
//
// Signatures are checked at the event: a state handler or an owner slot that
// takes other arguments than the provider's slot is an AssertionFailure
// naming the event.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Value.h"

namespace zorv {
class Scene;
}

namespace lyrecast {

class GameRegistry;
class Runtime;

// ------------------------------------------------------------------ State

class State {
public:
    explicit State(std::optional<std::string> name = std::nullopt) : name_(std::move(name)) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Called when the state becomes current / stops being current. By default
    // they call whenStarted / whenStopped when set.
    virtual void start() {
        if (whenStarted) whenStarted();
    }
    virtual void stop(const zorv::ScriptArgs& args) {
        if (whenStopped) whenStopped(args);
    }
    zorv::Fn<void()> whenStarted;
    zorv::Fn<void(const zorv::ScriptArgs&)> whenStopped;

    // The state's own name (nothing for an unnamed state).
    const std::optional<std::string>& name() const { return name_; }

    // Sets the handler of an event: on<int, int>("onNode", handler).
    template <class... A>
    State& on(const std::string& event, zorv::Fn<void(A...)> handler) {
        handlers_[event] = std::move(handler);
        return *this;
    }
    template <class... A, class F>
        requires(!std::is_same_v<std::decay_t<F>, zorv::Fn<void(A...)>>)
    State& on(const std::string& event, F&& handler) {
        return on<A...>(event, zorv::Fn<void(A...)>(std::forward<F>(handler)));
    }
    bool handles(const std::string& event) const { return handlers_.count(event) != 0; }

    // The handler of the event, nullptr when there is none; an
    // AssertionFailure when it takes other arguments than Sig.
    template <class Sig>
    const zorv::Fn<Sig>* handler(const std::string& event) const {
        auto it = handlers_.find(event);
        if (it == handlers_.end()) return nullptr;
        const auto* f = std::any_cast<zorv::Fn<Sig>>(&it->second);
        zorv::check(f != nullptr, [&] {
            return "the handler " + event + " of state " + name_.value_or("(unnamed)") +
                   " takes other arguments than the event";
        });
        return f;
    }

private:
    std::optional<std::string> name_;
    std::map<std::string, std::any> handlers_;
};
using StatePtr = std::shared_ptr<State>;
using StateConstructor = zorv::Fn<StatePtr(const zorv::ScriptArgs&)>;

// ------------------------------------------------------------ providers

class MachineCore;

// How a routing hook is put into one provider slot and taken out again.
struct SlotBinding {
    std::function<void(const std::weak_ptr<MachineCore>&, const std::string& notify, bool notifyParent)> install;
    std::function<void()> clear;
};

class EventProvider {
public:
    virtual ~EventProvider() = default;
    // The slot of that name; nothing when the provider has none.
    virtual std::optional<SlotBinding> slot(const std::string& name) = 0;
    // The provider as errors name it.
    virtual std::string describe() const = 0;
};
using EventProviderPtr = std::shared_ptr<EventProvider>;

// How a routing hook goes into an entity's slot: in place of what the slot
// held (start) and emptying it (stop), or beside the slot's other listeners
// and taken out alone, so that listeners hooked before (a log of arrivals)
// keep hearing the events.
enum class SlotUse { Replace, Hook };

// The slots of the scene's entity of that name (see the top of the file).
EventProviderPtr entityEvents(zorv::Scene& scene, const std::string& entity, SlotUse use = SlotUse::Replace);

// The event slots a game object offers, by name. Keep it as a member of the
// object, declared after the slots it exposes; when it goes, every machine
// skips those slots.
class EventSlots {
public:
    explicit EventSlots(std::string owner);
    ~EventSlots();
    EventSlots(const EventSlots&) = delete;
    EventSlots& operator=(const EventSlots&) = delete;

    template <class... A>
    void expose(const std::string& name, zorv::Slot<void(A...)>& slot);
    EventProviderPtr provider() const;

private:
    struct Table;
    std::shared_ptr<Table> table_;
};

// --------------------------------------------------------- event lists

// One event for start(): a slot name, with optional provider (default: the
// machine's), notify name (default: the slot name) and state-only delivery.
struct EventSpec {
    EventSpec(const char* slotName) : name(slotName) {}
    EventSpec(std::string slotName) : name(std::move(slotName)) {}
    EventSpec& from(EventProviderPtr p) {
        provider = std::move(p);
        return *this;
    }
    EventSpec& as(std::string notifyName) {
        notify = std::move(notifyName);
        return *this;
    }
    EventSpec& stateOnly() {
        notifyParent = false;
        return *this;
    }

    std::string name;
    EventProviderPtr provider;
    std::optional<std::string> notify;
    bool notifyParent = true;
};

// ------------------------------------------------------------- machine

// The shared part of a machine that routing hooks reach (weakly, so a hook
// left in a provider's slot after the machine is gone does nothing).
class MachineCore {
public:
    StatePtr current;
    std::map<std::string, std::any> ownerSlots;  // zorv::Slot<Sig>* by name

    template <class... A>
    void route(const std::string& notify, bool notifyParent, A... args) {
        using Sig = void(A...);
        if (const StatePtr state = current) {
            if (const auto* h = state->template handler<Sig>(notify)) {
                const zorv::Fn<Sig> f = *h;
                f(args...);
            }
        }
        if (!notifyParent) return;
        auto it = ownerSlots.find(notify);
        if (it == ownerSlots.end()) return;
        auto* const* slot = std::any_cast<zorv::Slot<Sig>*>(&it->second);
        zorv::check(slot != nullptr, [&] { return "the owner's slot " + notify + " takes other arguments than the event"; });
        (**slot)(args...);
    }
};

class StatefulEntity {
public:
    // owner: how errors name the owner. defaultProvider: the provider of
    // events listed without one (may be null).
    explicit StatefulEntity(std::string owner, EventProviderPtr defaultProvider = nullptr);
    // The same, retiring the states left to the runtime (see the top).
    StatefulEntity(Runtime& runtime, std::string owner, EventProviderPtr defaultProvider = nullptr);
    StatefulEntity(const StatefulEntity&) = delete;
    StatefulEntity& operator=(const StatefulEntity&) = delete;

    // State constructors by name; the owner fills the map, and every
    // setStateWithName looks the name up afresh.
    std::map<std::string, StateConstructor> states;
    template <class F>
    void addState(const std::string& name, F&& constructor) {
        states[name] = StateConstructor(std::forward<F>(constructor));
    }

    // The owner's slots that events notify, by name.
    template <class... A>
    void exposeSlot(const std::string& name, zorv::Slot<void(A...)>& slot) {
        core_->ownerSlots[name] = &slot;
    }

    // Takes over each listed provider slot with a routing hook, then starts
    // the current state when there is one. An event with an empty name, with
    // no provider when the machine has no default one, or naming a slot the
    // provider does not have: AssertionFailure (nothing is taken over then).
    void start(const std::vector<EventSpec>& events = {});
    // Stops the current state with the arguments, then empties every provider
    // slot start() took over. The state stays current, so a later start()
    // starts it again.
    void stop(const zorv::ScriptArgs& args = {});

    // Stops the current state, makes the given one current and starts it;
    // null leaves no state. The state left is retired (see the top).
    void setState(StatePtr state);
    // Builds the state with the constructor of that name (the old state is
    // still current meanwhile), then setState. A name without a constructor
    // is an AssertionFailure naming it.
    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args = {});
    // The current state's own name; nothing without a state or a name.
    std::optional<std::string> getStateName() const;
    const StatePtr& currentState() const { return core_->current; }

    const std::string& owner() const { return owner_; }
    std::size_t installedHooks() const { return installed_.size(); }

private:
    std::string owner_;
    EventProviderPtr defaultProvider_;
    Runtime* runtime_ = nullptr;
    std::shared_ptr<MachineCore> core_;
    StatePtr lastLeft_;  // without a runtime: the last state left
    std::vector<SlotBinding> installed_;
};

// ------------------------------------------------------ EventSlots impl

struct EventSlots::Table : EventProvider {
    std::string owner;
    bool alive = true;
    std::map<std::string, std::function<std::optional<SlotBinding>(const std::shared_ptr<Table>&)>> slots;
    std::weak_ptr<Table> self;

    std::optional<SlotBinding> slot(const std::string& name) override {
        auto it = slots.find(name);
        if (it == slots.end() || !alive) return std::nullopt;
        return it->second(self.lock());
    }
    std::string describe() const override { return owner; }
};

inline EventProviderPtr EventSlots::provider() const { return table_; }

template <class... A>
void EventSlots::expose(const std::string& name, zorv::Slot<void(A...)>& slot) {
    zorv::Slot<void(A...)>* s = &slot;
    table_->slots[name] = [s, name](const std::shared_ptr<Table>& table) -> std::optional<SlotBinding> {
        std::weak_ptr<Table> weak = table;
        SlotBinding b;
        b.install = [s, weak](const std::weak_ptr<MachineCore>& core, const std::string& notify, bool parent) {
            auto t = weak.lock();
            if (!t || !t->alive) return;
            *s = zorv::Fn<void(A...)>([core, notify, parent](A... args) {
                if (auto c = core.lock()) c->template route<A...>(notify, parent, args...);
            });
        };
        b.clear = [s, weak] {
            auto t = weak.lock();
            if (t && t->alive) s->clear();
        };
        return b;
    };
}

// Registers the package "StatefulEntity" (constructor: owner name, default
// provider).
void registerStatefulEntity(GameRegistry& registry);

}  // namespace lyrecast
