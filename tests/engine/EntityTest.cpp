/*
 * Checks how scene entities behave over time by building a small scene, changing entities through
 * their setters and stepping the scene's update with fixed time steps. The fixture supplies a
 * parent, its child and an unrelated entity, and a test takes references to them, starts a change,
 * advances time and reads the result back. Two tests differ: one loads JSON from disk, another
 * checks the errors raised by failed lookups. The later tests cover the awake set, in which an
 * entity with nothing left to change is no longer visited and has to be woken when a change
 * starts. Updates run in load order, which decides whether a change started by a handler shows in
 * the same frame.
 */
#include "Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Camera.h"
#include "Engine.h"
#include "Errors.h"
#include "Scene.h"
#include "TempDir.h"

namespace zorv {
namespace {

// Leaves the parent, hit box, animations and follow settings at their defaults, so a test adds
// only what it needs. The data value is made a table here because callers go on to set keys on it.
EntityData sprite(const std::string& name, Vector3 pos = {}) {
    EntityData d;
    d.name = name;
    d.kind = "sprite";
    d.position = pos;
    d.data = Value::table();
    return d;
}

// Member order matters: options() reads dir while engine is being initialised, so dir must be
// declared before engine. Since scene comes last, it is destroyed before the engine it was built
// with.
class EntityFixture : public ::testing::Test {
protected:
    EntityFixture() : engine(options()) {
        data.name = "entityfixture";
        data.file = "entityfixture.json";
        data.extra = Value::table();
        EntityData door = sprite("Door", {10, 20, 0});
        // One animation of each sort: "open" plays once for 0.5 s and "idle" loops every 0.4 s.
        // The timing tests below are worked out from these two lengths.
        door.animations["open"] = AnimationData{"open", 0.5, false};
        door.animations["idle"] = AnimationData{"idle", 0.4, true};
        door.data.set("theme", "day");
        data.entities.push_back(door);
        EntityData child = sprite("Knob", {1, 2, 0});
        // A child's position is relative to its parent, so the knob stands at (10+1, 20+2) = (11,
        // 22) in the world.
        child.parent = "Door";
        child.hitBox = Rect(-1, -1, 2, 2);
        data.entities.push_back(child);
        data.entities.push_back(sprite("Bird", {100, 100, 0}));
        // The scene is built once the data is complete. A test that edits data afterwards has to
        // build a new scene to see the edit.
        scene = std::make_unique<Scene>(engine, data);
    }
    EngineOptions options() {
        EngineOptions o;
        o.dataDir = dir.path().string();
        return o;
    }
    // Runs the scene's own update in steps of dt.
    void advance(double seconds, double dt = 0.1) {
        // The 1e-9 slack absorbs rounding: ten additions of 0.1 give slightly less than 1, and
        // without it advance(1) would run an eleventh step. A span that is not a multiple of dt is
        // rounded up to a whole step.
        for (double t = 0; t < seconds - 1e-9; t += dt) scene->update(dt);
    }
    testutil::TempDir dir;
    Engine engine;
    SceneData data;
    std::unique_ptr<Scene> scene;
};

TEST_F(EntityFixture, SettersReadBack) {
    Entity& e = scene->get("Door");
    e.setPosition({1, 2, 3});
    EXPECT_EQ(e.getPosition(), Vector3(1, 2, 3));
    // A single number sets the scale on the three axes alike.
    e.setScale(2.5);
    EXPECT_EQ(e.getScale(), Vector3(2.5, 2.5, 2.5));
    e.setScale(Vector3{1, 2, 3});
    EXPECT_EQ(e.getScale(), Vector3(1, 2, 3));
    e.setRotation(90);
    EXPECT_DOUBLE_EQ(e.getRotation(), 90);
    e.setColour({300, -5, 10, 128});  // kept as given; clamped only when drawn
    EXPECT_EQ(e.getColour(), Colour(300, -5, 10, 128));
    e.setAlpha(0.25);
    EXPECT_DOUBLE_EQ(e.getAlpha(), 0.25);
    // Opacity is held to its range when it is set, so 3 reads back as 1, unlike the colour
    // channels above.
    e.setAlpha(3);
    EXPECT_DOUBLE_EQ(e.getAlpha(), 1);
    e.setText("HELLO");
    EXPECT_EQ(e.getText(), "HELLO");
    e.setAnimation("doors", "open");
    EXPECT_EQ(e.getAnimationSheet(), "doors");
    EXPECT_EQ(e.getAnimation(), "open");
    e.setAnimationLoop(true);
    EXPECT_TRUE(e.getAnimationLoop());
    e.setListenerIsBlocking(true);
    EXPECT_TRUE(e.isListenerBlocking());
    e.setDrawOrder(4);
    EXPECT_DOUBLE_EQ(e.drawOrder(), 4);
    e.setVisible(false);
    EXPECT_FALSE(e.isVisible());
    e.setFollow("Bird", {0, 5, 0});
    EXPECT_EQ(e.getFollow(), "Bird");
    EXPECT_EQ(e.getFollowOffset(), Vector3(0, 5, 0));
    EXPECT_EQ(e.data.get("theme").asString(), "day");
}

TEST_F(EntityFixture, DataTableIsTheEntitysOwn) {
    scene->get("Door").data.set("theme", "gloom");
    // Writing to an entity's table must not reach the scene's data, which still reads "day" after
    // the entity was given "gloom".
    EXPECT_EQ(scene->data().entity("Door")->data.get("theme").asString(), "day");
}

TEST_F(EntityFixture, FadeLandsExactlyOnTarget) {
    Entity& e = scene->get("Door");
    e.setAlpha(1);
    // The fade covers 0.7 of opacity in 0.7 s, so it reads about 0.7 after 0.3 s and 0.4 after 0.6
    // s. The third step reaches 0.9 s, where plain interpolation would overshoot to 0.1; the fade
    // must stop at 0.3 instead.
    e.doFade(0.3, 0.7);  // 0.7 s is not a whole number of 0.3 s steps
    EXPECT_TRUE(e.isFading());
    scene->update(0.3);
    EXPECT_NEAR(e.getAlpha(), 1 - 0.7 * (0.3 / 0.7), 1e-12);
    scene->update(0.3);
    EXPECT_GT(e.getAlpha(), 0.3);
    scene->update(0.3);
    // Compared exactly, because the last step has to give the target itself and not a value
    // computed close to it.
    EXPECT_EQ(e.getAlpha(), 0.3);
    EXPECT_FALSE(e.isFading());
    scene->update(0.3);
    EXPECT_EQ(e.getAlpha(), 0.3);
}

// Thirty frames of 1/30 s add up to a hair under 1 s: a timed change ends on
// the frame its time is up, as timers and threads do, not one frame late.
TEST_F(EntityFixture, AOneSecondFadeAndAnimationEndOnTheThirtiethFrameAtThirtyFrames) {
    Entity& e = scene->get("Door");
    std::vector<std::string> ended;
    // The handler captures a local vector by reference, which works because updates run only while
    // this test's scope is alive.
    e.onAnimationEnd = [&](const std::string& n) { ended.push_back(n); };
    e.doFade(0, 1);
    e.setAnimation("open");
    for (int frame = 1; frame <= 15; ++frame) scene->update(1.0 / 30);
    EXPECT_EQ(ended, std::vector<std::string>{"open"});  // 0.5 s at frame 15
    for (int frame = 16; frame <= 30; ++frame) scene->update(1.0 / 30);
    EXPECT_FALSE(e.isFading());
    EXPECT_EQ(e.getAlpha(), 0);
}

TEST_F(EntityFixture, FadeCancelledBySetAlphaAndInstantWithoutTime) {
    Entity& e = scene->get("Door");
    e.doFade(0, 1);
    scene->update(0.5);
    // Setting the opacity drops the running fade. Had it survived, the next full second would have
    // taken the value to 0 instead of leaving 0.9.
    e.setAlpha(0.9);
    scene->update(1);
    EXPECT_DOUBLE_EQ(e.getAlpha(), 0.9);
    // With no duration the target applies within the call itself, so no update is needed and no
    // fade is left running.
    e.doFade(0.2, 0);
    EXPECT_DOUBLE_EQ(e.getAlpha(), 0.2);
    EXPECT_FALSE(e.isFading());
}

TEST_F(EntityFixture, NonLoopingAnimationEndsOnceAtItsLength) {
    Entity& e = scene->get("Door");
    std::vector<std::string> ended;
    e.onAnimationEnd = [&](const std::string& n) { ended.push_back(n); };
    e.setAnimation("open");
    EXPECT_FALSE(e.getAnimationLoop());  // from the data
    EXPECT_DOUBLE_EQ(e.animationLength("open"), 0.5);
    // Four steps reach 0.4 s, short of the 0.5 s length; the fifth step ends the animation.
    advance(0.4);
    EXPECT_TRUE(ended.empty());
    EXPECT_FALSE(e.animationFinished());
    advance(0.1);
    EXPECT_EQ(ended, std::vector<std::string>{"open"});
    EXPECT_TRUE(e.animationFinished());
    // The time stops at the length, and further updates neither move it nor raise the end handler
    // a second time.
    EXPECT_DOUBLE_EQ(e.animationTime(), 0.5);
    advance(1);
    EXPECT_EQ(ended.size(), 1u);
    // Setting it again plays it again.
    e.setAnimation("open");
    advance(0.5);
    EXPECT_EQ(ended.size(), 2u);
}

// The handler gets the name by reference and starts another animation before reading it. The name
// passed in must therefore not change when the entity's current animation does, even when an end
// is raised inside another end.
TEST_F(EntityFixture, AnEndHandlerSeesTheNameThatEndedWhateverItPlaysNext) {
    data.entities[0].animations["openingTheDoorSlowly"] = AnimationData{"openingTheDoorSlowly", 0.2, false};
    data.entities[0].animations["closingTheDoorAgain"] = AnimationData{"closingTheDoorAgain", 0.1, false};
    // The fixture's scene was built before these two animations were added, so a new one is
    // needed, and the entity reference is taken from it afterwards.
    scene = std::make_unique<Scene>(engine, data);
    Entity& e = scene->get("Door");
    std::vector<std::string> seen;
    e.onAnimationEnd = [&](const std::string& n) {
        e.setAnimation(n == "openingTheDoorSlowly" ? "closingTheDoorAgain" : "openingTheDoorSlowly");
        seen.push_back(n);  // read after the next animation was set
        // The handler runs again inside e.update for "open" and pushes the fourth name. By then
        // the size is 4, so this branch is not entered again, and the outer call pushes its own
        // name as the fifth.
        if (seen.size() == 3) {
            // Ended again inside its own handler, by an update by hand.
            e.setAnimation("open");
            e.update(0.5);
            seen.push_back(n);
        }
    };
    e.setAnimation("openingTheDoorSlowly");
    advance(1);
    const std::vector<std::string> expected = {"openingTheDoorSlowly", "closingTheDoorAgain", "openingTheDoorSlowly",
                                               "open", "openingTheDoorSlowly"};
    // Animations keep ending for the rest of the second, so there may be more than five names and
    // only the first five are compared. The size check must be fatal, because begin() + 5 would
    // run past the end of a shorter list.
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5), expected);
}

