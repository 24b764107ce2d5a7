// The travel camera: zoom levels and values, the saved level, pinch rules,
// animated zooms, the camera-move state and the way back from song mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Cutscene.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "tests/game/hero/FlowRig.h"

namespace {

using lyrecast::TravelCamera;

struct TravelCameraTest : flowtest::FlowRig {
    std::shared_ptr<lyrecast::TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;
    std::vector<std::string> events;

    void build(std::optional<int> level = {}) {
        camera.reset();  // the objects of a scene go with it
        hero.reset();
        load();
        hero = makeHero();
        camera = lyrecast::setupTravelCamera(*rt, cameraEntity(), hero.get(), level);
        hero->snapToNode(3);
        camera->startUserMode();
        camera->onZoomLevelChanged = zorv::Fn<void(int)>([this](int l) {
            events.push_back("changed " + std::to_string(l) + " while " + std::to_string(camera->zoomLevel()));
        });
        camera->onZoom = zorv::Fn<void(int)>([this](int l) { events.push_back("zoom " + std::to_string(l)); });
        camera->onZoomDone = zorv::Fn<void(int)>([this](int l) { events.push_back("done " + std::to_string(l)); });
    }
};

TEST(TravelCameraLevels, ValuesAndReadBack) {
    EXPECT_EQ(TravelCamera::zoomValueOf(1), 1);
    EXPECT_EQ(TravelCamera::zoomValueOf(2), 2);
    EXPECT_EQ(TravelCamera::zoomValueOf(3), 4);
    const std::pair<double, int> rows[] = {{0.5, 1}, {1, 1}, {1.01, 2}, {2.1, 2}, {3, 2}, {3.01, 3}, {4, 3}};
    for (const auto& [value, level] : rows) EXPECT_EQ(TravelCamera::zoomLevelOf(value), level) << value;
    for (int bad : {0, 4, -1}) {
        try {
            TravelCamera::zoomValueOf(bad);
            ADD_FAILURE() << bad;
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), "invalid zoom level: " + std::to_string(bad));
        }
    }
    EXPECT_THROW(TravelCamera::zoomLevelOf(std::numeric_limits<double>::quiet_NaN()), zorv::GameError);
}

TEST_F(TravelCameraTest, OpensAtTheSavedLevelOrTheEntityZoom) {
    // Nothing saved: the entity's own zoom (2 in the scene data) gives the level.
    build();
    EXPECT_EQ(camera->zoomLevel(), 2);
    EXPECT_TRUE(common().get(lyrecast::kCameraZoomLevelKey).isNil());
    // A level left at 1 in another scene opens the next one at zoom 1.
    common().set(lyrecast::kCameraZoomLevelKey, 1);
    build();
    EXPECT_EQ(camera->zoomLevel(), 1);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 1);
    // A given level wins and is saved.
    build(3);
    EXPECT_EQ(camera->zoomLevel(), 3);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 4);
    EXPECT_EQ(common().get(lyrecast::kCameraZoomLevelKey).asNumber(), 3);
}

TEST_F(TravelCameraTest, ABrokenSavedLevelFallsBackToTheSceneZoom) {
    for (const zorv::Value& bad : {zorv::Value(7), zorv::Value(0), zorv::Value(2.5), zorv::Value("far")}) {
        common().set(lyrecast::kCameraZoomLevelKey, bad);
        build();
        EXPECT_EQ(camera->zoomLevel(), 2) << bad.toString();
        EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 2);
        EXPECT_EQ(logCount("log", "invalid saved camera zoom level: " + bad.toString()), 1);
    }
}

TEST_F(TravelCameraTest, AGivenLevelOutsideTheRangeIsAnError) {
    load();
    hero = makeHero();
    EXPECT_THROW(lyrecast::setupTravelCamera(*rt, cameraEntity(), hero.get(), 5), zorv::GameError);
}

