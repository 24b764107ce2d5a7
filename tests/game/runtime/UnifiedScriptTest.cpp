/*
 * Runs coroutine routines that wait for time, for named triggers and for range entries, singly or
 * in batches, and checks when they resume and when they end. The tests advance the engine's clock
 * or raise events by hand, then read the journal that the routines write through note. Triggers
 * and range events resume a waiting routine inside the call that raises them, so results are
 * checked straight after, with no frame between. The later tests cover stopping, restarting and
 * the way errors travel to whoever started or resumed the routine.
 */
#include "game/runtime/UnifiedScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

// Journal entries are timed from t0, so a test that checks those times sets t0 from the meadow's
// clock before starting its script.
struct UnifiedScriptTest : scenetest::ScenePairRig {
    std::vector<std::string> journal;
    Runtime* meadow = nullptr;

    void SetUp() override {
        ScenePairRig::SetUp();
        registerUnifiedScript(registry);
        meadow = &load("fixturemeadow");
    }
    // Adding 0.5 before the cast rounds the elapsed time to the nearest second, which hides the
    // small overrun of a frame: 2.05 becomes 2.55 and is written as 2.
    void note(const std::string& what) {
        journal.push_back(what + " at " + std::to_string(static_cast<int>(meadow->currentTime() - t0 + 0.5)));
    }
    // Raises the entity's range event directly, without any movement, so a test can choose the
    // exact moment and order of entries.
    void enter(const std::string& entity, const std::string& range) {
        scene().get(entity).onInRange(range, zorv::Vector3{});
    }
    // The keys are the names a routine uses, not those of the entities: waiting on "Gourd" listens
    // to the entity Pond.
    std::map<std::string, ScriptObject> objects() {
        return {{"Gourd", ScriptObject::entity(scene(), "Pond")}, {"Hero", ScriptObject::entity(scene(), "Hero")}};
    }
    double t0 = 0;
};

TEST_F(UnifiedScriptTest, WaitsFollowEachOther) {
    t0 = meadow->currentTime();
    // The routine starts within setupObject, with no separate start call. A coroutine lambda
    // reaches its captures through the closure object, so the entry must live as long as the
    // routine may resume.
    auto script = meadow->setupObject<UnifiedScript>(
        "UnifiedScript", std::map<std::string, ScriptObject>{}, ScriptEntry([this](UnifiedScript& s) -> ScriptRoutine {
            note("begin");
            co_await s.yieldWait(63);
            note("first");
            co_await s.yield();  // no batch: goes on at once
            co_await s.yieldWait(57);
            note("second");
        }));
    EXPECT_TRUE(script->isWaiting());
    // Stops just short of the 63 s wait. The next 0.2 s crosses it, and 57 s more brings the clock
    // to 120.1, past the second wait, which began only when the first ended.
    engine->runFor(62.9);
    EXPECT_EQ(journal.size(), 1u);
    engine->runFor(0.2);
    engine->runFor(57.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin at 0", "first at 63", "second at 120"}));
    EXPECT_FALSE(script->isRunning()) << "the routine returned";
}

TEST_F(UnifiedScriptTest, TimeThenTriggerThenABatchOfRanges) {
    // The pond has another listener that must keep hearing its ranges.
    int otherListener = 0;
    zorv::Entity& pond = scene().get("Pond");
    // Set before the script hooks the pond, so that the hook has to share the event with an
    // existing handler and later leave it in place.
    pond.onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
        [&](const std::string&, const zorv::Vector3&) { ++otherListener; });
    t0 = meadow->currentTime();
    UnifiedScript script(*meadow, objects());
    script.start([this](UnifiedScript& s) -> ScriptRoutine {
        co_await s.yieldWait(2);
        note("waited");
        co_await s.yieldUntilTrigger("birdHouse");
        note("triggered");
        s.startYieldBatch();
        co_await s.yieldUntilInRange("Gourd", "nearTadpole1");
        co_await s.yieldUntilInRange("Gourd", "nearTadpole2");
        co_await s.yieldWait(1);
        co_await s.yield();
        note("both tadpoles");
    });
    script.trigger("birdHouse");  // not waited for yet: lost
    engine->runFor(2.05);
    EXPECT_EQ(journal, (std::vector<std::string>{"waited at 2"}));
    script.trigger("frog");  // another name changes nothing
    EXPECT_EQ(journal.size(), 1u);
    script.trigger("birdHouse");
    EXPECT_EQ(journal.back(), "triggered at 2");
    EXPECT_TRUE(script.isWaiting());
    // The batch waits for two ranges, yet both belong to the gourd, and the count is of objects,
    // not of conditions.
    EXPECT_EQ(script.hookedObjects(), 1u);

    // The second range comes before the first, which shows that order does not matter. Its
    // repeated entry must not stand in for nearTadpole1, so the journal stays at two entries even
    // after the one-second wait has run out.
    enter("Pond", "nearTadpole2");
    pond.onOutOfRange("nearTadpole2", {});
    enter("Pond", "nearTadpole2");
    engine->runFor(1.05);  // the second condition: its wait runs out
    EXPECT_EQ(journal.size(), 2u);
    enter("Pond", "nearTadpole1");  // the last one, though the gourd left the first
    // The clock is at about 2.05 + 1.05 = 3.1 s, noted as 3. The routine resumed inside the enter
    // call above.
    EXPECT_EQ(journal.back(), "both tadpoles at 3");
    EXPECT_FALSE(script.isRunning());
    EXPECT_EQ(script.hookedObjects(), 0u);

    // Ended: range events reach only the other listener.
    const int before = otherListener;
    enter("Pond", "nearTadpole1");
    EXPECT_EQ(otherListener, before + 1);
    // The event keeps its dispatcher after the script has unhooked, with the handler set at the
    // top of the test as its one remaining listener.
    EXPECT_TRUE(pond.onInRange.holdsDispatcher());
    EXPECT_EQ(pond.onInRange.dispatcher()->size(), 1u);
}

