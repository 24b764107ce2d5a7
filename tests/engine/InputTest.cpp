#include "Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Camera.h"
#include "Engine.h"
#include "Errors.h"
#include "Platform.h"
#include "Scene.h"
#include "TempDir.h"
#include "Time.h"

namespace zorv {
namespace {

// The PC profile's screen is 1024 x 768; without a camera, world (x, y) is the
// screen point (512 + x, 384 - y).
Vector3 at(double worldX, double worldY) { return {512 + worldX, 384 - worldY, 0}; }

const char* const kTouchScene = R"({
  "entities": [
    {"name": "Back",  "kind": "sprite", "hitBox": [-200, -200, 400, 400], "drawOrder": 1},
    {"name": "Front", "kind": "sprite", "hitBox": [-50, -50, 100, 100], "drawOrder": 5},
    {"name": "Late",  "kind": "sprite", "hitBox": [-20, -20, 40, 40], "drawOrder": 5},
    {"name": "Wall",  "kind": "quad", "position": [150, 0], "hitBox": [-40, -40, 80, 80], "drawOrder": 3, "blocking": true},
    {"name": "Listener", "kind": "listener"},
    {"name": "Shadow", "kind": "sprite", "hitBox": [-500, -500, 1000, 1000], "drawOrder": 99, "allTouches": true},
    {"name": "Ui", "kind": "sprite", "position": [400, 300], "screenSpace": true, "hitBox": [-10, -10, 20, 20], "drawOrder": 50}
  ]
})";

class InputFixture : public ::testing::Test {
protected:
    InputFixture() {
        dir.write("scenes/touches.json", kTouchScene);
        dir.write("scenes/viewed.json", R"({"entities": [
            {"name": "Camera", "kind": "camera", "position": [100, 50]},
            {"name": "Spot", "kind": "sprite", "position": [150, 75], "hitBox": [-5, -5, 10, 10]},
            {"name": "Ui", "kind": "sprite", "position": [400, 300], "screenSpace": true, "hitBox": [-10, -10, 20, 20], "drawOrder": 50}
        ]})");
        dir.write("scenes/walled.json", R"({"entities": [
            {"name": "Camera", "kind": "camera"},
            {"name": "Wall", "kind": "quad", "hitBox": [-40, -40, 80, 80], "blocking": true}
        ]})");
        engine = freshEngine();
    }
    // An engine of its own on the fixture's data, at 20 frames a second, in "touches".
    std::unique_ptr<Engine> freshEngine() const {
        EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = 20;
        auto e = std::make_unique<Engine>(o);
        e->loadScene("touches");
        return e;
    }
    InputDriver& input() { return engine->input(); }
    Scene& scene() { return *engine->scene(); }

    // Every entity but Wall listens to finger 0 and records what it hears;
    // the whole-screen listeners record too.
    void listenEverywhere() {
        for (const char* n : {"Back", "Front", "Late", "Listener", "Shadow", "Ui"}) {
            Entity& e = scene().get(n);
            std::string name = n;
            e.onClick = [this, name] { heard.push_back(name + " press"); };
            e.onClickUp = [this, name] { heard.push_back(name + " release"); };
            e.onMultiTouch = [this, name](int f) { heard.push_back(name + " press " + std::to_string(f)); };
            e.onMultiTouchUp = [this, name](int f) { heard.push_back(name + " release " + std::to_string(f)); };
        }
        screen.press = [this](int f) { heard.push_back("screen press " + std::to_string(f)); };
        screen.release = [this](int f) { heard.push_back("screen release " + std::to_string(f)); };
        screen.move = [this](int f) { heard.push_back("screen move " + std::to_string(f)); };
        input().addScreenListener(screen);
    }

    testutil::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> heard;
    InputDriver::ScreenListener screen;
};

struct RouteCase {
    const char* label;
    std::function<void(Scene&)> change;  // changes to the scene before the press
    Vector3 where;
    const char* taker;                   // "" for none
    std::vector<std::string> heard;      // in order
};