TEST_F(TravelCameraTest, PinchPastAThirdChangesTheLevelAtOnceAndSettlesOnLift) {
    build();
    const zorv::Vector3 before = cameraEntity().getPosition();
    zorv::Camera& e = cameraEntity();
    e.injectPinchStart();
    e.injectPinchMove(-68);  // 2 - 0.34 = 1.66
    EXPECT_NEAR(e.getZoomX(), 1.66, 1e-9);
    EXPECT_EQ(camera->zoomLevel(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 1 while 2"}));
    EXPECT_EQ(common().get(lyrecast::kCameraZoomLevelKey).asNumber(), 1);
    e.injectPinchEnd();
    run(1);
    EXPECT_DOUBLE_EQ(e.getZoomX(), 1);
    EXPECT_NEAR((e.getPosition() - before).magnitude2d(), 0, 1e-6);
    EXPECT_EQ(logCount("sound", "play QOV/other/input/inputZoomOut"), 1);
}

TEST_F(TravelCameraTest, PinchShortOfAThirdSettlesBack) {
    build();
    zorv::Camera& e = cameraEntity();
    e.injectPinch(-60, 3);  // stops at 1.7
    EXPECT_EQ(camera->zoomLevel(), 2);
    EXPECT_TRUE(events.empty());
    run(1);
    EXPECT_DOUBLE_EQ(e.getZoomX(), 2);
    // A pinch in at level 1 past a third reaches level 2; the zoom is held within 1 and 2.1.
    common().set(lyrecast::kCameraZoomLevelKey, 1);
    build();
    cameraEntity().injectPinchStart();
    cameraEntity().injectPinchMove(400);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 2.1);
    EXPECT_EQ(camera->zoomLevel(), 2);
}

TEST_F(TravelCameraTest, PinchDoesNothingWhenForbiddenInSongModeOrDuringAnAnimatedZoom) {
    build();
    camera->sceneZoomable = false;
    cameraEntity().injectPinch(-100);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 2);
    camera->sceneZoomable = true;
    camera->setZoom(3);  // takes the pinch handlers away while it plays
    EXPECT_TRUE(cameraEntity().onUserZoom.empty());
    run(1);
    EXPECT_FALSE(cameraEntity().onUserZoom.empty());
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), 4);
    camera->startLyrecastMode();
    run(1.5);
    const double songZoom = cameraEntity().getZoomX();
    EXPECT_DOUBLE_EQ(songZoom, 0.75);
    // Song mode takes the player's control; a pinch event that still arrives changes nothing.
    cameraEntity().onUserZoom(-100);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), songZoom);
    EXPECT_EQ(camera->zoomLevel(), 3);
}

TEST_F(TravelCameraTest, AnimatedZoomsAimAndReport) {
    build();
    camera->setZoom(2);  // the current level: nothing at all
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(logCount("sound", "play QOV/other/input/inputZoom"), 0);

    camera->setZoom(3);  // a zoom-in travels toward the hero (no focus point)
    EXPECT_EQ(events, (std::vector<std::string>{"zoom 3", "changed 3 while 2"}));
    EXPECT_EQ(camera->zoomLevel(), 3);
    EXPECT_EQ(logCount("sound", "play QOV/other/input/inputZoomIn"), 1);
    run(1);
    EXPECT_EQ(events.back(), "done 3");
    EXPECT_NEAR((cameraEntity().getPosition() - hero->getPosition()).magnitude2d(), 0, 30.0001);

    // A zoom-out travels toward the last touch.
    input().press(0, screenOf(5));
    input().release(0);
    const zorv::Vector3 touch = input().getCursorInWorldSpace(0);
    camera->startCinemaMode(nullptr);  // the view stays where the zoom puts it
    camera->setZoom(2);
    run(1);
    EXPECT_EQ(logCount("sound", "play QOV/other/input/inputZoomOut"), 1);
    EXPECT_NEAR((cameraEntity().getPosition() - touch).magnitude2d(), 0, 1e-6);
    EXPECT_EQ(common().get(lyrecast::kCameraZoomLevelKey).asNumber(), 2);
}

// A cutscene thread given the camera commands drives the travel camera: the
// fixture's tour zooms it in to level 3 and hands it to the bush in cinema mode.
// The quest manager of a scene gets the same commands for its cinematics.
TEST_F(TravelCameraTest, AThreadsCameraCommandsZoomAndMoveIt) {
    build();
    zorv::CutsceneThread& thread = scene().cutscenes().createThread("tour");
    lyrecast::allowCameraControl(*rt, thread, camera);
    thread.setCurrent("FixtureExit_cameraTour");
    run(4);
    EXPECT_EQ(camera->zoomLevel(), 3);
    EXPECT_DOUBLE_EQ(cameraEntity().getZoomX(), TravelCamera::zoomValueOf(3));
    EXPECT_EQ(camera->focusPoint, &scene().get("Bush"));
    EXPECT_NEAR((cameraEntity().getPosition() - scene().get("Bush").worldPosition()).magnitude2d(), 0, 1);

    auto manager = std::make_shared<lyrecast::QuestManager>(*rt, hero, camera);
    lyrecast::lendCameraTo(*manager, camera);
    EXPECT_EQ(manager->cameraCommands.get(), static_cast<lyrecast::CameraControl*>(camera.get()));
    ASSERT_TRUE(manager->pauseCamera.has_value());
    EXPECT_EQ(manager->pauseCamera->getEntity(), &cameraEntity());
}

