// The router every character shares: which walker events reach the state and
// then the character's slot, under which names, once each, and what start,
// stop and the switching of states do to the routing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Walker.h"
#include "game/characters/CharacterRouter.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::CharacterRouter;
using lyrecast::RoutedEvent;
using lyrecast::State;
using lyrecast::StatePtr;
using Record = std::vector<std::string>;

// A walker of its own, so that no character of the scene routes it.
struct Router : CompanionsRig {
    // Adds nothing to the slots: it gives the router an owner that no character of the scene
    // shares, so the hooks on it are only those the fixture sets.
    struct Owner : lyrecast::CharacterSlots {};

    // The scene is loaded first, as the probe is spawned into it. Speed 100 and start node 1 are
    // what the walk test reads back: "onSpeed 100", then the arrivals "2 1" and "3 2". The
    // router's first string turns up in its error texts, the second is the name the walker is
    // spawned under.
    void SetUp() override {
        CompanionsRig::SetUp();
        zorv::EntityData probe;
        probe.name = "Probe";
        probe.kind = "walker";
        probe.speed = 100;
        probe.startNode = 1;
        probe.data = zorv::Value::table();
        scene().spawn(probe);
        router = std::make_unique<CharacterRouter>(rt(), "the probe", "Probe", owner);
        hookSlots("slot");
        router->addState("HeardState", [this](const zorv::ScriptArgs&) -> StatePtr { return listening("Heard", "state"); });
        // Made without a name, so getStateName has nothing to return while this state is the
        // current one.
        router->addState("QuietState", [](const zorv::ScriptArgs&) -> StatePtr { return std::make_shared<State>(); });
    }

    // A state that writes every event it hears, prefixed.
    StatePtr listening(const std::string& name, const std::string& prefix) {
        auto s = std::make_shared<State>(name);
        // The handlers keep the address of the fixture's record, so a test can clear it between
        // steps and handlers set long before go on writing into the same list.
        Record* r = &record;
        s->on<>("onClick", [r, prefix] { r->push_back(prefix + " onClick"); });
        s->on<const std::string&, const zorv::Vector3&>(
            "onInRange", [r, prefix](const std::string& n, const zorv::Vector3&) { r->push_back(prefix + " onInRange " + n); });
        s->on<const std::string&, const zorv::Vector3&>("onOutOfRange", [r, prefix](const std::string& n, const zorv::Vector3&) {
            r->push_back(prefix + " onOutOfRange " + n);
        });
        s->on<int, int>("onNode", [r, prefix](int n, int f) {
            r->push_back(prefix + " onNode " + std::to_string(n) + " " + std::to_string(f));
        });
        s->on<const std::string&>("onDirection", [r, prefix](const std::string& d) { r->push_back(prefix + " onDirection " + d); });
        // The cast to int drops the decimals that std::to_string would print for a double: 40.0 is
        // written as "40", not "40.000000".
        s->on<double>("onSpeed", [r, prefix](double v) { r->push_back(prefix + " onSpeed " + std::to_string(int(v))); });
        s->on<int>("onMoveToNode", [r, prefix](int n) { r->push_back(prefix + " onMoveToNode " + std::to_string(n)); });
        // Starting and stopping write entries as well, so a test that wants only the events clears
        // the record after start or setState.
        s->whenStarted = zorv::Fn<void()>([r, prefix] { r->push_back(prefix + " started"); });
        s->whenStopped = zorv::Fn<void(const zorv::ScriptArgs&)>([r, prefix](const zorv::ScriptArgs&) { r->push_back(prefix + " stopped"); });
        return s;
    }
    // Writes the same texts as listening, apart from the prefix, so one expected string serves for
    // both the state's entry and the slot's.
    void hookSlots(const std::string& prefix) {
        Record* r = &record;
        owner.onClick = zorv::Fn<void()>([r, prefix] { r->push_back(prefix + " onClick"); });
        owner.onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
            [r, prefix](const std::string& n, const zorv::Vector3&) { r->push_back(prefix + " onInRange " + n); });
        owner.onOutOfRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
            [r, prefix](const std::string& n, const zorv::Vector3&) { r->push_back(prefix + " onOutOfRange " + n); });
        owner.onNode = zorv::Fn<void(int, int)>([r, prefix](int n, int f) {
            r->push_back(prefix + " onNode " + std::to_string(n) + " " + std::to_string(f));
        });
        owner.onDirection = zorv::Fn<void(const std::string&)>([r, prefix](const std::string& d) { r->push_back(prefix + " onDirection " + d); });
        owner.onSpeed = zorv::Fn<void(double)>([r, prefix](double v) { r->push_back(prefix + " onSpeed " + std::to_string(int(v))); });
        owner.onMoveToNode = zorv::Fn<void(int)>([r, prefix](int n) { r->push_back(prefix + " onMoveToNode " + std::to_string(n)); });
    }
    zorv::Walker& probe() { return walker("Probe"); }

    // Declared before the router and so destroyed after it. The router works on this very object:
    // slots hooked after its construction are still reached.
    Owner owner;
    std::unique_ptr<CharacterRouter> router;
    Record record;
};

