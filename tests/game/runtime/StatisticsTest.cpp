/*
 * Checks the play statistics kept in the save under "statdata", and the clock check that marks a
 * player as a cheater. getStats fills in or validates the record, compares the device time with
 * the stored timestamp, then stores the new time. The tests therefore set the clock before they
 * ask for the statistics, and read the outcome from the accessors, the save, the log and the
 * achievements. Later tests cover the periodic check that runs on the scene's timer and records
 * with values of the wrong type.
 */
#include "game/runtime/Statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Platform.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

struct StatisticsTest : scenetest::ScenePairRig {
    // The base has to run first, since it creates the engine. The clock is fixed here, before a
    // first request can store it as the timestamp.
    void SetUp() override {
        ScenePairRig::SetUp();
        engine->platform().setDeviceTime(kNow);
    }
    int cheaterLines() const {
        int n = 0;
        for (const auto& t : engine->log().texts("log"))
            if (t == "<<<CHEATER!!!>>>") ++n;
        return n;
    }
};

TEST_F(StatisticsTest, NewGameRecordAndCollectibles) {
    Runtime& rt = load("fixturemeadow");
    auto stats = getStats(rt);
    const zorv::Value d = save().common().get("statdata");
    ASSERT_TRUE(d.isTable());
    for (const char* t : {"gourds", "newGourds", "triangles", "newTriangles", "stars", "newStars"})
        EXPECT_TRUE(d.get(t).isTable() && d.get(t).asTable().empty()) << t;
    for (const char* f : {"megatomeActive", "cheater", "usedMoonGrotto"}) EXPECT_EQ(d.get(f), zorv::Value(false)) << f;
    for (const char* c : {"rabbitsKilled", "mushroomsPicked", "mushroomsEaten"}) EXPECT_EQ(d.get(c), zorv::Value(0)) << c;
    for (const char* colour : {"blue", "pink", "gold"}) {
        EXPECT_EQ(stats->getGourdPercentage(colour), 0) << colour;
        EXPECT_EQ(stats->getTrianglePercentage(colour), 0) << colour;
    }
    EXPECT_EQ(save().engineBranch().get("timestamp"), zorv::Value(static_cast<double>(kNow)));

    stats->addGourd("mountainside", "blue");
    stats->addGourd("waterfalls", "blue");
    stats->addGourd("hugetree", "pink");
    stats->addGourd("hugetree", "blue");  // the same scene again: the colour is replaced
    stats->addGourd("cabin", "gold");
    // The result is a fraction, and each scene adds a fifth: mountainside, waterfalls and hugetree
    // make 0.6 for blue. Pink is back at 0 because its only gourd was replaced.
    EXPECT_DOUBLE_EQ(stats->getGourdPercentage("blue"), 0.6);
    EXPECT_DOUBLE_EQ(stats->getGourdPercentage("pink"), 0);
    EXPECT_DOUBLE_EQ(stats->getNewGourdPercentage("blue"), 0.6);
    EXPECT_TRUE(stats->isGourdCompleted("hugetree"));
    EXPECT_FALSE(stats->isGourdCompleted("mountaintop"));
    // Moves the new gourds over to the collected ones. The total is 0.6 before and after, so it
    // counts both groups.
    stats->resetNewGourds();
    EXPECT_DOUBLE_EQ(stats->getNewGourdPercentage("blue"), 0);
    EXPECT_DOUBLE_EQ(stats->getGourdPercentage("blue"), 0.6) << "merged into the collected ones";
    EXPECT_DOUBLE_EQ(stats->getGourdPercentage("gold"), 0.2);

    stats->addTriangle("hugetree", "blue");
    stats->addTriangle("lakeshorecave", "pink");
    EXPECT_FALSE(stats->allTrianglesComplete());
    stats->addTriangle("mountainmeadow", "gold");
    EXPECT_TRUE(stats->allTrianglesComplete());
    // One triangle fills its colour, unlike gourds, where one is worth 0.2. The set is complete
    // once blue, pink and gold each have theirs.
    EXPECT_DOUBLE_EQ(stats->getTrianglePercentage("gold"), 1);
    stats->resetNewTriangle();
    EXPECT_DOUBLE_EQ(stats->getNewTrianglePercentage("gold"), 0);
    stats->addStar("summit", "pink");
    // A star is found in "stars" right away, without a reset step to move it there.
    EXPECT_EQ(save().common().get("statdata").get("stars").get("summit"), zorv::Value("pink"));

    // Colours are matched exactly, so "Blue" is refused just like an unknown one.
    for (const char* bad : {"green", "Blue", ""}) {
        EXPECT_THROW(stats->addGourd("cabin", bad), zorv::AssertionFailure) << bad;
        EXPECT_THROW(stats->addTriangle("cabin", bad), zorv::AssertionFailure) << bad;
        EXPECT_THROW(stats->addStar("cabin", bad), zorv::AssertionFailure) << bad;
    }

    EXPECT_FALSE(stats->canTalkToGraves());
    // This answer comes from the saved data of another scene and not from the statistics record.
    save().setScene("summittowercaves").set("goldActive", true);
    EXPECT_TRUE(stats->canTalkToGraves());
}

