// The title screen as the game plays it: the pages by tilt, the record, the
// fade-in of a launch's first and later titles, the bonus button, the
// progress bar, the social button and its panel, and where Play leads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Config.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Social.h"
#include "game/SceneRig.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/story/TwitterLogin.h"
#include "scenes/titlescreen/TitleProgress.h"
#include "scenes/titlescreen/TitleScreen.h"

namespace {

using lyrecast::TitleScreen;
using zorv::Value;

struct Title : scenerig::SceneRig {
    TitleScreen& title() { return lyrecast::titleScreen(rt()); }
    lyrecast::TitleProgress& bar() { return title().progress(); }
    zorv::Spinner& record() { return title().record(); }

    void load() {
        engine->loadScene(lyrecast::kTitleScreenScene);
        frames(1);
    }
    // Through the intro to its second stage.
    void intro() { run(2.2); }
    // A screen-space entity's place as a screen point.
    zorv::Vector3 screenOf(const std::string& name) {
        const zorv::Vector3 p = scene().get(name).worldPosition();
        const zorv::Platform& pf = engine->platform();
        return {p.x + pf.screenWidth() / 2.0, pf.screenHeight() / 2.0 - p.y, 0};
    }
    void press(const std::string& name) { engine->input().press(0, screenOf(name)); }
    void release(const std::string& name) { engine->input().release(0, screenOf(name)); }
    void tapUi(const std::string& name) {
        press(name);
        frames(1);
        release(name);
        frames(1);
    }
    void tilt(double degrees) {
        engine->input().tilt(degrees);
        frames(2);
    }
    void toSideA() {
        intro();
        tilt(0);
        run(1);
    }
    void setProgress(const std::vector<std::string>& ids, int lastSeen) {
        Value list = Value::table();
        for (const auto& id : ids) list.asTable().push(Value(id));
        engine->persistence().common().set("achievements", list);
        engine->persistence().common().set("titlePercentage", Value(static_cast<double>(lastSeen)));
    }
};

struct TiltCase {
    std::vector<double> angles;
    int page;
};

TEST_F(Title, ThePagesFollowTheTiltBandsOnceTheIntroIsDone) {
    const TiltCase cases[] = {
        {{0}, 2},         {{359}, 2},      {{15}, 1},           {{345}, 1},     {{0, 270}, 1},
        {{0, 255}, 2},    {{0, 285}, 2},   {{0, 180}, 2},       {{0, 270, 90}, 1}, {{0, 270, 10}, 2},
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.angles));
        relaunch();
        load();
        intro();
        for (double a : c.angles) tilt(a);
        EXPECT_EQ(title().tiltState(), c.page);
    }
}

TEST_F(Title, NoTiltCountsBeforeTheIntrosSecondStageAndTheNextReadingDoes) {
    load();
    tilt(0);
    EXPECT_FALSE(title().introComplete());
    EXPECT_EQ(title().tiltState(), 1);
    intro();  // the device still lies in the side-A band
    EXPECT_TRUE(title().introComplete());
    EXPECT_EQ(title().tiltState(), 2);
    EXPECT_EQ(engine->audio().getParameter(lyrecast::kTitleMusicParam), 1);
    EXPECT_EQ(logTexts("sound", "play QOV/Lyrecast/Select").size(), 1u);
}

TEST_F(Title, TheRecordStopsWhenHeldStillAfterSpinningAndTheShadowStartsItAgain) {
    load();
    intro();
    run(1);  // up to its base speed
    EXPECT_TRUE(title().fastSpin());
    press("VinylRecord");
    frames(2);  // held still: speed 0
    EXPECT_FALSE(title().fastSpin());
    EXPECT_FALSE(record().playerInteraction());
    EXPECT_EQ(engine->audio().getMusicVolume(), 0);
    EXPECT_FALSE(logTexts("sound", "play QOV/record/recordStops").empty());
    EXPECT_TRUE(static_cast<bool>(scene().get("RecordShadow").onClick));
    release("VinylRecord");
    run(1);
    EXPECT_DOUBLE_EQ(record().spinSpeed(), 0);  // it stays stopped
    tapUi("RecordShadow");
    EXPECT_TRUE(record().playerInteraction());
    EXPECT_EQ(engine->audio().getMusicVolume(), 1);
    EXPECT_FALSE(logTexts("sound", "play QOV/record/recordStarts").empty());
    EXPECT_FALSE(static_cast<bool>(scene().get("RecordShadow").onClick));
    run(1);
    EXPECT_DOUBLE_EQ(record().spinSpeed(), lyrecast::kRecordSpeed);
}

