// The runner plays data/input/megatome.txt over fixturebag: the bag opens, the
// megatome opens from it, the upright device turns to the book menu, the
// REZUZE book opens and closes, the device laid flat returns to the adventure
// and the bag closes; then a mushroom is eaten from the bag, and the save
// keeps the one mushroom left.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "apps/RunnerRig.h"

namespace {

TEST(MegatomeRoad, TheBagOpensTheMegatomeTheBookMenuAndAMushroomIsEaten) {
    const runnertest::SavedRun run = runnertest::runSaved(
        "megatome", "--scene fixturebag --seconds 30 --input '" + std::string(LYRECAST_DATA_DIR) + "/input/megatome.txt'");
    runnertest::expectInOrder(run.log, {
                                           " log initStatDisplay()",
                                           " log activating inventory",
                                           " log using megatomeItem",
                                           " log opening megatome",
                                           " log processTilt 2 1 portrait",
                                           " log Open: REZUZE",
                                           " log processTilt 3 2 landscape",
                                           " log deactivating inventory",
                                           " log activating inventory",
                                           " log using mushroomItem1",
                                           " log deactivating inventory",
                                       });
    const auto saved = nlohmann::json::parse(run.save);
    const nlohmann::json bag = saved["common"]["myInventoryBag"];
    ASSERT_EQ(bag.size(), 2u);
    EXPECT_EQ(bag[1]["name"], "mushroomItem1");
    EXPECT_EQ(bag[1]["count"], 1);
    EXPECT_EQ(saved["common"]["logbook"]["REZUZE"]["newNotifications"], 0);
}

}  // namespace
