// The halls' song schedule and the first entry's fall: the marks land on the
// song from any entry, and the saved hearts stay as they were under water
// whichever of the fall and the drowning set-up runs first.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Walker.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "tests/scenes/shared/WellHallRig.h"

namespace {

using lyrecast::wellhalls::songMarkWait;

struct MarkCase {
    double mark, elapsed, scale;
    std::optional<double> wait;
};

TEST(WellSongMarks, AMarkWaitsItsSongTimeScaledAndOneCloserThanFiveSecondsComesAtOnce) {
    const MarkCase cases[] = {
        {64.2, 0, 0.75, 48.15},     {256.8, 0, 0.75, 192.6},   // a first entry
        {64.2, 0, 1, 64.2},         {256.8, 0, 1, 256.8},
        {64.2, 100, 0.75, {}},      {128.4, 100, 0.75, 21.3},  // 100 s into the song
        {64.2, 100, 1, {}},         {128.4, 100, 1, 28.4},
        {128.4, 122.4, 0.75, {}},   {128.4, 122.4, 1, 6},      // 6 s before a mark
        {128.4, 123.4, 1, {}},      {128.4, 121.7, 0.75, 5.025},  // 5 s exactly is not above 5
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " at " << c.elapsed << " x " << c.scale);
        const std::optional<double> wait = songMarkWait(c.mark, c.elapsed, c.scale);
        ASSERT_EQ(wait.has_value(), c.wait.has_value());
        if (c.wait) {
            EXPECT_NEAR(*wait, *c.wait, 1e-9);
        }
    }
}

struct WellHalls : wellrig::WellHallRig {
    // The game-clock times, from the load, at which the oxygen fell.
    std::vector<double> losses;
    double drownedAt = -1;

    void play(double seconds) {
        const std::size_t claimsBefore = logTexts("sound", "play QOV/Ghoul/ghoulClaimed").size();
        int last = oxygen();
        while (now() - loadedAt < seconds - 1e-9) {
            engine->frame();
            if (engine->sceneName() != "summittemple3") return;
            if (oxygen() < last) losses.push_back(now() - loadedAt);
            last = oxygen();
            if (drownedAt < 0 && logTexts("sound", "play QOV/Ghoul/ghoulClaimed").size() > claimsBefore)
                drownedAt = now() - loadedAt;
        }
    }
};

struct EntryCase {
    const char* name;
    std::optional<double> elapsed;  // none: the song starts with the visit
    int lostAtOnce;
    std::vector<double> losses;     // game seconds after the load
    double drowning;
};

// Each frame at 0.75 lasts 1/40 s of game time: a step lands within a frame.
TEST_F(WellHalls, TheOxygenMarksAndTheDrowningLandOnTheSongFromEveryEntry) {
    const EntryCase cases[] = {
        {"first entry", {}, 0, {48.15, 96.3, 144.45, 192.6}, 240.75},
        {"100 s in", 100, 1, {21.3, 69.45, 117.6}, 165.75},
        {"6 s before the first mark", 58.2, 1, {52.65, 100.8, 148.95}, 197.1},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        wellState(1);  // back in the landing hall: no fall
        if (c.elapsed) songElapsed(*c.elapsed);
        load("summittemple3");
        engine->frame();
        EXPECT_EQ(oxygen(), 5 - c.lostAtOnce);
        play(c.drowning + 1);
        ASSERT_EQ(losses.size(), c.losses.size()) << testing::PrintToString(losses);
        for (std::size_t i = 0; i < losses.size(); ++i) EXPECT_NEAR(losses[i], c.losses[i], 0.03) << i;
        EXPECT_NEAR(drownedAt, c.drowning, 0.03);
        EXPECT_EQ(savedHeartsNow(), zorv::Value(3));
        losses.clear();
        drownedAt = -1;
    }
}

TEST_F(WellHalls, AVisitThatFindsTheSongUnstartedStartsItThere) {
    wellState(1);
    load("summittemple3");
    engine->frame();
    EXPECT_TRUE(engine->audio().isCueActive("HowWeGetOld"));
    EXPECT_DOUBLE_EQ(engine->audio().getMusicVolume(), 0.5);
    EXPECT_TRUE(engine->persistence().commonVolatile().get("PTimer_WellSong_start").isNumber());
    // Into the stag's hall and back: one song, one clock.
    const zorv::Value started = engine->persistence().commonVolatile().get("PTimer_WellSong_start");
    run(3);
    engine->switchScene("summittemple6");
    run(1);
    ASSERT_EQ(engine->sceneName(), "summittemple6");
    EXPECT_EQ(engine->persistence().commonVolatile().get("PTimer_WellSong_start"), started);
    int begins = 0;
    for (const auto& t : engine->log().texts("music"))
        if (t == "begin HowWeGetOld") ++begins;
    EXPECT_EQ(begins, 1);
}

// The fall and the drowning set-up are two slots of one start, run in no
// fixed order: in both the saved hearts stay 3 and the gauge ends full.
TEST_F(WellHalls, TheFirstEntrysFallNeverWritesTheSavedHeartsWhateverTheSlotOrder) {
    for (const bool fallFirst : {true, false}) {
        SCOPED_TRACE(fallFirst ? "the fall first" : "the drowning first");
        fresh();
        // The test's quest takes both slots from the well's quest.
        watchSlot = lyrecast::kRezuzeEntity;
        silenced = {"drowning"};
        watch = [fallFirst](lyrecast::QuestManager& m) {
            lyrecast::Runtime& rt = m.runtime();
            for (const char* s : fallFirst ? std::vector<const char*>{"startFallingRezuze", "startDrownLogic"}
                                           : std::vector<const char*>{"startDrownLogic", "startFallingRezuze"})
                rt.callStarter<void>(s, m);
        };
        const std::size_t bounces = logTexts("sound", "play QOV/theWell/DarkBounce").size();
        load("summittemple3");
        for (int i = 0; i < 8 * 40; ++i) {
            engine->frame();
            ASSERT_EQ(savedHeartsNow(), zorv::Value(3)) << "frame " << i;
        }
        EXPECT_EQ(oxygen(), 5);
        EXPECT_TRUE(hero().health->oxygen);
        // The fall has landed on node 1 with her lock and her pace back.
        zorv::Walker& body = hero().getEntity();
        EXPECT_EQ(logTexts("sound", "play QOV/theWell/DarkBounce").size(), bounces + 1);

        EXPECT_EQ(body.currentNode(), 1);
        EXPECT_TRUE(body.hasLock(2));
        EXPECT_TRUE(body.slowToStop());
        EXPECT_DOUBLE_EQ(body.getTravelSpeed(), 150);
        EXPECT_TRUE(hero().isActive);
    }
}

// The fall crosses the closed nodes above the landing at 48 units a second.
TEST_F(WellHalls, TheFallDropsFromTheTopWithoutTheHerosLock) {
    load("summittemple3");
    engine->frame();
    zorv::Walker& body = hero().getEntity();
    EXPECT_FALSE(body.hasLock(2));
    EXPECT_FALSE(body.slowToStop());
    EXPECT_DOUBLE_EQ(body.getTravelSpeed(), 48);
    EXPECT_TRUE(body.isMoving());
    EXPECT_FALSE(hero().isActive);
    EXPECT_EQ(manager->getData("UnwellWell").get("state"), zorv::Value(1));
}

}  // namespace
