// The runner plays the cabin's lesson road (cabinlesson.txt on a copy of
// data/saves/cabinlesson.json: the lesson under the storm, the hero coming
// out of the cabin's door): the bottom ghost's story, song mode, both
// tadpoles dragged to the gourd's spot, the gold gourd caught, the megatome
// ghost heard and the megatome opened from the bag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(CabinLessonRoad, TheGhostsTeachSongModeTheTadpolesRevealTheGourdAndTheMegatomeOpens) {
    RoadDir dir("lyrecast_cabinlessonroad");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/cabinlesson.json", dir.save());
    const std::string out = runRunner("--scene cabin --seconds 75 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/cabinlesson.txt'");
    expectInOrder(out, {
                           " log Starting story: ARCHETYPE_LYRECAST",
                           " sound play QOV/Lyrecast/LyrecastModeStart",
                           " sound play QOV/Lyrecast/TadpoleCollected1",
                           " sound play QOV/Lyrecast/TadpoleCollected2",
                           " sound play QOV/Lyrecast/GourdCollected",
                           " log Starting story: GOURD_CABIN",
                           " log Starting story: ARCHETYPE_MEGATOMETUTORIAL",
                           " log using megatomeItem",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["statdata"]["stars"]["cabin"], "gold") << save.dump();
    EXPECT_EQ(save["scenes"]["cabin"]["tutorialDogStage"], 3) << save.dump();
    EXPECT_EQ(save["common"]["Quest_Data"]["GourdIntro"]["tutorialState"], 3) << save.dump();
}

}  // namespace