TEST_F(EntityFixture, LoopingAnimationNeverEndsAndWraps) {
    Entity& e = scene->get("Door");
    int ended = 0;
    e.onAnimationEnd = [&](const std::string&) { ++ended; };
    e.setAnimation("idle");
    EXPECT_TRUE(e.getAnimationLoop());
    // One second is two laps of 0.4 s and about 0.2 s more, so the time has wrapped and no end was
    // raised.
    advance(1.0);
    EXPECT_EQ(ended, 0);
    EXPECT_LT(e.animationTime(), 0.4);
    // Turned into a one-shot, it ends at its length.
    e.setAnimation("idle");
    // Must come after setAnimation, which takes the loop flag from the animation's data again.
    e.setAnimationLoop(false);
    advance(0.4);
    EXPECT_EQ(ended, 1);
}

TEST_F(EntityFixture, WorldPositionAddsParentsAndHitTestUsesIt) {
    Entity& knob = scene->get("Knob");
    EXPECT_EQ(knob.worldPosition(), Vector3(11, 22, 0));
    // The box's low corner is at (11-1, 22-1) = (10, 21) in the world, which is the edge point
    // tested next.
    EXPECT_TRUE(knob.hitTest({11.5, 22.5, 0}));
    EXPECT_TRUE(knob.hitTest({10, 21, -7}));  // edges count, depth ignored
    EXPECT_FALSE(knob.hitTest({1, 2, 0}));    // its own position is relative
    EXPECT_FALSE(scene->get("Door").hitTest({10, 20, 0}));  // no hit box
}

