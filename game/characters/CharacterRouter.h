// What every character of the world shares: the router of its walker's
// events through its machine of named states, the footstep loop, the record
// of the walker's last speed and the one-off animations of its thread.
//
// CharacterRouter is a StatefulEntity (game/runtime) over one scene entity,
// with the character's own slots (CharacterSlots) as the owner's slots. The
// character picks which of the walker's events it routes, at start():
//
//   routed event     entity slot                 delivered as
//   Click            onClick                     onClick()
//   InRange          onInRange                   onInRange(range, difference)
//   OutOfRange       onOutOfRange                onOutOfRange(range, difference)
//   Node             onArrivedAt                 onNode(node, fromNode)
//   Direction        onTravelDirectionChanged    onDirection(direction)
//   Speed            onTravelSpeedChanged        onSpeed(speed)
//   MoveToNode       onMoveToNode                onMoveToNode(node)
//
// Each event reaches, once each and in this order, the current state's
// handler of the delivered name (State::on<...>("onNode", ...)) and then the
// character's slot of that name (raised only when set). The companions and
// the boor route the first six (kCompanionEvents). A character's own
// reactions to an event (the dog's speed record, the boor's walk frames) are
// listeners hooked on its slot, so they follow the state's handler.
//
// setStateWithName takes the key under which a state's constructor is kept
// ("SitState"); getStateName gives the state's own short name ("Sit"), or
// nothing for an unnamed state. A key the character lacks is an
// AssertionFailure naming the character and the key.
//
// The router hooks its routing onto the entity's slots beside the listeners
// already there (the runner's log of arrivals among them), and stop() takes
// exactly its own routine out again; the states' own timers and hooks are
// theirs to end in their stop(). A walker the scene lacks is an
// AssertionFailure at start() naming it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

// The slots a routed character raises after its state has heard the event.
struct CharacterSlots {
    zorv::Slot<void()> onClick;
    zorv::Slot<void(const std::string&, const zorv::Vector3&)> onInRange, onOutOfRange;
    zorv::Slot<void(int, int)> onNode;
    zorv::Slot<void(const std::string&)> onDirection;
    zorv::Slot<void(double)> onSpeed;
    zorv::Slot<void(int)> onMoveToNode;
};

enum class RoutedEvent { Click, InRange, OutOfRange, Node, Direction, Speed, MoveToNode };

class CharacterRouter {
public:
    // The six events of the companions and the boor.
    static constexpr std::initializer_list<RoutedEvent> kCompanionEvents = {
        RoutedEvent::Click, RoutedEvent::InRange,   RoutedEvent::OutOfRange,
        RoutedEvent::Node,  RoutedEvent::Direction, RoutedEvent::Speed};
    // The tint of a darkened companion (the dog's and the woodcutter's darken()).
    static constexpr zorv::Colour kCompanionDarkened{175, 175, 175, 0};

    // owner: how errors name the character; entity: its walker's name.
    CharacterRouter(Runtime& runtime, std::string owner, std::string entity, CharacterSlots& slots);
    CharacterRouter(const CharacterRouter&) = delete;
    CharacterRouter& operator=(const CharacterRouter&) = delete;

    template <class F>
    void addState(const std::string& key, F&& constructor) {
        machine_.addState(key, std::forward<F>(constructor));
    }

    // Routes the events (none taken twice: a second start while routing only
    // starts the current state again), then starts the current state.
    void start(std::initializer_list<RoutedEvent> events = kCompanionEvents);
    // Stops the current state with the arguments and unhooks the routing from
    // the entity's slots. The state stays current.
    void stop(const zorv::ScriptArgs& args = {});
    bool routing() const { return machine_.installedHooks() != 0; }

    // The state left is retired to the runtime (kept to the next timer pass),
    // so a state may be switched from inside its own routines (its director's
    // "setState", the end of its own animation) and they still return into a
    // live object.
    void setState(StatePtr state);
    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    const StatePtr& currentState() const { return machine_.currentState(); }
    template <class S>
    S* currentAs() const {
        return dynamic_cast<S*>(machine_.currentState().get());
    }

    const std::string& entityName() const { return entity_; }

private:
    Runtime& runtime_;
    StatefulEntity machine_;
    std::string entity_;
};

// The footstep loop of a walking character: plays `path` at a position while
// the walker reports a speed other than 0.
class WalkLoop {
public:
    WalkLoop(Runtime& runtime, std::string eventPath) : path(std::move(eventPath)), runtime_(runtime) {}

    // No handle, or one no longer valid: a new loop at the position; else the
    // playing one moves there.
    void start(const zorv::Vector3& at);
    // Stops the held loop and forgets it.
    void stop();
    // A reported speed: 0 stops the loop, anything else starts or moves it.
    void follow(double speed, const zorv::Vector3& at) { speed == 0 ? stop() : start(at); }

    std::string path;
    std::optional<int> handle;

private:
    Runtime& runtime_;
};

// The walker's last reported speed, kept in its entity's field `speed`
// (nothing until one was recorded).
void recordSpeed(zorv::Entity& entity, double speed);
std::optional<double> recordedSpeed(const zorv::Entity& entity);

// Plays one animation through a character's shared one-off action: the
// action's subject becomes the entity and its element `element` is given the
// state (and the sheet, when one is named); the action becomes current on the
// thread, whose end handler then holds `then` (or nothing). When the thread
// ends, its end handler is emptied and then `then` runs (and may play on).
// A character's states empty the end handler as they start, so a routine of a
// state that was left never runs.
// The end handler a character's animations leave on its thread, kept by the
// character: playing on with the same `then` as the animation before reuses
// the handler made for it, so an animation played again makes no new routine.
struct AnimationEnd {
    zorv::Fn<void()> then, handler;
};
void playCharacterAnimation(zorv::CutsceneThread& thread, const std::string& action, const std::string& element,
                            const std::string& entity, const std::string& state, const zorv::Fn<void()>& then = {},
                            const std::string& sheet = {}, AnimationEnd* kept = nullptr);

// "W", "E", "SW"... contains the letter (either case).
bool directionHas(const std::string& direction, char letter);

}  // namespace lyrecast
