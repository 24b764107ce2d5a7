/*
 * Drives one walker through states that a router builds by name, a new object for each change.
 * Idling leads to the spook by a timer, the end of the spook's animation calls spooked(), and that
 * sends him travelling with a list whose last entry switches to the exit. The states share his
 * cutscene thread and the runtime's timer, so each takes back its own timers, sounds or onDead
 * routine when it ends. Walking animation and footsteps are handled outside the states, by
 * listeners hooked between start() and stop().
 */
#include "game/characters/TravellerBoor.h"

#include <memory>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/CharacterStates.h"
#include "game/hero/TravellerDirector.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

// ------------------------------------------------------------------ states

class TravellerBoor::IdleState : public State {
public:
    IdleState(TravellerBoor& boor, std::optional<int> startNode, std::string animation)
        : boor_(boor), startNode_(startNode), animation_(std::move(animation)) {
        // Captures the boor and not this state, because the change to SpookState ends the idle
        // state while the routine is still running. dance_ does use this state's fields, so it is
        // bound to the lifeline.
        startle_ = zorv::Fn<void()>([&boor] { boor.setStateWithName("SpookState"); });
        dance_ = lifeline_.bind([this] {
            dancing_ = boor_.runtime_.engine().audio().playEvent(kDancingSound, boor_.walker_.worldPosition());
        });
        // shouldRun and spookedDelay are read at the moment of entry; changing them later does not
        // disarm a startle already pending.
        on<const std::string&, const zorv::Vector3&>("onInRange", [this](const std::string&, const zorv::Vector3&) {
            if (boor_.shouldRun && boor_.spookedDelay) timer().setTimeout(startle_, *boor_.spookedDelay);
        });
        on<const std::string&, const zorv::Vector3&>("onOutOfRange",
                                                      [this](const std::string&, const zorv::Vector3&) {
                                                          // Taps and range entries share the one timer, so
                                                          // leaving a range also calls off a startle that a
                                                          // tap has armed.
                                                          timer().clearTimer(startle_);
                                                      });
        // A tap ignores shouldRun and spookedDelay. As it replaces the pending startle it can also
        // delay it: with a 3 s delay, a tap 1 s after the entry startles him at 1.5 s, but a tap
        // at 2.8 s moves the startle from 3 s to 3.3 s.
        on<>("onClick", [this] { timer().setTimeout(startle_, kTapStartle); });
    }
    ~IdleState() override { release(); }

    void start() override {
        if (startNode_) boor_.snapToNode(*startNode_);
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", boor_.walker_.name());
        zorv::Value element = zorv::Value::table();
        element.set("state", animation_);
        overrides.set("animation", element);
        boor_.thread_.setCurrent(kIdleAction, overrides);
        timer().setTimeout(dance_, 0);
        // Comes last because a range entry reported again can arm the startle at once, and the
        // state should be set up by then.
        boor_.walker_.renotify();
    }
    void stop(const zorv::ScriptArgs&) override { release(); }

private:
    Timer& timer() const { return boor_.runtime_.timer(); }
    // Called from both stop() and the destructor, so it must bear running twice: resetting
    // dancing_ keeps the sound from being stopped a second time. Clearing dance_ matters when the
    // state ends before the next frame, as the sound would otherwise begin with no state left to
    // stop it.
    void release() {
        timer().clearTimer(startle_);
        timer().clearTimer(dance_);
        if (dancing_) boor_.runtime_.engine().audio().stopEvent(*dancing_);
        dancing_.reset();
    }