// One row of the event table: the event to list for start, a call that raises it on the walker
// directly without any walking, and the text expected after the prefix.
struct RaisedEvent {
    RoutedEvent event;
    std::function<void(zorv::Walker&)> raise;
    std::string heard;
};

// The walker's names differ from those heard in three rows: onArrivedAt is heard as onNode,
// onTravelDirectionChanged as onDirection and onTravelSpeedChanged as onSpeed. The rows use
// safeCall because a slot that is not routed may be empty.
const std::vector<RaisedEvent>& everyEvent() {
    static const std::vector<RaisedEvent> table = {
        {RoutedEvent::Click, [](zorv::Walker& w) { lyrecast::safeCall(w.onClick); }, "onClick"},
        {RoutedEvent::InRange, [](zorv::Walker& w) { lyrecast::safeCall(w.onInRange, "wait", zorv::Vector3{}); }, "onInRange wait"},
        {RoutedEvent::OutOfRange, [](zorv::Walker& w) { lyrecast::safeCall(w.onOutOfRange, "near", zorv::Vector3{}); },
         "onOutOfRange near"},
        {RoutedEvent::Node, [](zorv::Walker& w) { lyrecast::safeCall(w.onArrivedAt, 3, 2); }, "onNode 3 2"},
        {RoutedEvent::Direction, [](zorv::Walker& w) { lyrecast::safeCall(w.onTravelDirectionChanged, "NE"); }, "onDirection NE"},
        {RoutedEvent::Speed, [](zorv::Walker& w) { lyrecast::safeCall(w.onTravelSpeedChanged, 40.0); }, "onSpeed 40"},
        {RoutedEvent::MoveToNode, [](zorv::Walker& w) { lyrecast::safeCall(w.onMoveToNode, 7); }, "onMoveToNode 7"},
    };
    return table;
}

TEST_F(Router, EachRoutedEventReachesTheStateAndThenTheSlotOnceUnderItsName) {
    router->setStateWithName("HeardState");
    router->start({RoutedEvent::Click, RoutedEvent::InRange, RoutedEvent::OutOfRange, RoutedEvent::Node,
                   RoutedEvent::Direction, RoutedEvent::Speed, RoutedEvent::MoveToNode});
    for (const RaisedEvent& e : everyEvent()) {
        // Drops the entry written at the start and those of the event before, so the comparison
        // with the whole record proves the order and that nothing came twice.
        record.clear();
        e.raise(probe());
        EXPECT_EQ(record, (Record{"state " + e.heard, "slot " + e.heard})) << e.heard;
    }
}

TEST_F(Router, OnlyTheListedEventsAreTakenOver) {
    // The companions' six leave onMoveToNode alone; the wolf's three leave the rest.
    struct Case {
        std::initializer_list<RoutedEvent> events;
        std::vector<RoutedEvent> routed;
    };
    const std::vector<Case> cases = {
        {CharacterRouter::kCompanionEvents,
         {RoutedEvent::Click, RoutedEvent::InRange, RoutedEvent::OutOfRange, RoutedEvent::Node, RoutedEvent::Direction,
          RoutedEvent::Speed}},
        {{RoutedEvent::Node, RoutedEvent::InRange, RoutedEvent::OutOfRange},
         {RoutedEvent::InRange, RoutedEvent::OutOfRange, RoutedEvent::Node}},
    };
    router->setStateWithName("HeardState");
    for (const Case& c : cases) {
        // Ends the routing of the case before, so the wolf's three do not begin with the
        // companions' six already taken over. In the first pass it runs before any start.
        router->stop();
        router->start(c.events);
        for (const RaisedEvent& e : everyEvent()) {
            record.clear();
            e.raise(probe());
            const bool routed = std::find(c.routed.begin(), c.routed.end(), e.event) != c.routed.end();
            // Two entries are one from the state and one from the slot. Zero means that an event
            // left out of the list reaches neither of them.
            EXPECT_EQ(record.size(), routed ? 2u : 0u) << e.heard;
        }
    }
}

