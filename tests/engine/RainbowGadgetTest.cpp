// The rainbow gadget: its six rub events over presses and moves of the first
// finger along and off a path of points, the break after a pause, the rub
// sound while a rub is unbroken, and cancelRainbow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio.h"
#include "Engine.h"
#include "Gadgets.h"
#include "Input.h"
#include "RainbowGadget.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

// Builds a real engine with a scene holding one rainbow gadget, and notes each of its six
// callbacks by a short name. Input goes the whole way from the driver through a scene update to
// the gadget, so a test reads as touches in and names out.
struct RainbowFixture : ::testing::Test {
    static constexpr double kDt = 1.0 / 30;
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;
    RainbowGadget* rainbow = nullptr;
    std::vector<std::string> events;

    // Also called by hand to start afresh within a test. The engine lives on while the scene is
    // replaced, so the gadget pointer, owned by the scene, has to be fetched again.
    void SetUp() override {
        events.clear();
        SceneData data;
        data.name = "rainbowtest";
        data.file = "rainbowtest.json";
        EntityData d;
        d.name = "rainbow1";
        d.kind = "gadget";
        d.gadget = "rainbow";
        data.entities = {d};
        scene = std::make_unique<Scene>(engine, data);
        rainbow = scene->findAs<RainbowGadget>("rainbow1");
        ASSERT_NE(rainbow, nullptr);
        // A path from (0, 0) over (100, 0) to (100, 100).
        for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{100, 100, 0}}) rainbow->addPoint(p);
        // A finger counts as on the path up to 40 units from it; the coordinates in the tests are
        // chosen around this bound.
        rainbow->setTraceRange(40);
        rainbow->setAudio("QOV/rainbows/rainbowRub1", {50, 50, 0});
        // Each callback holds this and the pointer to its name, which stays valid because the
        // names are string literals.
        auto note = [this](const char* name) { return Fn<void()>([this, name] { events.push_back(name); }); };
        rainbow->onRubStart = note("start");
        rainbow->onRub = note("rub");
        rainbow->onRubLost = note("lost");
        rainbow->onRubEnd = note("end");
        rainbow->onStartRainbowRub = note("unbroken");
        rainbow->onStopRainbowRub = note("broken");
    }
    InputDriver& input() { return engine.input(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene->update(kDt);
    }
    void press(double x, double y) {
        // The tests think in world units while the driver takes screen positions. The frame run
        // afterwards lets the scene act on the touch before the events are looked at.
        input().press(0, input().worldToScreen({x, y, 0}));
        frames(1);
    }
    void moveTo(double x, double y) {
        input().move(0, input().worldToScreen({x, y, 0}));
        frames(1);
    }
    void release() {
        input().release(0);
        frames(1);
    }
    // Returns the names so far and leaves the list empty, so each step is compared with its own
    // events only.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(RainbowFixture, TheDistanceToThePathIsToItsNearestSegment) {
    struct Case {
        Vector3 point;
        double distance;
    };
    // The distance runs to a segment, not to its endless line: (-30, 40) lies before the start and
    // is measured to (0, 0), the root of 900 + 1600, which is 50. (100, 150) is 50 past the far
    // end.
    for (const Case& c : {Case{{50, 0, 0}, 0}, Case{{50, 30, 0}, 30}, Case{{-30, 40, 0}, 50}, Case{{130, 50, 0}, 30},
                          Case{{100, 150, 0}, 50}}) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_NEAR(rainbow->distanceToPath(c.point), c.distance, 1e-9);
    }
    rainbow->clearPoints();
    EXPECT_GT(rainbow->distanceToPath({0, 0, 0}), 1e9) << "no path: nothing is near it";
    rainbow->addPoint({10, 0, 0});
    // A single point is already a path, although it has no segment.
    EXPECT_NEAR(rainbow->distanceToPath({10, 20, 0}), 20, 1e-9);
}

