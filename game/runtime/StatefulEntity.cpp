/*
 * Connects the event slots of scene entities to a machine that has one current state. A provider
 * turns a slot name into a SlotBinding; start() collects and installs the bindings, and a firing
 * slot then routes its arguments through the shared MachineCore. The bindings reach the core
 * through a weak pointer, so they do not keep it alive. setState() swaps the current state, and
 * stop() ends it and clears the bindings.
 */
#include "game/runtime/StatefulEntity.h"

#include <utility>

#include "engine/Camera.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// A binding to one slot member of the scene's entity of a name, looked up at
// every use: an entity that is gone (or is not of the kind) is skipped. The
// hook replaces what the slot held and the clear empties it, or (SlotUse::Hook)
// the hook joins the slot's listeners and the clear takes out that hook alone.
template <class E, class... A>
SlotBinding entitySlot(zorv::Scene* scene, std::string entity, zorv::Slot<void(A...)> E::*member, SlotUse use) {
    // Install and clear share this holder, so the clear can take out exactly the function that the
    // install put in.
    auto held = std::make_shared<zorv::Fn<void(A...)>>();
    SlotBinding b;
    b.install = [scene, entity, member, use, held](const std::weak_ptr<MachineCore>& core, const std::string& notify,
                                                   bool parent) {
        E* e = scene->findAs<E>(entity);
        // With no entity nothing is installed, and the holder keeps what it had.
        if (!e) return;
        *held = zorv::Fn<void(A...)>([core, notify, parent](A... args) {
            if (auto c = core.lock()) c->template route<A...>(notify, parent, args...);
        });
        // The function must be in the holder before it goes into the slot. Once the core is gone
        // its lock fails, and a slot that still fires does nothing.
        e->*member = use == SlotUse::Hook ? hookFunction(e->*member, *held) : zorv::Slot<void(A...)>(*held);
    };
    b.clear = [scene, entity, member, use, held] {
        E* e = scene->findAs<E>(entity);
        if (!e) return;
        if (use == SlotUse::Hook)
            e->*member = unhookFunction(e->*member, *held);
        else
            (e->*member).clear();
    };
    return b;
}

// Offers the slots of one named entity. The entity has to exist when slot() is asked, since its
// kind decides which names are known; the binding itself finds it again by name.
class EntityEvents : public EventProvider {
public:
    EntityEvents(zorv::Scene& scene, std::string entity, SlotUse use)
        : scene_(&scene), entity_(std::move(entity)), use_(use) {}

    std::optional<SlotBinding> slot(const std::string& name) override {
        using zorv::Camera;
        using zorv::Entity;
        using zorv::Walker;
        zorv::Entity* e = scene_->find(entity_);
        if (!e) return std::nullopt;
        if (name == "onClick") return entitySlot(scene_, entity_, &Entity::onClick, use_);
        if (name == "onClickUp") return entitySlot(scene_, entity_, &Entity::onClickUp, use_);
        if (name == "onMultiTouch") return entitySlot(scene_, entity_, &Entity::onMultiTouch, use_);
        if (name == "onMultiTouchUp") return entitySlot(scene_, entity_, &Entity::onMultiTouchUp, use_);
        if (name == "onInRange") return entitySlot(scene_, entity_, &Entity::onInRange, use_);
        if (name == "onOutOfRange") return entitySlot(scene_, entity_, &Entity::onOutOfRange, use_);
        if (name == "onDelete") return entitySlot(scene_, entity_, &Entity::onDelete, use_);
        if (name == "onAnimationEnd") return entitySlot(scene_, entity_, &Entity::onAnimationEnd, use_);
        // Names special to a kind are accepted only for an entity of that kind: "onUserZoom" asked
        // of an entity that is not a Camera falls through to the empty result, which start()
        // rejects.
        if (dynamic_cast<Walker*>(e)) {
            if (name == "onArrivedAt") return entitySlot(scene_, entity_, &Walker::onArrivedAt, use_);
            if (name == "onMoveToNode") return entitySlot(scene_, entity_, &Walker::onMoveToNode, use_);
            if (name == "onTravelDirectionChanged")
                return entitySlot(scene_, entity_, &Walker::onTravelDirectionChanged, use_);
            if (name == "onTravelSpeedChanged") return entitySlot(scene_, entity_, &Walker::onTravelSpeedChanged, use_);
            if (name == "onSlowToStop") return entitySlot(scene_, entity_, &Walker::onSlowToStop, use_);
        }
        if (dynamic_cast<zorv::FingerFollower*>(e)) {
            if (name == "onDirectionChanged") return entitySlot(scene_, entity_, &zorv::FingerFollower::onDirectionChanged, use_);
            if (name == "onSpeedChanged") return entitySlot(scene_, entity_, &zorv::FingerFollower::onSpeedChanged, use_);
        }
        if (dynamic_cast<Camera*>(e)) {
            if (name == "onStartUserCamera") return entitySlot(scene_, entity_, &Camera::onStartUserCamera, use_);
            if (name == "onUserMovedCamera") return entitySlot(scene_, entity_, &Camera::onUserMovedCamera, use_);
            if (name == "onUserZoom") return entitySlot(scene_, entity_, &Camera::onUserZoom, use_);
            if (name == "onStopUserCamera") return entitySlot(scene_, entity_, &Camera::onStopUserCamera, use_);
        }
        return std::nullopt;
    }
    std::string describe() const override { return "entity " + entity_ + " of scene " + scene_->name(); }

private:
    // A plain pointer that the bindings copy, so the scene must outlive both the provider and its
    // bindings.
    zorv::Scene* scene_;
    std::string entity_;
    SlotUse use_;
};

}  // namespace

