// The boss camera's zoom levels, dodge side-step and hit punch-in; the screen
// flicker's flashes and ambient light; the strike image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "game/boss/BossCamera.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

using lyrecast::goldmaster::BattleCamera;
using lyrecast::goldmaster::ScreenFlicker;

struct BossCameraTest : BossScene {
    std::unique_ptr<BattleCamera> camera;

    void SetUp() override {
        load();
        camera = std::make_unique<BattleCamera>(*rt);
        camera->start();
    }
    double zoom() { return scene().getAs<zorv::Camera>("MainCamera").getZoomX(); }
    zorv::Vector3 focus() { return entity("CameraFocus").getPosition(); }
};

TEST_F(BossCameraTest, StartFollowsTheFocusAsTheCurrentCameraWithoutUserControl) {
    const zorv::Camera& cam = scene().getAs<zorv::Camera>("MainCamera");
    EXPECT_TRUE(cam.isStarted());
    EXPECT_TRUE(cam.isCurrentCamera());
    EXPECT_FALSE(cam.hasUserControl());
    EXPECT_TRUE(cam.isRubberbandOn());
    EXPECT_EQ(cam.getFollow(), "CameraFocus");
    EXPECT_EQ(cam.getBandSpeed(), 4);
    EXPECT_EQ(cam.getTransitionDuration(), 0.5);
    EXPECT_EQ(camera->position, focus());
}