TEST_F(EntityFixture, ARecursiveColourReachesEveryDescendantAndNoOneElse) {
    EntityData grandchild = sprite("Keyhole");
    grandchild.parent = "Knob";
    // Makes a chain of three, Door to Knob to Keyhole, so a recursive colour has to pass beyond
    // direct children.
    scene->spawn(grandchild);
    const Colour dark(175, 175, 175, 0);
    // The second argument chooses whether descendants are coloured too.
    scene->get("Knob").setColour(dark, false);
    EXPECT_EQ(scene->get("Knob").getColour(), dark);
    EXPECT_EQ(scene->get("Keyhole").getColour(), Colour());  // not recursive: itself only
    const Colour red(255, 0, 0, 255);
    scene->get("Door").setColour(red, true);
    for (const char* name : {"Door", "Knob", "Keyhole"}) EXPECT_EQ(scene->get(name).getColour(), red) << name;
    EXPECT_EQ(scene->get("Bird").getColour(), Colour());
    scene->get("Knob").setColour(dark, true);  // a subtree leaves its parent alone
    EXPECT_EQ(scene->get("Door").getColour(), red);
    EXPECT_EQ(scene->get("Keyhole").getColour(), dark);
}

TEST_F(EntityFixture, FollowTracksTheTargetWithOffsetThroughAParent) {
    Entity& knob = scene->get("Knob");
    Entity& bird = scene->get("Bird");
    knob.setFollow("Bird", {0, -3, 0});
    scene->update(0.1);
    // The target is at (100, 100) and the offset is (0, -3). Under a parent at (10, 20) the knob's
    // own position has to become (90, 77) for its world position to match.
    EXPECT_EQ(knob.worldPosition(), Vector3(100, 97, 0));
    bird.setPosition({50, 60, 0});
    scene->update(0.1);
    EXPECT_EQ(knob.worldPosition(), Vector3(50, 57, 0));
    bird.deleteThis();
    // An update after the target is gone must neither fail nor move the follower, which stays at
    // its last place.
    scene->update(0.1);
    EXPECT_EQ(knob.worldPosition(), Vector3(50, 57, 0));
    knob.setFollow("");
    EXPECT_EQ(knob.getFollow(), "");
}