TEST_F(Title, AFastRecordTurnedByTheFingerPlaysTheDragSoundEveryHalfSecond) {
    load();
    intro();
    run(1);
    const zorv::Vector3 centre = screenOf("VinylRecord");
    auto around = [&](double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180;
        return centre + zorv::Vector3{60 * std::cos(r), -60 * std::sin(r), 0};
    };
    engine->input().press(0, around(0));
    frames(1);
    // Turned 10 degrees a frame, 300 degrees a second: fast, so it never stops.
    for (int i = 1; i <= 35; ++i) {
        engine->input().move(0, around(10.0 * i));
        frames(1);
    }
    EXPECT_TRUE(record().isHeld());
    EXPECT_TRUE(title().fastSpin());
    EXPECT_EQ(logTexts("sound", "play QOV/record/recordDrag").size(), 2u);  // at 0.5 s and 1.0 s
    engine->input().release(0, around(350));
    run(2);
    EXPECT_EQ(logTexts("sound", "play QOV/record/recordDrag").size(), 2u);
}

TEST_F(Title, TheStartOverPromptWindsTheRecordDownAndYesWipesTheSaveButTheSettings) {
    engine->persistence().common().set("userLanguage", Value(std::string("German")));
    engine->persistence().common().set("userMusicVolume", Value(70.0));
    setProgress({"START_THE_GAME", "GOT_BLUE_TRIGON"}, 8);
    engine->persistence().common().set("stars", Value(3.0));
    load();
    toSideA();
    tapUi("StopSideA");
    EXPECT_FALSE(static_cast<bool>(scene().get("StopSideA").onClickUp));
    run(1);
    EXPECT_FALSE(record().playerInteraction());  // wound down and stopped
    EXPECT_EQ(engine->audio().getMusicVolume(), 0);
    tapUi("StopYes");
    EXPECT_TRUE(engine->log().contains("save", "save deleted"));
    EXPECT_FALSE(title().doLoad());
    Value common = engine->persistence().common();
    EXPECT_EQ(common.get("userLanguage").stringOr(""), "German");
    EXPECT_EQ(common.get("userMusicVolume").numberOr(0), 70);
    EXPECT_TRUE(common.get("stars").isNil());
    EXPECT_EQ(lyrecast::ProgressAchievements::of(rt())->getPercentage(), 0);
    EXPECT_FALSE(static_cast<bool>(scene().get("StopSideA").onClickUp));  // until a tilt to the main page
    run(2);
    // The bar counts down from what it showed to 0 and hides.
    EXPECT_EQ(*bar().percentCurr(), -1);
    EXPECT_EQ(scene().get("StartProgressBG").getText(), "0%");
    tilt(270);
    EXPECT_TRUE(static_cast<bool>(scene().get("StopSideA").onClickUp));
    tilt(0);
    tapUi("PlaySideA");
    run(2);
    EXPECT_TRUE(engine->log().contains("scene", "switch titlescreen -> archetype"));
    EXPECT_EQ(lyrecast::ProgressAchievements::of(rt())->unlocked(), std::vector<std::string>{"START_THE_GAME"});
}

TEST_F(Title, NoClosesThePromptAndLeavesTheRecordStopped) {
    load();
    toSideA();
    tapUi("StopSideA");
    run(1);
    tapUi("StopNo");
    run(1);
    EXPECT_TRUE(static_cast<bool>(scene().get("StopSideA").onClickUp));
    EXPECT_FALSE(static_cast<bool>(scene().get("StopYes").onClickUp));
    EXPECT_FALSE(record().playerInteraction());
    EXPECT_EQ(engine->audio().getMusicVolume(), 0);
}

TEST_F(Title, OnlyALaterTitleOfTheLaunchFadesIn) {
    engine->persistence().common().set("transitionColour", Value(std::string("Black")));
    load();
    run(1);
    EXPECT_TRUE(logTexts("fade", "cover").empty());
    engine->switchScene("archetype");
    frames(2);
    const std::size_t covers = logTexts("fade", "cover").size();  // the stage's own fade-in
    engine->switchScene(lyrecast::kTitleScreenScene);
    frames(2);
    EXPECT_EQ(logTexts("fade", "cover").size(), covers + 1);
    EXPECT_EQ(logTexts("fade", "cover").back(), "cover Black");
}

