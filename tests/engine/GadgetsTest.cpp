/*
 * Runs the engine's gadgets under simulated touches and tilts and checks their positions,
 * callbacks and refusals. Scenes are put together in code from EntityData; a gadget is listed in
 * that data, spawned into the scene, or made apart from it by make(). A test sets input on the
 * engine's driver, advances the scene by steps of a thirtieth of a second, and then reads the
 * gadget back, so an input shows in a gadget only after an update. One group of tests has its own
 * fixture, with a moon that can be dragged and its reflection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "Audio.h"
#include "Engine.h"
#include "Errors.h"
#include "Gadgets.h"
#include "Input.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"
#include "Walker.h"

using namespace zorv;

namespace {

// Fills in only what a gadget needs to be made. The type is not checked here; an unknown one fails
// later, when the gadget is made from the data.
EntityData gadget(const std::string& name, const std::string& type) {
    EntityData d;
    d.name = name;
    d.kind = "gadget";
    d.gadget = type;
    return d;
}

// An engine and a scene holding one gadget of each type.
struct GadgetFixture : ::testing::Test {
    // Declared before the scene, so it is destroyed after it; the scene works on this engine for
    // its whole life.
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    // What a gadget made here outside the scene needs for as long as it
    // lives: its data and its room (the scene keeps both for its own).
    std::deque<EntityData> kept;
    // This resource gives its memory back only when it is itself destroyed, so what a gadget took
    // stays in use until the fixture ends.
    std::pmr::monotonic_buffer_resource room;
    std::unique_ptr<Scene> scene;

    // Stores a copy of the data and hands that on, so a test may change its own EntityData and
    // make another gadget from it. Adding to the end of a deque leaves references to the earlier
    // elements valid, which a vector would not promise.
    EntityPtr make(const EntityData& data) { return makeGadget(*scene, kept.emplace_back(data), room); }

    void SetUp() override {
        SceneData data;
        data.name = "gadgettest";
        data.file = "gadgettest.json";
        data.entities = {gadget("_AdvSword_Group", "gravitygroup"), gadget("TouchHum_Hum", "touchhum"),
                         gadget("TouchShadow_Touch", "fingerfollower")};
        scene = std::make_unique<Scene>(engine, data);
    }
    // Each step is the same thirtieth of a second, on which the expected speeds and distances
    // below rest.
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene->update(1.0 / 30);
    }
};

}  // namespace

TEST_F(GadgetFixture, TheTableMakesEachTypeAndNamesAnUnknownOne) {
    EXPECT_NE(scene->findAs<GravityGroup>("_AdvSword_Group"), nullptr);
    EXPECT_NE(scene->findAs<TouchHum>("TouchHum_Hum"), nullptr);
    EXPECT_NE(scene->findAs<FingerFollower>("TouchShadow_Touch"), nullptr);
    // Goes over the table itself, so a type added there is tested without a change here.
    for (const auto& type : gadgetTypes()) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(isGadgetType(type));
        auto e = make(gadget("extra_" + type, type));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name(), "extra_" + type);
    }
    EXPECT_FALSE(isGadgetType("GravityGroup"));  // type names are exact
    // The error is caught by hand because its message matters: it must give the scene's file, the
    // entity and the unknown type, which together lead to the faulty entry.
    try {
        make(gadget("Spinner_1", "spinnerwheel"));
        FAIL() << "no error";
    } catch (const DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("gadgettest.json"), std::string::npos) << what;
        EXPECT_NE(what.find("Spinner_1"), std::string::npos) << what;
        EXPECT_NE(what.find("spinnerwheel"), std::string::npos) << what;
    }
}

TEST_F(GadgetFixture, GravityGroupRaisesTheTiltOnlyWhileFollowing) {
    auto& group = scene->getAs<GravityGroup>("_AdvSword_Group");
    std::vector<double> angles;
    group.onRotationFollow = [&](double a) { angles.push_back(a); };

    group.setShouldFollowGravity(true);
    frames(2);
    EXPECT_TRUE(angles.empty()) << "no tilt reported yet";

    group.setShouldFollowGravity(false);
    // The tilt comes in while the group does not follow. It raises nothing now, but it is kept and
    // used once following is on again.
    engine.input().tilt(270);
    frames(2);
    EXPECT_TRUE(angles.empty()) << "not following";

    group.setShouldFollowGravity(true);
    frames(3);
    // One report for every update, not one for every change: three updates with the same tilt give
    // 270 three times.
    EXPECT_EQ(angles, (std::vector<double>{270, 270, 270}));
    EXPECT_EQ(group.getRotation(), 270);

    // Any angle is brought within [0, 360).
    const std::vector<std::pair<double, double>> cases = {{-90, 270}, {365, 5}, {720, 0}, {359.5, 359.5}, {10, 10}};
    // A turn is added or taken off as often as needed: -90 + 360 = 270 and 365 - 360 = 5. 720
    // becomes 0, since 360 itself is outside the range.
    for (const auto& [tilt, expected] : cases) {
        SCOPED_TRACE(tilt);
        // Emptied for each case, so that the single update below must leave exactly one angle.
        angles.clear();
        engine.input().tilt(tilt);
        frames(1);
        ASSERT_EQ(angles.size(), 1u);
        EXPECT_DOUBLE_EQ(angles[0], expected);
    }

    // A group made after the device was tilted knows the tilt at once.
    auto late = make(gadget("late_group", "gravitygroup"));
    auto* g = dynamic_cast<GravityGroup*>(late.get());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->tilt().has_value());
    // 10 is the last tilt sent by the cases above; the new group has had no update and no tilt of
    // its own.
    EXPECT_DOUBLE_EQ(*g->tilt(), 10);
}

// The device laid flat is a reading like any other: a first report of 0
// degrees counts, for a group made before it and for one made after it.
TEST_F(GadgetFixture, AFirstTiltOfZeroIsAReportToo) {
    auto& group = scene->getAs<GravityGroup>("_AdvSword_Group");
    std::vector<double> angles;
    group.onRotationFollow = [&](double a) { angles.push_back(a); };
    group.setShouldFollowGravity(true);
    engine.input().tilt(0);
    frames(1);
    EXPECT_EQ(angles, std::vector<double>{0});
    auto late = make(gadget("late_flat_group", "gravitygroup"));
    auto* g = dynamic_cast<GravityGroup*>(late.get());
    ASSERT_NE(g, nullptr);
    // The tilt is an optional, so a reading of 0 can be told from no reading: whether there is a
    // value is checked before the value itself.
    ASSERT_TRUE(g->tilt().has_value());
    EXPECT_DOUBLE_EQ(*g->tilt(), 0);
}

TEST_F(GadgetFixture, TouchHumPlaysOneHumAtATime) {
    auto& hum = scene->getAs<TouchHum>("TouchHum_Hum");
    AudioDriver& audio = engine.audio();
    EXPECT_FALSE(hum.isHumming());
    hum.stopHum();  // nothing to stop

    hum.startHum("QOV/other/input/inputAnywhereTouching");
    // The handle is kept because startHum gives the gadget a new one; only the old number can show
    // that the first event has ended.
    const int first = hum.humHandle();
    EXPECT_TRUE(hum.isHumming());
    EXPECT_TRUE(audio.isValidEvent(first));
    EXPECT_EQ(audio.eventPath(first), "QOV/other/input/inputAnywhereTouching");

    hum.startHum("QOV/Lyrecast/LyrecastTouch");  // replaces the first hum
    EXPECT_FALSE(audio.isValidEvent(first));
    // Exactly one event plays on the new path, and the gadget reports that path as its own.
    EXPECT_EQ(audio.playingEvents("QOV/Lyrecast/LyrecastTouch").size(), 1u);
    EXPECT_EQ(hum.humPath(), "QOV/Lyrecast/LyrecastTouch");

    const int second = hum.humHandle();
    hum.stopHum();
    EXPECT_FALSE(hum.isHumming());
    EXPECT_FALSE(audio.isValidEvent(second));
    EXPECT_TRUE(audio.playingEvents().empty());

    // A hum stopped from elsewhere (all events stopped) reads as not humming.
    hum.startHum("QOV/other/input/inputAnywhereTouching");
    // This goes past the gadget, which is never told. Its answer must therefore come from the
    // state of the event and not from a flag set by startHum.
    audio.stopAllEvents();
    EXPECT_FALSE(hum.isHumming());

    // The touch slots of the hum entity are ordinary entity slots.
    int clicks = 0;
    hum.onClick = [&] { ++clicks; };
    hum.onClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GadgetFixture, FingerFollowerFollowsTheFirstFingerWhileStarted) {
    auto& shadow = scene->getAs<FingerFollower>("TouchShadow_Touch");
    InputDriver& input = engine.input();
    // A place away from the finger, so that following before startFollow would show.
    shadow.setPosition({1, 1, 0});
    input.press(0, {100, 200, 0});
    frames(1);
    EXPECT_EQ(shadow.getPosition(), (Vector3{1, 1, 0})) << "not started";

    shadow.startFollow();
    shadow.setFingerOffset({0, 0, -5});
    frames(1);
    // The expected place is read from the driver and the offset added, so the test does not depend
    // on how the screen maps to the world. The offset here changes only the depth.
    EXPECT_EQ(shadow.getPosition(), input.getCursorInWorldSpace(0) + Vector3(0, 0, -5));
    input.move(0, {300, 50, 0});
    frames(1);
    EXPECT_EQ(shadow.getPosition(), input.getCursorInWorldSpace(0) + Vector3(0, 0, -5));

    const Vector3 left = shadow.getPosition();
    input.release(0);
    // The finger moves on after its release; a follower that still read its position would go
    // along.
    input.move(0, {10, 10, 0});
    frames(1);
    EXPECT_EQ(shadow.getPosition(), left) << "a released finger is not followed";

    shadow.stopFollow();
    // Even a finger newly put down does nothing once following has been stopped.
    input.press(0, {500, 500, 0});
    frames(1);
    EXPECT_EQ(shadow.getPosition(), left);
}
TEST_F(GadgetFixture, PhantomKeepsItsHealthAndBloodSettingsAndFollowsLikeAnyEntity) {
    auto made = make(gadget("BoorPhantom", "phantom"));
    auto* phantom = dynamic_cast<Phantom*>(made.get());
    ASSERT_NE(phantom, nullptr);
    EXPECT_FALSE(phantom->getHealth().has_value());
    EXPECT_FALSE(phantom->bloodSettings().has_value());
    phantom->setHealth(3);
    // The two-value form leaves c unset, the three-value form below fills it. An unset c stays
    // distinct from one set to 0.
    phantom->setBloodSettings(0.5, 2);
    EXPECT_EQ(phantom->getHealth(), 3);
    EXPECT_EQ(phantom->bloodSettings()->a, 0.5);
    EXPECT_EQ(phantom->bloodSettings()->b, 2);
    EXPECT_FALSE(phantom->bloodSettings()->c.has_value());
    phantom->setBloodSettings(1, 2, 3);
    EXPECT_EQ(phantom->bloodSettings()->c, 3);

    phantom->setFollow("TouchHum_Hum", {0, 10, 0});
    scene->get("TouchHum_Hum").setPosition({5, 5, 0});
    // The phantom was made outside the scene, so the test updates it itself. Its place is the
    // target's plus the offset: {5, 5, 0} and {0, 10, 0} give {5, 15, 0}.
    phantom->update(1.0 / 30);
    EXPECT_EQ(phantom->getPosition(), (Vector3{5, 15, 0}));
}

TEST_F(GadgetFixture, AButtonKeepsItsPressedLook) {
    Entity& e = scene->get("TouchHum_Hum");
    EXPECT_FALSE(e.isPressed());
    e.pressed();
    // Pressed twice but released once below: the look is a plain on or off, not a count of
    // presses.
    e.pressed();
    EXPECT_TRUE(e.isPressed());
    e.unpressed();
    EXPECT_FALSE(e.isPressed());
}

namespace {

TEST_F(GadgetFixture, FingerFollowerKeepsToItsConfinesAndReportsItsDirectionAndSpeed) {
    auto& duck = scene->getAs<FingerFollower>("TouchShadow_Touch");
    InputDriver& input = engine.input();
    std::vector<std::string> directions;
    std::vector<double> speeds;
    duck.onDirectionChanged = [&](const std::string& d) { directions.push_back(d); };
    duck.onSpeedChanged = [&](double s) { speeds.push_back(s); };
    // Two opposite corners: x may run from -50 to 50 and y from 50 down to -50.
    duck.setConfines({-50, 50, 0}, {50, -50, 0});
    duck.startFollow();
    // worldToScreen turns a chosen point of the world into the screen position a press expects, so
    // the finger lands exactly on it.
    input.press(0, input.worldToScreen({10, 0, 0}));
    frames(1);
    EXPECT_EQ(duck.getPosition(), (Vector3{10, 0, 0}));
    input.move(0, input.worldToScreen({400, 0, 0}));
    frames(1);
    EXPECT_EQ(duck.getPosition(), (Vector3{50, 0, 0})) << "held at the confines' right edge";
    input.move(0, input.worldToScreen({50, -20, 0}));
    frames(1);
    frames(1);  // standing still: the speed falls to 0 once
    input.release(0);
    frames(2);
    // The speeds come from the follower's own way and not from the finger's. From 0 to 10 in a
    // thirtieth of a second is 300. The finger then goes to 400, but the follower stops at 50, so
    // 40 units give 1200; 20 units down give 600. Standing still gives one 0, and the later
    // updates add nothing.
    ASSERT_EQ(speeds.size(), 4u);
    EXPECT_NEAR(speeds[0], 10 * 30, 1e-6);
    EXPECT_NEAR(speeds[1], 40 * 30, 1e-6);
    EXPECT_NEAR(speeds[2], 20 * 30, 1e-6);
    EXPECT_EQ(speeds[3], 0);
    // Both moves to the right count as one direction, so it is reported once, then the move down.
    // The names come from Walker, so the test does not fix their spelling.
    EXPECT_EQ(directions, (std::vector<std::string>{Walker::directionName({1, 0, 0}), Walker::directionName({0, -1, 0})}));
    EXPECT_NE(directions[0], directions[1]);
}

TEST_F(GadgetFixture, AWandererSwimsToDrawnPointsInsideItsConfinesAndWaitsWhileFollowing) {
    auto& tadpole = scene->getAs<FingerFollower>("TouchShadow_Touch");
    tadpole.startWander();
    frames(30);
    // With no confines there is no area to draw a point from: no target is set and the position
    // does not change.
    EXPECT_EQ(tadpole.getPosition(), (Vector3{0, 0, 0})) << "no confines: it stays";
    EXPECT_FALSE(tadpole.wanderTarget().has_value());

    // The depth of 7 is unlike the 0 of the confines, which shows that the wander moves in x and y
    // alone.
    tadpole.setPosition({0, 0, 7});
    tadpole.setConfines({-20, 10, 0}, {20, -10, 0});
    std::vector<Vector3> targets;
    // 600 updates, or 20 seconds, enough for several points to be reached.
    for (int i = 0; i < 30 * 20; ++i) {
        frames(1);
        const Vector3 at = tadpole.getPosition();
        ASSERT_LE(std::abs(at.x), 20 + 1e-9);
        ASSERT_LE(std::abs(at.y), 10 + 1e-9);
        ASSERT_EQ(at.z, 7) << "its depth is kept";
        // A target is noted only when it differs from the last one noted, so the list holds one
        // entry for each point drawn and not one for each update.
        if (tadpole.wanderTarget() && (targets.empty() || !(targets.back() == *tadpole.wanderTarget())))
            targets.push_back(*tadpole.wanderTarget());
    }
    EXPECT_GE(targets.size(), 3u) << "each reached point is followed by a new one";
    // The longest way one update can cover. A step may be shorter when it ends on a target, hence
    // the upper bound and not an equal.
    const double step = FingerFollower::kWanderSpeed / 30;
    const Vector3 before = tadpole.getPosition();
    frames(1);
    const Vector3 moved = tadpole.getPosition() - before;
    EXPECT_LE(std::sqrt(moved.x * moved.x + moved.y * moved.y), step + 1e-9);

    // Following the finger, the wander waits; released and stopped following, it goes on.
    InputDriver& input = engine.input();
    tadpole.followCursor();
    input.press(0, input.worldToScreen({15, 5, 0}));
    frames(1);
    input.release(0);
    // The finger is gone but followCursor is still in force, and that alone keeps the wander
    // waiting.
    frames(10);
    EXPECT_EQ(tadpole.getPosition().x, 15) << "left where the finger left it";
    tadpole.stopFollowCursor();
    // Ending the follow is enough; the wander was only held back and needs no second startWander.
    frames(2);
    EXPECT_NE(tadpole.getPosition().x, 15) << "the wander goes on";
    tadpole.stopWander();
    const Vector3 stopped = tadpole.getPosition();
    frames(10);
    EXPECT_EQ(tadpole.getPosition(), stopped);
    EXPECT_FALSE(tadpole.isWandering());
}

TEST_F(GadgetFixture, TheWanderIsTheSameOnTheSameSeed) {
    // Makes its own scene on the given engine, so both runs start from the same data and differ
    // only in the engine.
    auto path = [](Engine& e) {
        SceneData data;
        data.name = "wander";
        data.entities = {gadget("tadpole", "fingerfollower")};
        Scene s(e, data);
        auto& t = s.getAs<FingerFollower>("tadpole");
        t.setConfines({0, 0, 0}, {100, 50, 0});
        t.startWander();
        std::vector<Vector3> at;
        for (int i = 0; i < 300; ++i) {
            s.update(1.0 / 30);
            // One position each second, 10 from the 300 updates, the first of them after a single
            // update.
            if (i % 30 == 0) at.push_back(t.getPosition());
        }
        return at;
    };
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    Engine other(o);
    // The engines share their options, so the drawn points must agree. A random source shared by
    // the whole program would have moved on between the two runs.
    EXPECT_EQ(path(engine), path(other));
}

TEST_F(GadgetFixture, AnEntitysNearFadeAlphaComesFromItsData) {
    SceneData data;
    data.name = "fades";
    EntityData glow = gadget("glow", "fingerfollower");
    // The data has to be a table before a key can be set in it.
    glow.data = Value::table();
    glow.data.set("fadeNearAlpha", 0.35);
    data.entities = {glow, gadget("plain", "fingerfollower")};
    Scene s(engine, data);
    EXPECT_EQ(s.get("glow").getFadeNearAlpha(), 0.35);
    // An entity whose data leaves out fadeNearAlpha gets 1.
    EXPECT_EQ(s.get("plain").getFadeNearAlpha(), 1);
}

}  // namespace

TEST_F(GadgetFixture, AGourdFloatsAboutItsBaseOnceStartedAndStopsWhereItIs) {
    EntityData base;
    base.name = "Base";
    base.kind = "sprite";
    scene->spawn(base).setPosition({100, 50, 0});
    // spawn hands back a plain entity; the cast relies on the type "gourd" in the data having made
    // a GourdGadget.
    auto& gourd = static_cast<GourdGadget&>(scene->spawn(gadget("Gourd", "gourd")));
    gourd.setPosition({5, 5, 0});
    gourd.setBase("Base");
    frames(3);
    EXPECT_EQ(gourd.getPosition(), Vector3(5, 5, 0));  // not started: it stays
    gourd.start(GourdGadget::kBobPeriod / 4);           // a quarter cycle in: at the top of its bob
    frames(1);
    EXPECT_NEAR(gourd.getPosition().x, 100, 1e-9);
    // A quarter of a cycle in, the bob is at its peak, kBobHeight above the base's y of 50. The
    // tolerance covers the one update that has already carried it slightly past the top.
    EXPECT_NEAR(gourd.getPosition().y, 50 + GourdGadget::kBobHeight, 0.1);
    // The base is looked at again in each update, so moving it carries the floating gourd along.
    scene->get("Base").setPosition({200, 0, 0});
    frames(1);
    EXPECT_NEAR(gourd.getPosition().x, 200, 1e-9);
    // The offset is the one given to start; time spent floating does not change it.
    EXPECT_EQ(gourd.startOffset(), GourdGadget::kBobPeriod / 4);
    gourd.appear();
    gourd.getScared();
    EXPECT_TRUE(gourd.appeared());
    EXPECT_EQ(gourd.getAlpha(), 1);
    EXPECT_EQ(gourd.scares(), 1);
    gourd.stop();
    const Vector3 stopped = gourd.getPosition();
    // The base moves once more, but a stopped gourd keeps its last place instead of going with it.
    scene->get("Base").setPosition({-200, 0, 0});
    frames(2);
    EXPECT_EQ(gourd.getPosition(), stopped);
}

// A reset begins the bob's cycle again where the base is now: a sprite that
// floated half a cycle and was stopped away from its base comes back onto
// the cycle's start, and floats on from there once started.
TEST_F(GadgetFixture, AGourdsFloatResetBeginsItsCycleAgainOnItsBase) {
    EntityData base;
    base.name = "Base";
    base.kind = "sprite";
    scene->spawn(base).setPosition({100, 50, 0});
    auto& gourd = static_cast<GourdGadget&>(scene->spawn(gadget("Gourd", "gourd")));
    gourd.setBase("Base");
    gourd.start(GourdGadget::kBobPeriod / 4);
    // At 30 updates a second this is half a period. Begun at a quarter, the bob reaches three
    // quarters, its lowest point, at 50 - kBobHeight. The cast drops any part of an update, one
    // reason for the wider tolerance.
    frames(static_cast<int>(GourdGadget::kBobPeriod / 2 * 30));  // half a cycle on: at the bottom of its bob
    EXPECT_NEAR(gourd.getPosition().y, 50 - GourdGadget::kBobHeight, 0.2);
    gourd.stop();
    // Far from both the base and the bob, so that the return can only come from the reset.
    gourd.setPosition({-300, -300, 0});
    gourd.resetFloat();
    EXPECT_NEAR(gourd.getPosition().x, 100, 1e-9);
    // resetFloat places the gourd itself, with no update in between, so the height is exact here,
    // unlike after a running frame.
    EXPECT_NEAR(gourd.getPosition().y, 50 + GourdGadget::kBobHeight, 1e-9);  // the start's offset kept
    // The reset moves the gourd but does not set it going; that takes another start.
    EXPECT_FALSE(gourd.floating());
    gourd.start(GourdGadget::kBobPeriod / 4);
    frames(1);
    EXPECT_NEAR(gourd.getPosition().y, 50 + GourdGadget::kBobHeight, 0.1);

    // Without its base it stays where it is.
    gourd.setBase("Nowhere");
    gourd.setPosition({7, 7, 0});
    // The name matches no entity. Neither setBase nor the reset throws for it.
    gourd.resetFloat();
    EXPECT_EQ(gourd.getPosition(), Vector3(7, 7, 0));
}

TEST_F(GadgetFixture, ASpinnerKeepsTheBaseSpeedItIsGiven) {
    auto made = make(gadget("record", "spinner"));
    auto* record = dynamic_cast<Spinner*>(made.get());
    ASSERT_NE(record, nullptr);
    EXPECT_DOUBLE_EQ(record->baseSpeed(), 0);
    // Zero and a negative speed are taken as they are, with no lower limit and no change of sign.
    for (double speed : {100.0, 0.0, -30.0}) {
        record->setBaseSpeed(speed);
        EXPECT_DOUBLE_EQ(record->baseSpeed(), speed);
    }
    EntityData turning = gadget("record2", "spinner");
    turning.data = Value::table();
    turning.data.asTable().set("baseSpeed", 45);
    // The gadget made here lives to the end of this statement, which is long enough to read its
    // speed.
    EXPECT_DOUBLE_EQ(dynamic_cast<Spinner*>(make(turning).get())->baseSpeed(), 45);
    turning.data.asTable().set("baseSpeed", "fast");
    // A text where a number belongs is refused while the gadget is being made, not when the speed
    // is first used.
    EXPECT_THROW(make(turning), DataError);
}

TEST_F(GadgetFixture, MoonShowsThePhaseItIsGivenAndRefusesAnotherSegment) {
    auto made = make(gadget("moon", "moon"));
    auto* moon = dynamic_cast<Moon*>(made.get());
    ASSERT_NE(moon, nullptr);
    EXPECT_FALSE(moon->phase().has_value());
    // 0 and 7 are the two ends of the allowed range; the last one set, 7, is what the refusals
    // below must leave in place.
    for (int segment : {0, 4, 7}) {
        moon->setPhase(segment);
        EXPECT_EQ(moon->phase(), segment);
    }
    // A bad segment passed to the method raises a GameError, while the same mistake in an entity's
    // data, the 9 below, raises a DataError. A refused call changes nothing.
    for (int bad : {-1, 8}) {
        EXPECT_THROW(moon->setPhase(bad), GameError);
        EXPECT_EQ(moon->phase(), 7);
    }
    EntityData withPhase = gadget("moonref", "moon");
    withPhase.data = Value::table();
    withPhase.data.asTable().set("phase", 3);
    auto ref = make(withPhase);
    EXPECT_EQ(dynamic_cast<Moon*>(ref.get())->phase(), 3);
    withPhase.data.asTable().set("phase", 9);
    EXPECT_THROW(make(withPhase), DataError);
}

namespace {

// A moon over the lake and its reflection mirrored about the horizon (y 120),
// with a finger for each test to drag.
struct MoonDragFixture : ::testing::Test {
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;
    // Shared by the updates and the expected values: a speed of 10 closes 10 * kDt, a third of the
    // gap, in one update.
    static constexpr double kDt = 1.0 / 30;

    void SetUp() override {
        // One test calls SetUp again for every case, so the old scene goes before the new one is
        // built on the same engine. Input lives in the engine and is not reset by this, so fingers
        // have to be lifted by the test.
        scene.reset();
        SceneData data;
        data.name = "moondrag";
        EntityData moon = gadget("Moon", "fingerfollower");
        moon.position = {0, 350, -5};
        EntityData image = gadget("MoonReflection", "fingerfollower");
        // Already the mirror of the moon's start: 2 * 120 - 350 = -110.
        image.position = {0, -110, -7};
        image.data = Value::table();
        image.data.set("mirrorOf", "Moon");
        image.data.set("mirrorLine", 120);
        data.entities = {moon, image};
        scene = std::make_unique<Scene>(engine, data);
    }
    // Looked up by name on every call, so that no reference to an entity of an earlier scene is
    // kept after SetUp runs again.
    FingerFollower& moon() { return scene->getAs<FingerFollower>("Moon"); }
    FingerFollower& image() { return scene->getAs<FingerFollower>("MoonReflection"); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene->update(kDt);
    }
    // Tests speak in world coordinates; this and drag turn them into the screen positions the
    // driver takes.
    void touch(int finger, const Vector3& world) { engine.input().press(finger, engine.input().worldToScreen(world)); }
    void drag(int finger, const Vector3& world) { engine.input().move(finger, engine.input().worldToScreen(world)); }
    Vector3 finger(int i) { return engine.input().getCursorInWorldSpace(i); }
};

}  // namespace

// The drag follows the finger it is given, at its pace, along the axis left
// free; a finger that lifts leaves it where it was.
TEST_F(MoonDragFixture, TheDragFollowsItsFingerAtItsPaceAlongTheFreeAxis) {
    struct Case {
        const char* name;
        int finger;
        double speed;
        std::string held;
        // Share of the gap to the finger closed in one update; x and y held.
        double share;
        bool xHeld, yHeld;
    };
    // Speeds of 0 and below both mean no pacing, so the whole gap closes at once. At speed 10 the
    // first update takes the moon from {0, 350} a third of the way to {90, 200}, to {30, 300}. A
    // held axis keeps its starting value whatever the speed.
    const std::vector<Case> cases = {
        {"finger 0, one to one", 0, 0, "", 1, false, false},
        {"finger 1, one to one", 1, 0, "", 1, false, false},
        {"finger 1 at speed 10", 1, 10, "", 10 * kDt, false, false},
        {"x held", 0, 0, "x", 1, true, false},
        {"y held at speed 10", 1, 10, "y", 10 * kDt, false, true},
        {"a negative speed follows one to one", 0, -4, "", 1, false, false},
        {"an unknown axis frees both", 0, 0, "z", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int other = 1 - c.finger;
        touch(other, {-300, -300, 0});  // another finger down elsewhere is not followed
        touch(c.finger, {0, 350, 0});
        moon().setSpeed(c.speed);
        moon().constrainAxis(c.held);
        // An axis other than x or y reads back as empty, the same as none.
        EXPECT_EQ(moon().constrainedAxis(), c.held == "z" ? "" : c.held);
        moon().followCursor(c.finger);
        EXPECT_EQ(moon().followedFinger(), c.finger);
        const Vector3 from = moon().getPosition();
        drag(c.finger, {90, 200, 0});
        frames(1);
        const Vector3 aim = finger(c.finger);
        const Vector3 at = moon().getPosition();
        EXPECT_NEAR(at.x, c.xHeld ? from.x : from.x + (aim.x - from.x) * c.share, 1e-9);
        EXPECT_NEAR(at.y, c.yHeld ? from.y : from.y + (aim.y - from.y) * c.share, 1e-9);
        // Each update leaves two thirds of the gap. After 61 of them the 150 units in y have
        // shrunk to a few billionths, well within the tolerance.
        if (c.share < 1) {
            frames(60);
            EXPECT_NEAR(moon().getPosition().y, c.yHeld ? from.y : aim.y, 1e-6) << "a paced drag settles on a still finger";
        }
        const Vector3 left = moon().getPosition();
        engine.input().release(c.finger);
        // The other finger is still down and moves now; the moon must not go over to it when its
        // own finger lifts.
        drag(other, {400, 400, 0});
        frames(3);
        EXPECT_EQ(moon().getPosition(), left) << "a lifted finger leaves it where it was";
        // The next case uses the same engine and must begin with both fingers up.
        engine.input().release(other);
    }
}

// The drag-error notifier: the followed finger straying more than the
// distance from the moon on the axis raises the error once, until the finger
// comes back within it.
TEST_F(MoonDragFixture, AFingerStrayingSidewaysRaisesTheDragErrorOnceAStray) {
    struct Step {
        double fingerX;  // the moon is held at x 0
        int errors;      // raised so far
    };
    // Exactly 80 is still within the distance, 81 is the first stray. From 200 to -150 the finger
    // changes sides without an update inside the limit, so it remains the same stray. -40 and 10
    // come back within it, which lets -100 and 95 raise the second and third errors.
    const std::vector<Step> steps = {{0, 0}, {60, 0}, {80, 0}, {81, 1}, {200, 1}, {-150, 1},
                                     {-40, 1}, {-100, 2}, {10, 2}, {95, 3}};
    int errors = 0;
    moon().onDragError = [&] { ++errors; };
    moon().setDragErrorNotifier("x", 80);
    // With x held the moon stays at 0 and the finger's x is the distance itself. A moon free to
    // follow would close the gap.
    moon().constrainAxis("x");
    touch(0, {0, 350, 0});
    frames(2);
    EXPECT_EQ(errors, 0) << "not following: nothing is checked";
    moon().followCursor(0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fingerX);
        drag(0, {s.fingerX, 300, 0});
        frames(1);
        ASSERT_NEAR(finger(0).x, s.fingerX, 1e-6);
        EXPECT_EQ(moon().getPosition().x, 0) << "held on its x";
        EXPECT_EQ(errors, s.errors);
    }
    engine.input().release(0);
    frames(2);
    EXPECT_EQ(errors, 3) << "a lifted finger strays no more";
    // An empty axis switches the check off. The next touch, 500 units to the side, would otherwise
    // be a clear stray.
    moon().setDragErrorNotifier("", 0);
    touch(0, {500, 300, 0});
    frames(2);
    EXPECT_EQ(errors, 3) << "no axis: no notices";
}

TEST_F(MoonDragFixture, StopShakeEndsAShakeAtOnce) {
    moon().doShake(3, 2);
    ASSERT_EQ(moon().shakeIntensity(), 3);
    // Both values are read with no update in between, so the shake has to end within this call.
    moon().stopShake();
    EXPECT_EQ(moon().shakeIntensity(), 0);
    EXPECT_EQ(moon().shakeSeconds(), 0);
}

// The reflection stands at the moon's x and its height mirrored about the
// line, its depth its own, in the frame the moon moves, until its mirroring
// is switched off.
TEST_F(MoonDragFixture, TheReflectionMirrorsTheMoonUntilItsMirroringIsSwitchedOff) {
    EXPECT_TRUE(image().mirrorsPositioning());
    EXPECT_FALSE(moon().mirrorsPositioning()) << "no mirrorOf in its data";
    touch(0, {0, 350, 0});
    moon().followCursor(0);
    // The last point lies below the line, so the reflection changes sides as well: a moon at y 90
    // gives 240 - 90 = 150.
    for (const Vector3& p : {Vector3{40, 300, 0}, Vector3{-70, 150, 0}, Vector3{-70, 90, 0}}) {
        drag(0, p);
        frames(1);
        const Vector3 m = moon().getPosition();
        EXPECT_NEAR(image().getPosition().x, m.x, 1e-9);
        // 240 is twice the line's 120, so both stand equally far from it: a moon at 300 has its
        // reflection at -60.
        EXPECT_NEAR(image().getPosition().y, 240 - m.y, 1e-9) << "mirrored about y 120";
        EXPECT_EQ(image().getPosition().z, -7) << "its depth kept";
    }
    image().disableMirrorPositioning();
    EXPECT_FALSE(image().mirrorsPositioning());
    const Vector3 left = image().getPosition();
    drag(0, {10, 400, 0});
    frames(2);
    EXPECT_EQ(image().getPosition(), left) << "no longer mirrored";
    // At this speed one update covers over 33000 units, so the goal is reached in a single frame.
    // Arriving at y 0 shows that the old mirroring no longer overrides other movement.
    image().goToDestination({0, 0, 0}, 1e6);
    frames(1);
    EXPECT_EQ(image().getPosition().y, 0) << "it moves as any follower again";
}

TEST_F(MoonDragFixture, AReflectionOfAnEntityThatIsGoneStaysWhereItIs) {
    frames(1);
    const Vector3 mirrored = image().getPosition();
    EXPECT_EQ(mirrored.y, 240 - 350);
    // From here on mirrorOf names an entity that is no longer there; the reflection goes on being
    // updated and keeps its last mirrored place.
    moon().deleteThis();
    frames(2);
    EXPECT_EQ(image().getPosition(), mirrored);
}
