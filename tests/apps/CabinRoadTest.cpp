// The runner plays the cabin's meeting road (cabinmeet.txt on a copy of
// data/saves/cabinmeet.json, after the meadow): the woodcutter's story, his
// getting ready (the woods' tour becomes a mission) and out to the woods.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(CabinRoad, TheWoodcutterTellsHisStoryGetsReadyAndSheLeavesForTheWoods) {
    RoadDir dir("lyrecast_cabinroad");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/cabinmeet.json", dir.save());
    const std::string out = runRunner("--scene cabin --seconds 90 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/cabinmeet.txt'");
    expectInOrder(out, {
                           "log Starting story: DEDARUVA_INTRO_ADV",
                           "log new mission: UpslopeWoodsTour",
                           "scene switch cabin -> upslopewoods1",
                       });
    const auto save = dir.saved();
    const auto& meet = save["common"]["Quest_Data"]["MeetDedaruva"];
    EXPECT_EQ(meet["logScene"], "upslopewoods1") << save.dump();
    EXPECT_EQ(meet["dogScene"], "upslopewoods1") << save.dump();
    EXPECT_EQ(meet["dogState"], 1) << save.dump();
}

}  // namespace
