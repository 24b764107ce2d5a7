// The pursuer's walker and camera point: speed, opacity and shake driven by
// the distance to the named entity, ranges that watch it, the Offscene table,
// and the framing point's start and stop events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Errors.h"
#include "GhoulGadgets.h"
#include "Math.h"
#include "Ranges.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

// Fills only the name, kind and gadget; the other fields keep the defaults of EntityData, so a
// caller that needs a speed or a data table sets it on the returned record, as data() does for the
// ghoul.
EntityData gadgetEntity(const std::string& name, const std::string& kind, const std::string& gadget = "") {
    EntityData d;
    d.name = name;
    d.kind = kind;
    d.gadget = gadget;
    return d;
}

// Takes (distance, duration) pairs and pushes the rows in the order given, since the Offscene test
// looks them up by index: {120, 6} has to come back as row 0 and {0, 1} as row 2.
Value offsceneRows(std::vector<std::pair<double, double>> rows) {
    Value list = Value::table();
    for (auto [d, s] : rows) {
        Value row = Value::table();
        row.set("Distance", d);
        row.set("Duration", s);
        list.asTable().push(row);
    }
    Value data = Value::table();
    data.set("Offscene", list);
    return data;
}

// A line of nodes 1 (x 0) to 5 (x 400), the hero "Hero" and the ghoul "Ghoul"
// with the range "close" (radius 12, watching nothing at first), and the
// camera point "Cam".
struct GhoulGadgets : ::testing::Test {
    // The lambda is called on the spot because the engine wants its options at construction. Being
    // declared before the scene that is built on it, the engine is also destroyed after that
    // scene.
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;
    std::vector<std::string> events;

    // The ghoul's table is a parameter so that a test can build a second scene with a broken or
    // missing table beside the one from SetUp.
    SceneData data(Value ghoulData) {
        SceneData d;
        d.name = "ghoultest";
        d.file = "ghoultest.json";
        // Node i lies at x = (i - 1) * 100. With the ghoul snapped to node 1 the hero's x is
        // therefore also the distance between them; node 3 puts the ghoul at 200.
        for (int i = 1; i <= 5; ++i) d.nodes.push_back({i, Vector3((i - 1) * 100.0, 0), 0});
        for (int i = 1; i < 5; ++i) d.edges.push_back({i, i + 1});
        EntityData ghoul = gadgetEntity("Ghoul", "gadget", "ghoulwalker");
        ghoul.speed = 100;
        ghoul.data = std::move(ghoulData);
        d.entities = {gadgetEntity("Hero", "sprite"), ghoul, gadgetEntity("Cam", "gadget", "ghoulcamera")};
        d.ranges = {{"close", "Ghoul", "", 12}};
        return d;
    }
    void SetUp() override {
        scene = std::make_unique<Scene>(engine, data(offsceneRows({{120, 6}, {40, 3}, {0, 1}})));
        // Both callbacks are hooked up before a frame is played, so events holds the range changes
        // from the first update on.
        scene->get("Ghoul").onInRange = Fn<void(const std::string&, const Vector3&)>(
            [this](const std::string& r, const Vector3&) { events.push_back("in " + r); });
        scene->get("Ghoul").onOutOfRange = Fn<void(const std::string&, const Vector3&)>(
            [this](const std::string& r, const Vector3&) { events.push_back("out " + r); });
    }
    GhoulWalker& ghoul() { return scene->getAs<GhoulWalker>("Ghoul"); }
    GhoulCamera& cam() { return scene->getAs<GhoulCamera>("Cam"); }
    Entity& hero() { return scene->get("Hero"); }
    void frame() { scene->update(1.0 / 30); }
    // The ghoul on node 1 (x 0), the hero at x.
    void heroAt(double x) { hero().setPosition(Vector3(x, 0)); }
};

}  // namespace

TEST_F(GhoulGadgets, TheOffsceneTableIsReadInOrderAndABrokenOneIsNamed) {
    ASSERT_EQ(ghoul().offscene().size(), 3u);
    EXPECT_EQ(ghoul().offscene()[0].distance, 120);
    EXPECT_EQ(ghoul().offscene()[2].duration, 1);
    // The number 5 stands where a row table belongs. The message has to count that row from 1 and
    // quote the entity's name, so that the faulty data can be found.
    Value broken = Value::table();
    Value rows = Value::table();
    rows.asTable().push(Value(5));
    broken.set("Offscene", rows);
    try {
        Scene bad(engine, data(broken));
        FAIL() << "a row that is no table was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Offscene row 1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'Ghoul'"), std::string::npos) << e.what();
    }
    Scene none(engine, data(Value()));
    EXPECT_TRUE(none.getAs<GhoulWalker>("Ghoul").offscene().empty());
}

