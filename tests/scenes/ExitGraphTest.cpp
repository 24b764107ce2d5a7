// The exit graph's check over the game's tables, and over a test data folder
// of its own whose faults it must name: an exit to an unknown scene, an entry
// with no exit there, and the same entry once it is listed as walk-less; the
// developers' scenes in the graph with no exits, each opened by its name; and
// the tables against what the scenes build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Errors.h"
#include "game/SceneRig.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/Registry.h"
#include "scenes/ExitGraph.h"
#include "scenes/Scenes.h"

using namespace lyrecast;

namespace {

// Every scene of the game stands in the graph with its table (the test
// fixtures aside), and every exit of every table leads to a scene of the
// graph at an entry one of its exits is entered by, or a walk-less one.
TEST(ExitGraph, EveryExitOfTheGameLeadsToASceneOfTheGraphByAnEntryItsExitsKnow) {
    GameRegistry registry;
    registerGame(registry);
    const std::vector<std::string> names = registry.sceneNames();
    const std::set<std::string> registered(names.begin(), names.end());
    std::set<std::string> game;
    for (const std::string& scene : registered)
        if (scene.rfind("fixture", 0) != 0) game.insert(scene);
    const ExitGraph graph = gameExitGraph();
    std::set<std::string> inGraph;
    for (const ExitGraphScene& s : graph.scenes) EXPECT_TRUE(inGraph.insert(s.scene).second) << s.scene << " twice";
    EXPECT_EQ(inGraph, game);
    EXPECT_EQ(exitGraphFaults(graph, [&registered](const std::string& s) { return registered.count(s) != 0; }),
              std::vector<std::string>{});
    // Every walk-less entry is one some exit leads to, and none has an exit there.
    for (const auto& [scene, entry] : graph.walkless) {
        SCOPED_TRACE(scene + " at " + std::to_string(entry));
        bool led = false;
        for (const ExitGraphScene& s : graph.scenes)
            for (const ExitRow& row : *s.exits) {
                if (s.scene == scene) {
                    EXPECT_NE(row.enter, entry);
                }
                led = led || (row.target == scene && row.entry == entry);
            }
        EXPECT_TRUE(led);
    }
}

// A small world of its own: a test data folder holding the scenes "ridge"
// and "gorge", where ridge leads to a scene the folder lacks and to an entry
// of gorge at which gorge has no exit.
TEST(ExitGraph, AnExitToAnUnknownSceneOrToAnEntryWithNoExitIsNamed) {
    const std::string folder = std::string(LYRECAST_SOURCE_DIR) + "/tests/data/exitgraph/scenes/";
    auto known = [&folder](const std::string& s) { return std::filesystem::exists(folder + s + ".json"); };
    ASSERT_TRUE(known("ridge") && known("gorge"));
    const ExitTable ridge = {{0, 2, 1, "gorge", 5}, {7, 6, 8, "nowhere", 0}, {9, 10, 11, "gorge", 3}};
    const ExitTable gorge = {{5, 4, 6, "ridge", 0}, {12, 13, 14, "ridge", 9}};
    ExitGraph graph{{{"ridge", &ridge}, {"gorge", &gorge}}, {}};
    EXPECT_EQ(exitGraphFaults(graph, known),
              (std::vector<std::string>{"ridge exit 8 -> nowhere at 0: nowhere is no registered scene",
                                        "ridge exit 11 -> gorge at 3: gorge has no exit entered at 3"}));
    // A scene of the folder that the graph lacks is named as such.
    const ExitTable lonely = {{0, 2, 1, "ridge", 0}, {3, 4, 5, "gorge", 0}};
    const ExitGraph partial{{{"gorge", &lonely}}, {}};
    EXPECT_EQ(exitGraphFaults(partial, known),
              std::vector<std::string>{"gorge exit 1 -> ridge at 0: ridge is not in the exit graph"});
    // Listed as walk-less, the entry at 3 is sound; the unknown scene is not.
    graph.walkless = {{"gorge", 3}};
    EXPECT_EQ(exitGraphFaults(graph, known),
              std::vector<std::string>{"ridge exit 8 -> nowhere at 0: nowhere is no registered scene"});
    // A walk-less entry of another scene does not cover gorge's.
    graph.walkless = {{"ridge", 3}};
    EXPECT_EQ(exitGraphFaults(graph, known).size(), 2u);
}

// The developers' scenes stand in the graph with no exits: nothing leads out
// of them or into them, and each one opens by its name.
struct DeveloperScenes : scenerig::SceneRig {};

TEST_F(DeveloperScenes, HaveNoExitsNoWayInAndOpenByName) {
    const ExitGraph graph = gameExitGraph();
    const std::set<std::string> developer = {"emptytest", "particletest", "spritetest", "warpzone"};
    std::set<std::string> inGraph;
    for (const ExitGraphScene& s : graph.scenes) {
        if (developer.count(s.scene)) {
            inGraph.insert(s.scene);
            EXPECT_TRUE(s.exits->empty()) << s.scene;
        }
        for (const ExitRow& row : *s.exits) EXPECT_EQ(developer.count(row.target), 0u) << s.scene << " -> " << row.target;
    }
    EXPECT_EQ(inGraph, developer);
    for (const std::string& scene : developer) {
        SCOPED_TRACE(scene);
        ASSERT_NO_THROW(engine->loadScene(scene));
        ASSERT_NO_THROW(run(0.5));
        EXPECT_EQ(engine->sceneName(), scene);
    }
}

// The tables are what the scenes build: every exit a scene makes, loaded with
// nothing saved, is a row of its table, and the start makes every row without
// a name. The exits are caught at their package's constructors.
struct MadeExit {
    int enter, walk, exit;
    std::string target;
    int entry;
    bool operator==(const MadeExit&) const = default;
};

struct ScenesBuildTheirTables : scenerig::SceneRig {
    std::vector<MadeExit> made;

