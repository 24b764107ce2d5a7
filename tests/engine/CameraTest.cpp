/*
 * Drives a Camera through the Scene that owns it, built from in-memory data holding a camera at
 * zoom 2 and a sprite "hero" at x = 100. Tests change settings or inject gestures, then call
 * step() so that the scene's update applies following, zooming and shake timing. Injected drags
 * and pinches take effect at once, without a frame, and report through the camera's callbacks.
 */
#include "Camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Scene.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

EntityData entity(std::string name, std::string kind, Vector3 at = {}) {
    EntityData d;
    d.name = std::move(name);
    d.kind = std::move(kind);
    d.position = at;
    d.data = Value::table();
    return d;
}

EngineOptions options() {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    return o;
}

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture() {
        data.name = "camerafixture";
        data.file = "camerafixture.json";
        data.extra = Value::table();
        EntityData cam = entity("MainCamera", "camera");
        cam.data.set("zoom", 2.0);
        data.entities.push_back(cam);
        data.entities.push_back(entity("hero", "sprite", {100, 0, 0}));
    }
    // Must run before a test touches scene or cam, which are null until then. The scene owns the
    // camera, so cam is valid only as long as that scene lives.
    void build() {
        scene = std::make_unique<Scene>(engine, data);
        cam = &scene->getAs<Camera>("MainCamera");
    }
    void step(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) scene->update(dt);
    }

    // Members are destroyed in reverse order, so the scene goes before the engine and data it was
    // built from.
    Engine engine{options()};
    SceneData data;
    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
};

TEST_F(CameraFixture, IsTheScenesCameraWithTheZoomOfItsData) {
    build();
    EXPECT_EQ(scene->camera(), cam);
    // The single number 2.0 in the data sets x and y alike, while z stays 1.
    EXPECT_EQ(cam->getZoom(), Vector3(2, 2, 1));
    EXPECT_EQ(cam->getZoomX(), 2.0);
    cam->setZoom(4);
    EXPECT_EQ(cam->getZoom(), Vector3(4, 4, 1));
}

TEST_F(CameraFixture, FollowsItsTargetOnTheBand) {
    build();
    Entity& hero = scene->get("hero");
    cam->setFollow("hero");

    // Band speed 0 or less: held on the target at once.
    step(1);
    EXPECT_EQ(cam->getPosition(), Vector3(100, 0, 0));
    hero.setPosition({100, 40, 0});
    step(1);
    EXPECT_EQ(cam->getPosition(), Vector3(100, 40, 0));

    // A trailing band closes speed * dt of the slack-free gap per frame.
    cam->setBandSpeed(1.5);
    cam->setBandTautLength(10);
    hero.setPosition({100, 140, 0});
    step(1);
    // The gap is 140 - 40 = 100, less 10 of slack leaves 90. One frame closes 1.5 * 0.1 = 0.15 of
    // that, so y is 53.5.
    EXPECT_NEAR(cam->getPosition().y, 40 + 90 * 0.15, 1e-9);
    // Each frame leaves 0.85 of the remaining gap, so the camera only approaches 130. After 100
    // frames the rest is below 1e-5, hence the tolerance.
    step(100);
    EXPECT_NEAR(cam->getPosition().y, 130, 1e-4);  // stops at the taut length
    EXPECT_EQ(cam->getPosition().x, 100);

    // Rubber band off, or the camera stopped: the view stays put.
    const Vector3 held = cam->getPosition();
    cam->stopRubberband();
    hero.setPosition({0, 0, 0});
    step(5);
    EXPECT_EQ(cam->getPosition(), held);
    cam->startRubberband();
    cam->stop();
    step(5);
    EXPECT_EQ(cam->getPosition(), held);
    cam->start();
    // Band and camera are both running again here, so the empty target name alone keeps the view
    // in place.
    cam->setFollow("");
    step(5);
    EXPECT_EQ(cam->getPosition(), held);
}

TEST_F(CameraFixture, DoZoomMovesTheZoomOverTimeAndLandsExactly) {
    build();
    cam->doZoom(Vector3{0.7, 0.7, 1}, 0.9);
    // 0.45 s of 0.9 s is halfway on a linear course: 2 - 1.3 * 0.5 = 1.35.
    step(3, 0.15);
    EXPECT_NEAR(cam->getZoomX(), 2 + (0.7 - 2) * 0.5, 1e-9);
    EXPECT_TRUE(cam->isZooming());
    // The total is now 1.05 s, past the end, and the zoom must equal the target exactly rather
    // than overshoot.
    step(4, 0.15);
    EXPECT_EQ(cam->getZoom(), Vector3(0.7, 0.7, 1));
    EXPECT_FALSE(cam->isZooming());
    // setZoom cancels a running zoom.
    cam->doZoom(3.0, 1);
    step(1);
    cam->setZoom(1);
    // Two seconds outlast the cancelled one-second zoom, which would otherwise show as 3.
    step(20);
    EXPECT_EQ(cam->getZoom(), Vector3(1, 1, 1));
}

