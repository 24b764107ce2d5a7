/*
 * Runs the wolf through states made by name: the constructor registers one factory per key, and
 * setStateWithName() has the router make the matching state current. Walker events pass through
 * the router to that state, which answers by driving the same walker and cutscene thread. start()
 * picks the first state from the battle result in the save and hooks the wolf's reactions on the
 * walker; stop() takes them off with the same function objects. Threatening also bends the hero's
 * walks, through a record shared with a wrapper in her chain that may outlive the wolf.
 */
#include "game/characters/TravellerWolf.h"

#include <algorithm>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/CharacterStates.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// What the redirect in the hero's chain reaches: the wolf while a threaten
// state with both arguments is current, else nothing.
struct TravellerWolf::Redirect {
    // Null switches the redirect off: the wrapper then passes node and line on untouched. Because
    // the record is shared, the wrapper can still read this field after the wolf is gone.
    TravellerWolf* wolf = nullptr;
    int talkNode = -1;
    std::vector<int> nodes;
};

// ------------------------------------------------------------------ states

TravellerWolf::ThreatenState::ThreatenState(TravellerWolf& wolf, std::optional<int> talkNode,
                                            std::optional<std::vector<int>> redirectNodes)
    : State("Threaten"), wolf_(wolf), talkNode_(talkNode), redirectNodes_(std::move(redirectNodes)) {}

// growling_ is true in a new state, so goToIdle() gets past its own guard here and plays the idle.
// A talk node without a node list, or a list without a talk node, leaves the hero's chain alone.
void TravellerWolf::ThreatenState::start() {
    goToIdle();
    if (!redirects()) return;
    // The wrapper goes in at most once per wolf; what each threaten state changes is the record
    // the wrapper reads.
    wolf_.installRedirect();
    wolf_.redirect_->wolf = &wolf_;
    wolf_.redirect_->talkNode = *talkNode_;
    wolf_.redirect_->nodes = *redirectNodes_;
}

// Clearing the pointer is enough. The talk node and the list stay in the record, but they are read
// only while the pointer is set.
void TravellerWolf::ThreatenState::stop(const zorv::ScriptArgs&) {
    if (redirects()) wolf_.redirect_->wolf = nullptr;
}

void TravellerWolf::ThreatenState::goToIdle() {
    if (!growling_) return;
    growling_ = false;
    wolf_.thread_.setCurrent(kIdleAction);
}

// A call while the wolf already growls returns early, so repeated requests from a scene do not
// restart the growl.
void TravellerWolf::ThreatenState::goToGrowl() {
    if (growling_) return;
    growling_ = true;
    wolf_.thread_.setCurrent(kGrowlAction);
}

// Travel: its own director; arrivals reach it, ranges do not.
class TravellerWolf::TravelState : public CharacterTravelState {
public:
    TravelState(TravellerWolf& wolf, InstructionList list)
        : CharacterTravelState(wolf.runtime_, directedCharacter(wolf), heroEntityOf(wolf.hero_), std::move(list),
                               wolf.thread_, nullptr),
          wolf_(wolf) {}
    void start() override {
        // A guarding wolf and one that has finished stalking are both left in a looping animation,
        // so looping is switched off before the instruction list begins.
        wolf_.walker_.setAnimationLoop(false);
        CharacterTravelState::start();
    }

private:
    TravellerWolf& wolf_;
};

// With a howl the arrival takes two steps: onNode starts the howl, then the thread's end slot
// starts the looping idle. Without one, arrived() goes straight to the loop.
class TravellerWolf::StalkState : public State {
public:
    StalkState(TravellerWolf& wolf, int entrance, int destination, bool howl)
        : wolf_(wolf), entrance_(entrance), destination_(destination), howl_(howl) {
        // Nodes passed on the way are ignored: with entrance 4 and destination 9, only an arrival
        // at 9 calls arrived().
        on<int, int>("onNode", [this](int node, int) {
            if (node == destination_) arrived();
        });
        // Kept as a member because stop() must recognise this very routine in the end slot. It
        // empties the slot first, so the end of a later action on the thread does not bring the
        // idle back.
        howled_ = lifeline_.bind([this] {
            wolf_.thread_.onDead.clear();
            loopIdle();
        });
    }
    // The snap has to precede the move, so that the walk begins at the entrance wherever the wolf
    // stood before.
    void start() override {
        wolf_.walker_.setAlpha(1);
        wolf_.snapToNode(entrance_);
        wolf_.moveToNode(destination_);
    }
    // The slot is shared by whatever plays on the wolf's thread, so it is emptied only while it
    // still holds this state's routine. Leaving mid-howl thus cancels the idle without removing a
    // routine set by someone else.
    void stop(const zorv::ScriptArgs&) override {
        if (wolf_.thread_.onDead == zorv::Slot<void()>(howled_)) wolf_.thread_.onDead.clear();
    }

private:
    void arrived() {
        if (!howl_) {
            loopIdle();
            return;
        }
        // The order matters: playAnimation() empties the thread's end slot, so a routine put there
        // beforehand would be lost.
        wolf_.playAnimation("idletohowl");
        wolf_.thread_.onDead = howled_;
    }
    void loopIdle() {
        wolf_.walker_.setAnimation("idle3hearts");
        wolf_.walker_.setAnimationLoop(true);
    }