// Presses and moves of finger 0 and the events each raises, in order.
TEST_F(RainbowFixture, PressesAndMovesRaiseTheRubEvents) {
    // For "wait", x holds seconds instead of a coordinate. A step without names in raised expects
    // silence.
    struct Step {
        const char* what;  // "press", "move", "release", "wait"
        double x = 0, y = 0;
        Events raised = {};
    };
    struct Road {
        const char* name;
        std::vector<Step> steps;
    };
    // With the range of 40, (50, 80) is off the path, being 50 from the upright segment. In the
    // second road the release runs a frame itself, so about 0.43 s have gone after the wait of
    // 0.4, short of the 0.5 s that break a rub; the next 0.2 goes past it. In the third, (30, 80)
    // is still off the path and must not raise "lost" again.
    const std::vector<Road> roads = {
        {"a press off the path starts nothing, and its moves rub nothing",
         {{"press", 50, 80}, {"move", 50, 10}, {"release"}}},
        {"a rub along the path: start, unbroken at the first move, end at the release, broken 0.5 s later",
         {{"press", 10, 0, {"start"}},
          {"move", 30, 5, {"unbroken", "rub"}},
          {"move", 60, -5, {"rub"}},
          {"release", 0, 0, {"end"}},
          {"wait", 0.4},
          {"wait", 0.2, 0, {"broken"}}}},
        {"off the path and back: lost once, then rubbed and unbroken again",
         {{"press", 10, 0, {"start"}},
          {"move", 30, 0, {"unbroken", "rub"}},
          {"move", 30, 60, {"broken", "lost"}},
          {"move", 30, 80},
          {"move", 40, 10, {"unbroken", "rub"}},
          {"release", 0, 0, {"end"}}}},
        {"a pause breaks the rub; rubbing on does not mend it until the finger lifts and presses again",
         {{"press", 10, 0, {"start"}},
          {"move", 20, 0, {"unbroken", "rub"}},
          {"wait", 0.6, 0, {"broken"}},
          {"move", 40, 0, {"rub"}},
          {"move", 60, 0, {"rub"}},
          {"release", 0, 0, {"end"}},
          {"press", 60, 0, {"start"}},
          {"move", 70, 0, {"unbroken", "rub"}}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Gives each road a new gadget and an empty list, so nothing of the road before can show
        // up.
        SetUp();
        for (const Step& s : road.steps) {
            const std::string what = s.what;
            if (what == "press")
                press(s.x, s.y);
            else if (what == "move")
                moveTo(s.x, s.y);
            else if (what == "release")
                release();
            else
                frames(static_cast<int>(s.x / kDt + 0.5));
            EXPECT_EQ(take(), s.raised) << what << " " << s.x << "," << s.y;
        }
        // The input belongs to the engine and outlives the scene. The last road ends with the
        // finger down, so it is lifted here.
        if (input().isTouching(0)) release();
    }
}

TEST_F(RainbowFixture, TheRubSoundPlaysWhileTheRubIsUnbroken) {
    press(10, 0);
    EXPECT_EQ(rainbow->soundHandle(), 0) << "a press alone is no rub";
    moveTo(30, 0);
    // A copy is kept because the gadget sets its own handle to 0 when the sound stops, and the
    // audio has to be asked about the old one.
    const int handle = rainbow->soundHandle();
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(engine.audio().isPlaying(handle));
    // (30, 90) is 70 from the upright segment and 90 from the level one, so the rub is lost and
    // its sound has to stop.
    moveTo(30, 90);  // off the path
    EXPECT_EQ(rainbow->soundHandle(), 0);
    EXPECT_FALSE(engine.audio().isPlaying(handle));
}

TEST_F(RainbowFixture, RubStepsTheOpacityWithinItsLimitsAndCancelEndsTheRub) {
    rainbow->setAlpha(0.2);
    rainbow->setAlphaLimits(0.8, 0.2);  // either order
    // Enough rubs to run into the upper limit. Those that no longer change the opacity still
    // count, hence 40 below.
    for (int i = 0; i < 40; ++i) rainbow->rub();
    EXPECT_DOUBLE_EQ(rainbow->getAlpha(), 0.8);
    EXPECT_EQ(rainbow->rubs(), 40);
    rainbow->setAlpha(0);
    rainbow->rub();
    // One step from 0 would end no higher than the lower limit, so the result is lifted to 0.2.
    EXPECT_DOUBLE_EQ(rainbow->getAlpha(), 0.2) << "held at the minimum";

    press(10, 0);
    moveTo(30, 0);
    // Drops the events of the rub just made, so that the final check sees only what comes after
    // the cancel.
    take();
    ASSERT_TRUE(rainbow->isUnbroken());
    rainbow->cancelRainbow();
    EXPECT_FALSE(rainbow->isUnbroken());
    EXPECT_FALSE(rainbow->isRubbed());
    EXPECT_EQ(rainbow->soundHandle(), 0);
    // The finger is still down and on the path, where a rub that had not been cancelled would
    // raise "rub" and then "end".
    moveTo(50, 0);
    release();
    // Thirty frames are 1 s, longer than the pause of 0.5 s, so a late "broken" would have shown
    // up by now.
    frames(30);
    EXPECT_TRUE(take().empty()) << "a cancelled rub raises nothing, not even its release";
    EXPECT_EQ(rainbow->cancels(), 1);
}
