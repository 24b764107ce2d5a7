// The island cave as the game plays it, under the real pink gourd quest: what
// the trigon's state sets up at each arrival, and the way back closed from the
// frame after the hero came in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/RezuzeHealth.h"
#include "game/quests/GourdKit.h"
#include "game/quests/PinkGourds.h"
#include "game/runtime/QuestManager.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

constexpr int kExitNode = 1;
constexpr int kClosedNode = 20;

struct IslandCave : moonrig::MoonSceneRig {
    // A new launch into the cave at the bright moon with the pink quest's
    // saved state; nothing run yet but the load.
    void enter(const zorv::Value& state, int hearts, int lost, bool blueWon = false) {
        relaunch();
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", lyrecast::kPinkGourdsQuest, "MoonVisit"}) list.asTable().push(zorv::Value(q));
        zorv::Value common = engine->persistence().common();
        common.set(lyrecast::kQuestListKey, list);
        zorv::Value pink = zorv::Value::table();
        pink.set("triangleState", state);
        pink.set("triangleLostCount", lost);
        zorv::Value data = zorv::Value::table();
        data.set(lyrecast::kPinkGourdsQuest, pink);
        common.set(lyrecast::kQuestDataKey, data);
        common.set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        zorv::Value triangles = zorv::Value::table();
        if (blueWon) triangles.set("hugetree", "blue");
        zorv::Value stats = zorv::Value::table();
        stats.set("triangles", triangles);
        common.set("statdata", stats);
        engine->setMoonSegment(lyrecast::kBrightMoon);
        engine->loadScene("islandcave");
    }
    zorv::Value pink(const char* field) {
        return engine->persistence().common().get(lyrecast::kQuestDataKey).get(lyrecast::kPinkGourdsQuest).get(field);
    }
    int achievements() {
        int n = 0;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i)
            n += lines[i].channel == "achievement" && lines[i].text == "unlocked ACHIEVEMENT_PINK_TRIGON";
        return n;
    }
    int lock(int node) { return scene().splineMap().lockGroup(node); }
};

TEST_F(IslandCave, EachStateOfThePinkTrigonSetsUpItsOwnCave) {
    struct Case {
        int state, hearts;
        int stateAfter, lostAfter;  // one loss counted before
        bool trigonShown;           // the beam and the trigon in view, node 20 closed
        bool exitClosed;            // after the first frames
        bool lying;                 // the hero laid down on node 17
        bool victory;               // the sword put away: the pink trigon's achievement
        bool blueWon = false;       // the other moon's trigon already collected
        int maxHearts = 0;          // the victory's maximum: 3, or 2 after the blue one
    };
    const std::vector<Case> cases = {
        {0, 3, 0, 1, true, true, false, false},   // the puzzle
        {1, 3, 3, 1, false, false, false, true, false, 3},  // back from a won battle
        {1, 3, 3, 1, false, false, false, true, true, 2},   // the same, the blue trigon collected
        {1, 0, 2, 2, true, true, true, false},    // back from a lost one: a second loss counted
        {2, 0, 2, 1, true, true, true, false},    // resumed after the loss: counted once
        {3, 3, 3, 1, false, false, false, false}, // collected: an empty cave
        {4, 3, 4, 1, false, false, false, false}, // recovered: an empty cave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << ", hearts " << c.hearts);
        enter(zorv::Value(c.state), c.hearts, 1, c.blueWon);
        mark();
        run(1);
        EXPECT_EQ(pink("triangleState"), zorv::Value(c.stateAfter));
        EXPECT_EQ(pink("triangleLostCount"), zorv::Value(c.lostAfter));
        EXPECT_EQ(engine->moonSegment(), lyrecast::kBrightMoon);
        if (!c.victory) {
            EXPECT_EQ(scene().get("beam").getAlpha(), c.trigonShown ? 0.8 : 0);
            EXPECT_EQ(scene().get("triangle").getAlpha(), c.trigonShown ? 1 : 0);
            EXPECT_EQ(lock(kClosedNode), c.trigonShown ? 2 : 0);
        }
        EXPECT_EQ(lock(kExitNode), c.exitClosed ? 2 : 0);
        EXPECT_EQ(hero().currentNode == 17, c.lying);
        // The sword put away: a victory's song and absorb.
        engine->input().tilt(270);
        run(1);
        engine->input().tilt(0);
        run(40);
        EXPECT_EQ(achievements(), c.victory ? 1 : 0);
        if (c.victory) {
            EXPECT_EQ(engine->persistence().common().get(lyrecast::RezuzeHealth::kMaxHealthKey),
                      zorv::Value(c.maxHearts));
        }
    }
}

TEST_F(IslandCave, TheWayBackClosesOnTheFrameAfterTheArrival) {
    enter(zorv::Value(0), 3, 0);
    EXPECT_EQ(lock(kExitNode), 0) << "open while the scene starts";
    EXPECT_EQ(lock(kClosedNode), 2) << "the path under the trigon at once";
    engine->frame();
    EXPECT_EQ(lock(kExitNode), 2);
    run(5);
    EXPECT_EQ(lock(kExitNode), 2) << "and stays closed";
}

}  // namespace