TEST_F(InputFixture, PressRoutingTable) {
    const std::vector<RouteCase> cases = {
        {"equal draw order: the later entity is on top", nullptr, at(0, 0), "Late",
         {"Late press", "Listener press", "screen press 0", "Shadow press"}},
        {"higher draw order above lower", nullptr, at(30, 0), "Front",
         {"Front press", "Listener press", "screen press 0", "Shadow press"}},
        {"only the back entity under the finger", nullptr, at(-100, 100), "Back",
         {"Back press", "Listener press", "screen press 0", "Shadow press"}},
        {"a blocking entity without slots takes the press and stops the screen listeners", nullptr, at(150, 0),
         "Wall", {"Shadow press"}},
        {"nothing under the finger", nullptr, at(-400, 0), "", {"Listener press", "screen press 0", "Shadow press"}},
        {"an invisible entity is passed over", [](Scene& s) { s.get("Late").setVisible(false); }, at(0, 0), "Front",
         {"Front press", "Listener press", "screen press 0", "Shadow press"}},
        {"an entity with no slots for the finger is passed over",
         [](Scene& s) {
             s.get("Late").onClick.clear();
             s.get("Late").onClickUp.clear();
         },
         at(0, 0), "Front", {"Front press", "Listener press", "screen press 0", "Shadow press"}},
        {"an entity made blocking stops the screen listeners", [](Scene& s) { s.get("Front").setListenerIsBlocking(true); },
         at(30, 0), "Front", {"Front press", "Shadow press"}},
        {"a deleted entity is passed over", [](Scene& s) { s.get("Late").deleteThis(); }, at(0, 0), "Front",
         {"Front press", "Listener press", "screen press 0", "Shadow press"}},
        {"a screen-space entity is hit in screen space", nullptr, {912, 84, 0}, "Ui",
         {"Ui press", "Listener press", "screen press 0", "Shadow press"}},
        {"a touch radius reaches beyond the hit box", [](Scene& s) { s.get("Front").setInputListenerRange(80); },
         at(70, 0), "Front", {"Front press", "Listener press", "screen press 0", "Shadow press"}},
        {"a touch radius alone makes an entity touchable",
         [](Scene& s) {
             s.get("Late").setHitBox(std::nullopt);
             s.get("Late").setInputListenerRange(20);
         },
         at(15, 0), "Late", {"Late press", "Listener press", "screen press 0", "Shadow press"}},
        {"outside the touch radius and without a hit box: passed over",
         [](Scene& s) {
             s.get("Late").setHitBox(std::nullopt);
             s.get("Late").setInputListenerRange(10);
         },
         at(15, 0), "Front", {"Front press", "Listener press", "screen press 0", "Shadow press"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine->loadScene("touches");
        heard.clear();
        listenEverywhere();
        if (c.change) c.change(scene());
        input().press(0, c.where);
        EXPECT_EQ(heard, c.heard);
        Entity* last = input().lastClickedEntity();
        EXPECT_EQ(last ? last->name() : std::string(), c.taker);
    }
}

TEST_F(InputFixture, ReleaseFollowsItsPress) {
    listenEverywhere();
    input().press(0, at(30, 0));
    input().move(0, at(-400, 0));  // off every entity
    heard.clear();
    input().release(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Front release", "Listener release", "screen release 0", "Shadow release"}));
    EXPECT_EQ(input().getControllerPosition(0), at(-400, 0));
    EXPECT_FALSE(input().isTouching(0));

    // A blocked press keeps its release and moves from the screen listeners too.
    input().press(0, at(150, 0));
    input().move(0, at(140, 0));
    input().release(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Front release", "Listener release", "screen release 0", "Shadow release",
                                               "Shadow press", "Shadow release"}));
}

TEST_F(InputFixture, OtherFingersUseTheMultiTouchSlots) {
    listenEverywhere();
    scene().get("Late").onMultiTouch.clear();
    scene().get("Late").onMultiTouchUp.clear();
    scene().get("Front").onClick.clear();
    scene().get("Front").onClickUp.clear();
    input().press(1, at(0, 0));
    input().release(1);
    input().press(0, at(0, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"Front press 1", "Listener press 1", "screen press 1", "Shadow press 1",
                                               "Front release 1", "Listener release 1", "screen release 1",
                                               "Shadow release 1", "Late press", "Listener press", "screen press 0",
                                               "Shadow press"}));
}

