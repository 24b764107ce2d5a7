// What the engine offers a launch's front end: a switch with a minimum load
// time, scenes that are never resumed, the start-up scene, the player's saved
// sound settings and language, deleting the save and the build number.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Audio.h"
#include "Config.h"
#include "Engine.h"
#include "Errors.h"
#include "Files.h"
#include "Input.h"
#include "Persistence.h"
#include "Scene.h"
#include "TempDir.h"
#include "Text.h"
#include "Time.h"
#include "Value.h"

namespace zorv {
namespace {

// Fixture for a launch: a data directory with a start-up scene, a menu and two game scenes, and a
// save path that all engines of one test share. Building a second engine on that path stands for a
// relaunch.
class Launch : public ::testing::Test {
protected:
    Launch() {
        // Only start and menu carry "resumable": false; the game scenes leave the flag out, which
        // counts as resumable. startUp additionally keeps start from being reported as the scene
        // left.
        dir.write("scenes/start.json", R"({"entities": [], "data": {"resumable": false, "startUp": true}})");
        dir.write("scenes/menu.json", R"({"entities": [], "data": {"resumable": false}})");
        // meadow begins the cue Hum and cabin names no music, so a switch from one to the other
        // has a playing cue to measure.
        dir.write("scenes/meadow.json", R"({"entities": [], "music": "Hum"})");
        dir.write("scenes/cabin.json", R"({"entities": []})");
        dir.write("music/cues.json", R"({"Hum": {"beatsPerBar": 4, "tempo": 60, "bars": 8, "loop": true, "segments": []}})");
        dir.write("text/en.json", R"({"strings": {"HELLO": "Hello"}})");
        dir.write("text/ja.json", R"({"strings": {"HELLO": "Konnichiwa"}})");
        savePath = dir.file("save.json");
    }
    // At 10 fps a frame lasts 0.1 s, the step behind the times expected in the tests. An empty
    // config leaves configPath unset. A test that needs an existing save must write it before
    // calling this, because the engine takes it up at construction.
    std::unique_ptr<Engine> make(const std::string& config = "") {
        EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = 10;
        o.savePath = savePath;
        if (!config.empty()) o.configPath = dir.write("config.json", config);
        return std::make_unique<Engine>(o);
    }
    // Counts exact matches on one channel, for messages that must appear once however often their
    // cause is repeated.
    int count(Engine& e, const std::string& channel, const std::string& text) const {
        int n = 0;
        for (const std::string& t : e.log().texts(channel)) n += t == text;
        return n;
    }

