// The exit graph's check over the game's tables, and over a test data folder
// of its own whose faults it must name: an exit to an unknown scene, an entry
// with no exit there, and the same entry once it is listed as walk-less; the
// developers' scenes in the graph with no exits, each opened by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "game/SceneRig.h"
#include "game/runtime/Registry.h"
#include "scenes/ExitGraph.h"
#include "scenes/Scenes.h"

using namespace lyrecast;

namespace {

TEST(ExitGraph, EveryExitOfTheGameLeadsToAKnownSceneByAnEntryItsExitsKnow) {
    GameRegistry registry;
    registerGame(registry);
    // Until the scenes they stand for are built, the data-only stand-ins of
    // the data folder count as scenes too.
    auto known = [&registry](const std::string& scene) {
        return registry.hasScene(scene) ||
               std::filesystem::exists(std::string(LYRECAST_DATA_DIR) + "/scenes/" + scene + ".json");
    };
    const ExitGraph graph = gameExitGraph();
    EXPECT_EQ(graph.scenes.size(), 21u);  // the seventeen path scenes and the four developers'
    EXPECT_EQ(exitGraphFaults(graph, known), std::vector<std::string>{});
    for (const ExitGraphScene& s : graph.scenes) EXPECT_TRUE(registry.hasScene(s.scene)) << s.scene;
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

}  // namespace
