/*
 * Checks a named timer whose start time is kept in the volatile part of the save rather than in
 * the timer object. A timer of the same name made in a later scene therefore takes up the stored
 * time and goes on counting, until a restart, a stop or a relaunch. The tests compare elapsed
 * seconds with the engine's clocks and count the log lines that a new start writes.
 */
#include "game/runtime/PersistentTimer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Errors.h"
#include "engine/Time.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

struct PersistentTimerTest : scenetest::ScenePairRig {
    void SetUp() override {
        ScenePairRig::SetUp();
        // The package has to be in the registry before a test asks a scene for a "PersistentTimer"
        // by name.
        registerPersistentTimer(registry);
    }
    // Counts the log lines that begin with the start marker, since rfind with position 0 matches
    // at the front alone. A timer that takes up a stored time adds no such line.
    int startLines() const {
        int n = 0;
        for (const auto& t : engine->log().texts("log"))
            if (t.rfind("PTimer:start\t", 0) == 0) ++n;
        return n;
    }
};

// A song's timer on the absolute clock counts seconds of song whatever the
// time scale; one on the game clock counts slowed seconds.
TEST_F(PersistentTimerTest, TheAbsoluteClockCountsUnscaledSeconds) {
    Runtime& meadow = load("fixturemeadow");
    PersistentTimer song(meadow, "song", PersistentTimer::Clock::Absolute);
    PersistentTimer countdown(meadow, "countdown");
    song.start();
    countdown.start();
    // Both timers start before the slowdown. Over 4 seconds the absolute one reads 4, the other 4
    // * 0.75 = 3.
    engine->time().setTimeScale(0.75);
    engine->runFor(4.0);
    EXPECT_NEAR(song.getElapsed(), 4.0, 1e-9);
    EXPECT_NEAR(countdown.getElapsed(), 3.0, 1e-9);
    Runtime& cabin = switchTo("fixturecabin");
    engine->runFor(2.0);
    PersistentTimer again(cabin, "song", PersistentTimer::Clock::Absolute);
    again.start();
    EXPECT_NEAR(again.getElapsed(), engine->getAbsoluteTimeInSeconds() - *song.startTime(), 1e-9);
    // 4 seconds in the meadow and 2 in the cabin make about 6. A timer that had started afresh
    // would read close to 0.
    EXPECT_GT(again.getElapsed(), 5.9);
}

TEST_F(PersistentTimerTest, StartTimeSurvivesASceneSwitch) {
    engine->runFor(1.0);
    Runtime& meadow = load("fixturemeadow");
    auto song = meadow.setupObject<PersistentTimer>("PersistentTimer", "concert");
    const double startedAt = meadow.currentTime();
    EXPECT_TRUE(song->isSet());
    EXPECT_EQ(save().commonVolatile().get("PTimer_concert_start"), zorv::Value(startedAt));
    EXPECT_EQ(startLines(), 1);

    engine->runFor(2.0);
    EXPECT_NEAR(song->getElapsed(), 2.0, 1e-9);

    Runtime& cabin = switchTo("fixturecabin");
    engine->runFor(1.5);
    auto again = cabin.setupObject<PersistentTimer>("PersistentTimer", "concert");
    // Takes off the second that ran before the meadow was loaded. The tolerance is wide because
    // loading may take time of its own.
    const double sinceStart = engine->time().getRunningTimeInSeconds() - 1.0;
    EXPECT_NEAR(again->getElapsed(), cabin.currentTime() - startedAt, 1e-9);
    EXPECT_NEAR(again->getElapsed(), sinceStart, 0.2) << "measured from the meadow's start";
    EXPECT_EQ(startLines(), 1) << "the stored time was taken, not a new one";

    // Another name is another timer.
    auto other = cabin.setupObject<PersistentTimer>("PersistentTimer", "countdown");
    EXPECT_NEAR(other->getElapsed(), 0, 1e-9);

    engine->runFor(0.5);
    again->restart();
    EXPECT_NEAR(again->getElapsed(), 0, 1e-9);
    // One line for "concert", one for "countdown" and one for the restart.
    EXPECT_EQ(startLines(), 3);
    engine->runFor(0.5);
    EXPECT_NEAR(again->getElapsed(), 0.5, 1e-9);

    // stop deletes the stored time; the object keeps its copy.
    again->stop();
    EXPECT_FALSE(again->isSet());
    EXPECT_TRUE(save().commonVolatile().get("PTimer_concert_start").isNil());
    EXPECT_NEAR(again->getElapsed(), 0.5, 1e-9);
}

TEST_F(PersistentTimerTest, LastsTheLaunchOnlyAndNeedsAStart) {
    Runtime& meadow = load("fixturemeadow");
    meadow.setupObject<PersistentTimer>("PersistentTimer", "song");
    save().relaunch();
    EXPECT_TRUE(save().commonVolatile().get("PTimer_song_start").isNil()) << "nothing survives closing the game";
    EXPECT_EQ(save().serialise().find("PTimer_"), std::string::npos);

    // Making the object reads no time. It has none until start, and asking for the elapsed seconds
    // before that throws.
    PersistentTimer unstarted(meadow, "song");
    EXPECT_FALSE(unstarted.isSet());
    EXPECT_THROW(unstarted.getElapsed(), zorv::GameError);
    EXPECT_THROW(PersistentTimer(meadow, ""), zorv::AssertionFailure);

    // A stored start that is not a number makes start throw instead of being replaced by a new
    // time.
    save().commonVolatile().set("PTimer_song_start", "soon");
    EXPECT_THROW(unstarted.start(), zorv::GameError);
}

}  // namespace
