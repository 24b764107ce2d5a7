// The starter table and its check: the game's registered scenes hold to the
// rows; a scene lacking a starter, or registering one with another
// signature, fails; the table itself stays sorted, single and consistent;
// the callbacks refuse what their row does not list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/quests/StarterTable.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace questtest {
namespace {

using namespace lyrecast;

// Turning the faults into plain strings lets one comparison check their number, order and wording
// together. No faults give an empty vector, which is what a passing check is compared with.
std::vector<std::string> texts(const std::vector<StarterFault>& faults) {
    std::vector<std::string> out;
    for (const auto& f : faults) out.push_back(f.text());
    return out;
}

// Registers every row of the scene with its own signature.
void registerRowsOf(GameRegistry& registry, const std::string& scene) {
    // Each routine is adapted through its own row's signature, so a scene filled here matches its
    // rows by construction, and a test then spoils single entries. The bodies return a null
    // pointer because these tests only have the registration checked and run none of them.
    SceneDef& def = registry.addScene(scene);
    for (const StarterRow* row : starterRowsOf(scene))
        def.starters[row->starter] = row->signature.adapt(
            [](Runtime&, QuestManager&, const CallbackArgs&) { return std::shared_ptr<StarterCallbacks>(); });
}

TEST(StarterTableTest, TheGamesScenesHoldToTheTable) {
    GameRegistry registry;
    registerGame(registry);
    EXPECT_EQ(texts(checkStarterTable(registry)), std::vector<std::string>{});
}

TEST(StarterTableTest, ASceneLackingOrMistypingAStarterOfItsRowsFailsTheCheck) {
    {
        GameRegistry registry;
        registerRowsOf(registry, "cabin");
        EXPECT_EQ(texts(checkStarterTable(registry)), std::vector<std::string>{});
        // One starter is erased and exactly one fault is expected, so the scene's other starters
        // have to survive this call.
        registry.replaceScene("cabin", {}).starters.erase("startMeetDog");
        EXPECT_EQ(texts(checkStarterTable(registry)),
                  std::vector<std::string>{"cabin.startMeetDog: the scene has no such starter"});
    }
    {
        // The right name with one argument too few, and a result where none is.
        GameRegistry registry;
        registerRowsOf(registry, "cabin");
        // Both registrations reuse names that registerRowsOf has already filled, so the later one
        // has to win for a fault to appear. The first drops the second bool; the second returns
        // callbacks where the row's signature is void().
        registry.addStarter<void, std::string, bool>("cabin", "startChoppingDedaruva",
                                                      [](Runtime&, QuestManager&, std::string, bool) {});
        registry.addStarter<std::shared_ptr<StarterCallbacks>>(
            "cabin", "startWaitingDog", [](Runtime&, QuestManager&) { return std::shared_ptr<StarterCallbacks>(); });
        // The faults are expected by starter name, startChoppingDedaruva before startWaitingDog,
        // each quoting the row's signature and not the one registered.
        EXPECT_EQ(texts(checkStarterTable(registry)),
                  (std::vector<std::string>{
                      "cabin.startChoppingDedaruva: registered with another signature than void(std::string, bool, bool)",
                      "cabin.startWaitingDog: registered with another signature than void()"}));
    }
}

TEST(StarterTableTest, TheCheckHoldsTheTableSortedSingleAndConsistent) {
    GameRegistry registry;
    // Scene "a" after scene "b" breaks the order, the second startY repeats a key and also names
    // no argument for its int, and startZ lists a callback under a void result. A repeated key
    // counts as doubled, not as out of order. The registry stays empty, so no fault about a
    // scene's starters mixes in.
    const std::vector<StarterRow> rows = {
        {.scene = "b", .starter = "startX", .signature = starterSignature<void>()},
        {.scene = "a", .starter = "startY", .signature = starterSignature<void, int>(), .params = {"stage"}},
        {.scene = "a", .starter = "startY", .signature = starterSignature<void, int>(), .params = {}},
        {.scene = "a", .starter = "startZ", .signature = starterSignature<void>(), .callbacks = {{"onDone", {}}}},
    };
    EXPECT_EQ(texts(checkStarterTable(registry, rows)),
              (std::vector<std::string>{"a.startY: row out of order (the table is sorted by scene, then starter)",
                                        "a.startY: doubled row", "a.startY: names 0 arguments for void(int)",
                                        "a.startZ: lists callbacks but returns none"}));
    // The game's own table has none of these faults (no scene registered here).
    EXPECT_EQ(texts(checkStarterTable(registry)), std::vector<std::string>{});
}

TEST(StarterTableTest, SignaturesNameTheirTypesAndAdaptersTakeThem) {
    const auto sig = starterSignature<std::shared_ptr<StarterCallbacks>, std::string, bool, int>();
    // The text writes the shared_ptr result as "callbacks" and spells out the argument types; this
    // is the form the fault messages quote.
    EXPECT_EQ(sig.text, "callbacks(std::string, bool, int)");
    EXPECT_EQ(sig.arity, 3u);
    const AnyRoutine routine = sig.adapt([](Runtime&, QuestManager&, const CallbackArgs&) {
        return std::make_shared<StarterCallbacks>("startX", std::vector<CallbackSpec>{{"onDone", {}}});
    });
    EXPECT_TRUE(sig.matches(routine));
    // The arguments agree here and only the result differs, so the result type is part of the
    // match.
    EXPECT_FALSE((starterSignature<void, std::string, bool, int>().matches(routine)));
    // Types are compared exactly: a double in place of the int is a mismatch, though C++ would
    // convert between them.
    EXPECT_FALSE((starterSignature<std::shared_ptr<StarterCallbacks>, std::string, bool, double>().matches(routine)));
}

TEST(StarterTableTest, CallbacksHoldTheirRowsSlotsOnly) {
    // The slots come from the table's row for this scene and starter, in the order the row lists
    // them.
    auto callbacks = makeStarterCallbacks("upslopewoods1", "startTourIntro");
    EXPECT_EQ(callbacks->names(), (std::vector<std::string>{"onDoorOpened", "onDoorClosed"}));
    int opened = 0;
    callbacks->raise("onDoorOpened");  // empty: nothing happens
    callbacks->set("onDoorOpened", CallbackRoutine([&](const CallbackArgs&) { ++opened; }));
    callbacks->raise("onDoorOpened");
    EXPECT_EQ(opened, 1);
    // A name one letter group short of a listed slot throws when it is set, so a misspelt callback
    // can't be dropped silently.
    EXPECT_THROW(callbacks->set("onDoorOpen", CallbackRoutine([](const CallbackArgs&) {})), zorv::GameError);
    // The row lists no arguments for this slot, so raising it with one is refused even though a
    // routine is set.
    EXPECT_THROW(callbacks->raise("onDoorOpened", {zorv::Value(1)}), zorv::GameError);
    EXPECT_THROW(makeStarterCallbacks("cabin", "startMeetDog"), zorv::GameError);   // returns none
    EXPECT_THROW(makeStarterCallbacks("cabin", "startNothing"), zorv::GameError);   // no row

    // Built by hand to get a slot with a typed argument: raising it with 4 hands the routine a[0]
    // as the number 4, while the string "four" is refused. The start value of -1 would show a
    // routine that never ran.
    StarterCallbacks typed("startLeadingDog", {{"onStateChanged", {{"state", zorv::Value::Kind::Number}}}});
    double state = -1;
    typed.set("onStateChanged", CallbackRoutine([&](const CallbackArgs& a) { state = a[0].asNumber(); }));
    typed.raise("onStateChanged", {zorv::Value(4)});
    EXPECT_EQ(state, 4);
    EXPECT_THROW(typed.raise("onStateChanged", {zorv::Value("four")}), zorv::GameError);
}

}  // namespace
}  // namespace questtest