// The follower's opacity is the leader's times the scale times the base, held within 0 and 1. For
// example 0.8 * 0.5 * 1 gives 0.4, while 0.8 * 2 * 1 = 1.6 is held at 1.
TEST_F(EntityFixture, FollowAlphaTakesTheLeadersOpacityTimesScaleAndBase) {
    Entity& door = scene->get("Door");
    Entity& bird = scene->get("Bird");
    Entity& knob = scene->get("Knob");
    struct Case {
        std::string leader;  // "" : the entity followed
        double scale, base, leaderAlpha, expected;
    };
    const Case cases[] = {
        {"Door", 1, 1, 0.5, 0.5},
        {"Door", 0.5, 1, 0.8, 0.4},
        {"Door", 1, 0.5, 0.8, 0.4},
        {"", 2, 1, 0.8, 1.0},  // held within 0 to 1
        {"", 0.25, 1, 1, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader + " scale " + std::to_string(c.scale));
        // An empty leader name falls back on the entity followed, so the follow must be set for
        // those rows to have a leader at all.
        bird.setFollow("Door");
        bird.enableFollowAlpha(c.leader);
        bird.setFollowAlphaScale(c.scale);
        bird.setBaseAlpha(c.base);
        door.setAlpha(c.leaderAlpha);
        bird.setAlpha(0.9);  // replaced at the next update
        advance(0.1);
        EXPECT_DOUBLE_EQ(bird.getAlpha(), c.expected);
    }
    // A fading leader carries the follower along; switched off, the follower keeps its last value.
    door.setAlpha(1);
    // The last row left the bird on the empty leader name, so it still takes its opacity from the
    // door it follows. The door updates first, so both show the same frame's value.
    door.doFade(0, 1);
    bird.setFollowAlphaScale(1);
    bird.setBaseAlpha(1);
    advance(0.5);
    EXPECT_NEAR(bird.getAlpha(), door.getAlpha(), 1e-9);
    // After 0.5 s both are near 0.5. The door then fades on to 0 while the bird, no longer led,
    // stays where it was.
    bird.disableFollowAlpha();
    advance(0.5);
    EXPECT_NEAR(door.getAlpha(), 0, 1e-9);
    EXPECT_NEAR(bird.getAlpha(), 0.5, 1e-9);
    // No leader: nothing followed and no name leaves the opacity alone.
    knob.enableFollowAlpha();
    knob.setAlpha(0.3);
    advance(0.1);
    EXPECT_DOUBLE_EQ(knob.getAlpha(), 0.3);
}

TEST(EntityDataFollowAlpha, ReadFromTheSceneFileAndALeaderMustExist) {
    testutil::TempDir dir;
    // Each call overwrites the same file. The stream is a temporary, so it is closed and its text
    // flushed before the path is returned for loading.
    const auto write = [&](const std::string& text) {
        const auto path = dir.path() / "s.json";
        std::ofstream(path) << text;
        return path.string();
    };
    SceneData d = loadSceneFile(write(R"({"entities": [
        {"name": "A", "kind": "sprite"},
        {"name": "B", "kind": "sprite", "followAlpha": "A", "followAlphaScale": 0.5},
        {"name": "C", "kind": "sprite", "followAlpha": true},
        {"name": "D", "kind": "sprite", "followAlpha": false}]})"), "s");
    // The setting is optional and has three outcomes: a string names the leader, true gives an
    // empty name that stands for the entity followed, and false leaves it unset. The fatal check
    // guards the dereference on the next line.
    ASSERT_TRUE(d.entity("B")->followAlpha);
    EXPECT_EQ(*d.entity("B")->followAlpha, "A");
    EXPECT_DOUBLE_EQ(d.entity("B")->followAlphaScale, 0.5);
    ASSERT_TRUE(d.entity("C")->followAlpha);
    EXPECT_EQ(*d.entity("C")->followAlpha, "");
    EXPECT_FALSE(d.entity("D")->followAlpha);
    try {
        // A leader that names no entity is rejected while loading, so the mistake shows up then
        // and not during an update.
        loadSceneFile(write(R"({"entities": [{"name": "B", "kind": "sprite", "followAlpha": "Gone"}]})"), "s");
        FAIL() << "a missing leader was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("opacity leader 'Gone' is missing"), std::string::npos) << e.what();
    }
}

