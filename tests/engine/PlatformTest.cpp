/*
 * Checks the platform object, which joins built-in device profiles with an optional profile file
 * and records achievements, alerts and review requests, and the clock that adds up frame times. A
 * profile is settled when the platform is built, so bad data shows as an exception from the
 * constructor. The clock moves only when advance is called, which lets the tests follow it frame
 * by frame.
 */
#include <gtest/gtest.h>

#include "DataIndex.h"
#include "Errors.h"
#include "Log.h"
#include "Platform.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "Time.h"

using namespace zorv;
using testutil::TempDir;

TEST(Platform, NamesAndProfiles) {
    EventLog log;
    DataIndex index(LYRECAST_DATA_DIR);
    for (const auto& name : Platform::platformNames()) {
        Platform p(name, log, &index);
        EXPECT_EQ(p.platformName(), name);
        EXPECT_GT(p.screenWidth(), 0);
        EXPECT_GT(p.scaleFactor(), 0);
    }
    // Without a data index the built-in profiles are enough.
    EXPECT_FALSE(Platform("PC", log).isTouch());
    EXPECT_TRUE(Platform("iPad", log).isTouch());
    EXPECT_THROW(Platform("Amiga", log), DataError);
    // Platform names are matched with their case.
    EXPECT_THROW(Platform("pc", log), DataError);
}

TEST(Platform, ProfileFileOverridesBuiltInValues) {
    TempDir dir;
    dir.write("platforms.json", R"({"iPhone4": {"screenWidth": 960, "hands": 1}})");
    DataIndex index(dir.path().string());
    EventLog log;
    Platform p("iPhone4", log, &index);
    EXPECT_EQ(p.screenWidth(), 960);
    EXPECT_EQ(p.hands(), 1);
    // A field the file leaves out keeps its built-in value, so an entry may list just what
    // differs.
    EXPECT_EQ(p.scaleFactor(), Platform::builtInProfile("iPhone4").scaleFactor);
    Platform pc("PC", log, &index);  // not in the file: built-in values
    EXPECT_EQ(pc.screenWidth(), Platform::builtInProfile("PC").screenWidth);

    // In turn a wrong type, an unknown field, an unknown platform, a scale of zero and broken
    // JSON. The "Toaster" row fails although iPhone4 is being built, so entries of other platforms
    // are checked too.
    for (const char* bad : {R"({"iPhone4": {"screenWidth": "wide"}})", R"({"iPhone4": {"colour": 1}})",
                            R"({"Toaster": {}})", R"({"iPhone4": {"scaleFactor": 0}})", "{"}) {
        SCOPED_TRACE(bad);
        std::string path = dir.write("platforms.json", bad);
        try {
            // The index is older than the rewritten file, yet the new content counts: the file is
            // read anew for each platform.
            Platform q("iPhone4", log, &index);
            FAIL() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(Platform, AchievementsAreRecordedOncePerId) {
    EventLog log;
    Platform p("PC", log);
    EXPECT_TRUE(p.unlockAchievement("ACHIEVEMENT_BUNNY_KILLER"));
    // A repeated unlock returns false and adds neither an entry nor a log line.
    EXPECT_FALSE(p.unlockAchievement("ACHIEVEMENT_BUNNY_KILLER"));
    EXPECT_TRUE(p.unlockAchievement("ACHIEVEMENT_OTHER"));
    EXPECT_EQ(p.unlockedAchievements(), (std::vector<std::string>{"ACHIEVEMENT_BUNNY_KILLER", "ACHIEVEMENT_OTHER"}));
    EXPECT_EQ(log.texts("achievement"),
              (std::vector<std::string>{"unlocked ACHIEVEMENT_BUNNY_KILLER", "unlocked ACHIEVEMENT_OTHER"}));
    p.requestStoreReview();
    p.showAlert("Sign in", "No network");
    EXPECT_EQ(p.storeReviewRequests(), 1);
    ASSERT_EQ(p.alerts().size(), 1u);
    EXPECT_EQ(log.texts("platform"), (std::vector<std::string>{"store review prompt", "alert Sign in: No network"}));
    p.setDeviceTime(1700000000);
    EXPECT_EQ(p.deviceTime(), 1700000000);
}

TEST(TimeManager, FramesAddScaledTime) {
    TimeManager t(30);
    EXPECT_EQ(t.getFrameTimeInSeconds(), 0);
    t.advance();
    EXPECT_DOUBLE_EQ(t.getFrameTimeInSeconds(), 1.0 / 30);
    // The scale applies to the frames that follow: 0.5 * 1/30 = 1/60.
    t.setTimeScale(0.5);
    t.advance();
    EXPECT_DOUBLE_EQ(t.getFrameTimeInSeconds(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(t.getRunningTimeInSeconds(), 1.0 / 30 + 1.0 / 60);
    t.setTimeScale(0);
    // At scale 0 the frame is still counted but adds no time.
    t.advance();
    EXPECT_EQ(t.getFrameTimeInSeconds(), 0);
    t.setTimeScale(1);
    // Replaces the 1/30 given at the start as the length of a frame.
    t.setFrameTime(0.25);
    t.advance();
    EXPECT_DOUBLE_EQ(t.getRunningTimeInSeconds(), 1.0 / 30 + 1.0 / 60 + 0.25);
    // Clears only the time of the last frame; the running time and the frame count go on.
    t.reset();
    EXPECT_EQ(t.getFrameTimeInSeconds(), 0);
    EXPECT_DOUBLE_EQ(t.getRunningTimeInSeconds(), 1.0 / 30 + 1.0 / 60 + 0.25);
    EXPECT_EQ(t.frames(), 4u);
    EXPECT_THROW(t.setTimeScale(-1), AssertionFailure);
    EXPECT_THROW(TimeManager(0), GameError);
}
