// The runner plays the meadow's yellow trigon roads: from a prepared save of
// a won battle (the battle scene saved "defeated"), the sword put away, the
// victory song and the collect story, out to the narrator's stage.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(MeadowTrigonRoad, TheWonBattleEndsInTheVictorySongAndTheCollectedTrigon) {
    RoadDir dir("lyrecast_meadowvictory");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/meadowvictory.json", dir.save());
    const std::string out = runRunner("--scene mountainmeadow --seconds 45 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/meadowvictory.txt'");
    expectInOrder(out, {
                           " music begin triangleVictory",
                           " achievement unlocked ACHIEVEMENT_FIRST_TRIGON",
                           " log Starting story: YELLOWTRIGON_COLLECTED",
                           " scene switch mountainmeadow -> archetype",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["statdata"]["newTriangles"]["mountainmeadow"], "gold") << save.dump();
    const auto& book = save["common"]["logbook"]["ARCHETYPE"]["entries"];
    EXPECT_NE(std::find(book.begin(), book.end(), "ARCHETYPE_YELLOWTRIGONCOLLECTED"), book.end()) << save.dump();
    EXPECT_EQ(save["common"]["Quest_Data"]["GoldGourds"]["triangleState"], 3) << save.dump();
}

}  // namespace