struct BonusCase {
    double state;
    bool unlockWell;
    bool armed;
};

TEST_F(Title, TheBonusButtonIsArmedByTheWellsNotificationAndActsOnceWhenShown) {
    const BonusCase cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {0, true, true}};
    for (const BonusCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.unlockWell ? " unlockWell" : ""));
        if (c.unlockWell) {
            const std::string cfg = testing::TempDir() + "/unlockwell.json";
            FILE* f = std::fopen(cfg.c_str(), "w");
            std::fputs(R"({"unlockWell": "true"})", f);
            std::fclose(f);
            relaunch("PC", cfg);
        } else {
            relaunch();
        }
        Value data = Value::table();
        data.set("UnwellWell", Value::table());
        data.get("UnwellWell").set("notificationState", Value(c.state));
        engine->persistence().common().set("Quest_Data", data);
        load();
        EXPECT_EQ(title().activateMoarButton(), c.armed);
        EXPECT_EQ(static_cast<bool>(scene().get("mysteryInfo").onClickUp), c.armed);
        if (!c.armed) continue;
        scene().get("mysteryInfo").setAlpha(0.5);
        tapUi("mysteryInfo");
        EXPECT_TRUE(logTexts("sound", "play QOV/Lyrecast/GourdTapped1").empty());
        scene().get("mysteryInfo").setAlpha(1);
        tapUi("mysteryInfo");
        tapUi("mysteryInfo");
        EXPECT_EQ(logTexts("sound", "play QOV/Lyrecast/GourdTapped1").size(), 1u);
        run(1.5);
        EXPECT_TRUE(engine->log().contains("fade", "fade to comicszone through Black"));
    }
}

TEST_F(Title, TheBarCountsFromTheLastSeenToTheCurrentPercentage) {
    // 1 + 7 + 7 + 1 = 16 percent, last seen 10.
    setProgress({"START_THE_GAME", "GOT_BLUE_TRIGON", "GOT_PINK_TRIGON", "KILLED_GHOUL_NO_CHEATS"}, 10);
    load();
    intro();
    tilt(0);
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) {
        const std::string t = scene().get("StartProgressBG").getText();
        if (shown.empty() || shown.back() != t) shown.push_back(t);
        frames(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"11%", "12%", "13%", "14%", "15%", "16%"}));
    EXPECT_EQ(engine->persistence().common().get("titlePercentage").numberOr(0), 16);
    run(1);
    const Value offset = zorv::actionElement(scene().cutscenes().action("needlePB"), "offset").params.get("followOffset");
    EXPECT_NEAR(zorv::vectorFromValue(offset, "needle").y, -29 + 41 * 0.16, 1e-9);
    const double length = scene().get("StartProgressBG").getPosition().y - scene().get("EndProgressBG").getPosition().y;
    EXPECT_NEAR(scene().get("Progress").getScale().x, length * 16 / 400, 1e-9);
    EXPECT_TRUE(logTexts("sound", "play QOV/UI/progressBar").size() == 1);
}

TEST_F(Title, AtNoProgressTheBarIsNotDrawnAndBelowTheLastSeenItIsDrawnAtOnce) {
    setProgress({}, 10);
    load();
    toSideA();
    EXPECT_FALSE(bar().percentCurr().has_value());
    EXPECT_EQ(engine->persistence().common().get("titlePercentage").numberOr(-1), 10);
    EXPECT_GT(scene().get("tweet").getAlpha(), 0.99);  // the social button came in at once

    relaunch();
    setProgress({"START_THE_GAME"}, 10);
    load();
    toSideA();
    EXPECT_EQ(*bar().percentCurr(), 1);
    EXPECT_EQ(scene().get("StartProgressBG").getText(), "1%");
}

