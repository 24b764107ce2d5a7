#include "Ranges.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cutscene.h"
#include "Engine.h"
#include "Errors.h"
#include "Scene.h"
#include "TestPaths.h"
#include "Walker.h"

namespace zorv {
namespace {

EntityData entity(const std::string& name, const std::string& kind, Vector3 at) {
    EntityData d;
    d.name = name;
    d.kind = kind;
    d.position = at;
    d.data = Value::table();
    return d;
}

// The walker W walks from node 1 (0, 0) down to node 4 (0, -100), 25 a frame.
// "Post" at (0, -60) watches it with the range "near" (radius 20); "Goal" at
// (300, 0) watches "Ball" with "score" (radius 60).
class RangeFixture : public ::testing::Test {
protected:
    RangeFixture() {
        data.name = "rangefixture";
        data.file = "rangefixture.json";
        data.extra = Value::table();
        data.nodes = {{1, {0, 0}, 0}, {4, {0, -100}, 0}};
        data.edges = {{1, 4}};
        EntityData w = entity("W", "walker", {});
        w.speed = 100;
        w.startNode = 1;
        data.entities = {w, entity("Post", "sprite", {0, -60}), entity("Goal", "sprite", {300, 0}),
                         entity("Ball", "sprite", {500, 0})};
        data.ranges = {{"near", "Post", "W", 20}, {"score", "Goal", "Ball", 60}};
        ActionData roll;
        roll.name = "roll";
        roll.subject = "Ball";
        roll.duration = 1;
        ActionElementData move;
        move.type = "move";
        move.duration = 1;
        move.params = Value::table();
        Value dest = Value::table();
        dest.set("x", 300.0);
        dest.set("y", 0.0);
        move.params.set("destination", dest);
        roll.elements.push_back(move);
        data.actions["roll"] = roll;
    }
    void build() {
        scene = std::make_unique<Scene>(engine, data);
        for (const char* owner : {"Post", "Goal"}) {
            Entity& e = scene->get(owner);
            std::string name = owner;
            e.onInRange = [this, name](const std::string& r, const Vector3& d) { record(name + " in " + r + " " + d.toString()); };
            e.onOutOfRange = [this, name](const std::string& r, const Vector3& d) { record(name + " out " + r + " " + d.toString()); };
        }
    }
    void record(const std::string& e) { events.push_back(std::to_string(frame) + ": " + e); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scene->update(0.25);
        }
    }
    EngineOptions options() {
        EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }

    Engine engine{options()};
    SceneData data;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> events;
    int frame = 0;
};

TEST_F(RangeFixture, AWalkerEntersAndLeavesFrameByFrame) {
    build();
    scene->getAs<Walker>("W").moveToNode(4);
    step(5);  // at -25, -50 (10 from the post), -75 (15), -100 (40)
    EXPECT_EQ(events, (std::vector<std::string>{"2: Post in near (0, 10, 0)", "4: Post out near (0, -40, 0)"}));
    EXPECT_FALSE(scene->ranges().isInRange("Post", "near"));
}

TEST_F(RangeFixture, AnEntityMovedByAnActionEntersMidMove) {
    build();
    scene->cutscenes().createThread("rolling").setCurrent("roll");
    step(4);  // the ball at 450, 400, 350 (50 from the goal), 300
    EXPECT_EQ(events, (std::vector<std::string>{"3: Goal in score (50, 0, 0)"}));
    EXPECT_EQ(scene->get("Ball").getPosition(), Vector3(300, 0));
}

TEST_F(RangeFixture, SetPositionAndRenotify) {
    build();
    Entity& ball = scene->get("Ball");
    ball.setPosition({310, 0});
    step();
    ball.setPosition({300, 45});
    step();  // still inside: nothing
    scene->ranges().renotify("Goal");
    step();  // the entry is delivered again, with no exit before it
    scene->ranges().renotify("Post");  // the walker is outside its range: nothing
    step();
    ball.setPosition({400, 0});
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"1: Goal in score (10, 0, 0)", "3: Goal in score (0, 45, 0)",
                                                "5: Goal out score (100, 0, 0)"}));
}

TEST_F(RangeFixture, AnEntitysRenotifyReportsOnlyItsOwnRangesAgain) {
    build();
    scene->get("Ball").setPosition({300, 0});
    scene->getAs<Walker>("W").snapToNode(4);
    scene->get("Post").setPosition({0, -100});
    step();  // both inside
    scene->get("Goal").renotify();
    step();
    scene->get("Post").renotify();
    step();
    step();  // inside all along: nothing more
    EXPECT_EQ(events, (std::vector<std::string>{"1: Post in near (0, 0, 0)", "1: Goal in score (0, 0, 0)",
                                                "2: Goal in score (0, 0, 0)", "3: Post in near (0, 0, 0)"}));
}

TEST_F(RangeFixture, ListenerEntityRadiusAndRangesAddedAtRunTime) {
    build();
    RangeManager& ranges = scene->ranges();
    EXPECT_EQ(ranges.rangeListener("Post"), "W");
    ranges.setRangeListenerRange("Post", 70);  // the walker at (0, 0) is 60 away
    step();
    ranges.setRangeListenerEntityName("Post", "Ball");  // the ball is far: the range is left
    step();
    ranges.addRange("wide", "Post", 600);  // watches the listener entity, the ball
    step();
    ranges.addRange("walker", "Goal", 301, "W");
    step();
    scene->get("Ball").deleteThis();  // a watched entity that goes counts as left
    step();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "1: Post in near (0, 60, 0)",
                          "2: Post out near (500, 60, 0)",
                          "3: Post in wide (500, 60, 0)",
                          "4: Goal in walker (-300, 0, 0)",
                          "5: Post out wide (500, 60, 0)",
                      }));
    EXPECT_THROW(ranges.addRange("x", "Nobody", 10, "W"), GameError);
    EXPECT_THROW(ranges.addRange("x", "Post", -1, "W"), GameError);
    EXPECT_THROW(ranges.setRangeListenerEntityName("Post", "missing", "W"), GameError);
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// The ranges keep the entities they found by name from frame to frame; an
// owner or watched entity that goes and comes back under its name is found
// anew, and a deleted one is not used while it waits to be taken out.
TEST_F(RangeFixture, EntitiesThatGoAndComeBackUnderTheirNameAreFoundAgain) {
    build();
    Entity& ball = scene->get("Ball");
    ball.setPosition({300, 10});
    step();  // 1: in
    ball.deleteThis();  // taken out at the end of this update; counts as left
    step();
    EntityData again;
    again.name = "Ball";
    again.kind = "sprite";
    again.position = {300, 20};
    scene->spawn(again);  // the same name, a new entity, inside the range
    step();
    scene->get("Goal").deleteThis();  // the owner goes: its range is not tested
    scene->get("Ball").setPosition({1000, 0});
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"1: Goal in score (0, 10, 0)", "2: Goal out score (0, 10, 0)",
                                                "3: Goal in score (0, 20, 0)"}));
}

}  // namespace
}  // namespace zorv
