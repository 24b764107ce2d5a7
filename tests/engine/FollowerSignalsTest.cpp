// The engine services the bag and the logbook view stand on: the follower
// signals of entities, the back key, the notch list, the rotation follower,
// the moon of the device's date and the pinned device time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Config.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Gadgets.h"
#include "Input.h"
#include "Platform.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"
#include "engine/TempDir.h"

using namespace zorv;

namespace {

// Builds its scene in code instead of loading one. Follower lists the signals and takes its
// opacity from Leader; Deaf is a sprite without them, for comparison. List and Tilt serve the
// notch and rotation tests.
struct SignalScene : ::testing::Test {
    // The options have to be ready when the member is constructed, hence the lambda called on the
    // spot. The engine stands before the scene so that it is destroyed after the scene built on
    // it.
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;

    void SetUp() override {
        SceneData data;
        data.name = "signaltest";
        data.file = "signaltest.json";
        EntityData leader;
        leader.name = "Leader";
        leader.kind = "sprite";
        leader.alpha = 0.5;
        EntityData follower;
        follower.name = "Follower";
        follower.kind = "sprite";
        follower.followAlpha = std::string("Leader");
        follower.signals = entitySignals();
        EntityData deaf;
        deaf.name = "Deaf";
        deaf.kind = "sprite";
        EntityData list;
        list.name = "List";
        list.kind = "gadget";
        list.gadget = "notchlist";
        list.screenSpace = true;
        list.position = {0, 100, 0};
        list.hitBox = Rect{-200, -300, 400, 400};
        EntityData group;
        group.name = "Tilt";
        group.kind = "gadget";
        group.gadget = "gravitygroup";
        data.entities = {leader, follower, deaf, list, group};
        scene = std::make_unique<Scene>(engine, data);
    }
    // Time moves in fixed steps of a thirtieth of a second, so results do not depend on how fast
    // the test runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene->update(1.0 / 30);
    }
};