EventProviderPtr entityEvents(zorv::Scene& scene, const std::string& entity, SlotUse use) {
    return std::make_shared<EntityEvents>(scene, entity, use);
}

EventSlots::EventSlots(std::string owner) : table_(std::make_shared<Table>()) {
    table_->owner = std::move(owner);
    table_->self = table_;
}

// The table is shared and can outlive this object; the flag tells whoever still holds it that the
// owner is gone.
EventSlots::~EventSlots() { table_->alive = false; }

StatefulEntity::StatefulEntity(std::string owner, EventProviderPtr defaultProvider)
    : owner_(std::move(owner)), defaultProvider_(std::move(defaultProvider)), core_(std::make_shared<MachineCore>()) {}

StatefulEntity::StatefulEntity(Runtime& runtime, std::string owner, EventProviderPtr defaultProvider)
    : StatefulEntity(std::move(owner), std::move(defaultProvider)) {
    runtime_ = &runtime;
}

void StatefulEntity::start(const std::vector<EventSpec>& events) {
    // Every event is checked before any slot is taken over.
    std::vector<std::pair<SlotBinding, const EventSpec*>> bindings;
    // The first pass only collects bindings, so a bad event late in the list leaves every slot as
    // it was. The stored spec pointers stay valid because the caller's vector lives through the
    // call.
    for (const EventSpec& spec : events) {
        zorv::check(!spec.name.empty(), "an event of " + owner_ + " has no slot name");
        // An event's own provider takes precedence over the default one.
        const EventProviderPtr provider = spec.provider ? spec.provider : defaultProvider_;
        zorv::check(provider != nullptr,
                    "the event " + spec.name + " of " + owner_ + " names no provider and there is no default one");
        std::optional<SlotBinding> b = provider->slot(spec.name);
        zorv::check(b.has_value(), provider->describe() + " has no slot " + spec.name + " (an event of " + owner_ + ")");
        bindings.emplace_back(std::move(*b), &spec);
    }
    const std::weak_ptr<MachineCore> core = core_;
    for (auto& [binding, spec] : bindings) {
        // A spec named "onClick" with notify "onPressed" is routed as "onPressed"; without notify
        // it is routed as "onClick".
        binding.install(core, spec->notify.value_or(spec->name), spec->notifyParent);
        // Kept for stop(), which needs the clear half of the binding.
        installed_.push_back(std::move(binding));
    }
    // The state starts after the slots are installed. The local pointer keeps it alive if its
    // start() replaces the current state.
    if (const StatePtr state = core_->current) state->start();
}

void StatefulEntity::stop(const zorv::ScriptArgs& args) {
    // The state is stopped while its slots are still connected, and it remains the current state
    // afterwards.
    if (const StatePtr state = core_->current) state->stop(args);
    std::vector<SlotBinding> taken;
    // Moving the list aside first means a stop() called from within a clear finds nothing left to
    // clear, and the list is not changed while it is walked.
    taken.swap(installed_);
    for (auto& b : taken) b.clear();
}

void StatefulEntity::setState(StatePtr state) {
    // The old state is still the current one during its stop(), and the local pointer holds it
    // until that call returns.
    if (const StatePtr old = core_->current) old->stop({});
    // The current state is read again here, so if the old one's stop() changed it, the state let
    // go is the one actually in place. A null argument leaves the machine without a state.
    StatePtr left = std::exchange(core_->current, std::move(state));
    // Setting the state that is already current stops and starts it again but retires nothing.
    if (left && left != core_->current) {
        // The state being left may be the caller, so it must not be destroyed here. Without a
        // runtime it is held in lastLeft_ until another state takes that place.
        if (runtime_)
            runtime_->retire(std::move(left));
        else
            lastLeft_ = std::move(left);
    }
    if (const StatePtr now = core_->current) now->start();
}

void StatefulEntity::setStateWithName(const std::string& name, const zorv::ScriptArgs& args) {
    auto it = states.find(name);
    // An entry holding an empty function counts as missing too.
    zorv::check(it != states.end() && static_cast<bool>(it->second),
                owner_ + " has no state constructor " + name);
    const StateConstructor make = it->second;  // the map may change while it builds
    // The new state is built before the old one is stopped, so a constructor that throws leaves
    // the machine as it was, unless the constructor changed it itself.
    StatePtr state = make(args);
    setState(std::move(state));
}

std::optional<std::string> StatefulEntity::getStateName() const {
    // Having no state is reported as no value, which differs from a state whose name is empty.
    if (!core_->current) return std::nullopt;
    return core_->current->name();
}

// Registers the form that has a runtime, so states left by these machines go through retire(). A
// null provider can be passed when each event names its own.
void registerStatefulEntity(GameRegistry& registry) {
    registry.addPackage<StatefulEntity, std::string, EventProviderPtr>(
        "StatefulEntity", [](Runtime& runtime, std::string owner, EventProviderPtr provider) {
            return std::make_shared<StatefulEntity>(runtime, std::move(owner), std::move(provider));
        });
}

}  // namespace lyrecast