TEST_F(UnifiedScriptTest, StoppedHalfWayRunsNoFurtherStep) {
    t0 = meadow->currentTime();
    UnifiedScript script(*meadow, objects());
    script.start([this](UnifiedScript& s) -> ScriptRoutine {
        co_await s.yieldWait(1);
        note("one");
        s.startYieldBatch();
        co_await s.yieldUntilInRange("Hero", "nearPond");
        co_await s.yieldWait(5);
        co_await s.yieldUntilTrigger("go");
        co_await s.yield();
        note("never");
    });
    // After the first second the routine gathers its three conditions and suspends at yield, so
    // the hero is hooked from then on.
    engine->runFor(1.05);
    EXPECT_EQ(journal, (std::vector<std::string>{"one at 1"}));
    EXPECT_FALSE(scene().get("Hero").onInRange.empty());

    script.stop();
    EXPECT_FALSE(script.isRunning());
    EXPECT_TRUE(scene().get("Hero").onInRange.empty()) << "its range hook is gone";
    // All three conditions of the abandoned batch now come true: the range, the trigger and, with
    // 6 s passing, the 5 s wait. Anything left over from the stopped run would write "never".
    enter("Hero", "nearPond");
    script.trigger("go");
    engine->runFor(6);
    EXPECT_EQ(journal.size(), 1u);

    // Started again, it runs from its beginning with a fresh status.
    script.start();
    // Calling start with no argument runs the routine given earlier. The entry raised while the
    // script was stopped must not count for the new run.
    EXPECT_TRUE(script.enteredRanges("Hero").empty());
    engine->runFor(1.05);
    // The one-second wait ran anew and "one" was noted a second time; the routine is then held by
    // its batch again.
    EXPECT_EQ(journal.size(), 2u);
}