TEST_F(StatisticsTest, CountersAndTheFirstMushroom) {
    Runtime& rt = load("fixturemeadow");
    auto stats = getStats(rt);
    stats->addRabbitKilled();
    stats->addRabbitKilled();
    stats->addMushroomPicked();
    EXPECT_EQ(stats->getRabbitsKilled(), 2);
    EXPECT_EQ(stats->getMushroomsPicked(), 1);
    stats->addMushroomEaten();
    stats->addMushroomEaten();
    EXPECT_EQ(stats->getMushroomsEaten(), 2);
    // The first mushroom eaten unlocks the achievement; the second adds neither an unlock nor a
    // log line.
    EXPECT_EQ(engine->platform().unlockedAchievements(), (std::vector<std::string>{"ACHIEVEMENT_USE_MUSHROOM"}));
    EXPECT_EQ(engine->log().texts("achievement"), (std::vector<std::string>{"unlocked ACHIEVEMENT_USE_MUSHROOM"}));
    stats->setMegatomeActive();
    stats->setUsedMoonGrotto();
    EXPECT_TRUE(stats->canOpenMegatome());
    EXPECT_TRUE(stats->didUseMoonGrotto());
}

TEST_F(StatisticsTest, SurvivesARelaunchAndUpgradesOlderRecords) {
    Runtime& rt = load("fixturemeadow");
    auto stats = getStats(rt);
    stats->addGourd("cabin", "gold");
    stats->addRabbitKilled();
    // An older save without the eaten-mushroom counter.
    save().common().get("statdata").set("mushroomsEaten", zorv::Value());
    save().relaunch();

    // The new scene brings a new runtime, so what its statistics know has to come from the save.
    Runtime& cabin = switchTo("fixturecabin");
    auto after = getStats(cabin);
    EXPECT_TRUE(after->isGourdCompleted("cabin"));
    EXPECT_EQ(after->getRabbitsKilled(), 1);
    // A missing counter is filled in with 0 while the rest of the record is kept. A field of the
    // wrong type is refused instead, as the last test shows.
    EXPECT_EQ(save().common().get("statdata").get("mushroomsEaten"), zorv::Value(0));
    EXPECT_FALSE(after->isCheater());
}

TEST_F(StatisticsTest, TheClockTurnedBackMoreThanTwoHours) {
    struct Case {
        std::int64_t back;
        bool cheat;
    };
    // Exactly two hours back, 7200 seconds, is still accepted; one second more is cheating. The
    // honest case runs first, so no achievement can be left over from the other.
    for (const Case c : {Case{7200, false}, Case{7201, true}}) {
        SCOPED_TRACE(c.back);
        // Clears the record of the round before, so each round starts with a timestamp of kNow.
        save().reset();
        engine->platform().setDeviceTime(kNow);
        Runtime& meadow = load("fixturemeadow");
        getStats(meadow);  // stores kNow
        save().relaunch();
        engine->platform().setDeviceTime(kNow - c.back);
        Runtime& cabin = switchTo("fixturecabin");
        auto stats = getStats(cabin);
        EXPECT_EQ(stats->isCheater(), c.cheat);
        EXPECT_EQ(engine->platform().isAchievementUnlocked("ACHIEVEMENT_CHEATING_CHEATER"), c.cheat);
        EXPECT_EQ(save().engineBranch().get("timestamp"), zorv::Value(static_cast<double>(kNow - c.back)))
            << "the request stores the device time after the check";
    }
    // Counted over both rounds: only the second one may add a line.
    EXPECT_EQ(cheaterLines(), 1);
}