    testutil::TempDir dir;
    std::string savePath;
};

TEST_F(Launch, ASwitchWithAMinimumLoadTimeWaitsWithNoSceneWhileMusicAndInputRun) {
    auto e = make();
    e->loadScene("meadow");
    // Asked for at 0 s with a minimum of 1.0 s. The first frame ends at 0.1 s and drops meadow,
    // which leaves the 0.9 s named in the log.
    e->switchScene("cabin", false, 1.0);
    e->frame();
    EXPECT_TRUE(e->log().contains("scene", "switch meadow -> cabin"));
    EXPECT_TRUE(e->log().contains("scene", "loading cabin for at least 0.9 s"));
    EXPECT_EQ(e->scene(), nullptr);
    EXPECT_TRUE(e->isLoading());
    EXPECT_TRUE(e->hasPendingSwitch());
    const double cueBefore = e->audio().cueTime();
    e->input().tilt(90);  // input is still taken while nothing runs
    // 0.1 + 0.7 = 0.8 s is still short of the minimum. The further 0.2 s below reach 1.0 s, and
    // cabin is loaded there.
    e->runFor(0.7);
    EXPECT_EQ(e->scene(), nullptr);
    EXPECT_GT(e->audio().cueTime(), cueBefore);
    EXPECT_FALSE(e->log().contains("scene", "load cabin"));
    e->runFor(0.2);
    ASSERT_NE(e->scene(), nullptr);
    EXPECT_EQ(e->sceneName(), "cabin");
    EXPECT_EQ(e->lastSceneName(), "meadow");
    EXPECT_FALSE(e->isLoading());
    // The request came before the first frame, at 0 s of running time.
    const auto& lines = e->log().lines();
    // The count guards the loop: without a single load line the time check inside it would never
    // run, and the test would pass on nothing.
    int loads = 0;
    for (const auto& l : lines) {
        if (l.channel != "scene" || l.text != "load cabin") continue;
        ++loads;
        EXPECT_NEAR(l.time, 1.0, 1e-9);
    }
    EXPECT_EQ(loads, 1);
}

TEST_F(Launch, TheAbsoluteClockRunsThroughScaleThePauseAndSceneSwitches) {
    auto e = make();
    e->loadScene("meadow");
    e->runFor(1.0);
    EXPECT_NEAR(e->getAbsoluteTimeInSeconds(), 1.0, 1e-9);
    e->time().setTimeScale(0.5);
    e->runFor(1.0);  // one second of frames, half a second of game time
    EXPECT_NEAR(e->getAbsoluteTimeInSeconds(), 2.0, 1e-9);
    e->setLuaGamePaused(true);
    e->time().setTimeScale(0);
    for (int i = 0; i < 10; ++i) e->frame();
    EXPECT_NEAR(e->getAbsoluteTimeInSeconds(), 3.0, 1e-9);
    e->setLuaGamePaused(false);
    e->time().setTimeScale(1);
    e->switchScene("cabin", false, 0.5);
    e->runFor(1.0);
    ASSERT_EQ(e->sceneName(), "cabin");
    EXPECT_NEAR(e->getAbsoluteTimeInSeconds(), 4.0, 1e-9);
}

// A slowed game slows its timers and walkers, not its songs: the music clock
// goes by the unscaled frames, and only a pause of the music holds it.
TEST_F(Launch, TheMusicKeepsItsPaceUnderASlowedGame) {
    auto e = make();
    MusicCue song;
    song.name = "Slow";
    song.bars = 100;
    e->audio().addCue(song);
    e->loadScene("meadow");
    e->audio().beginMusicCue("Slow");
    // Four seconds of frames at scale 0.75 make 4.0 * 0.75 = 3.0 s of game time, while the cue
    // moves on by the full 4.0 s.
    e->time().setTimeScale(0.75);
    const double gameStart = e->time().getRunningTimeInSeconds();
    e->runFor(4.0);
    EXPECT_NEAR(e->audio().cueTime(), 4.0, 1e-6);
    EXPECT_NEAR(e->time().getRunningTimeInSeconds() - gameStart, 3.0, 1e-6);
    // Frames run for another second, yet the cue must stay at 4.0 s, since pausing the music is
    // what stops its clock.
    e->audio().pauseMusic();
    e->runFor(1.0);
    EXPECT_NEAR(e->audio().cueTime(), 4.0, 1e-6);
}

TEST_F(Launch, ASwitchWithoutALoadTimeLoadsAtTheEndOfItsFrame) {
    auto e = make();
    e->loadScene("meadow");
    // With the load time left out there is no gap without a scene: cabin is up when frame()
    // returns, and no waiting line is logged. A negative time, as tried below, fails at the
    // request itself.
    e->switchScene("cabin");
    e->frame();
    EXPECT_EQ(e->sceneName(), "cabin");
    EXPECT_FALSE(e->log().contains("scene", "loading cabin for at least 0 s"));
    EXPECT_THROW(e->switchScene("meadow", false, -1), AssertionFailure);
}

TEST_F(Launch, ScenesMarkedNotResumableAreNeverRecordedNorResumed) {
    auto e = make();
    e->loadScene("meadow");
    EXPECT_EQ(e->persistence().engineBranch().get("theScene").stringOr(""), "meadow");
    // Loading menu leaves theScene at meadow, so visiting the menu does not cost the player the
    // place to resume in.
    e->loadScene("menu");
    EXPECT_EQ(e->persistence().engineBranch().get("theScene").stringOr(""), "meadow");
    EXPECT_EQ(e->resumeScene(), "meadow");
    EXPECT_FALSE(e->isResumable("menu"));
    EXPECT_TRUE(e->isResumable("cabin"));
    // An older save that names a front-end scene resumes nothing.
    e->persistence().engineBranch().set("theScene", Value(std::string("menu")));
    EXPECT_EQ(e->resumeScene(), "");
    // A scene the data does not know is handed back as it is.
    e->persistence().engineBranch().set("theScene", Value(std::string("oldvalley")));
    EXPECT_EQ(e->resumeScene(), "oldvalley");
}

// The start-up scene leaves no trace: menu sees an empty last scene, just as start did. menu is
// not resumable either, but it lacks the startUp flag and is therefore reported to meadow.
TEST_F(Launch, TheSceneAfterTheStartUpSceneIsTheLaunchsFirst) {
    auto e = make();
    e->loadScene("start");
    EXPECT_EQ(e->lastSceneName(), "");
    e->loadScene("menu");
    EXPECT_EQ(e->lastSceneName(), "");
    e->loadScene("meadow");
    EXPECT_EQ(e->lastSceneName(), "menu");
}

struct VolumeCase {
    const char* json;  // the saved value
    // The volume expected from savedSound(), as a factor from 0 to 1.
    double read;
    bool named;  // named on the log
};

// A whole number from 0 to 100 reads as a percentage, so 70 gives 0.7. A number outside that
// range, a fraction or a string reads as full volume and is named on the log. null counts as not
// set and reads as 1 without a message.
TEST_F(Launch, SavedVolumesReadAsTheTitleReadsThem) {
    const VolumeCase cases[] = {
        {"null", 1, false}, {"0", 0, false}, {"70", 0.7, false}, {"100", 1, false},
        {"150", 1, true},   {"-10", 1, true}, {"55.5", 1, true}, {"\"loud\"", 1, true},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.json);
        // The case is spliced in as raw JSON text, so "loud" keeps its quotes and arrives as a
        // string, and null arrives as null.
        writeFileAtomically(savePath, std::string(R"({"version": 1, "common": {"userMusicVolume": )") + c.json + "}}");
        auto e = make();
        const std::string before = e->persistence().common().get("userMusicVolume").toString();
        EXPECT_DOUBLE_EQ(e->savedSound().music, c.read);
        // A second read, so that the count below tells one message per launch from one message per
        // read.
        e->savedSound();
        int named = 0;
        for (const std::string& t : e->log().texts("log")) named += t.find("userMusicVolume") != std::string::npos;
        EXPECT_EQ(named, c.named ? 1 : 0);  // once a launch
        EXPECT_DOUBLE_EQ(e->savedSound().effects, 1);
        EXPECT_EQ(e->persistence().common().get("userMusicVolume").toString(), before);  // not rewritten
    }
}

// The language name and its texts are tracked apart: German stays the language although its
// strings come from English, whereas an unknown name falls back to English in both.
TEST_F(Launch, LanguagesGoByNameAndAMissingOneReadsEnglish) {
    auto e = make();
    EXPECT_EQ(e->getLanguage(), "English");
    e->changeLanguage("Japanese");
    EXPECT_EQ(e->getLanguage(), "Japanese");
    EXPECT_EQ(e->locale().getString("HELLO"), "Konnichiwa");
    e->changeLanguage("German");  // known, but the data has no German texts
    EXPECT_EQ(e->getLanguage(), "German");
    EXPECT_EQ(e->locale().getString("HELLO"), "Hello");
    e->changeLanguage("German");
    EXPECT_EQ(count(*e, "log", "no texts for German: reading English"), 1);
    e->changeLanguage("Klingon");
    EXPECT_EQ(e->getLanguage(), "English");
    EXPECT_EQ(e->locale().getString("HELLO"), "Hello");
    EXPECT_EQ(count(*e, "log", "unknown language 'Klingon': reading English"), 1);
}

TEST_F(Launch, TheNextLoadRestoresTheSavedSoundWhenAsked) {
    writeFileAtomically(savePath, R"({"version": 1, "common": {"userLanguage": "Japanese", "userMusicVolume": 40,
                                      "userSFXVolume": 30, "userAmbianceVolume": 20}})");
    auto e = make();
    // The saved values are there from the start, but an ordinary load must not apply them:
    // language and music volume stay at their defaults.
    e->loadScene("meadow");
    EXPECT_EQ(e->getLanguage(), "English");
    EXPECT_DOUBLE_EQ(e->audio().userVolume(AudioDriver::Category::Music), 1);
    // The request serves one load. cabin applies the language and the three volumes, with 40 read
    // as 0.4, 30 as 0.3 and 20 as 0.2, and the flag is cleared again.
    e->setRestoreSoundOnNextScene(true);
    e->loadScene("cabin");
    EXPECT_FALSE(e->restoreSoundOnNextScene());
    EXPECT_EQ(e->getLanguage(), "Japanese");
    EXPECT_DOUBLE_EQ(e->audio().userVolume(AudioDriver::Category::Music), 0.4);
    EXPECT_DOUBLE_EQ(e->audio().userVolume(AudioDriver::Category::Effects), 0.3);
    EXPECT_DOUBLE_EQ(e->audio().userVolume(AudioDriver::Category::Ambiance), 0.2);
    EXPECT_TRUE(e->log().contains("sound", "user volume music 0.4"));
}