TEST_F(InputFixture, TapCountDuringThePressAndAtTheRelease) {
    struct Step {
        double t;
        bool press;
        Vector3 where;
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        std::vector<int> counts;  // tapCount seen by the screen listener at each step
    };
    const Vector3 p = at(-400, 0);
    const Vector3 near = at(-390, 10);
    const Vector3 far = at(-300, 0);
    const std::vector<Case> cases = {
        {"single tap", {{0.05, true, p}, {0.1, false, p}}, {1, 1}},
        {"double tap", {{0.05, true, p}, {0.1, false, p}, {0.3, true, near}, {0.35, false, near}}, {1, 1, 2, 2}},
        {"second press too late", {{0.05, true, p}, {0.1, false, p}, {0.45, true, p}, {0.5, false, p}}, {1, 1, 1, 1}},
        {"second press too far", {{0.05, true, p}, {0.1, false, p}, {0.2, true, far}, {0.25, false, far}}, {1, 1, 1, 1}},
        {"a third tap starts afresh",
         {{0.05, true, p}, {0.1, false, p}, {0.15, true, p}, {0.2, false, p}, {0.25, true, p}, {0.3, false, p}},
         {1, 1, 2, 2, 1, 1}},
        {"a long hold still counts from the release", {{0.05, true, p}, {1.0, false, p}, {1.2, true, p}}, {1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<Engine> fresh = freshEngine();
        Engine& e = *fresh;
        std::vector<int> seen;
        InputDriver::ScreenListener l;
        l.press = [&](int) { seen.push_back(e.input().tapCount()); };
        l.release = [&](int) { seen.push_back(e.input().tapCount()); };
        e.input().addScreenListener(l);
        for (const auto& s : c.steps) {
            if (s.press)
                e.input().queuePress(s.t, 0, s.where);
            else
                e.input().queueRelease(s.t, 0, s.where);
        }
        e.runFor(1.5);
        EXPECT_EQ(seen, c.counts);
        EXPECT_EQ(e.input().queuedEvents(), 0u);
    }
}

TEST_F(InputFixture, QueuedEventsWaitForTheirTimeAndKeepTheirOrder) {
    std::vector<std::string> got;
    input().onKey = [&](const std::string& k) { got.push_back("key " + k); };
    input().onShake = [&] { got.push_back("shake"); };
    input().onTilt = [&](double d) { got.push_back("tilt " + std::to_string(static_cast<int>(d))); };
    input().queueKey(0.1, "pause");
    input().queueShake(0.1);
    input().queueTilt(0.05, 30);
    input().queueCall(0.1, [&] { got.push_back("call"); });
    engine->frame();  // t = 0.05
    EXPECT_EQ(got, std::vector<std::string>{"tilt 30"});
    EXPECT_DOUBLE_EQ(input().getTilt(), 30);
    engine->frame();  // t = 0.1
    EXPECT_EQ(got, (std::vector<std::string>{"tilt 30", "key pause", "shake", "call"}));
    EXPECT_THROW(input().queueKey(0.2, "enter"), GameError);
    EXPECT_THROW(input().key("space"), GameError);
    input().key("esc");
    input().key("back");
    EXPECT_EQ(got.back(), "key back");
}

// Queued input falls due by the frames played, whatever the time scale: a
// paused game (scale 0) still gets its keys and touches, a slowed one gets them
// after as many frames as at full speed, and the double tap is timed the same way.
TEST_F(InputFixture, QueuedInputFallsDueByFramesPlayedWhateverTheTimeScale) {
    struct Case {
        const char* label;
        double scale;
    };
    for (const Case& c : {Case{"paused", 0}, Case{"slowed", 0.25}, Case{"full speed", 1}, Case{"hurried", 3}}) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<Engine> fresh = freshEngine();
        Engine& e = *fresh;
        e.time().setTimeScale(c.scale);
        std::vector<std::string> got;
        e.input().onKey = [&](const std::string& k) {
            got.push_back("key " + k + " at frame " + std::to_string(e.frameNumber()));
        };
        InputDriver::ScreenListener l;
        l.press = [&](int) {
            got.push_back("press " + std::to_string(e.input().tapCount()) + " at frame " + std::to_string(e.frameNumber()));
        };
        e.input().addScreenListener(l);
        e.input().queueKey(0.1, "pause");
        const Vector3 p = at(-400, 0);
        e.input().queuePress(0.2, 0, p);
        e.input().queueRelease(0.25, 0, p);
        e.input().queuePress(0.4, 0, p);  // 0.15 s of frames after the release: a double tap
        e.runFor(0.5);
        EXPECT_EQ(got, (std::vector<std::string>{"key pause at frame 2", "press 1 at frame 4", "press 2 at frame 8"}));
        EXPECT_EQ(e.input().queuedEvents(), 0u);
        EXPECT_DOUBLE_EQ(e.time().getPlayedTimeInSeconds(), 0.5);
    }
}

TEST_F(InputFixture, ScreenListenersAreRemovedByIdentity) {
    int a = 0, b = 0;
    InputDriver::ScreenListener la, lb;
    la.press = [&](int) { ++a; };
    lb.press = [&](int) { ++b; };
    input().addScreenListener(la);
    input().addScreenListener(lb);
    input().addScreenListener(la);  // the same routine twice: two entries
    input().press(0, at(-400, 0));
    input().release(0);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    InputDriver::ScreenListener lookalike;
    lookalike.press = [&](int) { ++a; };
    EXPECT_FALSE(input().removeScreenListener(lookalike));
    EXPECT_TRUE(input().removeScreenListener(la));
    EXPECT_TRUE(input().removeScreenListener(la));
    EXPECT_FALSE(input().removeScreenListener(la));
    input().press(0, at(-400, 0));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST_F(InputFixture, ListenerAddedOrRemovedDuringATouchActsFromTheNext) {
    int late = 0, victim = 0;
    InputDriver::ScreenListener lateOne, victimOne, first;
    lateOne.press = [&](int) { ++late; };
    victimOne.press = [&](int) { ++victim; };
    first.press = [&](int) {
        input().addScreenListener(lateOne);
        input().removeScreenListener(victimOne);
    };
    input().addScreenListener(first);
    input().addScreenListener(victimOne);
    input().press(0, at(-400, 0));
    EXPECT_EQ(late, 0);
    EXPECT_EQ(victim, 1);
    input().release(0);
    input().removeScreenListener(first);
    input().press(0, at(-400, 0));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(victim, 1);
}

// A move reaches the listeners that were in when it began: one that leaves
// during it (itself or removed by another) still hears the rest of that move,
// one added during it hears the next. A move raised from inside a move's
// listener is a touch of its own and starts from the list as it stands.
TEST_F(InputFixture, MoveListenersChangedDuringAMoveActFromTheNext) {
    std::vector<std::string> heard;
    InputDriver::ScreenListener leaver, victim, late, nester;
    bool nested = false;
    std::size_t countDuring = 0;
    leaver.move = [&](int) {
        heard.push_back("leaver");
        input().removeScreenListener(leaver);
        input().removeScreenListener(victim);
        input().addScreenListener(late);
        countDuring = input().screenListenerCount();
    };
    victim.move = [&](int) { heard.push_back("victim"); };
    late.move = [&](int) { heard.push_back("late"); };
    nester.move = [&](int) {
        heard.push_back(nested ? "nester (inner)" : "nester");
        if (nested) return;
        nested = true;
        input().move(0, at(-390, 0));
    };
    input().addScreenListener(leaver);
    input().addScreenListener(nester);
    input().addScreenListener(victim);
    input().press(0, at(-400, 0));

    input().move(0, at(-395, 0));
    // The inner move: the leaver and the victim are out, the late one is in.
    EXPECT_EQ(heard, (std::vector<std::string>{"leaver", "nester", "nester (inner)", "late", "victim"}));
    EXPECT_EQ(countDuring, 2u);
    EXPECT_EQ(input().screenListenerCount(), 2u);

    heard.clear();
    input().move(0, at(-380, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{"nester (inner)", "late"}));
    // Removed for good once the moves are over: removing again finds nothing.
    EXPECT_FALSE(input().removeScreenListener(victim));
    EXPECT_TRUE(input().removeScreenListener(late));
    EXPECT_EQ(input().screenListenerCount(), 1u);
}

TEST_F(InputFixture, DeliveredTouchesAreLogged) {
    listenEverywhere();
    input().press(0, at(0, 0));
    input().move(0, {500.5, 380, 0});
    input().release(0, {500.5, 380, 0});
    input().press(2, at(150, 0));
    input().release(2);
    EXPECT_EQ(engine->log().texts("input"),
              (std::vector<std::string>{"press 0 512 384 -> entity Late", "move 0 500.5 380",
                                        "release 0 500.5 380 -> entity Late", "press 2 662 384 -> entity Wall (blocking)",
                                        "release 2 662 384 -> entity Wall (blocking)"}));
    input().press(0, at(-400, 0));
    EXPECT_EQ(engine->log().texts("input").back(), "press 0 112 384 -> screen");
}

TEST_F(InputFixture, WorldPositionGoesThroughTheCamera) {
    engine->loadScene("viewed");
    Camera& cam = scene().getAs<Camera>("Camera");
    cam.setZoom(2);
    int spot = 0, ui = 0;
    scene().get("Spot").onClick = [&] { ++spot; };
    scene().get("Ui").onClick = [&] { ++ui; };
    // Screen (612, 334) is screen-space (100, 50): halved by the zoom, then
    // added to the camera's (100, 50).
    const Vector3 screenPoint{612, 334, 0};
    input().press(0, screenPoint);
    EXPECT_EQ(input().getCursorInWorldSpace(0), Vector3(150, 75, 0));
    EXPECT_EQ(input().getControllerPosition(0), screenPoint);
    EXPECT_EQ(input().worldToScreen({150, 75, 0}), screenPoint);
    EXPECT_EQ(spot, 1);
    input().release(0);
    // A screen-space entity stays where it is on the screen whatever the camera does.
    cam.setPosition({-500, 900, 0});
    input().press(0, {912, 84, 0});
    EXPECT_EQ(ui, 1);
    EXPECT_EQ(input().screenToScreenSpace({912, 84, 0}), Vector3(400, 300, 0));
}

// Touches drive the scene camera's gestures under user control: one finger
// drags the view (the world stays under the finger), two fingers pinch it
// (the amount is how far the fingers have spread since the second one came
// down, in screen units), raising the same events as the injected gestures.
TEST_F(InputFixture, TouchesDragAndPinchTheCameraUnderUserControl) {
    engine->loadScene("viewed");
    Camera& cam = *scene().camera();
    cam.setZoom(2);
    std::vector<std::string> events;
    cam.onStartUserCamera = [&] { events.push_back("start"); };
    cam.onUserMovedCamera = [&] { events.push_back("moved " + std::to_string(int(cam.distanceUserMoved()))); };
    cam.onUserZoom = [&](double a) { events.push_back("zoom " + std::to_string(int(a))); };
    cam.onStopUserCamera = [&] { events.push_back("stop"); };
    const Vector3 centre{512, 384, 0};

    // Without user control the touches reach nothing of the camera.
    input().press(0, centre);
    input().move(0, centre + Vector3{40, 0, 0});
    input().release(0, centre + Vector3{40, 0, 0});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cam.getPosition(), Vector3(100, 50, 0));

    // A drag of 40 right and 20 down on the screen at zoom 2 moves the view
    // 20 left and 10 up in the world; a press alone starts nothing.
    cam.startUserControl();
    input().press(0, centre);
    EXPECT_TRUE(events.empty());
    input().move(0, centre + Vector3{20, 10, 0});
    input().move(0, centre + Vector3{40, 20, 0});
    input().release(0, centre + Vector3{40, 20, 0});
    EXPECT_EQ(cam.getPosition(), Vector3(80, 60, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "moved 11", "moved 22", "stop"}));
    EXPECT_TRUE(engine->log().contains("camera", "drag to 80 60"));

    // Two fingers: the second one ends nothing yet; the spread grows by 60.
    events.clear();
    input().press(0, centre - Vector3{50, 0, 0});
    input().press(1, centre + Vector3{50, 0, 0});
    input().move(1, centre + Vector3{80, 0, 0});
    input().move(0, centre - Vector3{80, 0, 0});
    input().release(1);
    input().move(0, centre);  // the finger left behind drags nothing
    input().release(0);
    EXPECT_EQ(events, (std::vector<std::string>{"zoom 30", "zoom 60", "stop"}));
    EXPECT_EQ(cam.getPosition(), Vector3(80, 60, 0));
    EXPECT_TRUE(engine->log().contains("camera", "pinch 60 zoom 2"));
    EXPECT_FALSE(cam.isGestureActive());

    // A drag that starts with a one finger and gets a second turns into a pinch.
    events.clear();
    input().press(0, centre);
    input().move(0, centre + Vector3{10, 0, 0});
    input().press(1, centre + Vector3{110, 0, 0});
    input().move(1, centre + Vector3{90, 0, 0});
    input().release(0);
    input().release(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "moved 5", "stop", "zoom -20", "stop"}));
}