// Here the event comes from actual movement: the hero walks, but it is the pond's onInRange that
// fires, so the script waits on the pond.
TEST_F(UnifiedScriptTest, RealRangeEntriesOfAWalkingHero) {
    // The meadow's range nearPond belongs to the pond and watches the hero.
    UnifiedScript script(*meadow, {{"Pond", ScriptObject::entity(scene(), "Pond")}});
    bool arrived = false;
    script.start([&](UnifiedScript& s) -> ScriptRoutine {
        co_await s.yieldUntilInRange("Pond", "nearPond");
        arrived = true;
    });
    auto& hero = scene().getAs<zorv::Walker>("Hero");
    hero.moveToNode(8);
    // The limit of 200 frames makes a walk that never reaches the range fail the test instead of
    // hanging it.
    for (int i = 0; i < 200 && !arrived; ++i) engine->frame();
    EXPECT_TRUE(arrived) << "the walk into the range resumed the routine";
    EXPECT_FALSE(script.isRunning());
}

TEST_F(UnifiedScriptTest, StopFromInsideAndErrorsReachTheResumer) {
    UnifiedScript script(*meadow, objects());
    script.start([this](UnifiedScript& s) -> ScriptRoutine {
        co_await s.yieldUntilTrigger("a");
        note("a");
        // Stopping does not cut the routine off at this point; it runs on to its next co_await and
        // is never resumed from there, so trigger "b" finds nothing to wake.
        s.stop();
        co_await s.yieldUntilTrigger("b");  // a stopped run waits no more
        note("b");
    });
    script.trigger("a");
    EXPECT_FALSE(script.isRunning());
    script.trigger("b");
    EXPECT_EQ(journal.size(), 1u);

    // The message is compared whole, so a change of wording in the script's errors has to be
    // matched here.
    struct Case {
        const char* what;
        ScriptEntry routine;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"batch in a batch",
         [](UnifiedScript& s) -> ScriptRoutine {
             s.startYieldBatch();
             s.startYieldBatch();
             co_return;
         },
         "already batching"},
        {"unknown object",
         [](UnifiedScript& s) -> ScriptRoutine { co_await s.yieldUntilInRange("Frog", "lily"); },
         "No object by the name \"Frog\""},
        {"negative wait", [](UnifiedScript& s) -> ScriptRoutine { co_await s.yieldWait(-1); },
         "assertion failed: yieldWait takes a number of seconds of 0 or more"},
    };
    for (const auto& c : cases) {
        UnifiedScript bad(*meadow, objects());
        try {
            // Each of these routines fails before it first suspends, so the error comes out of
            // start itself.
            bad.start(c.routine);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_FALSE(bad.isRunning()) << c.what;
    }

    // An error after a wait reaches the trigger call that resumed the routine.
    UnifiedScript failing(*meadow, objects());
    failing.start([](UnifiedScript& s) -> ScriptRoutine {
        co_await s.yieldUntilTrigger("crack");
        throw zorv::GameError("the bird house fell");
    });
    EXPECT_THROW(failing.trigger("crack"), zorv::GameError);
    EXPECT_FALSE(failing.isRunning());
}

// A batch gathers its conditions without looking at them; a name missing
// from the objects is raised when the batch begins to wait, at yield.
TEST_F(UnifiedScriptTest, AMissingObjectInABatchIsRaisedWhenTheBatchBeginsToWait) {
    UnifiedScript script(*meadow, objects());
    std::vector<std::string> steps;
    try {
        script.start([&steps](UnifiedScript& s) -> ScriptRoutine {
            s.startYieldBatch();
            // Inside a batch this co_await only records the condition and goes straight on, which
            // is why "gathered" is reached even though "Frog" is unknown. Outside a batch the same
            // name fails at once, as in the cases of the test before.
            co_await s.yieldUntilInRange("Hero", "nearPond");
            co_await s.yieldUntilInRange("Frog", "lily");
            steps.push_back("gathered");
            co_await s.yield();
            steps.push_back("waited");
        });
        ADD_FAILURE() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_EQ(std::string(e.what()), "No object by the name \"Frog\"");
    }
    EXPECT_EQ(steps, std::vector<std::string>{"gathered"});
    EXPECT_FALSE(script.isRunning());
}

}  // namespace
