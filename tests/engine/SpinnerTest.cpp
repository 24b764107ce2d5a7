// The spinner gadget: a record turning at its base speed that the player can
// hold, turn and let go.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine.h"
#include "Gadgets.h"
#include "Input.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

// Steps a scene holding one spinner in fixed 0.1 s frames and checks its speed, angle and held
// state. SetUp builds the scene data in code, and tests feed presses, moves and releases to the
// engine's input before calling frames(), whose next update acts on them. Speeds are degrees per
// second, so 40 turns the record 4 degrees in a frame.
constexpr double kDt = 0.1;

// scene is built on engine and declared after it, so it is destroyed first. record points into
// scene and does not own the spinner.
struct SpinnerFixture : ::testing::Test {
    // The lambda is called at once, so the options are filled in before the engine member is
    // constructed from them.
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;
    Spinner* record = nullptr;
    std::vector<double> speeds;

    void SetUp() override {
        SceneData data;
        data.name = "spintest";
        data.file = "spintest.json";
        EntityData d;
        d.name = "Record";
        d.kind = "gadget";
        d.gadget = "spinner";
        d.screenSpace = true;
        // Reaches 100 units each way from the record's position, so the points from at(), 50 units
        // out, fall inside it, while (900, 700) does not.
        d.hitBox = Rect{-100, -100, 200, 200};
        d.data = Value::table();
        d.data.set("baseSpeed", Value(40.0));
        data.entities = {d};
        scene = std::make_unique<Scene>(engine, data);
        record = scene->findAs<Spinner>("Record");
        record->onSpinSpeed = [this](double s) { speeds.push_back(s); };
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene->update(kDt);
    }
    // A screen point at the angle (degrees) about the record, 50 units out.
    static Vector3 at(double degrees) {
        // The sine is subtracted from y: at(0) is (562, 384) and at(90) is (512, 334).
        const double r = degrees * 3.14159265358979323846 / 180;
        return {512 + 50 * std::cos(r), 384 - 50 * std::sin(r), 0};
    }
};

}  // namespace

TEST_F(SpinnerFixture, ItTurnsAtItsBaseSpeedAndEasesIntoANewOne) {
    frames(1);
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 40);
    EXPECT_NEAR(record->getRotation(), 4, 1e-9);
    record->setBaseSpeed(100);
    frames(1);
    // The speed moves in a straight line from the old value to the new one over
    // kSpinReturnSeconds, so one frame covers kDt / kSpinReturnSeconds of the 60 difference. After
    // five frames it must sit exactly on 100.
    EXPECT_NEAR(record->spinSpeed(), 40 + 60 * kDt / kSpinReturnSeconds, 1e-9);
    frames(4);
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 100);
    // onSpinSpeed hears every frame's speed.
    ASSERT_EQ(speeds.size(), 6u);
    EXPECT_DOUBLE_EQ(speeds.back(), 100);
}

TEST_F(SpinnerFixture, AHeldRecordFollowsTheFingerAndReturnsWhenLetGo) {
    record->startPlayerInteraction();
    engine.input().press(0, at(0));
    frames(1);
    EXPECT_TRUE(record->isHeld());
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 40);  // the press itself turns nothing
    frames(1);
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 0);  // held still
    engine.input().move(0, at(9));
    frames(1);
    EXPECT_NEAR(record->spinSpeed(), 90, 1e-6);  // 9 degrees in 0.1 s
    engine.input().move(0, at(5));
    frames(1);
    // From 9 back to 5 degrees is -4 in 0.1 s, so turning backwards gives a negative speed.
    EXPECT_NEAR(record->spinSpeed(), -40, 1e-6);
    frames(1);
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 0);
    engine.input().release(0, at(5));
    frames(1);
    EXPECT_FALSE(record->isHeld());
    // The finger was still, so the return starts from 0 and not from the base speed.
    EXPECT_NEAR(record->spinSpeed(), 40 * kDt / kSpinReturnSeconds, 1e-9);
    frames(4);
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 40);
}

TEST_F(SpinnerFixture, WithoutInteractionAPressDoesNothingAndStoppingItLetsGo) {
    engine.input().press(0, at(0));
    frames(2);
    EXPECT_FALSE(record->isHeld());
    EXPECT_DOUBLE_EQ(record->spinSpeed(), 40);
    // Pointer 0 is lifted before each new press, so the next one counts as a fresh press.
    engine.input().release(0, at(0));
    record->startPlayerInteraction();
    engine.input().press(0, {900, 700, 0});  // outside the record
    frames(1);
    EXPECT_FALSE(record->isHeld());
    engine.input().release(0, {900, 700, 0});
    engine.input().press(0, at(0));
    frames(2);  // held still
    ASSERT_TRUE(record->isHeld());
    ASSERT_DOUBLE_EQ(record->spinSpeed(), 0);
    // The finger is still down here: stopping the interaction alone ends the hold, and the speed
    // eases back from 0.
    record->stopPlayerInteraction();
    frames(1);
    EXPECT_FALSE(record->isHeld());
    EXPECT_NEAR(record->spinSpeed(), 40 * kDt / kSpinReturnSeconds, 1e-9);
}