// A second request of a scene checks at once too: it cannot store the turned
// back time over the old timestamp before any check has seen the jump.
TEST_F(StatisticsTest, EveryRequestChecksAtOnce) {
    Runtime& rt = load("fixturemeadow");
    getStats(rt);  // stores kNow
    // 8000 seconds is beyond the two hours allowed, and this time no scene switch lies between the
    // two requests.
    engine->platform().setDeviceTime(kNow - 8000);
    auto stats = getStats(rt);
    EXPECT_TRUE(stats->isCheater());
    EXPECT_EQ(cheaterLines(), 1);
    EXPECT_TRUE(engine->platform().isAchievementUnlocked("ACHIEVEMENT_CHEATING_CHEATER"));
    EXPECT_EQ(save().engineBranch().get("timestamp"), zorv::Value(static_cast<double>(kNow - 8000)));
    getStats(rt);
    // Long enough for a periodic check to come due, had one been left running.
    engine->runFor(6);
    EXPECT_EQ(cheaterLines(), 1) << "cheating is found once";
}

TEST_F(StatisticsTest, OneClockCheckPerSceneHowEverOftenAsked) {
    Runtime& rt = load("fixturemeadow");
    // The runtime may have timers of its own, so the test counts from here and not from zero.
    const std::size_t timersBefore = rt.timer().size();
    getStats(rt);
    engine->frame();  // timers set in a pass land after it
    EXPECT_EQ(rt.timer().size(), timersBefore + 1);
    for (int i = 0; i < 20; ++i) getStats(rt);
    engine->frame();
    EXPECT_EQ(rt.timer().size(), timersBefore + 1) << "requests share the scene's one check";

    // The periodic check finds a clock turned back while the scene runs.
    engine->platform().setDeviceTime(kNow - 8000);
    // No check falls due in these four seconds, but one does in the 1.2 that follow, so both
    // durations have to be adjusted if the period changes.
    engine->runFor(4.0);
    EXPECT_EQ(cheaterLines(), 0);
    engine->runFor(1.2);
    EXPECT_EQ(cheaterLines(), 1);
    EXPECT_TRUE(getStats(rt)->isCheater());
    engine->frame();
    EXPECT_EQ(rt.timer().size(), timersBefore) << "a found cheat ends the periodic check";
    engine->runFor(10);
    EXPECT_EQ(cheaterLines(), 1);
    EXPECT_EQ(engine->platform().unlockedAchievements().size(), 1u);

    // The next scene has its own check (none, for a cheater).
    Runtime& cabin = switchTo("fixturecabin");
    // The cheater flag came along in the save, so a request here adds no timer at all.
    const std::size_t cabinTimers = cabin.timer().size();
    getStats(cabin);
    engine->frame();
    EXPECT_EQ(cabin.timer().size(), cabinTimers);
}

TEST_F(StatisticsTest, DamagedRecordsAreNamedAndKept) {
    Runtime& rt = load("fixturemeadow");
    struct Case {
        const char* field;
        zorv::Value value;
        const char* named;
    };
    // One wrong type for each kind of field: a number for a table, a string for a flag, a boolean
    // for a counter. The error must give the full path of the field.
    const std::vector<Case> cases = {
        {"gourds", zorv::Value(3), "common.statdata.gourds"},
        {"cheater", zorv::Value("no"), "common.statdata.cheater"},
        {"rabbitsKilled", zorv::Value(true), "common.statdata.rabbitsKilled"},
    };
    for (const auto& c : cases) {
        save().common().set("statdata", zorv::Value::table());
        save().common().get("statdata").set(c.field, c.value);
        try {
            getStats(rt);
            ADD_FAILURE() << c.field << ": no error";
        } catch (const zorv::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(save().common().get("statdata").get(c.field), c.value) << "left as it was";
        // The record still holds just the one bad field, which shows that a refused record gets no
        // defaults written into it.
        EXPECT_EQ(save().common().get("statdata").asTable().fields.size(), 1u) << "nothing filled in";
    }
    save().common().set("statdata", zorv::Value::table());
    save().common().get("statdata").set("gourds", zorv::Value::table());
    // The table itself is fine, but its entry is a number where a colour belongs, so validation
    // has to look inside the tables too.
    save().common().get("statdata").get("gourds").set("cabin", 5);
    EXPECT_THROW(getStats(rt), zorv::DataError);
    save().common().set("statdata", "broken");
    EXPECT_THROW(getStats(rt), zorv::DataError);
}

}  // namespace