TEST_F(SignalScene, TheFollowerSignalsSwitchFollowingAndDrawingOnlyOnEntitiesThatListThem) {
    Entity& f = scene->get("Follower");
    frames(1);
    EXPECT_DOUBLE_EQ(f.getAlpha(), 0.5);
    EXPECT_TRUE(f.emit("onDisableFollowAlpha"));
    // With following still on, the next update would put the leader's 0.5 back over this 1.
    // Switching it on again names no leader, so the return to 0.5 shows that the entity remembered
    // it.
    f.setAlpha(1);
    frames(1);
    EXPECT_DOUBLE_EQ(f.getAlpha(), 1) << "no longer follows the leader's opacity";
    EXPECT_TRUE(f.emit("onEnableFollowAlpha"));
    frames(1);
    EXPECT_DOUBLE_EQ(f.getAlpha(), 0.5) << "the leader is kept";
    EXPECT_TRUE(f.emit("onDisableSprite"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.emit("onStopFollow"));
    EXPECT_FALSE(f.isFollowing());
    EXPECT_TRUE(f.emit("onDisableFollowColour"));
    EXPECT_FALSE(f.followsColour());
    EXPECT_TRUE(f.emit("onDisableFollowScale"));
    EXPECT_FALSE(f.followsScale());
    // Without the signal in its list the entity answers false to emit, and its state does not
    // change.
    Entity& deaf = scene->get("Deaf");
    EXPECT_FALSE(deaf.hasSignal("onDisableSprite"));
    EXPECT_FALSE(deaf.emit("onDisableSprite"));
    EXPECT_TRUE(deaf.isVisible());
}

TEST(BackKey, ReachesEveryLiveEntityThatSetsItsSlotInLoadOrder) {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    Engine e(o);
    e.loadScene("fixturebag");
    std::vector<std::string> heard;
    // The name is captured by value because the loop variable changes with each round; heard
    // outlives both slots only as a local of this test, beside the engine.
    for (const char* name : {"TU_helpText", "TU_EventListener"})
        e.scene()->get(name).onBackButtonPressed = Fn<void()>([&heard, name] { heard.push_back(name); });
    // Only "back" raises the slot; another key, even escape, leaves it silent.
    e.input().key("esc");
    EXPECT_TRUE(heard.empty());
    e.input().key("back");
    EXPECT_EQ(heard, (std::vector<std::string>{"TU_helpText", "TU_EventListener"}));
}

TEST_F(SignalScene, TheNotchListCountsEveryNotchAFingerPassesAndSettlesOnTheNearest) {
    auto& l = scene->getAs<NotchList>("List");
    l.setMinNotch(-3);
    std::vector<int> passed, settled;
    l.onNotchPassed = Fn<void(int)>([&](int n) { passed.push_back(n); });
    l.onNotch = Fn<void(int)>([&](int n) { settled.push_back(n); });
    InputDriver& in = engine.input();
    const Platform& p = engine.platform();
    // Measures from the middle of the screen and subtracts, so screen(0) is the centre and
    // screen(190) has a y of screenHeight / 2 - 190.
    auto screen = [&](double y) { return Vector3{p.screenWidth() / 2.0, p.screenHeight() / 2.0 - y, 0}; };
    in.press(0, screen(0));
    frames(1);
    in.move(0, screen(190));  // up by 2.4 notches
    frames(1);
    // 2.4 notches take in two whole ones, and each is reported in turn, though the finger covered
    // them in a single move.
    EXPECT_EQ(passed, (std::vector<int>{-1, -2}));
    EXPECT_TRUE(l.isDragging());
    // At the same scale 400 would be about five notches, but setMinNotch(-3) stops the list at the
    // third.
    in.move(0, screen(400));  // held at the lowest notch
    frames(1);
    in.release(0, screen(400));
    frames(1);
    EXPECT_EQ(passed, (std::vector<int>{-1, -2, -3}));
    // Settling is reported once, after the release; the notches passed while dragging do not count
    // as settled.
    EXPECT_EQ(settled, std::vector<int>{-3});
    // Notch 0 is the position from the data, y 100, and each notch below it takes kNotchSize off.
    EXPECT_EQ(l.getPosition().y, 100 - 3 * NotchList::kNotchSize);
    l.setScrollBarMinPos({316, 375, -60});
    l.setScrollBarMaxPos({316, 42, -60});
    // The bar stands at its max position for the lowest notch, -3, and at its min position for
    // notch 0, which is where the request for notch 5 ends up.
    EXPECT_EQ(l.scrollBarPosition(), Vector3(316, 42, -60));
    l.snapToNotch(5);
    EXPECT_EQ(l.notch(), 0) << "held within range";
    EXPECT_EQ(l.scrollBarPosition(), Vector3(316, 375, -60));
}

TEST_F(SignalScene, AStoppedRotationFollowerLeavesTheRotationWhileReportsGoOn) {
    auto& g = scene->getAs<GravityGroup>("Tilt");
    g.setShouldFollowGravity(true);
    std::vector<double> reports;
    g.onRotationFollow = Fn<void(double)>([&](double a) { reports.push_back(a); });
    g.deviceTilted(90);
    frames(1);
    EXPECT_EQ(g.getRotation(), 90);
    // Cuts only the step from tilt to rotation. The tilt of 270 is still reported, while the
    // rotation keeps the 0 set by hand.
    g.stopRotationFollower();
    g.setRotation(0);
    g.deviceTilted(270);
    frames(1);
    EXPECT_EQ(g.getRotation(), 0);
    EXPECT_EQ(reports.back(), 270);
    // No new tilt is sent: the last one, 270, is taken up again by the next update.
    g.startRotationFollower();
    frames(1);
    EXPECT_EQ(g.getRotation(), 270);
}

TEST(Moon, TheSegmentIsTheDatesEighthOfTheMonthRounded) {
    struct Case {
        double ageDays;
        int segment;
    };
    // With a month of about 29.53 days a segment lasts about 3.69. Age 1.8 gives 0.49 and rounds
    // to 0, while 1.9 gives 0.51 and rounds to 1. Near the end 27.6 gives 7.48, so 7, but 27.7
    // gives 7.50 and rounds to 8, which wraps to 0. An age of -1 checks a date before the epoch.
    const Case cases[] = {{0, 0}, {1.8, 0}, {1.9, 1}, {7.4, 2}, {14.77, 4}, {22.1, 6}, {27.6, 7}, {27.7, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(moonAt(kDarkMoonEpoch + static_cast<std::int64_t>(c.ageDays * 86400)).segment, c.segment) << c.ageDays;
}

TEST(Moon, TheDeviceTimeIsPinnedByTheConfigurationAndTheSegmentFollowsIt) {
    testutil::TempDir dir;
    struct Case {
        const char* config;
        bool pinned;
    };
    for (const Case& c : {Case{R"({})", true}, Case{R"({"deviceTime": 947182440})", true},
                          Case{R"({"deviceTime": "system"})", false}}) {
        // The same file is written anew for each case, before the engine that reads it is made.
        dir.write("config.json", c.config);
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        o.configPath = dir.file("config.json");
        Engine e(o);
        // Two engines made one after the other agree on a pinned time; the system's clock may move
        // on between them, so that case is not compared.
        if (c.pinned) {
            const Engine again(o);
            EXPECT_EQ(e.platform().deviceTime(), const_cast<Engine&>(again).platform().deviceTime()) << c.config;
        }
        EXPECT_TRUE(e.moonSynced());
        EXPECT_EQ(e.moonSegment(), moonAt(e.platform().deviceTime()).segment);
        // The remainder turns 7 into 0, so the segment stays within 0 to 7. Setting it by hand is
        // enough to end the syncing.
        e.setMoonSegment((e.moonSegment() + 1) % 8);
        EXPECT_FALSE(e.moonSynced());
    }
    dir.write("config.json", R"({"deviceTime": "tomorrow"})");
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    o.configPath = dir.file("config.json");
    EXPECT_THROW(Engine e(o), DataError);
}

TEST(Moon, TheDaysCountDownToTheNextDarkAndBrightMoon) {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    Engine e(o);
    // At 22.1 days the dark moon is 29.53 - 22.1 = 7.4 days off, given as 7. The bright moon at
    // about 14.8 has passed, so the next comes at 44.3, 22.2 days off, given as 22.
    e.platform().setDeviceTime(kDarkMoonEpoch + static_cast<std::int64_t>(22.1 * 86400));
    EXPECT_EQ(e.getMoonDaysUntilDark(), 7);
    EXPECT_EQ(e.getMoonDaysUntilBright(), 22);
    // Only 0.03 of a day is left, which would come out as 0.
    e.platform().setDeviceTime(kDarkMoonEpoch + static_cast<std::int64_t>(29.5 * 86400));
    EXPECT_EQ(e.getMoonDaysUntilDark(), 1) << "at least one";
}

// The game's override (the grotto's turned moon, a trigon battle's) lasts
// until syncMoonSegment puts the real moon back: the device's date now, not
// the date found at launch.
TEST(Moon, SyncMoonSegmentUndoesTheOverrideWithTheMoonOfTheDateNow) {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    Engine e(o);
    // Three segments on, modulo 8, differs from the real one whatever the date is.
    e.setMoonSegment((e.moonSegment() + 3) % 8);
    e.syncMoonSegment();
    EXPECT_TRUE(e.moonSynced());
    EXPECT_EQ(e.moonSegment(), moonAt(e.platform().deviceTime()).segment);
    // 14.8 days are half a month, which is segment 4; the override of 1 set next must give way to
    // it.
    e.platform().setDeviceTime(kDarkMoonEpoch + static_cast<std::int64_t>(14.8 * 86400));
    e.setMoonSegment(1);
    e.syncMoonSegment();
    EXPECT_EQ(e.moonSegment(), 4) << "the bright moon of the date now";
    EXPECT_TRUE(e.moonSynced());
}

}  // namespace