    TravellerWolf& wolf_;
    int entrance_, destination_;
    bool howl_;
    zorv::Fn<void()> howled_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// A wolf that ran from its battle: to its exit node, then out of sight.
class TravellerWolf::RunState : public State {
public:
    // exitNode_ is tested before it is read, so without an exit node no arrival matches.
    RunState(TravellerWolf& wolf, std::optional<int> exitNode) : wolf_(wolf), exitNode_(exitNode) {
        on<int, int>("onNode", [this](int node, int) {
            if (exitNode_ && node == *exitNode_) wolf_.hide();
        });
    }
    void start() override {
        if (exitNode_)
            wolf_.moveToNode(*exitNode_);
        else
            wolf_.hide();
    }

private:
    TravellerWolf& wolf_;
    std::optional<int> exitNode_;
};

// ------------------------------------------------------------------ the wolf

TravellerWolf::TravellerWolf(Runtime& runtime, const std::string& walker, TravellerRezuze* hero, TravelCamera*)
    : TravellerBase(runtime, kView,
                    (runtime.loadPackage(kPackage),
                     runtime.scene().cutscenes().createThread(kThreadPrefix + walker, walker)),
                    &runtime.scene().getAs<zorv::Walker>(walker)),
      walkLoop(runtime, kWalkSound),
      runtime_(runtime),
      hero_(hero),
      walker_(runtime.scene().getAs<zorv::Walker>(walker)),
      thread_(animationThread()),
      router_(runtime, "TravellerWolf '" + walker + "'", walker, *this),
      redirect_(std::make_shared<Redirect>()) {
    // Passed on to the argument checks as the description of the caller, so that a failing one can
    // name the wolf concerned.
    const std::string owner = "TravellerWolf '" + walker + "'";
    // The reaction is bound through the wolf's lifeline because currentState() hands out shared
    // pointers, so a state can be held longer than the wolf lives.
    router_.addState("GuardState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto state = std::make_shared<State>("Guard");
        state->whenStarted = lifeline_.bind([this] { walker_.setAnimation("travellingSW"); });
        return state;
    });
    router_.addState("TravelState", [this](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<TravelState>(*this, instructionsArg(args, 0));
    });
    router_.addState("ThreatenState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<ThreatenState>(*this, optionalNode(args, 0, owner + " ThreatenState"),
                                               optionalNodes(args, 1, owner + " ThreatenState"));
    });
    router_.addState("StalkState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        const std::string what = owner + " StalkState";
        const std::optional<int> entrance = optionalNode(args, 0, what), destination = optionalNode(args, 1, what);
        zorv::check(entrance && destination, what + " needs an entrance and a destination node");
        // Only an explicit false value turns the howl off. Arguments (4, 9) and (4, 9, nil) both
        // howl, (4, 9, false) does not; the size test comes first so that args[2] is not read from
        // a shorter list.
        const bool howl = args.size() < 3 || args[2].isNil() || args[2].truthy();
        return std::make_shared<StalkState>(*this, *entrance, *destination, howl);
    });
    router_.addState("DeadState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto state = std::make_shared<State>();
        state->whenStarted = lifeline_.bind([this] { thread_.setCurrent(kDeadAction); });
        return state;
    });
    router_.addState("RunState", [this, owner](const zorv::ScriptArgs& args) -> StatePtr {
        return std::make_shared<RunState>(*this, optionalNode(args, 0, owner + " RunState"));
    });
    // These three are members because stop() must hand unhookFunction() the same objects that
    // start() hooked in. They are made once and serve again after a stop and a new start.
    direction_ = lifeline_.bind<void(const std::string&)>([this](const std::string& d) { updateTravelAnimation(d); });
    speed_ = lifeline_.bind<void(double)>([this](double speed) {
        recordSpeed(walker_, speed);
        walkLoop.follow(speed, walker_.worldPosition());
    });
    slowToStop_ = lifeline_.bind([this] { stopWalkSound(); });
}

// The redirect is switched off first, since the hero's chain keeps its wrapper. The state is
// dropped next, while the walker, thread and record it refers to still exist, and stop() does
// nothing if the wolf is not started.
TravellerWolf::~TravellerWolf() {
    redirect_->wolf = nullptr;
    router_.setState(nullptr);
    stop();
}