TEST_F(EntityFixture, FollowingScaleAndAlphaPausesWithoutForgettingItsTargets) {
    Entity& knob = scene->get("Knob");
    Entity& bird = scene->get("Bird");
    knob.setFollow("Bird");
    knob.setFollowScale("Bird");
    // The number is the factor on the leader's opacity, so 0.8 gives 0.4 here and 0.2 gives 0.1
    // after following resumes.
    knob.setFollowAlpha("Bird", 0.5);
    bird.setScale({2, 3, 1});
    bird.setAlpha(0.8);
    scene->update(0.1);
    EXPECT_EQ(knob.getScale(), Vector3(2, 3, 1));
    EXPECT_DOUBLE_EQ(knob.getAlpha(), 0.4);
    // Pauses position, scale and opacity together but keeps the target names, so startFollowing
    // needs no arguments to pick them up again.
    knob.stopFollowing();
    EXPECT_FALSE(knob.isFollowing());
    bird.setPosition({7, 8, 0});
    bird.setScale(1.0);
    bird.setAlpha(0.2);
    scene->update(0.1);
    EXPECT_EQ(knob.worldPosition(), Vector3(100, 100, 0));
    EXPECT_EQ(knob.getScale(), Vector3(2, 3, 1));
    EXPECT_DOUBLE_EQ(knob.getAlpha(), 0.4);
    EXPECT_EQ(knob.getFollow(), "Bird");
    knob.startFollowing();
    scene->update(0.1);
    EXPECT_EQ(knob.worldPosition(), Vector3(7, 8, 0));
    EXPECT_EQ(knob.getScale(), Vector3(1, 1, 1));
    EXPECT_DOUBLE_EQ(knob.getAlpha(), 0.1);
}

TEST_F(EntityFixture, BaseAlphaStartsAtTheDataAlphaAndScaleNearIsRecorded) {
    Entity& door = scene->get("Door");
    EXPECT_EQ(door.getBaseAlpha(), 1);
    // The current and base opacity are separate values: setting either one leaves the other as it
    // was.
    door.setAlpha(0.3);
    EXPECT_EQ(door.getBaseAlpha(), 1);
    door.setBaseAlpha(0.6);
    EXPECT_EQ(door.getBaseAlpha(), 0.6);
    EXPECT_EQ(door.getAlpha(), 0.3);
    EXPECT_FALSE(door.isScaleNearEnabled());
    door.enableScaleNear();
    EXPECT_TRUE(door.isScaleNearEnabled());
    door.disableScaleNear();
    EXPECT_FALSE(door.isScaleNearEnabled());
    EXPECT_FALSE(engine.isSpritePreloaded("lightning"));
    engine.preloadSprite("lightning");
    EXPECT_TRUE(engine.isSpritePreloaded("lightning"));
}

// The near effects beyond the fade-near are kept as given, each setting apart
// from the others; an entity never given one reads the neutral effects.
TEST_F(EntityFixture, TheNearEffectsKeepEachSettingApart) {
    Entity& door = scene->get("Door");
    Entity& bird = scene->get("Bird");
    // Taken as a copy before any setter runs, so it keeps the neutral values whatever is set on
    // the door later.
    const Entity::NearEffects none = door.nearEffects();
    EXPECT_EQ(none.nearAlpha, 1);
    EXPECT_EQ(none.farAlpha, 1);
    EXPECT_EQ(none.nearScale, Vector3(1, 1, 1));
    EXPECT_EQ(none.farScale, Vector3(1, 1, 1));
    EXPECT_TRUE(none.nearEntity.empty());
    EXPECT_TRUE(none.progressionEntity.empty());

    door.setFadeNearAlphas(0.8, 0.1);
    door.setFadeNearDistances(40, 150);
    door.setNearScales({1.1, 0.1, 1}, {0.8, 0.1, 1});
    door.setNearScaleDistances(20, 100);
    door.setNearEntity("Bird");
    door.setProgressionPoints("y", -250, 60);
    door.setProgressionEntity("Bird");
    const Entity::NearEffects& n = door.nearEffects();
    EXPECT_EQ(n.nearAlpha, 0.8);
    EXPECT_EQ(n.farAlpha, 0.1);
    EXPECT_EQ(n.alphaNearDistance, 40);
    EXPECT_EQ(n.alphaFarDistance, 150);
    EXPECT_EQ(n.nearScale, Vector3(1.1, 0.1, 1));
    EXPECT_EQ(n.farScale, Vector3(0.8, 0.1, 1));
    EXPECT_EQ(n.scaleNearDistance, 20);
    EXPECT_EQ(n.scaleFarDistance, 100);
    EXPECT_EQ(n.nearEntity, "Bird");
    EXPECT_EQ(n.progressionAxis, "y");
    EXPECT_EQ(n.progressionFrom, -250);
    EXPECT_EQ(n.progressionTo, 60);
    EXPECT_EQ(n.progressionEntity, "Bird");

    // Changes the far opacity from 0.1 to 0; the distances set with the other call have to stay at
    // 40 and 150.
    door.setFadeNearAlphas(0.8, 0.0);  // a later change touches only its own pair
    door.setProgressionEntity("");
    door.setNearEntity("");
    EXPECT_EQ(door.nearEffects().farAlpha, 0.0);
    EXPECT_EQ(door.nearEffects().alphaFarDistance, 150);
    EXPECT_EQ(door.nearEffects().progressionAxis, "y");
    EXPECT_TRUE(door.nearEffects().progressionEntity.empty());
    EXPECT_TRUE(door.nearEffects().nearEntity.empty());
    EXPECT_EQ(bird.nearEffects().nearAlpha, 1) << "another entity's effects are its own";
    scene->update(1.0 / 30);
    EXPECT_EQ(door.getPosition(), Vector3(10, 20, 0)) << "only recorded: nothing moves";
}

