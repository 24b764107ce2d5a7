/*
 * Connects a character's walker to its state machine and holds the small helpers for footsteps,
 * speed and one-off animations. Events picked at start() are translated into hook specifications,
 * and the machine delivers them under names that must match the slots exposed in the constructor.
 * The helpers work apart from the router: they keep their state in a sound handle, in the entity's
 * script fields or in the thread's end handler.
 */
#include "game/characters/CharacterRouter.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// Where as() is used, the entity's slot and the delivered name differ: "onArrivedAt" is hooked,
// but states and slots hear "onNode".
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
    // Reached only by a value outside the enum, since every enumerator returns above.
    return EventSpec("");
}

}  // namespace

// Members are initialised in declaration order, so machine_ reads the entity name before entity_
// moves it away. Declaring entity_ first would hand machine_ a moved-from string.
CharacterRouter::CharacterRouter(Runtime& runtime, std::string owner, std::string entity, CharacterSlots& slots)
    : runtime_(runtime),
      machine_(runtime, std::move(owner), entityEvents(runtime.scene(), entity, SlotUse::Hook)),
      entity_(std::move(entity)) {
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
    // While routing, the list stays empty and the machine starts without new hooks, so an event is
    // not delivered twice.
    if (!routing())
        for (RoutedEvent e : events) specs.push_back(specOf(e));
    machine_.start(specs);
}

void CharacterRouter::setState(StatePtr state) { machine_.setState(std::move(state)); }

void CharacterRouter::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(key, args);
}

void CharacterRouter::stop(const zorv::ScriptArgs& args) { machine_.stop(args); }

void WalkLoop::start(const zorv::Vector3& at) {
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // The handle may outlast its sound, so it is checked with the driver before reuse. Moving the
    // playing loop avoids restarting it at every speed report.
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

// A recorded 0 comes back as 0, so callers can tell a standing walker from one whose speed was
// never recorded.
std::optional<double> recordedSpeed(const zorv::Entity& entity) {
    const zorv::Value v = entity.scriptFields().values.get("speed");
    if (!v.isNumber()) return std::nullopt;
    return v.asNumber();
}

void playCharacterAnimation(zorv::CutsceneThread& thread, const std::string& action, const std::string& element,
                            const std::string& entity, const std::string& state, const zorv::Fn<void()>& then,
                            const std::string& sheet, AnimationEnd* kept) {
    thread.setCurrentAnimation(action, entity, element, state, sheet.empty() ? nullptr : &sheet);
    // Without a follow-up the previous handler must go, or it would run at the end of this
    // animation. The kept pair is emptied with it.
    if (!then) {
        thread.onDead.clear();
        if (kept) *kept = {};
        return;
    }
    if (kept && kept->handler && kept->then == then) {
        thread.onDead = kept->handler;
        return;
    }
    zorv::CutsceneThread* t = &thread;
    zorv::Fn<void()> handler([t, then] {
        // Cleared before then() runs, because then() may play another animation and set a new end
        // handler, which clearing afterwards would wipe out.
        t->onDead.clear();
        then();
    });
    // Copied into kept before the next line moves the handler away.
    if (kept) *kept = {then, handler};
    thread.onDead = std::move(handler);
}

// The letter must be A to Z in either case. For 'w' the two forms are 'W' and 'w', so "SW"
// matches; an empty direction matches nothing.
bool directionHas(const std::string& direction, char letter) {
    const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    const char lower = static_cast<char>(upper - 'A' + 'a');
    return direction.find(upper) != std::string::npos || direction.find(lower) != std::string::npos;
}

}  // namespace lyrecast
