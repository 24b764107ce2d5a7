// The runner plays the cabin's well road (cabinwell.txt on a copy of
// data/saves/cabinwell.json: a new game's quests and a mushroom in the bag):
// the mushroom eaten from the bag, a double tap by the well, the jump, the
// splash, the drowning at the bottom, and the cabin loading itself again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(CabinWellRoad, UnderTheMushroomTheWellDrownsHerAndTheCabinReloads) {
    RoadDir dir("lyrecast_cabinwellroad");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/cabinwell.json", dir.save());
    const std::string out = runRunner("--scene cabin --seconds 30 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/cabinwell.txt'");
    expectInOrder(out, {
                           " log using mushroomItem1",
                           " sound play QOV/theWell/Splash",
                           " fade fade to cabin through Black",
                           " scene switch cabin -> cabin",
                       });
    EXPECT_EQ(out.find("Starting story: INFO_CABINWELL"), std::string::npos) << "under the mushroom no story";
    const auto save = dir.saved();
    ASSERT_EQ(save["common"]["myInventoryBag"].size(), 1u) << "the mushroom eaten: " << save.dump();
    EXPECT_EQ(save["common"]["myInventoryBag"][0]["name"], "megatomeItem");
}

}  // namespace
