#include "game/characters/CharacterRouter.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// A binding that hooks the routing beside the slot's other listeners and
// unhooks exactly that routine again; the entity is looked up at each use.
template <class E, class... A>
SlotBinding hookedSlot(zorv::Scene* scene, const std::string& entity, zorv::Slot<void(A...)> E::*member) {
    auto held = std::make_shared<zorv::Fn<void(A...)>>();
    SlotBinding b;
    b.install = [scene, entity, member, held](const std::weak_ptr<MachineCore>& core, const std::string& notify,
                                              bool parent) {
        E* e = scene->findAs<E>(entity);
        if (!e) return;
        *held = zorv::Fn<void(A...)>([core, notify, parent](A... args) {
            if (auto c = core.lock()) c->template route<A...>(notify, parent, args...);
        });
        e->*member = hookFunction(e->*member, *held);
    };
    b.clear = [scene, entity, member, held] {
        if (E* e = scene->findAs<E>(entity)) e->*member = unhookFunction(e->*member, *held);
    };
    return b;
}

// The walker's slots a character routes.
class WalkerEvents : public EventProvider {
public:
    WalkerEvents(zorv::Scene& scene, std::string entity) : scene_(&scene), entity_(std::move(entity)) {}

    std::optional<SlotBinding> slot(const std::string& name) override {
        using zorv::Entity;
        using zorv::Walker;
        if (!scene_->find(entity_)) return std::nullopt;
        if (name == "onClick") return hookedSlot(scene_, entity_, &Entity::onClick);
        if (name == "onInRange") return hookedSlot(scene_, entity_, &Entity::onInRange);
        if (name == "onOutOfRange") return hookedSlot(scene_, entity_, &Entity::onOutOfRange);
        if (!scene_->findAs<Walker>(entity_)) return std::nullopt;
        if (name == "onArrivedAt") return hookedSlot(scene_, entity_, &Walker::onArrivedAt);
        if (name == "onTravelDirectionChanged") return hookedSlot(scene_, entity_, &Walker::onTravelDirectionChanged);
        if (name == "onTravelSpeedChanged") return hookedSlot(scene_, entity_, &Walker::onTravelSpeedChanged);
        if (name == "onMoveToNode") return hookedSlot(scene_, entity_, &Walker::onMoveToNode);
        return std::nullopt;
    }
    std::string describe() const override { return "entity " + entity_ + " of scene " + scene_->name(); }

private:
    zorv::Scene* scene_;
    std::string entity_;
};

EventSpec specOf(RoutedEvent e) {
    switch (e) {
        case RoutedEvent::Click: return EventSpec("onClick");
        case RoutedEvent::InRange: return EventSpec("onInRange");
        case RoutedEvent::OutOfRange: return EventSpec("onOutOfRange");
        case RoutedEvent::Node: return EventSpec("onArrivedAt").as("onNode");
        case RoutedEvent::Direction: return EventSpec("onTravelDirectionChanged").as("onDirection");
        case RoutedEvent::Speed: return EventSpec("onTravelSpeedChanged").as("onSpeed");
        case RoutedEvent::MoveToNode: return EventSpec("onMoveToNode");
    }
    return EventSpec("");
}

}  // namespace

CharacterRouter::CharacterRouter(Runtime& runtime, std::string owner, std::string entity, CharacterSlots& slots)
    : machine_(std::move(owner), std::make_shared<WalkerEvents>(runtime.scene(), entity)), entity_(std::move(entity)) {
    machine_.exposeSlot("onClick", slots.onClick);
    machine_.exposeSlot("onInRange", slots.onInRange);
    machine_.exposeSlot("onOutOfRange", slots.onOutOfRange);
    machine_.exposeSlot("onNode", slots.onNode);
    machine_.exposeSlot("onDirection", slots.onDirection);
    machine_.exposeSlot("onSpeed", slots.onSpeed);
    machine_.exposeSlot("onMoveToNode", slots.onMoveToNode);
}

void CharacterRouter::start(std::initializer_list<RoutedEvent> events) {
    std::vector<EventSpec> specs;
    if (!routing())
        for (RoutedEvent e : events) specs.push_back(specOf(e));
    machine_.start(specs);
}

void CharacterRouter::stop(const zorv::ScriptArgs& args) { machine_.stop(args); }

void WalkLoop::start(const zorv::Vector3& at) {
    zorv::AudioDriver& audio = runtime_.engine().audio();
    if (!handle || !audio.isValidEvent(*handle))
        handle = audio.playEvent(path, at);
    else
        audio.setEventLocation(*handle, at);
}

void WalkLoop::stop() {
    if (!handle) return;
    runtime_.engine().audio().stopEvent(*handle);
    handle.reset();
}

void recordSpeed(zorv::Entity& entity, double speed) { entity.scriptFields().values.set("speed", speed); }

std::optional<double> recordedSpeed(const zorv::Entity& entity) {
    const zorv::Value v = entity.scriptFields().values.get("speed");
    if (!v.isNumber()) return std::nullopt;
    return v.asNumber();
}

void playCharacterAnimation(zorv::CutsceneThread& thread, const std::string& action, const std::string& element,
                            const std::string& entity, const std::string& state, const zorv::Fn<void()>& then,
                            const std::string& sheet) {
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", entity);
    zorv::Value params = zorv::Value::table();
    params.set("state", state);
    if (!sheet.empty()) params.set("view", sheet);
    overrides.set(element, params);
    thread.setCurrent(action, overrides);
    if (!then) {
        thread.onDead.clear();
        return;
    }
    zorv::CutsceneThread* t = &thread;
    thread.onDead = zorv::Fn<void()>([t, then] {
        t->onDead.clear();
        then();
    });
}

bool directionHas(const std::string& direction, char letter) {
    const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    const char lower = static_cast<char>(upper - 'A' + 'a');
    return direction.find(upper) != std::string::npos || direction.find(lower) != std::string::npos;
}

}  // namespace lyrecast
