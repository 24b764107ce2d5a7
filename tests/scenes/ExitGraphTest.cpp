// The exit graph's check over the game's tables, and over a small graph of
// its own whose faults it must name: an exit to an unknown scene, an entry
// with no exit there, and the same entry once it is listed as walk-less.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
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
    EXPECT_EQ(graph.scenes.size(), 17u);
    EXPECT_EQ(exitGraphFaults(graph, known), std::vector<std::string>{});
    for (const ExitGraphScene& s : graph.scenes) EXPECT_TRUE(registry.hasScene(s.scene)) << s.scene;
}

TEST(ExitGraph, AnExitToAnUnknownSceneOrToAnEntryWithNoExitIsNamed) {
    const ExitTable ridge = {{0, 2, 1, "gorge", 5}, {7, 6, 8, "nowhere", 0}, {9, 10, 11, "gorge", 3}};
    const ExitTable gorge = {{5, 4, 6, "ridge", 0}, {12, 13, 14, "ridge", 9}};
    const std::set<std::string> scenes = {"ridge", "gorge"};
    auto known = [&scenes](const std::string& s) { return scenes.count(s) != 0; };
    ExitGraph graph{{{"ridge", &ridge}, {"gorge", &gorge}}, {}};
    EXPECT_EQ(exitGraphFaults(graph, known),
              (std::vector<std::string>{"ridge exit 8 -> nowhere at 0: nowhere is no registered scene",
                                        "ridge exit 11 -> gorge at 3: gorge has no exit entered at 3"}));
    // Listed as walk-less, the entry at 3 is sound; the unknown scene is not.
    graph.walkless = {{"gorge", 3}};
    EXPECT_EQ(exitGraphFaults(graph, known),
              std::vector<std::string>{"ridge exit 8 -> nowhere at 0: nowhere is no registered scene"});
}

}  // namespace