TEST_F(CameraFixture, GesturesRaiseEventsOnlyUnderUserControl) {
    build();
    std::vector<std::string> events;
    cam->onStartUserCamera = [&] { events.push_back("start"); };
    cam->onUserMovedCamera = [&] { events.push_back("moved " + std::to_string(int(cam->distanceUserMoved()))); };
    cam->onUserZoom = [&](double a) { events.push_back("zoom " + std::to_string(int(a))); };
    cam->onStopUserCamera = [&] { events.push_back("stop"); };

    struct Case {
        const char* label;
        bool control, started;
        std::vector<std::string> expected;
        Vector3 at;  // where the view ends after a drag from (0, 0) to (-6, -8)
    };
    // Two steps of the drag cover 5 each, and the distance reported is cumulative. The view moves
    // against the drag by the same amount, whatever the zoom of 2. Pinch amounts are cumulative
    // too, and a pinch raises "stop" at its end but no "start".
    const std::vector<Case> cases = {
        {"no control", false, true, {}, {0, 0, 0}},
        {"stopped", true, false, {}, {0, 0, 0}},
        {"control", true, true, {"start", "moved 5", "moved 10", "stop", "zoom 20", "zoom 40", "stop"}, {6, 8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        cam->setPosition({0, 0, 0});
        cam->setUserControl(c.control);
        if (c.started) cam->start(); else cam->stop();
        cam->injectDrag({0, 0, 0}, {-6, -8, 0}, 2);
        cam->injectPinch(40, 2);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(cam->getPosition(), c.at);
    }

    // Notify-user-moved off keeps the drag quiet but still moves the view.
    events.clear();
    // Relies on the last case having left the camera started and under user control.
    cam->setNotifyUserMoved(false);
    cam->injectDrag({0, 0, 0}, {0, 12, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(cam->distanceUserMoved(), 12);

    // Taking control away mid-gesture ends it.
    events.clear();
    cam->injectPinchStart();
    cam->injectPinchMove(-15);
    cam->stopUserControl();
    // The gesture has already ended, so this move adds no event after "stop".
    cam->injectPinchMove(-30);
    EXPECT_EQ(events, (std::vector<std::string>{"zoom -15", "stop"}));
    EXPECT_FALSE(cam->isGestureActive());
}

TEST_F(CameraFixture, ADragHoldsTheViewAgainstTheBandUntilItEnds) {
    build();
    cam->setFollow("hero");
    step(1);
    cam->startUserControl();
    cam->injectDragStart({0, 0, 0});
    cam->injectDragMove({30, 0, 0});
    // With no band speed set, any of these frames would snap the view back to 100 if the drag did
    // not hold it at 100 - 30 = 70.
    step(3);
    EXPECT_EQ(cam->getPosition(), Vector3(70, 0, 0));
    cam->injectDragEnd();
    step(1);
    EXPECT_EQ(cam->getPosition(), Vector3(100, 0, 0));
}

TEST_F(CameraFixture, RecordsShakeMomentumBoundariesAndBand) {
    build();
    EXPECT_EQ(cam->getShakeSpeed(), 0.3);
    EXPECT_EQ(cam->getShakeRange(), 6.0);
    cam->doIncreasedShake(5, 0.5);
    // Scene updates run the shake down: 0.5 s less two frames of 0.1 s leaves 0.3 s. The next
    // three use it up and the intensity reads 0.
    step(2);
    EXPECT_EQ(cam->increasedShakeIntensity(), 5);
    EXPECT_NEAR(cam->increasedShakeTimeLeft(), 0.3, 1e-9);
    step(3);
    EXPECT_EQ(cam->increasedShakeIntensity(), 0);
    cam->startMomentum();
    cam->startBoundaries();
    cam->setFollowForward(true);
    EXPECT_TRUE(cam->isMomentumOn());
    EXPECT_TRUE(cam->areBoundariesOn());
    EXPECT_TRUE(cam->getFollowForward());
    cam->stopMomentum();
    cam->stopBoundaries();
    EXPECT_FALSE(cam->isMomentumOn());
    EXPECT_FALSE(cam->areBoundariesOn());
}

}  // namespace