    TravellerBoor& boor_;
    std::optional<int> startNode_;
    std::string animation_;
    std::optional<int> dancing_;
    zorv::Fn<void()> startle_, dance_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TravellerBoor::SpookState : public State {
public:
    explicit SpookState(TravellerBoor& boor) : boor_(boor) {
        // Empties onDead before spooked() so that one spook leads to one exit. Like the idle
        // state's startle it captures only the boor, since the state is replaced during the call.
        played_ = zorv::Fn<void()>([&boor] {
            boor.thread_.onDead.clear();
            boor.spooked();  // this state ends here
        });
    }
    void start() override {
        boor_.thread_.setCurrent(kSpookAction);
        boor_.thread_.onDead = played_;
    }
    void stop(const zorv::ScriptArgs&) override {
        // Matters when the state is changed before the spook has played out: without this, the end
        // of a later action on the thread would send him running to the exit.
        if (boor_.thread_.onDead == zorv::Slot<void()>(played_)) boor_.thread_.onDead.clear();
    }

private:
    TravellerBoor& boor_;
    zorv::Fn<void()> played_;
};

// Travel: his own director (no hero); range events named "near" reach it.
class TravellerBoor::TravelState : public CharacterTravelState {
public:
    // The last argument records each arrival in the boor himself, so currentNode still holds his
    // last node after this state is gone.
    TravelState(TravellerBoor& boor, InstructionList list)
        : CharacterTravelState(boor.runtime_, directedCharacter(boor), heroEntityOf(nullptr), std::move(list),
                               boor.thread_, &boor, [&boor](int node) { boor.currentNode = node; }) {
        on<const std::string&, const zorv::Vector3&>("onInRange",
                                                      [this](const std::string& range, const zorv::Vector3& d) {
                                                          if (range == "near") director().onInRange(range, d);
                                                      });
        on<const std::string&, const zorv::Vector3&>("onOutOfRange",
                                                      [this](const std::string& range, const zorv::Vector3& d) {
                                                          if (range == "near") director().onOutOfRange(range, d);
                                                      });
    }
};

class TravellerBoor::GestureOverState : public State {
public:
    // The gesture is chosen once, here: a direction with a W in it, such as "NW", gives
    // TB_gestureOver, and others, such as "NE", give TB_gestureOver2.
    GestureOverState(TravellerBoor& boor, const std::string& direction)
        : boor_(boor), action_(directionHas(direction, 'W') ? kGestureWest : kGestureOther) {
        gesture_ = lifeline_.bind([this] { boor_.thread_.setCurrent(action_); });
    }
    ~GestureOverState() override { boor_.runtime_.timer().clearTimer(gesture_); }
    void start() override {
        // The timer first fires after a full period, so the direct call supplies the beckoning at
        // 0 s; the timer adds those at 5 s, 10 s and so on.
        gesture_();
        boor_.runtime_.timer().setTimer(gesture_, kGesturePeriod);
        boor_.walker_.renotify();
    }
    void stop(const zorv::ScriptArgs&) override {
        // The timer goes before the thread is cleared, so no further gesture is put on the thread
        // the next state will use.
        boor_.runtime_.timer().clearTimer(gesture_);
        boor_.thread_.clear();
    }

private:
    TravellerBoor& boor_;
    std::string action_;
    zorv::Fn<void()> gesture_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// ------------------------------------------------------------------ the boor

TravellerBoor::TravellerBoor(Runtime& runtime)
    : TravellerBase(runtime, kView,
                    (runtime.loadPackage(kPackage), runtime.scene().cutscenes().createThread(kThread, kEntity)),
                    &runtime.scene().getAs<zorv::Walker>(kEntity)),
      walkLoop(runtime, kWalkSound),
      runtime_(runtime),
      walker_(runtime.scene().getAs<zorv::Walker>(kEntity)),
      thread_(animationThread()),
      router_(runtime, "TravellerBoor", kEntity, *this) {
    // The package is already loaded here: the base class needs the finished thread, so a comma
    // expression in its arguments runs loadPackage just before createThread.
    runtime.engine().audio().loadSounds(kBank);
    // Arguments are read by position: the start node, then the idle animation. Both may be left
    // out; without a node he stays where he is.
    router_.addState("IdleState", [this](const zorv::ScriptArgs& args) -> StatePtr {
        const std::string what = "TravellerBoor IdleState";
        return std::make_shared<IdleState>(*this, optionalNode(args, 0, what),
                                           optionalText(args, 1, what).value_or(std::string()));
    });
    router_.addState("SpookState",
                     [this](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<SpookState>(*this); });
    router_.addState("TravelState", [this](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<TravelState>(*this, instructionsArg(args, 0));
    });
    router_.addState("ExitState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto state = std::make_shared<State>();
        // The routine is bound to the boor's lifeline, not the state's, because a plain State has
        // no members of its own for it to use.
        state->whenStarted = lifeline_.bind([this] { thread_.setCurrent(kExitAction); });
        return state;
    });
    router_.addState("GestureOverState", [this](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<GestureOverState>(
            *this, optionalText(args, 0, "TravellerBoor GestureOverState").value_or(std::string()));
    });
    direction_ = lifeline_.bind<void(const std::string&)>([this](const std::string& d) { updateTravelAnimation(d); });
    speed_ = lifeline_.bind<void(double)>([this](double speed) {
        recordSpeed(walker_, speed);
        walkLoop.follow(speed, walker_.worldPosition());
    });
}

TravellerBoor::~TravellerBoor() {
    // stop() returns early if he was never started, yet a state may have been set all the same.
    // Dropping it here lets it clear its timers and sounds while the walker and thread references
    // it uses are still there.
    router_.setState(nullptr);
    stop();
}

void TravellerBoor::start() {
    // A second start() would otherwise hook the direction and speed listeners twice.
    if (started_) return;
    started_ = true;
    router_.start();
    hookFunction(this, &CharacterSlots::onDirection, direction_);
    hookFunction(this, &CharacterSlots::onSpeed, speed_);
    show();
}

void TravellerBoor::stop() {
    if (!started_) return;
    started_ = false;
    unhookFunction(this, &CharacterSlots::onDirection, direction_);
    unhookFunction(this, &CharacterSlots::onSpeed, speed_);
    // With speed_ unhooked, a drop in speed no longer reaches walkLoop, so the footsteps have to
    // be ended directly.
    stopWalkSound();
    unsetRedundantTravelFlag();
    router_.stop();
}

void TravellerBoor::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

void TravellerBoor::setState(StatePtr state) { router_.setState(std::move(state)); }

void TravellerBoor::snapToNode(int node) { walker_.snapToNode(node); }

void TravellerBoor::moveToNode(int node) {
    walker_.cancelPathing();
    walker_.moveToNode(node);
}

const std::string& TravellerBoor::getName() const { return walker_.name(); }

void TravellerBoor::startWalkSound() { walkLoop.start(walker_.worldPosition()); }
void TravellerBoor::stopWalkSound() { walkLoop.stop(); }

void TravellerBoor::spooked() {
    // exitNode is read only now, after the spook has played, so it can be set up to this moment.
    // An exitNode of 7 gives the list {7, {"setState", name = "ExitState"}}: walk to node 7, then
    // change state.
    if (exitNode) {
        zorv::Value list = zorv::Value::table();
        list.asTable().push(zorv::Value(*exitNode));
        zorv::Value toExit = zorv::Value::table();
        toExit.asTable().push(zorv::Value("setState"));
        toExit.set("name", "ExitState");
        list.asTable().push(toExit);
        // The braces wrap the list as the single argument at position 0, where the TravelState
        // factory looks for its instructions.
        setStateWithName("TravelState", {list});
    } else {
        runtime_.log().log("TravellerBoor: startled without an exit node, exits where he stands");
        setStateWithName("ExitState");
    }
    // Raised after the new state is in place, so a state set by a listener is not overwritten
    // here. It does not wait for his arrival.
    safeCall(onDone);
}

void registerTravellerBoor(GameRegistry& registry) {
    // Every boor built here takes hold of the same scene walker, TB_Boor, so two in one scene
    // would steer one entity.
    registry.addPackage<TravellerBoor>(TravellerBoor::kPackage,
                                       [](Runtime& rt) { return std::make_shared<TravellerBoor>(rt); });
}

}  // namespace lyrecast