TEST_F(Launch, DeletingTheSaveEmptiesTheTreeAndTheFile) {
    writeFileAtomically(savePath, R"({"version": 1, "common": {"stars": 3}, "engine": {"theScene": "cabin"}})");
    auto e = make();
    e->deleteSave();
    EXPECT_TRUE(e->log().contains("save", "save deleted"));
    EXPECT_TRUE(e->persistence().common().get("stars").isNil());
    EXPECT_EQ(e->resumeScene(), "");
    // A second engine on the same path sees only what is on disk, which shows that the file was
    // emptied too and not just the tree in memory.
    auto again = make();
    EXPECT_TRUE(again->persistence().common().get("stars").isNil());
    EXPECT_EQ(again->resumeScene(), "");
}

TEST_F(Launch, TheBuildNumberComesFromTheConfigurationOrTheVersion) {
    EXPECT_EQ(make()->buildNumber(), kProjectVersion);
    EXPECT_EQ(make(R"({"buildnumber": "2.1 beta"})")->buildNumber(), "2.1 beta");
    // A whole number is taken as its digits. The fraction, boolean and array below stop the
    // construction of the engine, with an error that names the key.
    EXPECT_EQ(make(R"({"buildnumber": 417})")->buildNumber(), "417");
    for (const char* bad : {R"({"buildnumber": 4.5})", R"({"buildnumber": true})", R"({"buildnumber": [1]})"}) {
        SCOPED_TRACE(bad);
        try {
            make(bad);
            FAIL() << "a bad build number was taken";
        } catch (const DataError& err) {
            EXPECT_NE(std::string(err.what()).find("buildnumber"), std::string::npos) << err.what();
        }
    }
}

TEST_F(Launch, ANamedCategoryVolumeIsKeptAndLogged) {
    auto e = make();
    EXPECT_DOUBLE_EQ(e->audio().categoryVolume("lyrecastDucking"), 1);
    e->audio().setCategoryVolume("lyrecastDucking", 0.25);
    EXPECT_DOUBLE_EQ(e->audio().categoryVolume("lyrecastDucking"), 0.25);
    // A value above 1 reads back as full volume, which is also what a name that was never set
    // gives in the first check.
    e->audio().setCategoryVolume("lyrecastDucking", 3);
    EXPECT_DOUBLE_EQ(e->audio().categoryVolume("lyrecastDucking"), 1);
    EXPECT_TRUE(e->log().contains("sound", "category volume lyrecastDucking 0.25"));
}

}  // namespace
}  // namespace zorv