TEST_F(EntityFixture, DeleteRaisesOnDeleteOnceAndRemovesByName) {
    Entity& bird = scene->get("Bird");
    int deletes = 0;
    bird.onDelete = [&] { ++deletes; };
    bird.deleteThis();
    // The second call must do nothing, otherwise the handler would count a second deletion.
    bird.deleteThis();
    EXPECT_EQ(deletes, 1);
    // The entity can no longer be found or listed as soon as it is deleted, before an update has
    // run: three entities less one leaves two.
    EXPECT_EQ(scene->find("Bird"), nullptr);
    EXPECT_EQ(scene->entities().size(), 2u);
    scene->update(0.1);  // purged at the end of the step
    EXPECT_EQ(scene->find("Bird"), nullptr);
    try {
        scene->get("Bird");
        FAIL() << "a deleted entity was found";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("entityfixture"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Bird"), std::string::npos);
    }
}

TEST_F(EntityFixture, DeletingWhileWalkingTheSceneIsSafe) {
    // Deleting an entity must not disturb the list being walked; the update after the loop does
    // the clearing.
    for (Entity* e : scene->entities()) e->deleteThis();
    scene->update(0.1);
    EXPECT_TRUE(scene->entities().empty());
    // A new entity may take a deleted one's name.
    Entity& again = scene->spawn(sprite("Bird", {1, 1, 0}));
    EXPECT_EQ(scene->find("Bird"), &again);
    // The name is in use again by a live entity, so a second spawn under it is refused.
    EXPECT_THROW(scene->spawn(sprite("Bird")), GameError);
}

// A spawned entity keeps what it was made from, whatever becomes of the data
// the caller spawned it with.
TEST_F(EntityFixture, ASpawnedEntityKeepsItsNameSignalsAndAnimationsWhenTheCallersDataChanges) {
    // Held by pointer so that the data can be destroyed before the checks run. An entity that kept
    // a reference into it would then be reading freed memory.
    auto made = std::make_unique<EntityData>(sprite("Lantern_with_a_long_name", {2, 3, 0}));
    made->signals = {"onDisableSprite"};
    made->animations["swing"] = AnimationData{"swing", 0.75, false};
    Entity& lantern = scene->spawn(*made);
    made->name = "Other";
    made->kind = "text";
    made->signals = {"onStopFollow"};
    made->animations.clear();
    made.reset();
    EXPECT_EQ(lantern.name(), "Lantern_with_a_long_name");
    EXPECT_EQ(lantern.kind(), "sprite");
    EXPECT_EQ(scene->find("Lantern_with_a_long_name"), &lantern);
    EXPECT_EQ(scene->find("Other"), nullptr);
    EXPECT_TRUE(lantern.hasSignal("onDisableSprite"));
    // This signal was added to the caller's data only after the spawn, so the entity does not have
    // it and emit reports false.
    EXPECT_FALSE(lantern.emit("onStopFollow"));
    EXPECT_DOUBLE_EQ(lantern.animationLength("swing"), 0.75);
}

TEST_F(EntityFixture, RecordedEffectsReadBack) {
    Entity& e = scene->get("Door");
    e.doPulse(0.8, 1.2, 0.5);
    EXPECT_TRUE(e.isPulsing());
    EXPECT_DOUBLE_EQ(e.pulse().high, 1.2);
    e.stopPulse();
    EXPECT_FALSE(e.isPulsing());
    e.doFlicker(2);
    EXPECT_DOUBLE_EQ(e.flickerSeconds(), 2);
    e.doShake(3, 0.5);
    EXPECT_DOUBLE_EQ(e.shakeIntensity(), 3);
    EXPECT_DOUBLE_EQ(e.shakeSeconds(), 0.5);
}

// Each failed lookup must raise a GameError whose text holds both the scene's name and the entry
// asked for. The last row asks for an entity that exists but is not a camera, which fails in the
// same way.
TEST_F(EntityFixture, SceneLookupsNameSceneAndEntry) {
    struct Case {
        std::function<void()> call;
        const char* entry;
    } cases[] = {
        {[&] { scene->get("Ghost"); }, "Ghost"},
        {[&] { scene->position("nowhere"); }, "nowhere"},
        {[&] { scene->namedNode("gate"); }, "gate"},
        {[&] { scene->getAs<Camera>("Door"); }, "Door"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.entry << " was found";
        } catch (const GameError& e) {
            EXPECT_NE(std::string(e.what()).find("entityfixture"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.entry), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// ---- the awake set: a frame updates what can change

// Each change an update carries on: how to start it on the bird (after the
// bird has rested once), and what one update of 0.1 s must then show.
struct WakeCase {
    const char* change;
    std::function<void(Entity& bird, Entity& door)> start;
    std::function<bool(const Entity& bird)> shows;
};

TEST_F(EntityFixture, AStillEntityRestsAndEveryChangeThatStartsWakesIt) {
    // The expected values follow from the door set up in the loop below, at (10, 20) with scale 3
    // and opacity 0.5: the follow gives (11, 20), and the opacity follow gives 0.5 * 0.5 = 0.25.
    const std::vector<WakeCase> cases = {
        {"a fade", [](Entity& b, Entity&) { b.doFade(0, 1); },
         [](const Entity& b) { return std::abs(b.getAlpha() - 0.9) < 1e-12; }},
        {"a follow", [](Entity& b, Entity&) { b.setFollow("Door", {1, 0, 0}); },
         [](const Entity& b) { return b.getPosition().x == 11 && b.getPosition().y == 20; }},
        {"a scale follow", [](Entity& b, Entity&) { b.setFollowScale("Door"); },
         [](const Entity& b) { return b.getScale().x == 3; }},
        {"an opacity follow", [](Entity& b, Entity&) { b.setFollowAlpha("Door", 0.5); },
         [](const Entity& b) { return b.getAlpha() == 0.25; }},
        {"following started again",
         [this](Entity& b, Entity& d) {
             b.stopFollowing();
             b.setFollow("Door");
             // Captures this and not a scene pointer, because the loop replaces the scene for
             // every case.
             scene->update(0.1);  // still while it does not follow: rests again
             d.setPosition({40, 20, 0});
             b.startFollowing();
         },
         [](const Entity& b) { return b.getPosition().x == 40; }},
        {"a one-shot animation",
         [](Entity& b, Entity&) {
             b.setAnimation("hop");  // no length in the data: it ends at the next update
             b.setAnimationLoop(false);
         },
         [](const Entity& b) { return b.animationFinished(); }},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.change);
        // A new scene keeps one case's follow or fade out of the next. The references are taken
        // after it, as those from the previous scene are no longer usable.
        scene = std::make_unique<Scene>(engine, data);
        Entity& door = scene->get("Door");
        Entity& bird = scene->get("Bird");
        door.setScale(3);
        door.setAlpha(0.5);
        // Entities get one update to settle, so the check before start proves that the bird was at
        // rest and that start itself woke it.
        scene->update(0.1);
        ASSERT_FALSE(scene->isAwake(bird));
        c.start(bird, door);
        ASSERT_TRUE(scene->isAwake(bird));
        scene->update(0.1);
        EXPECT_TRUE(c.shows(bird));
    }
}

TEST_F(EntityFixture, AnEntityRestsAgainOnceItsChangeIsOver) {
    Entity& bird = scene->get("Bird");
    scene->update(0.1);
    EXPECT_EQ(scene->awakeCount(), 0u);  // nothing moves: a frame visits nothing
    // Three steps of 0.1 s cover the 0.3 s fade. The bird is awake before each of them and at rest
    // straight after the third, not one frame later.
    bird.doFade(0, 0.3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(scene->isAwake(bird));
        scene->update(0.1);
    }
    EXPECT_EQ(bird.getAlpha(), 0);
    EXPECT_FALSE(scene->isAwake(bird));
    // A one-shot animation that has ended rests at its length.
    Entity& door = scene->get("Door");
    door.setAnimation("open");
    for (int i = 0; i < 12; ++i) scene->update(0.1);
    EXPECT_FALSE(scene->isAwake(door));
    EXPECT_EQ(door.animationTime(), 0.5);
}

// A resting loop is not visited by updates, yet its time must equal, to the last bit, what frame
// by frame updates would give. The steps therefore have to be accounted for in the same order and
// with the same additions and subtractions; a product or a remainder could round differently.
TEST_F(EntityFixture, ARestingLoopKeepsTheTimeItsUpdatesWouldHaveGivenIt) {
    Entity& door = scene->get("Door");
    door.setAnimation("idle");  // 0.4 s, looping
    // The updates the time would have seen, frame by frame, with the frame
    // length changing (a time scale) and a package bringing the sheet a new
    // length half way.
    double expected = 0;
    double length = 0.4;
    // Steps the scene and repeats the reference sum beside it, adding dt and then taking off whole
    // lengths.
    auto frames = [&](int n, double dt) {
        for (int i = 0; i < n; ++i) {
            scene->update(dt);
            expected += dt;
            while (expected >= length) expected -= length;
        }
    };
    // 100 frames of 1/30 s make about 3.33 s, which is eight laps of 0.4 s and about 0.13 s over.
    frames(100, 1.0 / 30);
    EXPECT_FALSE(scene->isAwake(door));
    EXPECT_EQ(door.animationTime(), expected);
    frames(37, 1.0 / 60);
    frames(5, 0.013);
    EXPECT_EQ(door.animationTime(), expected);
    frames(300, 1.0 / 30);  // read, it rests on
    EXPECT_EQ(door.animationTime(), expected);
    // A frame length that changes at every frame, for longer than the scene
    // keeps the lengths of past frames.
    for (int i = 0; i < 700; ++i) frames(1, i % 2 ? 1.0 / 30 : 1.0 / 45);
    EXPECT_EQ(door.animationTime(), expected);
    // Set again, it starts from 0; a fade wakes it and it counts on.
    door.setAnimation("idle");
    expected = 0;
    frames(3, 0.1);
    // The fade ends within the next three steps, so the door goes from resting to awake and back
    // to resting while its time counts on. Ten steps of 0.1 s in total leave about 0.2 s.
    door.doFade(0, 0.25);
    frames(7, 0.1);
    EXPECT_EQ(door.animationTime(), expected);
    EXPECT_FALSE(scene->isAwake(door));
}

TEST_F(EntityFixture, ARestingLoopAnimationTakesAPackagesLengthFromTheNextFrame) {
    Entity& bird = scene->get("Bird");
    bird.setAnimation("sheep", "graze");  // no length known: the time grows
    scene->update(0.25);
    scene->update(0.25);
    SceneData package;
    package.name = "grazing";
    package.sheets["sheep"]["graze"] = AnimationData{"graze", 0.3, true};
    // The time stands at 0.5 s when the length arrives, and is not wrapped until the next frame
    // takes it to 0.75 s.
    scene->mergePackage(package);
    scene->update(0.25);  // 0.75 with a length of 0.3: 0.15
    EXPECT_NEAR(bird.animationTime(), 0.15, 1e-12);
    // Written as two subtractions because the exact comparison depends on the same rounding steps.
    EXPECT_EQ(bird.animationTime(), 0.75 - 0.3 - 0.3);
}

// A handler can wake an entity in the middle of a frame. One later in load order is still updated
// in that frame, while one whose turn has passed starts moving in the next.
TEST_F(EntityFixture, AWokenEntityIsUpdatedThisFrameOnlyWhenItsTurnIsStillAhead) {
    // Load order: Door, Knob, Bird, then the late one spawned here.
    EntityData late = sprite("Late");
    late.animations["blink"] = AnimationData{"blink", 0.2, false};
    Entity& lateOne = scene->spawn(late);
    Entity& door = scene->get("Door");
    Entity& bird = scene->get("Bird");
    scene->update(0.1);
    door.setAnimation("open");      // ends at 0.5 s: fades the bird (after it)
    lateOne.setAnimation("blink");  // ends at 0.2 s: fades the door (before it)
    door.onAnimationEnd = [&](const std::string&) { bird.doFade(0, 1); };
    lateOne.onAnimationEnd = [&](const std::string&) { door.doFade(0, 1); };
    // The late entity's animation ends here and starts the door's fade, but the door was already
    // visited, so its opacity is still 1.
    scene->update(0.2);
    EXPECT_EQ(door.getAlpha(), 1);  // its turn had passed
    scene->update(0.1);
    EXPECT_NEAR(door.getAlpha(), 0.9, 1e-12);
    // The door's time goes 0.2, 0.3, 0.5, so its animation ends here. The bird comes after it and
    // gets the full 0.2 s of its fade in this same frame.
    scene->update(0.2);  // the door's animation ends: the bird's turn is ahead
    EXPECT_NEAR(bird.getAlpha(), 0.8, 1e-12);
}

TEST_F(EntityFixture, DeletedEntitiesLeaveAtTheFramesEndAndTheOthersKeepTheirChanges) {
    Entity& door = scene->get("Door");
    Entity& knob = scene->get("Knob");
    Entity& bird = scene->get("Bird");
    const std::uint64_t epoch = scene->entityEpoch();
    scene->update(0.1);
    EXPECT_EQ(scene->entityEpoch(), epoch);  // nothing deleted: nothing changes
    bird.doFade(0, 1);
    door.setAnimation("idle");
    // The knob sits between the other two in load order, so removing it moves the bird up a place.
    // The bird has to stay awake and its fade must go on, from 0.9 here to 0.8 after the next
    // update.
    knob.deleteThis();
    scene->update(0.1);
    // The epoch tells whether entities were removed: it holds through an ordinary update and
    // changes when a deleted one is dropped.
    EXPECT_NE(scene->entityEpoch(), epoch);
    EXPECT_EQ(scene->entities(), (std::vector<Entity*>{&door, &bird}));
    EXPECT_TRUE(scene->isAwake(bird));
    EXPECT_FALSE(scene->isAwake(knob));
    scene->update(0.1);
    EXPECT_NEAR(bird.getAlpha(), 0.8, 1e-12);
    // A resting loop deleted keeps the time it had at its deletion.
    door.deleteThis();
    scene->update(0.1);
    EXPECT_NEAR(door.animationTime(), 0.2, 1e-12);  // two updates of 0.1 before it went
    EXPECT_EQ(scene->entities(), std::vector<Entity*>{&bird});
}

}  // namespace
}  // namespace zorv
