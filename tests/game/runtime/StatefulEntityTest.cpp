/*
 * Exercises a state machine that takes events from named slots, hands each to its current state
 * and then to the owner's exposed slot of the same name. The tests start a machine with a list of
 * EventSpec, fire the slots by walking the hero or calling them, and compare a journal or counters
 * with the expected order. Starting installs the hooks and stopping takes them out, while states
 * are swapped by pointer or through constructors registered by name. The last test follows the
 * lifetime of a state that replaces itself from a timer.
 */
#include "game/runtime/StatefulEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Timer.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

// A character over the meadow's hero walker: its states hear the walker's
// arrivals as onNode, then the character's own onNode slot does.
struct Walkabout {
    // The callbacks made here capture this, so a Walkabout has to stay where it was built. The
    // journal is only borrowed and must outlive it.
    explicit Walkabout(zorv::Scene& scene, std::vector<std::string>& journal)
        : journal(journal), machine("Walkabout", entityEvents(scene, "Hero")) {
        machine.exposeSlot("onNode", onNode);
        machine.exposeSlot("onClick", onClick);
        machine.addState("RestState", [this](const zorv::ScriptArgs&) { return makeState("Rest"); });
        // Inside these callbacks this->journal is needed, because a bare journal would name the
        // constructor's parameter, which is not captured.
        machine.addState("TravelState", [this](const zorv::ScriptArgs& args) {
            // Built while the old state is still current.
            this->journal.push_back("build Travel (current " + machine.getStateName().value_or("none") + ")");
            auto s = makeState("Travel");
            // Without an argument the target is -1, a node that no walk here reaches, so the state
            // would keep travelling.
            const double target = args.empty() ? -1 : args.at(0).asNumber();
            // The handler's argument types have to match the event's, here the node reached and
            // the one left. A mismatch shows only when the event fires.
            s->on<int, int>("onNode", [this, target](int node, int) {
                this->journal.push_back("Travel onNode " + std::to_string(node));
                // Replaces the state whose handler is still running. The machine holds that state
                // while it routes the event, so the closure and its target survive the call.
                if (node == target) machine.setStateWithName("RestState");
            });
            return s;
        });
    }
    StatePtr makeState(const std::string& name) {
        auto s = std::make_shared<State>(name);
        s->whenStarted = [this, name] { journal.push_back("start " + name); };
        // Only the first stop argument is written, and only if there is one: a plain switch gives
        // "stop Travel", a stop with "bye" gives "stop Rest bye".
        s->whenStopped = [this, name](const zorv::ScriptArgs& a) {
            journal.push_back("stop " + name + (a.empty() ? "" : " " + a.at(0).toString()));
        };
        return s;
    }

    std::vector<std::string>& journal;
    zorv::Slot<void(int, int)> onNode;
    zorv::Slot<void()> onClick;
    // Declared after the slots it exposes, so it is destroyed before them.
    StatefulEntity machine;
};

struct StatefulEntityTest : scenetest::ScenePairRig {
    std::vector<std::string> journal;
    zorv::Walker& hero() { return scene().getAs<zorv::Walker>("Hero"); }
    // The loop is capped at 100 frames, ten seconds at the rig's 10 frames per second, so a walker
    // that gets stuck fails the test's expectations and does not hang the run.
    void walkTo(int node) {
        hero().moveToNode(node);
        for (int i = 0; i < 100 && hero().isMoving(); ++i) engine->frame();
        engine->frame();
    }
};

TEST_F(StatefulEntityTest, EngineEventsReachTheStateFirstThenTheOwner) {
    load("fixturemeadow");
    Walkabout w(scene(), journal);
    w.onNode = zorv::Fn<void(int, int)>([&](int node, int from) {
        journal.push_back("owner onNode " + std::to_string(node) + " from " + std::to_string(from));
    });
    // The walker's onArrivedAt is renamed to onNode on its way in; the state's handler and the
    // owner's slot are both looked up under the new name.
    w.machine.start({EventSpec("onArrivedAt").as("onNode")});
    w.machine.setStateWithName("TravelState", {zorv::Value(3)});
    // Drops the build and start entries, so the journal below begins with the walk.
    journal.clear();

    walkTo(4);  // 1 -> 2 -> 3 -> 4: the state ends its travel at node 3
    // At node 3 the whole switch happens inside the state's handler, so the stop and start entries
    // come before the owner's. The owner still hears the arrival that caused the switch.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "Travel onNode 2", "owner onNode 2 from 1",
                           "Travel onNode 3", "stop Travel", "start Rest", "owner onNode 3 from 2",
                           // Rest has no onNode handler: only the owner hears 4.
                           "owner onNode 4 from 3"}));
    EXPECT_EQ(w.machine.getStateName(), "Rest") << "the state's own name, not its constructor's";

    // Stop: the state hears the arguments, stays current, the slot is emptied.
    w.machine.stop({zorv::Value("bye")});
    EXPECT_TRUE(hero().onArrivedAt.empty());
    EXPECT_EQ(journal.back(), "stop Rest bye");
    EXPECT_EQ(w.machine.getStateName(), "Rest");
    w.machine.start({EventSpec("onArrivedAt").as("onNode")});
    EXPECT_EQ(journal.back(), "start Rest") << "a later start starts the kept state again";
}

