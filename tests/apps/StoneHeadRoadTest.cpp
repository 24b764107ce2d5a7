// The runner plays the stone head's roads on prepared saves: the upper tour
// (tourupper.json, the third and fourth woods' tour states 1; tourupper.txt:
// in from the second wood, past the woodcutter, on into the fourth wood up to
// the camera trigger), the tongue
// bridge (tongue.json, the tour done; tongue.txt: on the lookout the sword
// drawn, charged, put away after its rest, then across the tongue into the
// mouth) and the rainbows (rainbows.json, the gold gourds' quest;
// rainbows.txt: in song mode 12 s on each rainbow, the gourd caught).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

struct Road {
    const char* scene;
    const char* save;
    const char* input;
    int seconds;
    std::vector<std::string> steps;
};

std::string playRoad(const Road& road, RoadDir& dir) {
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/" + road.save, dir.save());
    const std::string args = std::string("--scene ") + road.scene + " --seconds " + std::to_string(road.seconds) + " --save '" +
                             dir.save() + "' --input '" + LYRECAST_DATA_DIR + "/input/" + road.input + "'";
    const std::string log = runRunner(args);
    expectInOrder(log, road.steps);
    return log;
}

TEST(StoneHeadRoad, TheUpperTourEndsInTheCameraTourAtTheLookout) {
    RoadDir dir("lyrecast_tourupperroad");
    const Road road{"upslopewoods3", "tourupper.json", "tourupper.txt", 80,
                    {" walker DedAruva_fella arrived 34", " scene switch upslopewoods3 -> upslopewoods4",
                     " music param songState 4", " music param songState 5", " music begin Lonestar_end"}};
    playRoad(road, dir);
    const auto tour = dir.saved()["common"]["Quest_Data"]["UpslopeWoodsTour"];
    EXPECT_EQ(tour["done"], true) << tour.dump();
    EXPECT_EQ(tour["tourState4"], 3) << tour.dump();
    EXPECT_EQ(tour["tourState3"], 3) << tour.dump();
}

TEST(StoneHeadRoad, TheTongueBridgeRisesForTheChargedSwordAndLeadsIntoTheMouth) {
    RoadDir dir("lyrecast_tongueroad");
    const Road road{"upslopewoods4", "tongue.json", "tongue.txt", 90,
                    {" music param songState 9", " log Achievement Unlocked:\tACTIVATE_RAINBOW_BRIDGE",
                     " log Starting story: DEDARUVA_INTRO_CHASM", " scene switch upslopewoods4 -> mountainpassback"}};
    playRoad(road, dir);
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["Quest_Data"]["ExtendTongue"]["extended"], true) << save.dump();
    const auto quests = save["common"]["Quest_quests"];
    EXPECT_NE(std::find(quests.begin(), quests.end(), "ChaseOldBones"), quests.end()) << quests.dump();
}

TEST(StoneHeadRoad, TwoRainbowsRubbedForTwelveSecondsRevealTheGoldGourd) {
    RoadDir dir("lyrecast_rainbowroad");
    const Road road{"upslopewoods4", "rainbows.json", "rainbows.txt", 60,
                    {" sound play QOV/rainbows/rainbowComplete1", " sound play QOV/rainbows/rainbowComplete2",
                     " log Starting story: GOURD_UPSLOPEWOODSFOUR"}};
    playRoad(road, dir);
}

}  // namespace