TEST_F(GhoulGadgets, EnabledSpeedAndOpacityFollowTheDistance) {
    ghoul().snapToNode(1);
    ghoul().setRezuzeName("Hero");
    ghoul().setMinSpeed(13);
    ghoul().setMinSpeedDistance(59);
    ghoul().setFullSpeedDistance(110);
    ghoul().ghoulEnable();
    struct Case {
        double heroX, speed, alpha;
    };
    // Far: full speed, transparent; near: slow, opaque; very close: fading.
    const Case cases[] = {{300, 100, 0}, {110, 100, 0}, {80, 13 + 87 * 21.0 / 51, 0.5}, {59, 13, 0.85},
                          {30, 13, 1},   {5, 13, 0.5}};
    // Between 59 and 110 the speed runs linearly from 13 to 100: at 80 it is 13 + 87 * (80 - 59) /
    // (110 - 59), about 48.8. The opacity follows a line of its own, (110 - x) / 60 for the first
    // four cases, which gives 0.5 at 80 and 0.85 at 59.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroX);
        heroAt(c.heroX);
        frame();
        EXPECT_NEAR(ghoul().getTravelSpeed(), c.speed, 1e-9);
        EXPECT_NEAR(ghoul().getAlpha(), c.alpha, 1e-9);
    }
    // Slowing down halves the speed that the distance gives: at 300 that is the full 100, so 50 is
    // left.
    ghoul().slowDown();
    heroAt(300);
    frame();
    EXPECT_NEAR(ghoul().getTravelSpeed(), 50, 1e-9);
    ghoul().stopSlowDown();
    // Alpha no longer driven: it stays where it was left.
    ghoul().ghoulAlphaDisable();
    ghoul().setAlpha(0.7);
    heroAt(30);
    frame();
    EXPECT_EQ(ghoul().getAlpha(), 0.7);
    // Switching off the opacity leaves the speed driven: at 30 the hero is inside the minimum
    // distance of 59, so the speed is 13 again.
    EXPECT_NEAR(ghoul().getTravelSpeed(), 13, 1e-9);
    ghoul().ghoulDisable();
    frame();
    EXPECT_EQ(ghoul().getTravelSpeed(), 100);  // its own travel speed again
}

// The shake falls linearly from 4 at distance 0 to nothing at 200, so 100 gives 4 * (200 - 100) /
// 200 = 2. Beyond 200 it has to stop at 0 and not turn negative, which the hero at 250 checks.
TEST_F(GhoulGadgets, TheCameraShakeRisesFromTheNoShakeDistanceToTheFullOne) {
    ghoul().snapToNode(1);
    ghoul().setRezuzeName("Hero");
    ghoul().setMaxCameraShake(4);
    ghoul().setFullCameraShakeDistance(0);
    ghoul().setNoCameraShakeDistance(200);
    ghoul().ghoulEnable();
    heroAt(100);
    frame();
    EXPECT_NEAR(ghoul().cameraShake(), 2, 1e-9);
    heroAt(250);
    frame();
    EXPECT_EQ(ghoul().cameraShake(), 0);
}

TEST_F(GhoulGadgets, InterestPointsTheRangesAtTheHeroAndStopCountsAsLeaving) {
    ghoul().snapToNode(1);
    ghoul().setRezuzeName("Hero");
    // The hero stands inside the radius of 12 for the whole test and doesn't move again, so each
    // event that follows comes from an interest call and not from a change of distance.
    heroAt(5);
    frame();
    EXPECT_TRUE(events.empty());  // watching nothing yet
    ghoul().interestStart();
    frame();
    EXPECT_EQ(events, std::vector<std::string>{"in close"});
    // Makes the range report the hero once more although he has not left it; without this call a
    // second "in close" would not be due.
    ghoul().renotify();
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"in close", "in close"}));
    ghoul().interestStop();
    frame();
    EXPECT_EQ(events.back(), "out close");
    EXPECT_FALSE(ghoul().interested());
}

TEST_F(GhoulGadgets, TheCameraPointFramesBothWithinTheFarRangeOnly) {
    GhoulCamera& c = cam();
    std::vector<std::string> seen;
    c.onStartGhoulCamera = Fn<void()>([&] { seen.push_back("start"); });
    c.onStopGhoulCamera = Fn<void()>([&] { seen.push_back("stop"); });
    c.setRezuze("Hero");
    c.setGhoul("Ghoul");
    c.setRanges(5, 150);
    ghoul().snapToNode(3);  // x 200
    heroAt(0);
    c.startGhoulCamera();
    frame();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(c.getPosition(), Vector3(0, 0));  // on the hero
    // The distance 77.5 is the mean of the ranges 5 and 150. The point's share of the way to the
    // ghoul grows from 0 at the far range to one half at the near one, so here it is 0.25 and x is
    // 122.5 + 19.375 = 141.875.
    heroAt(200 - 77.5);  // half way between the ranges: a quarter of the way to the ghoul
    frame();
    EXPECT_EQ(seen, std::vector<std::string>{"start"});
    EXPECT_NEAR(c.getPosition().x, 122.5 + 77.5 * 0.25, 1e-9);
    heroAt(198);
    frame();
    EXPECT_NEAR(c.getPosition().x, 199, 1e-9);  // the middle, within the near range
    // A distance of 300 is past the far range, which raises the stop event although the camera is
    // still switched on; coming back to 150 starts it again without another startGhoulCamera.
    heroAt(-100);
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "stop"}));
    heroAt(150);
    frame();
    // No frame follows this call, so the stop event has to be raised by the call itself.
    c.stopGhoulCamera();
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "stop", "start", "stop"}));
    c.stopGhoulCamera();
    EXPECT_EQ(seen.size(), 4u);  // stopping again raises nothing
}

TEST(RectExtend, GrowsEachSideAndTurnsANegativeSizeAboutTheCentre) {
    EXPECT_EQ(Rect(0, 0, 10, 10).extend(2, 3), Rect(-2, -3, 14, 16));
    // The height becomes 0 + 2 * -20 = -40 with y at 25; turned round, that is the same span from
    // -15 to 25, still centred on 5. The last case shrinks as well but keeps a positive size, so
    // nothing is turned.
    EXPECT_EQ(Rect(5, 5, 0, 0).extend(15, -20), Rect(-10, -15, 30, 40));
    EXPECT_EQ(Rect(0, 0, 10, 10).extend(-2, -2), Rect(2, 2, 6, 6));
}