TEST_F(StatefulEntityTest, ChangingStateFromInsideAHandler) {
    load("fixturemeadow");
    Walkabout w(scene(), journal);
    w.machine.start({EventSpec("onArrivedAt").as("onNode")});
    w.machine.setStateWithName("RestState");
    journal.clear();
    // The constructor sees the old state; the old one stops after the build and
    // before the new one starts.
    w.machine.setStateWithName("TravelState", {zorv::Value(5)});
    EXPECT_EQ(journal, (std::vector<std::string>{"build Travel (current Rest)", "stop Rest", "start Travel"}));

    // A null state is allowed: the old one is stopped and nothing starts in its place.
    w.machine.setState(nullptr);
    EXPECT_FALSE(w.machine.getStateName().has_value());
    EXPECT_EQ(journal.back(), "stop Travel");
    // An unnamed state and no state both give an empty name, so getStateName cannot tell the two
    // apart.
    w.machine.setState(std::make_shared<State>());
    EXPECT_FALSE(w.machine.getStateName().has_value()) << "an unnamed state has no name";
}

TEST_F(StatefulEntityTest, StateOnlyEventsAndReplacedSlots) {
    load("fixturemeadow");
    Walkabout w(scene(), journal);
    int ownerClicks = 0, oldClicks = 0, stateClicks = 0;
    w.onClick = zorv::Fn<void()>([&] { ++ownerClicks; });
    zorv::Entity& heroEntity = scene().get("Hero");
    heroEntity.onClick = zorv::Fn<void()>([&] { ++oldClicks; });
    auto s = std::make_shared<State>("Idle");
    s->on<>("onClick", [&] { ++stateClicks; });
    w.machine.setState(s);
    w.machine.start({EventSpec("onClick").stateOnly()});

    heroEntity.onClick();
    EXPECT_EQ(stateClicks, 1);
    EXPECT_EQ(ownerClicks, 0) << "a state-only event skips the owner";
    EXPECT_EQ(oldClicks, 0) << "the hook replaced what the slot held";
    w.machine.stop();
    // Stopping leaves the slot empty and does not put the replaced handler back; calling an empty
    // slot does nothing.
    EXPECT_TRUE(heroEntity.onClick.empty());
    heroEntity.onClick();
    EXPECT_EQ(stateClicks, 1);
}

TEST_F(StatefulEntityTest, HookedEntitySlotsKeepTheirOtherListenersAndStopTakesOnlyItsOwnOut) {
    load("fixturemeadow");
    int oldClicks = 0, stateClicks = 0;
    zorv::Entity& heroEntity = scene().get("Hero");
    heroEntity.onClick = zorv::Fn<void()>([&] { ++oldClicks; });
    // With SlotUse::Hook the machine joins the slot's listeners, where the default use in the test
    // above takes the slot over. That is why oldClicks goes on counting during the run and after
    // the stop.
    StatefulEntity machine("Hooked", lyrecast::entityEvents(scene(), "Hero", lyrecast::SlotUse::Hook));
    auto s = std::make_shared<State>("Idle");
    s->on<>("onClick", [&] { ++stateClicks; });
    machine.setState(s);
    machine.start({"onClick"});
    heroEntity.onClick();
    EXPECT_EQ(stateClicks, 1);
    EXPECT_EQ(oldClicks, 1);
    machine.stop();
    heroEntity.onClick();
    EXPECT_EQ(stateClicks, 1);
    EXPECT_EQ(oldClicks, 2);
}

TEST_F(StatefulEntityTest, GameObjectProvidersAndLifetimes) {
    load("fixturemeadow");
    // A game object that is no engine entity offers its slots by name through EventSlots, and an
    // event picks them with from().
    struct Owl {
        zorv::Slot<void(double)> onMin;
        EventSlots events{"Owl"};
        Owl() { events.expose("onMin", onMin); }
    };
    auto owl = std::make_unique<Owl>();
    std::vector<double> heard;
    {
        auto machine = std::make_unique<StatefulEntity>("Perch");
        // The owner's side records the negated value, so the order 2.5, -2.5 shows that the state
        // heard it first.
        zorv::Slot<void(double)> perchOnMin = zorv::Fn<void(double)>([&](double v) { heard.push_back(-v); });
        machine->exposeSlot("onMin", perchOnMin);
        auto st = std::make_shared<State>("Perched");
        st->on<double>("onMin", [&](double v) { heard.push_back(v); });
        machine->setState(st);
        machine->start({EventSpec("onMin").from(owl->events.provider())});
        owl->onMin(2.5);
        EXPECT_EQ(heard, (std::vector<double>{2.5, -2.5}));
        machine->stop();
        EXPECT_TRUE(owl->onMin.empty());
        // Started again on purpose, so that the machine is destroyed while its hook still sits in
        // the owl's slot.
        machine->start({EventSpec("onMin").from(owl->events.provider())});
    }
    // The machine is gone; a hook left in the slot does nothing.
    owl->onMin(1);
    EXPECT_EQ(heard.size(), 2u);

    // The provider is gone before the machine stops: its slots are skipped.
    StatefulEntity machine("Perch");
    machine.start({EventSpec("onMin").from(owl->events.provider())});
    owl.reset();
    machine.stop();
    EXPECT_EQ(machine.installedHooks(), 0u);
}

