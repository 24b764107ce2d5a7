/*
 * Checks the gadgets that move scenery and follow fingers, in scenes built in memory on a real
 * engine. A test sets positions or finger input, advances the scene by steps of 0.1 s, then
 * compares where things ended up and which callbacks ran. The gadgets remember their state from
 * one update to the next, such as the last position, the end they are held at or a running sound,
 * so the order of steps within a test is part of what it checks. Event lists are cleared between
 * steps to show what each step alone reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio.h"
#include "Engine.h"
#include "Errors.h"
#include "Gadgets.h"
#include "Input.h"
#include "MoverGadgets.h"
#include "Scene.h"
#include "SceneData.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

// Fills in only what these scenes need; the other fields of EntityData keep their defaults.
EntityData entity(const std::string& name, const std::string& kind, const std::string& gadget, Vector3 at) {
    EntityData d;
    d.name = name;
    d.kind = kind;
    d.gadget = gadget;
    d.position = at;
    return d;
}

// Two movers with scenery, a leader, two pinch points and the sun's follower.
struct MoverFixture : ::testing::Test {
    // Declared before scene, because the scene is built on this engine and members are destroyed
    // in reverse order: the scene goes first. The lambda is called on the spot, since the options
    // must be complete when the engine is constructed.
    Engine engine{[] {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};
    std::unique_ptr<Scene> scene;

    void SetUp() override {
        SceneData data;
        data.name = "movertest";
        data.file = "movertest.json";
        // The tests count from these places: cliff and leader share x 100, the mover starts at x
        // 0, and the two pinch points lie 100 to either side of the centre.
        data.entities = {entity("cliff", "sprite", "", {100, 50, 0}),
                         entity("eye", "sprite", "", {110, 60, 0}),
                         entity("fore", "sprite", "", {100, 0, 0}),
                         entity("mover", "gadget", "worldmover", {0, 0, 0}),
                         entity("leader", "sprite", "", {100, 50, 0}),
                         entity("pinchL", "gadget", "pinchpoint", {-100, 0, 0}),
                         entity("pinchR", "gadget", "pinchpoint", {100, 0, 0}),
                         entity("sun", "gadget", "fingerfollower", {0, 0, 3})};
        scene = std::make_unique<Scene>(engine, data);
    }
    // Updates the scene only, not the whole engine. At the default step a speed in units per
    // second moves a tenth of itself each update.
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) scene->update(dt);
    }
    WorldMover& mover() { return scene->getAs<WorldMover>("mover"); }
    Vector3 at(const std::string& name) { return scene->get(name).getPosition(); }
};

TEST_F(MoverFixture, TheMoverCarriesItsSceneryByItsDisplacementTimesEachFactor) {
    WorldMover& m = mover();
    // Placed before it is given anything to carry and before the first update, so the jump from x
    // 0 to the cliff's x 100 must not count as a displacement.
    m.placeAt("cliff");
    m.carry("cliff", 1);
    m.carry("eye", 1);
    m.carry("fore", 3.0);
    frames(1);
    EXPECT_EQ(at("cliff"), (Vector3{100, 50, 0})) << "placing is not a move";

    m.followEntity("leader");
    // The leader moves on all three axes, by 20, 30 and 7, to show that only the 20 on x is passed
    // on.
    scene->get("leader").setPosition({120, 80, 7});
    frames(1);
    EXPECT_EQ(m.getPosition(), (Vector3{120, 50, 0})) << "x follows the leader, height and depth kept";
    EXPECT_EQ(at("cliff"), (Vector3{120, 50, 0}));
    EXPECT_EQ(at("eye"), (Vector3{130, 60, 0}));
    // Factor 3 carries it three times as far as the mover went: 100 + 3 * 20 = 160.
    EXPECT_EQ(at("fore"), (Vector3{160, 0, 0}));
    EXPECT_DOUBLE_EQ(m.getVelocity().x, 200);  // 20 units in 0.1 s

    // The leader has not moved since the last update, so the velocity must fall back to zero and
    // not keep the last value.
    frames(1);
    EXPECT_EQ(m.getVelocity(), (Vector3{})) << "at rest";
    m.followEntity("");
    scene->get("leader").setPosition({0, 0, 0});
    frames(1);
    EXPECT_EQ(at("cliff"), (Vector3{120, 50, 0})) << "no leader: no move";
}

TEST_F(MoverFixture, ConstraintsHoldTheMoverAndReportEachArrivalAndDeparture) {
    WorldMover& m = mover();
    m.placeAt("cliff");
    // Given as maximum and minimum; the steps below show them working as 80 and 150.
    m.setConstraints(150, 80);  // either order
    m.useConstraints(true);
    m.followEntity("leader");
    std::vector<std::string> events;
    m.onConstraintMin = [&] { events.push_back("min"); };
    m.onConstraintMax = [&] { events.push_back("max"); };
    m.onNotAtConstraint = [&] { events.push_back("off"); };

    struct Step {
        double leaderX;
        double moverX;
        std::vector<std::string> events;
    };
    // The rows build on each other and cannot be reordered: 200 reports "max" because the mover
    // was inside before, while 210 reports nothing because it was already held at 150.
    const Step steps[] = {
        {120, 120, {}},             // inside: nothing
        {200, 150, {"max"}},        // held at the maximum
        {210, 150, {}},             // still there: once per arrival
        {140, 140, {"off"}},        // leaving it
        {10, 80, {"min"}},          // straight to the minimum
        {200, 150, {"max"}},        // from one end to the other: no "off" between
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.leaderX);
        // Cleared before the leader moves, so each row compares only the reports of its own
        // update.
        events.clear();
        scene->get("leader").setPosition({s.leaderX, 50, 0});
        frames(1);
        EXPECT_DOUBLE_EQ(m.getPosition().x, s.moverX);
        EXPECT_EQ(events, s.events);
    }
    // Switched off while the mover stands at the maximum, so this also shows that letting go in
    // this way does not count as leaving the end.
    m.useConstraints(false);
    events.clear();
    scene->get("leader").setPosition({300, 50, 0});
    frames(1);
    EXPECT_DOUBLE_EQ(m.getPosition().x, 300) << "constraints off hold nothing";
    EXPECT_TRUE(events.empty()) << "and report nothing";
}

TEST_F(MoverFixture, TheRubbleSoundPlaysWhileTheMoverMovesAndIsKeyedOffAtRest) {
    WorldMover& m = mover();
    AudioDriver& audio = engine.audio();
    m.followEntity("leader");
    // The last three arguments are the key-off, the same three that setRubbleKeyOff takes on its
    // own.
    m.setRubbleSound("QOV/miracles/cliffRumble", "stop", 0.04, 0.05);
    // The mover starts at x 0 and the leader stands at 100.
    frames(1);  // takes the leader's place at once: a move
    EXPECT_TRUE(m.isRumbling());
    frames(1);
    EXPECT_FALSE(m.isRumbling()) << "at rest";
    scene->get("leader").setPosition({130, 50, 0});
    frames(1);
    ASSERT_TRUE(m.isRumbling()) << "a new move starts it again";
    // One event, not two: the rumble keyed off before is no longer among the playing ones.
    EXPECT_EQ(audio.playingEvents("QOV/miracles/cliffRumble").size(), 1u);
    m.stopRubble();
    EXPECT_FALSE(m.isRumbling());
    // The same kind of move that started the sound before. After stopRubble it starts nothing, so
    // the sound would have to be set again.
    scene->get("leader").setPosition({160, 50, 0});
    frames(1);
    EXPECT_FALSE(m.isRumbling()) << "a stopped rubble is forgotten";
}

TEST_F(MoverFixture, APinchFollowsItsFingerAlongTheLineAndIsLostFarFromIt) {
    auto& p = scene->getAs<PinchPoint>("pinchL");
    InputDriver& input = engine.input();
    p.setPinchLine(p.getPosition(), {0, 0, 0});
    p.setLostRange(60);
    int lost = 0;
    p.onPinchLost = [&] { ++lost; };

    // Input works in screen coordinates and the pinch in world ones, so the test picks a screen
    // point and asks the input for the world point under it.
    const Vector3 screen{200, 200, 0};
    input.press(1, screen);
    const Vector3 world = input.getCursorInWorldSpace(1);
    // Aim the line through the finger's height so the projection is exact.
    p.setPosition({world.x - 50, world.y, 0});
    // The line is level and runs through the finger, from 50 units left of it to 100 right. The
    // finger's nearest point on the line is then the finger itself, 50 from the start, which is
    // the travel expected below.
    p.setPinchLine(p.getPosition(), {world.x + 100, world.y, 0});
    p.startPinch(1);
    frames(1);
    EXPECT_DOUBLE_EQ(p.getPosition().x, world.x);
    EXPECT_DOUBLE_EQ(p.travel(), 50);

    // Moves the finger straight off the line by 30 world units, converted back for the input. Its
    // place along the line stays the same.
    const Vector3 offLine = input.worldToScreen({world.x, world.y + 30, 0});
    input.move(1, offLine);
    frames(1);
    EXPECT_EQ(lost, 0) << "30 off the line is within the lost range";
    EXPECT_DOUBLE_EQ(p.getPosition().y, world.y) << "the point stays on its line";

    // 70 units off the line is past the lost range of 60, so the pinch ends by itself and reports
    // it.
    input.move(1, input.worldToScreen({world.x, world.y + 70, 0}));
    frames(1);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(p.isPinching());
    frames(1);
    EXPECT_EQ(lost, 1) << "lost once";

    p.startPinch(1);
    input.release(1);
    frames(1);
    EXPECT_EQ(lost, 2) << "a finger lifted loses the pinch";
}

TEST_F(MoverFixture, WithoutAFingerAPinchMirrorsItsPartnerAndAResetGlidesBack) {
    auto& l = scene->getAs<PinchPoint>("pinchL");
    auto& r = scene->getAs<PinchPoint>("pinchR");
    l.setPinchLine({-100, 0, 0}, {0, 0, 0});
    r.setPinchLine({100, 0, 0}, {0, 0, 0});
    // The two name each other, but only l is started below, so r stays where the test puts it.
    l.setOther("pinchR");
    r.setOther("pinchL");
    r.setPosition({140, 0, 0});  // 40 away from the centre
    // No finger is given, so the pinch takes its place from the partner. r stands 40 beyond the
    // start of its own line, on the side away from the centre, and l goes as far beyond its start:
    // -100 - 40 = -140.
    l.startPinch(std::nullopt);
    frames(1);
    EXPECT_DOUBLE_EQ(l.getPosition().x, -140) << "as far out along its own line";

    l.setResetDistance(50);
    int done = 0;
    l.onResetDone = [&] { ++done; };
    // Ends the pinch at once, before any update; the way back is then made in steps by the
    // updates.
    l.resetPinch();
    EXPECT_FALSE(l.isPinching());
    frames(1);  // 5 units in 0.1 s
    EXPECT_DOUBLE_EQ(l.getPosition().x, -135);
    EXPECT_EQ(done, 0);
    // From -135 it is 35 units to the start, seven updates of 5. The eighth finds it there already
    // and must not report again.
    frames(8);
    EXPECT_DOUBLE_EQ(l.getPosition().x, -100);
    EXPECT_EQ(done, 1) << "reset done once, at its start";
    EXPECT_FALSE(l.isResetting());
}

TEST_F(MoverFixture, TheFollowerGlidesToItsDestinationAndReportsTheArrivalOnce) {
    auto& sun = scene->getAs<FingerFollower>("sun");
    int arrived = 0;
    sun.onDestinationReached = [&] { ++arrived; };
    // The distance is measured on x and y alone: 30 and 40 give 50, and a step of 10 is (6, 8).
    // The 9 for depth neither lengthens the way nor moves the follower, which stays at 3.
    sun.goToDestination({30, 40, 9}, 100);  // 50 away: 10 a frame
    frames(1);
    EXPECT_DOUBLE_EQ(sun.getPosition().x, 6);
    EXPECT_DOUBLE_EQ(sun.getPosition().y, 8);
    EXPECT_DOUBLE_EQ(sun.getPosition().z, 3) << "depth kept";
    sun.stopDestination();
    frames(2);
    EXPECT_DOUBLE_EQ(sun.getPosition().x, 6) << "stopped where it was";
    sun.goToDestination({30, 40, 0}, 100);
    // 40 units are left from (6, 8), so it arrives with the fourth update and the fifth is spare.
    // The glide stopped earlier was not counted as an arrival.
    frames(5);
    EXPECT_EQ(sun.getPosition(), (Vector3{30, 40, 3}));
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(sun.isMovingToDestination());
    frames(2);
    EXPECT_EQ(arrived, 1);
}

}  // namespace

// The share of the gap closed is the speed times the step, at most 1. A speed of 0 does not mean
// standing still: it switches the easing off.
TEST_F(MoverFixture, AFollowSpeedClosesAShareOfTheGapEachUpdateAndZeroFollowsOneToOne) {
    WorldMover& m = mover();
    m.placeAt("cliff");  // x 100
    m.followEntity("leader");
    struct Case {
        double speed;
        std::vector<double> xs;  // after each 0.1 s update, the leader at 200
    };
    // At speed 4 the share is 4 * 0.1 = 0.4: 100 + 0.4 * 100 = 140, then 140 + 0.4 * 60 = 164,
    // then 164 + 0.4 * 36 = 178.4. At speed 20 the share would be 2, which would overshoot to 300
    // if it were not held to 1.
    const std::vector<Case> cases = {
        {0, {200, 200}},
        {4, {140, 164, 178.4}},  // 0.4 of the gap each time
        {20, {200, 200}},        // a share above 1 lands on the leader
    };
    for (const Case& c : cases) {
        // Every case starts from x 100 again. The leader is let go while the mover is set back by
        // hand, and taken up again before the speed is set.
        m.followEntity("");
        m.setPosition({100, 50, 0});
        m.leaderMoved();
        m.followEntity("leader");
        m.setFollowSpeed(c.speed);
        scene->get("leader").setPosition({200, 50, 0});
        for (double x : c.xs) {
            frames(1);
            // Compared with a tolerance, as shares of 0.4 do not come out exact in binary.
            EXPECT_NEAR(m.getPosition().x, x, 1e-9) << "speed " << c.speed;
        }
    }
    m.setFollowSpeed(-3);
    EXPECT_EQ(m.followSpeed(), 0) << "a negative speed follows one to one";
    m.setFollowSpeed(4);
    m.setConstraints(0, 150);
    m.useConstraints(true);
    scene->get("leader").setPosition({400, 50, 0});
    // Even a part of the way to 400 leads past 150 in a single update, so it is the constraint
    // that stops the mover here, not its slowness.
    frames(8);
    EXPECT_DOUBLE_EQ(m.getPosition().x, 150) << "a slow follower is still held by its constraint";
}

TEST_F(MoverFixture, TheRubbleKeyOffCanBeGivenApartFromTheSound) {
    WorldMover& m = mover();
    AudioDriver& audio = engine.audio();
    m.followEntity("leader");
    // Given before the sound on purpose: setRubbleSound with a name alone must leave these values
    // in place and not put defaults over them.
    m.setRubbleKeyOff("stop", 0.04, 0.05);
    m.setRubbleSound("QOV/miracles/treeSplinters");
    frames(1);
    ASSERT_TRUE(m.isRumbling()) << "the sound keeps the key-off given before it";
    const auto handles = audio.playingEvents("QOV/miracles/treeSplinters");
    ASSERT_EQ(handles.size(), 1u);
    frames(1);
    EXPECT_FALSE(m.isRumbling()) << "below the stop speed the key-off ends it";
    // Asks the driver as well as the mover, so a flag cleared while the sound plays on would be
    // caught.
    EXPECT_TRUE(audio.playingEvents("QOV/miracles/treeSplinters").empty());
}

// The mover's touch report, on a touch screen and on a device without one.
TEST(MoverTouches, EveryFingerOfATouchScreenIsAMultiFingerReportButOnlyTheSecondButtonOfAPointer) {
    struct Case {
        const char* platform;
        // The reports expected for finger or button 0 and then 1, in the order they come:
        // "clickAt" before "click" before "multi".
        std::vector<std::string> press0, press1;
    };
    const std::vector<Case> cases = {
        {"iPad", {"clickAt 0", "click", "multi 0"}, {"multi 1"}},
        {"PC", {"clickAt 0", "click"}, {"multi 1"}},
    };
    for (const Case& c : cases) {
        // The platform is chosen in the options when an engine is constructed, so each case needs
        // an engine and a scene of its own.
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        o.platform = c.platform;
        Engine engine(o);
        SceneData data;
        data.name = "movertouch";
        data.entities = {entity("mover", "gadget", "worldmover", {0, 0, 0})};
        Scene scene(engine, data);
        auto& m = scene.getAs<WorldMover>("mover");
        std::vector<std::string> got;
        m.onClickAt = Fn<void(int)>([&](int f) { got.push_back("clickAt " + std::to_string(f)); });
        m.onClick = Fn<void()>([&] { got.push_back("click"); });
        m.onMultiTouch = Fn<void(int)>([&](int f) { got.push_back("multi " + std::to_string(f)); });
        m.onMultiTouchUp = Fn<void(int)>([&](int f) { got.push_back("up " + std::to_string(f)); });
        EXPECT_TRUE(m.listensToFinger(0) && m.listensToFinger(1)) << c.platform;
        // Delivered straight to the mover, so neither a cursor position nor the scene's update
        // plays a part in the result.
        m.deliverPress(0);
        EXPECT_EQ(got, c.press0) << c.platform;
        got.clear();
        m.deliverPress(1);
        EXPECT_EQ(got, c.press1) << c.platform;
        got.clear();
        m.deliverRelease(0);
        // The release follows the press: on iPad finger 0 was a multi-finger report and ends as
        // one, on PC button 0 was only a click, so letting it go reports nothing here.
        EXPECT_EQ(got, std::string(c.platform) == "PC" ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"up 0"})
            << c.platform;
    }
}

TEST_F(MoverFixture, TheShakeListenerReportsTheEndOfAShakeOnceAtItsNextUpdate) {
    SceneData data;
    data.name = "shaketest";
    data.entities = {entity("shakeListener", "gadget", "shakelistener", {0, 0, 0})};
    // Shaken before the scene exists. A listener that did not start from the input's state at that
    // time would report this old shake at its first update.
    engine.input().shake();  // before the listener: not its shake
    Scene s(engine, data);
    int stops = 0;
    s.getAs<ShakeListener>("shakeListener").onShakeStop = Fn<void()>([&] { ++stops; });
    s.update(0.1);
    EXPECT_EQ(stops, 0);
    engine.input().shake();
    engine.input().shake();
    EXPECT_EQ(stops, 0) << "the shake is still under way";
    // The end is reported by the update, not by the shake itself, so the callback runs once
    // however many shakes came since the last update.
    s.update(0.1);
    EXPECT_EQ(stops, 1) << "two shakes in one frame end as one";
    s.update(0.1);
    EXPECT_EQ(stops, 1);
}

// A mover held on "y" (the lake's horizon between its two heights) slides up
// and down after any entity it follows, carrying what it was given, its x
// left alone; each end reached is reported once.
TEST_F(MoverFixture, OnTheYAxisTheMoverSlidesAfterAnyEntityAndCarriesWhatItWasGiven) {
    WorldMover& m = mover();
    m.placeAt(Vector3{0, 120, 0});
    m.setConstraints("y", -100, 120);
    // Axes are numbered as x 0, y 1.
    EXPECT_EQ(m.axis(), 1);
    EXPECT_TRUE(m.usesConstraints()) << "an axis given switches the constraints on";
    m.addEntity("cliff");
    m.addEntity("fore");
    m.addEntity("cliff");  // given twice: carried once
    ASSERT_EQ(m.carried().size(), 2u);
    EXPECT_EQ(m.carried()[0].factor, 1);
    std::vector<std::string> events;
    m.onConstraintMin = [&] { events.push_back("min"); };
    m.onConstraintMax = [&] { events.push_back("max"); };
    m.onNotAtConstraint = [&] { events.push_back("off"); };
    // Lets the mover settle at its upper end, 120, while it has no leader yet. The first row below
    // expects "off", which needs the mover to know that it was at an end.
    frames(1);
    events.clear();  // placed at its upper end
    m.follow("sun");  // a finger follower leads as well as any entity
    EXPECT_EQ(m.leader(), "sun");

    struct Step {
        Vector3 sun;
        double moverY;
        std::vector<std::string> events;
    };
    // Rows follow on from each other, as in the x test: -500 reports nothing because -400 already
    // brought the mover to its lower end. The leader's x changes as well, to show that it is
    // ignored.
    const Step steps[] = {
        {{300, 50, 3}, 50, {"off"}},  // the leader's x is not the mover's
        {{-40, -20, 3}, -20, {}},
        {{0, -400, 3}, -100, {"min"}},
        {{0, -500, 3}, -100, {}},
        {{0, 0, 3}, 0, {"off"}},
        {{0, 900, 3}, 120, {"max"}},
    };
    double carried = 0;  // how far the mover has carried its scenery on y
    double lastY = 120;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.moverY);
        events.clear();
        scene->get("sun").setPosition(s.sun);
        frames(1);
        EXPECT_DOUBLE_EQ(m.getPosition().y, s.moverY);
        EXPECT_DOUBLE_EQ(m.getPosition().x, 0) << "it slides along y only";
        // Adds up what the mover did, not the leader: with the sun at -400 the mover goes only
        // from -20 to -100. By then it has carried -220 in all, and the cliff stands at 50 - 220 =
        // -170.
        carried += s.moverY - lastY;
        lastY = s.moverY;
        EXPECT_DOUBLE_EQ(at("cliff").y, 50 + carried);
        EXPECT_DOUBLE_EQ(at("cliff").x, 100);
        EXPECT_DOUBLE_EQ(at("fore").y, 0 + carried);
        EXPECT_DOUBLE_EQ(at("eye").y, 60) << "what it was not given stays";
        EXPECT_EQ(events, s.events);
    }
    // The mover still has the name of its leader when the entity is deleted. The updates that
    // follow must cope with that and keep the last position.
    scene->get("sun").deleteThis();
    frames(2);
    EXPECT_DOUBLE_EQ(m.getPosition().y, 120) << "a leader that is gone leaves it where it is";
    EXPECT_THROW(m.setConstraints("z", 0, 1), GameError);
}