    void SetUp() override {
        scenerig::SceneRig::SetUp();
        auto* out = &made;
        registry.addConstructor<TransitionNode, TravellerRezuze*, int, int, int, std::string, int, bool>(
            kTransitionNodePackage, kTransitionNodePackage,
            [out](Runtime& rt, TravellerRezuze* hero, int enter, int walk, int exit, std::string next, int node,
                  bool dots) {
                out->push_back({enter, walk, exit, next, node});
                return std::make_shared<TransitionNode>(rt, *hero, enter, walk, exit, std::move(next), node, dots);
            });
        registry.addConstructor<DoorTransitionNode, TravellerRezuze*, int, int, int, std::string, int, zorv::Entity*,
                                bool>(
            kTransitionNodePackage, "DoorTransitionNode",
            [out](Runtime& rt, TravellerRezuze* hero, int enter, int walk, int exit, std::string next, int node,
                  zorv::Entity* door, bool unlocked) {
                out->push_back({enter, walk, exit, next, node});
                return std::make_shared<DoorTransitionNode>(rt, *hero, enter, walk, exit, std::move(next), node,
                                                            *door, unlocked);
            });
    }
};

TEST_F(ScenesBuildTheirTables, EveryExitAStartMakesIsARowOfItsTable) {
    int scenesWithExits = 0;
    for (const ExitGraphScene& s : gameExitGraph().scenes) {
        if (s.exits->empty()) continue;
        SCOPED_TRACE(s.scene);
        ++scenesWithExits;
        relaunch();
        made.clear();
        ASSERT_NO_THROW(engine->loadScene(s.scene));
        ASSERT_NO_THROW(run(0.5));
        ASSERT_EQ(engine->sceneName(), s.scene);
        std::vector<MadeExit> rows;
        for (const ExitRow& row : *s.exits) rows.push_back({row.enter, row.walk, row.exit, row.target, row.entry});
        for (const MadeExit& e : made)
            EXPECT_NE(std::find(rows.begin(), rows.end(), e), rows.end())
                << "an exit over " << e.enter << ", " << e.walk << ", " << e.exit << " to " << e.target << " at "
                << e.entry << " that its table lacks";
        for (const ExitRow& row : *s.exits) {
            if (row.name) continue;
            const MadeExit want{row.enter, row.walk, row.exit, row.target, row.entry};
            EXPECT_NE(std::find(made.begin(), made.end(), want), made.end())
                << "the row over " << row.enter << ", " << row.walk << ", " << row.exit << " to " << row.target
                << " is not built";
        }
    }
    EXPECT_GT(scenesWithExits, 50);
}

// A named row the table lacks is an error naming it.
TEST(ExitTable, ANamedRowItLacksIsAnErrorNamingIt) {
    const ExitTable table = {{0, 2, 1, "gorge", 5}, {3, 4, 5, "ridge", 0, "door"}};
    EXPECT_EQ(exitRow(table, "door").target, std::string("ridge"));
    try {
        exitRow(table, "gate");
        FAIL() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("gate"), std::string::npos) << e.what();
    }
}

}  // namespace
