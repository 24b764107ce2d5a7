// The runner plays the first two woods' tour roads: the woodcutter's story by
// the wall, the wall door opened and closed behind the hero, out to the second
// wood; and in the second wood the wolf at the bridge, the sword drawn on the
// battle marker, the duel lost and the way back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

std::string playRoad(const RoadDir& dir, const std::string& scene, const std::string& name, int seconds) {
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/" + name + ".json", dir.save());
    return runRunner("--scene " + scene + " --seconds " + std::to_string(seconds) + " --save '" + dir.save() +
                     "' --input '" + LYRECAST_DATA_DIR + "/input/" + name + ".txt'");
}

// One tap takes her through the door he opened: she neither stops at its node
// nor rattles it as locked, and it closes behind her.
TEST(WoodsRoad, TheWoodcuttersStoryOpensTheWallDoorAndItClosesBehindTheHero) {
    RoadDir dir("lyrecast_tourintro");
    const std::string out = playRoad(dir, "upslopewoods1", "tourintro", 45);
    expectInOrder(out, {
                           " log Starting story: DEDARUVA_BEFOREWALL",
                           " log storydone",
                           " walker DedAruva_fella arrived 13",
                           " log Achievement Unlocked:\tOPEN_WALL_DOOR",
                           " input press",  // the walk to node 15
                           " walker TU_Rezuze arrived 14",
                           " music begin Lonestar\n",
                           " walker TU_Rezuze arrived 15",
                           " input press",  // the walk out
                           " walker TU_Rezuze arrived 36",
                           " scene switch upslopewoods1 -> upslopewoods2",
                       });
    EXPECT_EQ(out.find("doors/doorLocked"), std::string::npos) << out;
    const auto save = dir.saved();
    const auto& tour = save["common"]["Quest_Data"]["UpslopeWoodsTour"];
    EXPECT_EQ(tour["tourState"], 4) << save.dump();
    EXPECT_EQ(tour["wolfState"], 1) << save.dump();
}

TEST(WoodsRoad, TheWolfAtTheBridgeLeadsIntoTheDuelAndTheLostDuelBackToTheWood) {
    RoadDir dir("lyrecast_wolfbridge");
    const std::string out = playRoad(dir, "upslopewoods2", "wolfbridge", 60);
    expectInOrder(out, {
                           " walker TU_Rezuze arrived 20",
                           " music begin Lonestar_cello",
                           " walker DedAruva_fella arrived 22",
                           " walker wolf arrived 46",
                           " walker TU_Rezuze arrived 32",
                           " input tilt 270",
                           " scene switch upslopewoods2 -> combatwolfupslope",
                           " music begin TheWolfCombat",
                           " scene switch combatwolfupslope -> upslopewoods2",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["scenes"]["combatwolfupslope"]["battleResult"], "won") << save.dump();
    EXPECT_EQ(save["common"]["Quest_Data"]["UpslopeWoodsTour"]["wolfState"], 4) << save.dump();
}

}  // namespace