TEST_F(TravelCameraTest, ADragOverTenUnitsHoldsTheHeroUntilTheTouchEnds) {
    build();
    int moveModes = 0;
    camera->onCameraMoveMode = zorv::Fn<void()>([&] { ++moveModes; });
    const zorv::Vector3 at = screenOf(3);
    input().press(0, at);
    cameraEntity().injectDragStart({0, 0, 0});
    cameraEntity().injectDragMove({6, 0, 0});
    EXPECT_TRUE(camera->canMoveRezuze());
    cameraEntity().injectDragMove({12, 0, 0});
    cameraEntity().injectDragMove({20, 0, 0});
    EXPECT_FALSE(camera->canMoveRezuze());
    EXPECT_EQ(moveModes, 1);  // once per touch
    cameraEntity().injectDragEnd();
    // A double tap now is refused: she stays.
    hero->doAutowalkToNode(5, nullptr);
    run(0.5);
    EXPECT_FALSE(walker().isMoving());
    input().release(0, at);
    EXPECT_TRUE(camera->canMoveRezuze());
    EXPECT_TRUE(cameraEntity().getNotifyUserMoved());
    // In cinema mode a drag never sets the state.
    camera->startCinemaMode(nullptr, true);
    input().press(0, at);
    EXPECT_TRUE(cameraEntity().hasUserControl());  // interactive: drag while the touch lasts
    cameraEntity().injectDrag({0, 0, 0}, {40, 0, 0}, 4);
    EXPECT_TRUE(camera->canMoveRezuze());
    input().release(0, at);
    EXPECT_FALSE(cameraEntity().hasUserControl());
    EXPECT_EQ(moveModes, 1);
}

TEST_F(TravelCameraTest, TheWayBackFromSongModeYieldsToALaterMode) {
    build();
    int zoomedIn = 0;
    camera->onLyrecastZoomedIn = zorv::Fn<void()>([&] { ++zoomedIn; });
    camera->startLyrecastMode();
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);
    EXPECT_FALSE(cameraEntity().hasUserControl());
    run(1.5);
    camera->startUserMode();
    camera->startCinemaMode(nullptr);
    run(1.5);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Cinema);
    EXPECT_EQ(zoomedIn, 0);
    EXPECT_EQ(camera->zoomLevel(), 2);  // read back from the entity
    // Uninterrupted, the way back ends in user mode with the player's control.
    camera->startLyrecastMode();
    run(1.5);
    camera->startUserMode();
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);
    run(1.5);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::User);
    EXPECT_EQ(zoomedIn, 1);
    EXPECT_TRUE(cameraEntity().hasUserControl());
    EXPECT_EQ(cameraEntity().getFollow(), "TU_Rezuze");
    // Movable song mode: the next release goes back to song mode without a second zoom-out.
    camera->startLyrecastMode();
    camera->startLyrecastMoveableMode();
    const auto plays = cameraEntity().getZoomX();
    input().press(0, screenOf(3));
    input().release(0);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);
    EXPECT_TRUE(rt->scene().cutscenes().thread(TravelCamera::kZoomThread)->playing().empty() ||
                cameraEntity().getZoomX() == plays);
}

TEST_F(TravelCameraTest, TravelModeActsOnlyAfterAStop) {
    build();
    EXPECT_TRUE(camera->rezuzeStopped());
    camera->startTravelMode(true);
    EXPECT_FALSE(cameraEntity().hasUserControl());
    EXPECT_FALSE(camera->rezuzeStopped());
    cameraEntity().startUserControl();
    camera->startTravelMode(true);  // not stopped since: nothing
    EXPECT_TRUE(cameraEntity().hasUserControl());
    camera->notifyRezuzeStopped();
    camera->startTravelMode(false);
    EXPECT_TRUE(cameraEntity().hasUserControl());
}

}  // namespace