TEST_F(BossCameraTest, ZoomLevelsReachTheirValueInTheirTime) {
    struct Case {
        int level;
        double value, seconds;
    };
    const std::vector<Case> cases = {{2, 3.2, 1}, {3, 2.6, 1}, {4, 1.4, 0.9}, {5, 3, 3}, {6, 2.8, 9}, {7, 3.5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        camera->setZoomLevel(c.level);
        EXPECT_EQ(camera->zoom, c.level);
        EXPECT_EQ(camera->zoomValue, c.value);
        run(c.seconds * 0.5);
        EXPECT_NE(zoom(), c.value);
        run(c.seconds * 0.5 + 0.1);
        EXPECT_DOUBLE_EQ(zoom(), c.value);
    }
}

TEST_F(BossCameraTest, LevelOneTakesTwoStepsUnlessAnotherLevelIsAskedFor) {
    camera->setZoomLevel(1);
    run(1.9);
    EXPECT_NEAR(zoom(), 3, 0.15);
    run(2.2);  // the second step started 2 s after the first
    EXPECT_GT(zoom(), 3);
    run(4);
    EXPECT_DOUBLE_EQ(zoom(), 4);
    // Asked for another level in between: the second step never comes.
    camera->setZoomLevel(3);
    camera->setZoomLevel(1);
    run(1);
    camera->setZoomLevel(2);
    run(8);
    EXPECT_DOUBLE_EQ(zoom(), 3.2);
}

TEST_F(BossCameraTest, TheRecordedLevelAgainDoesNothingAndAnUnknownOneIsOnlyRecorded) {
    camera->setZoomLevel(2);
    run(1.2);
    camera->zoomInHit();
    run(0.3);
    camera->setZoomLevel(2);  // even though the punch-in changed the zoom value
    EXPECT_EQ(camera->zoomValue, 8);
    camera->setZoomLevel(9);
    EXPECT_EQ(camera->zoom, 9);
    EXPECT_EQ(camera->zoomValue, 8);
}

TEST_F(BossCameraTest, DodgeSideStepsAndComesBack) {
    const zorv::Vector3 start = camera->position;
    camera->setRezuzeDodge(true, "L");
    EXPECT_TRUE(camera->dodging());
    run(0.6);
    EXPECT_EQ(focus(), (zorv::Vector3{start.x - 15, start.y, start.z}));
    camera->setRezuzeDodge(true, "R");  // no change of the flag: nothing
    run(0.6);
    EXPECT_EQ(focus().x, start.x - 15);
    camera->setRezuzeDodge(false, "");
    EXPECT_FALSE(camera->dodging());
    EXPECT_FALSE(camera->preDodgePosition.has_value());
    run(0.6);
    EXPECT_EQ(focus(), start);
    // Right, then another move while side-stepped: the step back stays put.
    camera->setRezuzeDodge(true, "R");
    run(0.6);
    EXPECT_EQ(focus().x, start.x + 15);
    camera->setPosition("HighCamera", 0.2);
    camera->setRezuzeDodge(false, "");
    run(0.6);
    EXPECT_EQ(focus(), scene().position("HighCamera"));
}

TEST_F(BossCameraTest, PunchInReturnsToWhatItWasOrToWhatWasAskedMeanwhile) {
    camera->setZoomLevel(2);
    run(1.2);
    const zorv::Vector3 before = camera->position;
    camera->zoomInHit();
    run(0.3);
    EXPECT_DOUBLE_EQ(zoom(), 8);
    EXPECT_EQ(focus(), scene().position("cameraZoomHit"));
    run(1.0);
    EXPECT_DOUBLE_EQ(zoom(), 3.2);
    EXPECT_EQ(focus(), before);
    // A stage's move during the punch-in: the camera goes on to it in 0.25 s.
    camera->zoomInHit();
    run(0.1);
    camera->setPosition("MegaCamera", 3);
    camera->setZoomLevel(4);
    run(0.7);  // the return 0.5 s after the punch-in, in 0.25 s
    EXPECT_EQ(focus(), scene().position("MegaCamera"));
    EXPECT_DOUBLE_EQ(zoom(), 1.4);
}

TEST_F(BossCameraTest, SetShakeDefaults) {
    camera->setShake(2, 3);
    camera->setShake();
    EXPECT_EQ(camera->camera().getShakeSpeed(), 0.3);
    EXPECT_EQ(camera->camera().getShakeRange(), 6);
}

// ---------------------------------------------------------------- flicker

struct FlickerTest : BossScene {
    std::unique_ptr<ScreenFlicker> flicker;
    void SetUp() override {
        load();
        flicker = std::make_unique<ScreenFlicker>(*rt);
    }
    double overlay() { return entity("FlickerOverlay").getAlpha(); }
};

TEST_F(FlickerTest, AFlashEndsAtTheLastOnesTime) {
    flicker->flicker(1.0);
    run(0.2);
    EXPECT_EQ(overlay(), 1);
    run(0.4);
    flicker->flicker(1.0);  // at 0.6 s: the first "out" (due at 1 s) is replaced
    run(0.6);
    EXPECT_EQ(overlay(), 1);
    run(0.5);
    EXPECT_LT(overlay(), 1);
    run(0.5);
    EXPECT_EQ(overlay(), 0);
}

TEST_F(FlickerTest, AmbientLightRisesAndReturnsToItsBase) {
    flicker->flickerAmbient(std::nullopt, 0.4);
    run(0.5);
    EXPECT_DOUBLE_EQ(overlay(), 0.4);
    flicker->baseAmbientAlpha = 0.2;
    flicker->flickerAmbient(0.5);  // up to full, back to the base 0.5 s later
    run(0.3);
    EXPECT_DOUBLE_EQ(overlay(), 1);
    run(1.0);
    EXPECT_DOUBLE_EQ(overlay(), 0.2);
    flicker->flickerOutAmbient(0);
    run(1);
    EXPECT_DOUBLE_EQ(overlay(), 0);
}

TEST_F(FlickerTest, StrikeImageFlashes) {
    lyrecast::goldmaster::StrikeImage image(*rt, "strikeImage");
    image.flash();
    run(0.1);
    EXPECT_GT(entity("strikeImage").getAlpha(), 0.5);
    run(1);
    EXPECT_EQ(entity("strikeImage").getAlpha(), 0);
}

}  // namespace
}  // namespace bosstest