TEST_F(Title, TheSocialButtonSlidesInThenOpensThePanelWhichDisablesTheMenu) {
    setProgress({}, 0);
    load();
    intro();
    tilt(0);
    frames(3);
    ASSERT_LT(scene().get("tweet").getAlpha(), 1);
    tapUi("tweet");  // still fading in
    EXPECT_TRUE(logTexts("sound", "play QOV/UI/tweetThisButtonAppears").empty());
    run(1);
    tapUi("tweet");  // resting: it only slides in
    EXPECT_EQ(logTexts("sound", "play QOV/UI/tweetThisButtonAppears").size(), 1u);
    EXPECT_EQ(bar().panel(), nullptr);
    run(0.5);
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        if (std::fabs(scene().get("tweet").getPosition().y) > 0.5) {
            tapUi("tweet");
            run(0.5);
        }
        tapUi("tweet");
        ASSERT_NE(bar().panel(), nullptr);
        EXPECT_FALSE(static_cast<bool>(scene().get("PlaySideA").onClickUp));
        EXPECT_FALSE(static_cast<bool>(scene().get("SettingsSideA").onClickUp));
        EXPECT_EQ(scene().get("SettingsSideA").getAlpha(), 0);
        EXPECT_FALSE(record().playerInteraction());
        run(1);
        bar().panel()->stop();
        run(1);
        EXPECT_TRUE(static_cast<bool>(scene().get("PlaySideA").onClickUp));
        EXPECT_EQ(scene().get("SettingsSideA").getAlpha(), 1);
        EXPECT_TRUE(record().playerInteraction());
        // The kept panel calls back through one listener, however often it opened.
        EXPECT_TRUE(bar().panel()->onDone.holdsRoutine());
    }
    EXPECT_EQ(logTexts("sound", "play QOV/Gourd/pressTweetThisButton").size(), 3u);
}

TEST_F(Title, WithoutASocialServiceTheButtonNeverShows) {
    // The game's data with a PC that has no social service.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("title_nosocial_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(LYRECAST_DATA_DIR))
        if (entry.path().filename() != "platforms.json") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    {
        std::ofstream(dir / "platforms.json") << R"({"PC": {"screenWidth": 1024, "screenHeight": 768, "deviceWidth": 1280,
            "deviceHeight": 960, "widthAdjust": 0, "heightAdjust": 0, "scaleFactor": 1, "touch": false, "hands": 0,
            "twitter": false}})";
    }
    zorv::EngineOptions o;
    o.dataDir = dir.string();
    o.fps = kFps;
    engine = std::make_unique<zorv::Engine>(o);
    engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    ASSERT_FALSE(engine->social().useTwitter());
    load();
    toSideA();
    run(2);
    EXPECT_EQ(scene().get("tweet").getAlpha(), 0);
    EXPECT_FALSE(static_cast<bool>(scene().get("tweet").onClickUp));
    tapUi("tweet");
    EXPECT_TRUE(logTexts("sound", "play QOV/UI/tweetThisButtonAppears").empty());
    engine.reset();
    fs::remove_all(dir);
}

struct ResumeCase {
    const char* scene;
    bool musicGoesOn;
};

TEST_F(Title, PlayResumesTheSavedSceneKeepingTheMusicOnlyIntoTheStage) {
    const ResumeCase cases[] = {{"archetype", true}, {"fixtureexita", false}};
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.scene);
        relaunch();
        engine->persistence().engineBranch().set("theScene", Value(std::string(c.scene)));
        load();
        intro();
        run(6);  // the title music has begun
        tilt(0);
        tapUi("PlaySideA");
        run(0.6);
        EXPECT_TRUE(engine->log().contains("scene", std::string("switch titlescreen -> ") + c.scene));
        EXPECT_TRUE(engine->log().contains("scene", std::string("loading ") + c.scene + " for at least 1 s"));
        run(1.2);
        EXPECT_EQ(engine->sceneName(), c.scene);
        // The stage begins its own cue over the title's, which the switch did not stop.
        EXPECT_EQ(engine->log().contains("music", std::string("stop ") + lyrecast::kTitleCue), !c.musicGoesOn);
        EXPECT_TRUE(logTexts("log", "Achievement Unlocked: START_THE_GAME").empty());
    }
}

// The title's routines live in the entities, the timer and the threads, which
// may hold them after the title has gone: then they do nothing.
TEST_F(Title, ItsRoutinesHeldPastTheSceneDoNothing) {
    load();
    toSideA();
    const zorv::Fn<void()> play = scene().get("PlaySideA").onClickUp.routine();
    const zorv::Fn<void()> settings = scene().get("SettingsSideA").onClickUp.routine();
    const zorv::Fn<void(double)> spin = record().onSpinSpeed.routine();
    ASSERT_TRUE(play && settings && spin);
    engine->loadScene("fixtureexita");
    frames(2);
    const std::size_t before = engine->log().lines().size();
    play();
    settings();
    spin(10);
    EXPECT_EQ(engine->log().lines().size(), before);
    run(2);  // no fade to another scene was begun
    EXPECT_EQ(engine->sceneName(), "fixtureexita");
}

}  // namespace