// The flag keeps a second call from hooking the reactions twice or reading the battle result
// again.
void TravellerWolf::start() {
    if (started_) return;
    started_ = true;
    // Routing begins before the first state is set, so that arrivals from a walk begun by that
    // state have a way to reach it.
    router_.start({RoutedEvent::Node, RoutedEvent::InRange, RoutedEvent::OutOfRange});
    zorv::Value common = runtime_.engine().persistence().common();
    const zorv::Value result = common.get(kBattleResultKey);
    // The result counts once: a later start without a new battle finds no string here and guards.
    common.set(kBattleResultKey, zorv::Value());
    // The type is tested before asString(), so a missing or non-string value guards, as does a
    // string such as "won". The branches below test !guarding first for the same reason.
    const bool guarding = !(result.isString() && (result.asString() == "killed" || result.asString() == "run"));
    if (!guarding && result.asString() == "killed")
        setStateWithName("DeadState");
    else if (!guarding)
        setStateWithName("RunState", exitNode ? zorv::ScriptArgs{zorv::Value(*exitNode)} : zorv::ScriptArgs{});
    else
        setStateWithName("GuardState");
    // Each slot is rebuilt from its present value, so routines already on the walker are handed to
    // hookFunction() along with the wolf's.
    walker_.onTravelDirectionChanged = hookFunction(walker_.onTravelDirectionChanged, direction_);
    walker_.onTravelSpeedChanged = hookFunction(walker_.onTravelSpeedChanged, speed_);
    walker_.onSlowToStop = hookFunction(walker_.onSlowToStop, slowToStop_);
    walker_.setAlpha(1);
    // A killed or fleeing wolf keeps the look its state gave it. Only the guard goes on, and the
    // idle set below replaces the "travellingSW" its state asked for.
    if (!guarding) return;
    walker_.mute();
    walker_.setAnimation(kSheet, "idle3Hearts");
    walker_.setAnimationLoop(true);
    walker_.unMute();
}

// The walk loop is ended by hand because, once the hooks are off, no speed or slow-to-stop event
// would reach it. The early return makes a repeated stop harmless to the slots.
void TravellerWolf::stop() {
    if (!started_) return;
    started_ = false;
    stopWalkSound();
    router_.stop();
    walker_.onTravelDirectionChanged = unhookFunction(walker_.onTravelDirectionChanged, direction_);
    walker_.onTravelSpeedChanged = unhookFunction(walker_.onTravelSpeedChanged, speed_);
    walker_.onSlowToStop = unhookFunction(walker_.onSlowToStop, slowToStop_);
}

void TravellerWolf::snapToNode(int node) { walker_.snapToNode(node); }
void TravellerWolf::moveToNode(int node) { walker_.moveToNode(node); }

void TravellerWolf::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

void TravellerWolf::setState(StatePtr state) { router_.setState(std::move(state)); }

// The cast yields nullptr both for a state of another type and when no state is current.
TravellerWolf::ThreatenState* TravellerWolf::threatenState() const {
    return dynamic_cast<ThreatenState*>(router_.currentState().get());
}

void TravellerWolf::startWalkSound() { walkLoop.start(walker_.worldPosition()); }
void TravellerWolf::stopWalkSound() { walkLoop.stop(); }

void TravellerWolf::playAnimation(const std::string& state) {
    playCharacterAnimation(thread_, kAnimAction, "anim", walker_.name(), state);
}

// Without a hero the flag stays false and nothing is wrapped. The wrapper captures the shared
// record instead of the wolf itself, since it remains in the hero's chain after the state, and
// even the wolf, has ended.
void TravellerWolf::installRedirect() {
    if (redirectInstalled_ || !hero_) return;
    redirectInstalled_ = true;
    auto redirect = redirect_;
    TravellerRezuze* hero = hero_;
    // The wrapper has to exist before replaceFunction() returns the function it replaces. This
    // shared holder lets it capture the place now and find the older function there when called.
    auto previous = std::make_shared<zorv::Fn<void(int, TravellerRezuze_Line*)>>();
    *previous = replaceFunction(
        hero->doAutowalkToNode,
        zorv::Fn<void(int, TravellerRezuze_Line*)>([redirect, previous](int node, TravellerRezuze_Line* line) {
            TravellerWolf* wolf = redirect->wolf;
            // With talk node 7 and redirect nodes 3 and 4, a request for 4 goes on as 7 with a
            // null line, while a request for 5 goes on as 5 with its own line.
            if (wolf && std::find(redirect->nodes.begin(), redirect->nodes.end(), node) != redirect->nodes.end()) {
                node = redirect->talkNode;
                if (line) {
                    line->targetInteractable(wolf->walker_, 1, kLineOffset);
                    line = nullptr;
                }
            }
            // The holder is empty when the hero had no function in this slot, and the request then
            // ends here.
            if (*previous) (*previous)(node, line);
        }));
}

// Scenes obtain the wolf by package name; the argument types listed here must agree with the
// parameters of the factory below.
void registerTravellerWolf(GameRegistry& registry) {
    registry.addPackage<TravellerWolf, std::string, TravellerRezuze*, TravelCamera*>(
        TravellerWolf::kPackage, [](Runtime& rt, std::string walker, TravellerRezuze* hero, TravelCamera* camera) {
            return std::make_shared<TravellerWolf>(rt, walker, hero, camera);
        });
}

}  // namespace lyrecast
