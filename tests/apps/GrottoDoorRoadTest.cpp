// The runner plays the grotto door's road (grottodoor.txt on a copy of
// data/saves/grottodoor.json: the tour done, the door still locked, the key in
// the bag): in from the second wood, a double tap before the door in the rock,
// the key turns and the screen fades into the moon grotto.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(GrottoDoorRoad, TheKeyOpensTheDoorInTheRockOntoTheMoonGrotto) {
    RoadDir dir("lyrecast_grottodoorroad");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/grottodoor.json", dir.save());
    const std::string out = runRunner("--scene upslopewoods3 --seconds 20 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/grottodoor.txt'");
    expectInOrder(out, {
                           " log Achievement Unlocked:\tUSED_KEY_upslopewoods3",
                           " achievement unlocked ACHIEVEMENT_MOON_GROTTO",
                           " scene switch upslopewoods3 -> mountainmeadowback",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["Quest_Data"]["UpslopeWoodsTour"]["doorState3"], 2) << save.dump();
    for (const auto& item : save["common"]["myInventoryBag"]) EXPECT_NE(item["name"], "keyItem") << save.dump();
}

}  // namespace
