/*
 * Drives the pause menu inside a running engine and checks what it does to the clock, audio, hero,
 * camera and scene. Keys and taps go in through the engine's input, while recording callbacks
 * write hero and camera calls to one journal, so that their order can be compared. A test sets its
 * options first, then calls load(), which launches the game and hands back the manager's menu.
 * Opening and pausing are separate moments, so a test that needs the paused state steps frames
 * with waitForPause(). The last three tests follow the quit to the title screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/MessageBox.h"
#include "game/runtime/QuestFixture.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/QuitHandler.h"
#include "game/runtime/Runtime.h"

using namespace lyrecast;

namespace {

// The hero and camera as the pause menu sees them, writing what is done to a journal.
struct FakeHero {
    bool control = true;
    bool hasSword = false;
    bool drawn = false;
    bool locked = false;
};

struct PauseMenuFixture : questtest::QuestFixture {
    FakeHero hero;
    std::vector<std::string> calls;
    // Counts the passes of the tick routine, so a number that stays the same over a stretch of
    // frames shows that the timers stand still.
    int ticks = 0;
    TimerRoutine tick{[this] { ++ticks; }};
    bool withCamera = false;

    void SetUp() override {
        addRecordingQuest("UnwellWell");
        // The callbacks read the fixture's hero at the moment they are called, so changing its
        // flags later still reaches the menu. withCamera is read when prepare runs, so it has to
        // be set before load().
        prepare = [this](QuestManager& qm) {
            PauseHero h;
            h.userControl = zorv::Fn<bool()>([this] { return hero.control; });
            h.stopUserInteraction = zorv::Fn<void()>([this] { calls.push_back("hero stop"); });
            h.startUserInteraction = zorv::Fn<void()>([this] { calls.push_back("hero start"); });
            h.hasSword = zorv::Fn<bool()>([this] { return hero.hasSword; });
            h.swordDrawn = zorv::Fn<bool()>([this] { return hero.drawn; });
            h.lockSword = zorv::Fn<void(bool)>([this](bool on) {
                hero.locked = on;
                calls.push_back(on ? "sword lock" : "sword unlock");
            });
            qm.pauseHero = h;
            if (withCamera) {
                PauseCamera c;
                // The pointer belongs to the scene being prepared, so each launch looks the camera
                // up again.
                zorv::Camera* entity = &qm.runtime().scene().getAs<zorv::Camera>("Camera");
                c.stop = zorv::Fn<void()>([this] { calls.push_back("camera stop"); });
                c.start = zorv::Fn<void()>([this] { calls.push_back("camera start"); });
                c.startLyrecastMode = zorv::Fn<void()>([this] { calls.push_back("camera song mode"); });
                c.getEntity = zorv::Fn<zorv::Camera*()>([entity] { return entity; });
                qm.pauseCamera = c;
            }
        };
    }

    QuitHandler& load() {
        launch();
        saveQuestList({"Base", "UnwellWell"});
        engine->loadScene(kFixtureQuestScene);
        rt->timer().setTimer(tick, 0.1);
        EXPECT_NE(manager->pauseMenu(), nullptr);
        return *manager->pauseMenu();
    }

    // Runs frames until the menu has paused the game (at most two seconds).
    bool waitForPause(QuitHandler& menu) {
        for (int i = 0; i < 60 && !menu.gamePaused(); ++i) engine->frame();
        return menu.gamePaused();
    }

    // Presses and releases at the same point with no frame in between. The entity must exist in
    // the current scene, and the menu's buttons are found by their entity names.
    void tap(const std::string& entity) {
        const zorv::Vector3 p = engine->scene()->get(entity).worldPosition();
        const zorv::Platform& platform = engine->platform();
        // World positions count from the middle of the screen with y upwards, screen positions
        // from the top left with y downwards. On a 960 by 640 screen, (100, 50) becomes (580,
        // 270).
        const zorv::Vector3 screen{p.x + platform.screenWidth() / 2.0, platform.screenHeight() / 2.0 - p.y};
        // Converts x back through the engine to check the sum above. A failure leaves only this
        // helper, before the press is sent, and the calling test goes on.
        ASSERT_NEAR(engine->input().screenToScreenSpace(screen).x, p.x, 1e-9);
        engine->input().press(0, screen);
        engine->input().release(0, screen);
    }
};

}  // namespace

TEST_F(PauseMenuFixture, OpensPausesOnceFadedInAndResumesFromItsButtonAndTheKey) {
    QuitHandler& menu = load();
    // A scale other than 1 tells restoring the earlier value apart from simply setting it to
    // normal speed.
    engine->time().setTimeScale(0.5);
    engine->input().key("pause");
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.messageBox().text, "Quit to the title screen?");
    EXPECT_FALSE(engine->isLuaGamePaused()) << "the world runs on while the box fades in";
    ASSERT_TRUE(waitForPause(menu));
    EXPECT_TRUE(engine->isLuaGamePaused());
    EXPECT_EQ(engine->time().getTimeScale(), 0);
    EXPECT_TRUE(engine->audio().isMusicPaused());
    EXPECT_TRUE(engine->audio().areSfxPaused());
    // The timer is due every 0.1 seconds, so one second of frames would raise the count clearly if
    // the pause let timers through.
    const int frozen = ticks;
    engine->runFor(1.0);
    EXPECT_EQ(ticks, frozen) << "timers stop while paused";

    tap("MessageBox_Button_Left");  // No: touches still reach the box
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(engine->isLuaGamePaused());
    EXPECT_EQ(engine->time().getTimeScale(), 0.5) << "the time scale it had";
    EXPECT_FALSE(engine->audio().isMusicPaused());
    EXPECT_FALSE(engine->audio().areSfxPaused());
    engine->runFor(1.0);
    EXPECT_GT(ticks, frozen);

    // Again, closed by the key this time.
    engine->runFor(1.0);
    engine->input().key("esc");
    ASSERT_TRUE(waitForPause(menu));
    // Closing by key takes the same way as the No button, which the log line checked next shows.
    engine->input().key("pause");
    EXPECT_TRUE(logged("selecting no"));
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(engine->isLuaGamePaused());
    EXPECT_EQ(engine->time().getTimeScale(), 0.5);
    EXPECT_FALSE(menu.quitting());
}

// The menu stops whichever shadow the scene published as its fingerShadow (a
// battle set-up publishes its own), and starts it again when it closes; a
// scene without one is no trouble.
TEST_F(PauseMenuFixture, StopsAndRestartsTheScenesPublishedFingerShadow) {
    struct Shadow : FingerShadow {
        std::vector<std::string>& calls;
        explicit Shadow(std::vector<std::string>& c) : calls(c) {}
        void setControlMode(const std::string&) override {}
        void start() override { calls.push_back("shadow start"); }
        void stop() override { calls.push_back("shadow stop"); }
    };
    QuitHandler& menu = load();
    engine->input().key("pause");  // nothing published: nothing to stop
    engine->input().key("pause");
    EXPECT_FALSE(menu.isOpen());
    calls.clear();

    // The default hero has control and no sword, so the menu calls nothing on her and the journal
    // holds shadow entries alone.
    Shadow battle(calls);
    setFingerShadow(*rt, &battle);
    engine->input().key("pause");
    EXPECT_EQ(calls, std::vector<std::string>{"shadow stop"});
    engine->input().key("pause");
    EXPECT_EQ(calls, (std::vector<std::string>{"shadow stop", "shadow start"}));
    // The shadow is a local variable and the runtime outlives it, so it is withdrawn before it
    // goes out of scope.
    setFingerShadow(*rt, nullptr);
}

// The box opens at once but the pause waits for the fade, so a close in between has to cancel the
// pause that is still due. The two seconds run afterwards are as long as waitForPause() allows,
// enough for a leftover pause to show.
TEST_F(PauseMenuFixture, SecondPressWhileFadingInClosesAndNeverPauses) {
    QuitHandler& menu = load();
    engine->input().key("pause");
    engine->frame();
    engine->input().key("pause");
    EXPECT_FALSE(menu.isOpen());
    engine->runFor(2.0);
    EXPECT_FALSE(menu.gamePaused());
    EXPECT_FALSE(engine->isLuaGamePaused());
    EXPECT_EQ(engine->time().getTimeScale(), 1);
}

TEST_F(PauseMenuFixture, WhatTheMenuTakesFromTheHeroAndTheCamera) {
    struct Case {
        std::string what;
        // The rows below fill these by position: control, song mode, has a sword, sword drawn, and
        // whether the menu opens.
        bool control, song, sword, drawn;
        bool opens;
        std::vector<std::string> onOpen, onClose;
    };
    // A hero without control keeps the menu shut unless her sword is drawn or song mode is on.
    // With a sheathed sword the menu also stops the camera, and the hero too if she had control.
    // Closing undoes just what opening did, with the sword unlocked last; song mode is started
    // again after the camera.
    const std::vector<Case> cases = {
        {"control, no sword", true, false, false, false, true, {}, {}},
        {"busy, no sword", false, false, false, false, false, {}, {}},
        {"busy, sword drawn", false, false, true, true, true, {"sword lock"}, {"sword unlock"}},
        {"control, sword sheathed",
         true,
         false,
         true,
         false,
         true,
         {"sword lock", "hero stop", "camera stop"},
         {"hero start", "camera start", "sword unlock"}},
        {"song mode, sword sheathed",
         false,
         true,
         true,
         false,
         true,
         {"sword lock", "camera stop"},
         {"camera start", "camera song mode", "sword unlock"}},
    };
    withCamera = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero = FakeHero{c.control, c.sword, c.drawn, false};
        calls.clear();
        QuitHandler& menu = load();
        // Song mode hangs on the runtime of this launch, so it can only be set after load().
        if (c.song) LyrecastMode::of(*rt)->setIsInLyrecastMode(true);
        engine->input().key("pause");
        EXPECT_EQ(menu.isOpen(), c.opens);
        EXPECT_EQ(calls, c.onOpen);
        if (!c.opens) continue;
        EXPECT_EQ(hero.locked, c.sword);
        ASSERT_TRUE(waitForPause(menu));
        // Drops the entries made on opening, so that onClose is compared with the closing calls
        // alone.
        calls.clear();
        menu.messageBox().selectNo();
        EXPECT_EQ(calls, c.onClose);
        EXPECT_FALSE(hero.locked);
        EXPECT_FALSE(engine->isLuaGamePaused());
    }
}

TEST_F(PauseMenuFixture, YesQuitsToTheTitleScreenThroughWhite) {
    withCamera = true;
    QuitHandler& menu = load();
    // The saved game holds another colour, which the reload reads back.
    engine->persistence().common().set(kTransitionColourKey, "Black");
    engine->persistence().save();
    engine->input().key("pause");
    ASSERT_TRUE(waitForPause(menu));
    tap("MessageBox_Button_Right");  // Yes
    EXPECT_TRUE(menu.quitting());
    EXPECT_FALSE(engine->isLuaGamePaused()) << "the game runs again while the quit plays";
    EXPECT_FALSE(engine->audio().playingEvents(kQuitSound).empty());
    EXPECT_TRUE(engine->audio().isMusicFading() || !engine->audio().isMusicPlaying());
    // Opening records nothing for a hero without a sword, as the first row of the table above
    // shows, so this camera stop comes from choosing Yes.
    EXPECT_EQ(calls, (std::vector<std::string>{"camera stop"})) << "a hero without a sword keeps her control";
    zorv::Camera& camera = engine->scene()->getAs<zorv::Camera>("Camera");
    // The recorded stop only writes to the journal, so the entity itself is asked whether it runs
    // and whether the player still steers it.
    EXPECT_TRUE(camera.isStarted());
    EXPECT_FALSE(camera.hasUserControl());
    EXPECT_EQ(menu.thread().playing(), (std::vector<std::string>{kQuitZoomOutAction}));

    engine->input().key("pause");
    EXPECT_FALSE(menu.isOpen()) << "the key does nothing once quitting";

    // 0.9 seconds stays short of the one second wait, and the 0.2 added below brings it to 1.1,
    // just past it.
    engine->runFor(0.9);
    EXPECT_EQ(engine->scene()->get("Fade_White").getAlpha(), 0) << "the white fade waits one second";
    engine->runFor(0.2);
    EXPECT_GT(engine->scene()->get("Fade_White").getAlpha(), 0);
    for (int i = 0; i < 120 && engine->sceneName() != "titlescreen"; ++i) engine->frame();
    EXPECT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_TRUE(engine->log().contains("scene", "reload titlescreen"));
    // The reload reads the saved game, where Black was stored, so White here means the new colour
    // had been saved and not just set in memory.
    EXPECT_EQ(engine->persistence().common().get(kTransitionColourKey).stringOr(""), "White");
}

TEST_F(PauseMenuFixture, YesInSongModeDoesNotZoomOutAndASceneWithoutHeroStillFades) {
    withCamera = true;
    QuitHandler& menu = load();
    LyrecastMode::of(*rt)->setIsInLyrecastMode(true);
    engine->input().key("pause");
    ASSERT_TRUE(waitForPause(menu));
    tap("MessageBox_Button_Right");
    EXPECT_TRUE(menu.quitting());
    EXPECT_TRUE(menu.thread().playing().empty()) << "no zoom-out in song mode";
    // The wait before the fade holds without a zoom-out too: nothing plays right after Yes, and
    // after 1.1 seconds the white fade is the only action.
    engine->runFor(1.1);
    EXPECT_EQ(menu.thread().playing(), (std::vector<std::string>{kQuitFadeWhiteAction}));

    // A scene without hero and camera: the quit goes straight to the fade.
    prepare = nullptr;
    QuitHandler& bare = load();
    // Calls quit() directly, without opening the box, so no pause has to be lifted first.
    bare.quit();
    EXPECT_TRUE(bare.thread().playing().empty());
    for (int i = 0; i < 120 && engine->sceneName() != "titlescreen"; ++i) engine->frame();
    EXPECT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_EQ(engine->persistence().common().get(kTransitionColourKey).stringOr(""), "White");
}

TEST_F(PauseMenuFixture, ColourIsStoredBeforeTheReloadIsAskedFor) {
    // Without a title screen in the data the reload request itself fails:
    // the colour is in the tree already.
    std::filesystem::remove(dir.file("scenes/titlescreen.json"));
    QuitHandler& menu = load();
    engine->persistence().common().set(kTransitionColourKey, "Black");
    menu.quit();
    bool refused = false;
    // The error comes out of whichever frame asks for the reload. The loop ends there, or after
    // 120 frames if nothing is thrown, which the check below reports.
    for (int i = 0; i < 120 && !refused; ++i) {
        try {
            engine->frame();
        } catch (const zorv::DataError& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("titlescreen"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(engine->persistence().common().get(kTransitionColourKey).stringOr(""), "White");
}