TEST_F(InputFixture, ABlockedTouchDragsNoCamera) {
    engine->loadScene("walled");
    Camera& cam = *scene().camera();
    cam.startUserControl();
    int starts = 0;
    cam.onStartUserCamera = [&] { ++starts; };
    input().press(0, at(0, 0));  // on the wall
    input().move(0, at(100, 100));
    input().release(0);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(cam.getPosition(), Vector3(0, 0, 0));
}

TEST_F(InputFixture, HandsComeFromThePlatformAndCanBeSet) {
    EXPECT_EQ(input().hands(), engine->platform().hands());
    input().setHands(1);
    EXPECT_EQ(input().hands(), 1);
    EXPECT_THROW(input().setHands(3), AssertionFailure);
}

TEST_F(InputFixture, ReleaseWithoutPressIsDropped) {
    listenEverywhere();
    input().release(0, at(0, 0));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(engine->log().texts("input").empty());
}

TEST_F(InputFixture, AHeldFingerPassesThroughTheEntitiesItMovesInAndOutOf) {
    std::vector<std::string> events;
    for (const char* n : {"Front", "Wall"}) {
        const std::string name = n;
        scene().get(n).onPassThroughStart = Fn<void()>([&events, name] { events.push_back("start " + name); });
        scene().get(n).onPassThroughEnd = Fn<void()>([&events, name] { events.push_back("end " + name); });
    }
    // A finger that is not down passes through nothing; a press inside starts no pass.
    input().move(0, at(0, 0));
    input().press(0, at(10, 0));
    EXPECT_TRUE(events.empty());
    input().move(0, at(100, 0));      // out of Front, which it never entered: nothing
    input().move(0, at(150, 0));      // into the wall (blocking presses only)
    input().move(0, at(0, 0));        // out of the wall, into Front
    EXPECT_EQ(events, (std::vector<std::string>{"start Wall", "end Wall", "start Front"}));
    input().release(0, at(0, 0));     // lifted inside: the pass ends
    EXPECT_EQ(events.back(), "end Front");
    EXPECT_EQ(events.size(), 4u);
    // A hidden entity takes no part.
    scene().get("Front").setVisible(false);
    input().press(0, at(100, 100));
    input().move(0, at(0, 0));
    input().release(0, at(0, 0));
    EXPECT_EQ(events.size(), 4u);
}

}  // namespace
}  // namespace zorv