TEST_F(Router, AWalkIsHeardInTheWalkersOrderAndAStateSwitchedInAHandlerHearsTheNextEvent) {
    router->setStateWithName("HeardState");
    router->start();
    auto switching = listening("Switching", "first");
    CharacterRouter* r = router.get();
    auto later = listening("Later", "second");
    // Takes the place of the onNode handler that listening set under the same name, which is why
    // no "first onNode 2 1" is expected below.
    switching->on<int, int>("onNode", [r, later](int, int) { r->setState(later); });
    router->setState(switching);
    record.clear();
    probe().moveToNode(3);
    run(3);
    // The switch happens inside the arrival at node 2: the first state stops and the second starts
    // before the slot hears that same arrival. The second state is not told of node 2; its first
    // event is "onNode 3 2".
    EXPECT_EQ(record, (Record{"first onSpeed 100", "slot onSpeed 100", "first onDirection E", "slot onDirection E",
                              "first stopped", "second started", "slot onNode 2 1", "second onNode 3 2",
                              "slot onNode 3 2", "second onSpeed 0", "slot onSpeed 0"}));
}

TEST_F(Router, TheRoutingSitsBesideOtherListenersAndStopTakesOnlyItselfOut) {
    int logged = 0;
    // Hooked before start, so the router finds a listener already in the slot and has to leave it
    // there when it stops.
    probe().onArrivedAt = lyrecast::hookFunction(probe().onArrivedAt, zorv::Fn<void(int, int)>([&](int, int) { ++logged; }));
    router->setStateWithName("HeardState");
    router->start();
    record.clear();
    probe().onArrivedAt(2, 1);
    EXPECT_EQ(record, (Record{"state onNode 2 1", "slot onNode 2 1"}));
    router->stop();
    record.clear();
    // A plain call is enough after stop, because the counting listener still fills the slot.
    probe().onArrivedAt(3, 2);
    EXPECT_TRUE(record.empty());
    // One count while the routing ran and one after it stopped.
    EXPECT_EQ(logged, 2);
}

TEST_F(Router, StopGivesTheSlotsBackEmptyAndStartRoutesOnceAgain) {
    router->setStateWithName("HeardState");
    // Removes whatever setting the state wrote, so the two entries checked below come from the two
    // starts alone. No "state stopped" stands between them.
    record.clear();
    router->start();
    router->start();  // routing already: the state starts again, nothing is taken twice
    EXPECT_EQ(record, (Record{"state started", "state started"}));
    router->stop();
    EXPECT_FALSE(router->routing());
    // Empty because nothing else listens to the probe here; with another listener the slot would
    // stay filled.
    EXPECT_FALSE(static_cast<bool>(probe().onArrivedAt));
    EXPECT_FALSE(static_cast<bool>(probe().onClick));
    record.clear();
    lyrecast::safeCall(probe().onArrivedAt, 2, 1);
    EXPECT_TRUE(record.empty());
    // No state is set again: the one from before the stop is still current and hears the next
    // arrival, once.
    router->start();
    record.clear();
    probe().onArrivedAt(2, 1);
    EXPECT_EQ(record, (Record{"state onNode 2 1", "slot onNode 2 1"}));
}

TEST_F(Router, KeysEndInStateWhileNamesAreTheStatesOwn) {
    // Before a first state is set there is no name either, the same answer as for an unnamed
    // state.
    EXPECT_FALSE(router->getStateName().has_value());
    router->setStateWithName("HeardState");
    EXPECT_EQ(router->getStateName(), "Heard");
    router->setStateWithName("QuietState");
    EXPECT_FALSE(router->getStateName().has_value());  // an unnamed state
    try {
        // "Heard" is the name the state carries, while its key is "HeardState". The look-up goes
        // by the key as given and adds no ending.
        router->setStateWithName("Heard");
        FAIL() << "a name that is no key";
    } catch (const zorv::AssertionFailure& e) {
        // The text must name both the router's owner, as given in SetUp, and the key that was not
        // found.
        EXPECT_NE(std::string(e.what()).find("the probe has no state constructor Heard"), std::string::npos) << e.what();
    }
    EXPECT_NE(router->currentAs<State>(), nullptr);  // the old state stays
}

}  // namespace
}  // namespace companiontest