TEST_F(StatefulEntityTest, BadEventListsAndStateNamesStopTheGame) {
    load("fixturemeadow");
    Walkabout w(scene(), journal);
    StatefulEntity bare("Bare");
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The cases share one machine and run in order, so each refusal has to leave it as it was. The
    // fourth lists a good event before a bad one: the good one must not stay hooked.
    const std::vector<Case> cases = {
        {"unknown state", [&] { w.machine.setStateWithName("FlyState"); }},
        {"empty event name", [&] { w.machine.start({EventSpec("")}); }},
        {"no provider at all", [&] { bare.start({EventSpec("onClick")}); }},
        {"slot the entity lacks", [&] { w.machine.start({EventSpec("onArrivedAt"), EventSpec("onWhistle")}); }},
        {"walker slot on a sprite", [&] { w.machine.start({EventSpec("onArrivedAt").from(entityEvents(scene(), "Sign"))}); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.run(), zorv::AssertionFailure) << c.what;
    }
    EXPECT_TRUE(hero().onArrivedAt.empty()) << "a refused list takes nothing over";
    EXPECT_EQ(w.machine.installedHooks(), 0u);

    // A handler of other arguments than the event is named at the event.
    auto s = std::make_shared<State>("Odd");
    // Takes a string where the event sends two ints. Registering it and starting the machine both
    // succeed; the error comes when the event fires.
    s->on<std::string>("onNode", [](const std::string&) {});
    w.machine.setState(s);
    w.machine.start({EventSpec("onArrivedAt").as("onNode")});
    // Caught by hand and not with EXPECT_THROW, because the message has to name the event.
    try {
        hero().onArrivedAt(1, 2);
        ADD_FAILURE() << "no error";
    } catch (const zorv::AssertionFailure& e) {
        EXPECT_NE(std::string(e.what()).find("onNode"), std::string::npos) << e.what();
    }
}

}  // namespace

// A state that replaces itself from its own timer routine (not an event the
// machine routes, which holds the state anyway) finishes that routine: the
// machine made with the runtime retires the state left to the next pass, one
// made without keeps it until the next switch.
TEST_F(StatefulEntityTest, AStateReplacedInsideItsOwnTimerRoutineLivesUntilTheRoutineReturns) {
    struct Timed : State {
        Timed(std::string name, std::vector<std::string>& journal) : State(std::move(name)), journal(journal) {}
        // The journal entry marks the moment when the last owner lets the state go.
        ~Timed() override { journal.push_back("freed " + label); }
        std::vector<std::string>& journal;
        // Copied from the name, so a Timed has to be given one: dereferencing an empty optional is
        // undefined.
        std::string label = *name();
        std::function<void()> next;
        // Reads label after next() has replaced the state, so the object must outlive its own
        // replacement until this routine returns.
        TimerRoutine tick = TimerRoutine([this] {
            next();
            journal.push_back("after the switch in " + label);
        });
    };
    Runtime& runtime = load("fixturemeadow");
    for (bool withRuntime : {true, false}) {
        SCOPED_TRACE(withRuntime ? "with the runtime" : "without");
        journal.clear();
        auto machine = withRuntime ? std::make_unique<StatefulEntity>(runtime, "Clock")
                                   : std::make_unique<StatefulEntity>("Clock");
        auto first = std::make_shared<Timed>("First", journal);
        first->next = [&] { machine->setState(std::make_shared<Timed>("Second", journal)); };
        // Taken before the move below, which leaves the machine as the state's owner. The copied
        // routine still points into the state but does not keep it alive.
        const TimerRoutine tick = first->tick;
        machine->setState(std::move(first));
        runtime.timer().setTimeout(tick, 0);
        engine->frame();
        ASSERT_GE(journal.size(), 1u);
        // Had the switch freed the state at once, "freed First" would come first.
        EXPECT_EQ(journal[0], "after the switch in First");
        if (withRuntime) {
            engine->frame();  // the next pass releases it
            EXPECT_EQ(journal, (std::vector<std::string>{"after the switch in First", "freed First"}));
        }
        // For the machine without a runtime this is the next switch, the one that lets First go.
        // The frame after the reset gives the runtime a pass to release what was retired, so both
        // states must be freed by then.
        machine->setState(nullptr);
        machine.reset();
        engine->frame();
        EXPECT_NE(std::find(journal.begin(), journal.end(), "freed First"), journal.end());
        EXPECT_NE(std::find(journal.begin(), journal.end(), "freed Second"), journal.end());
    }
}
