// The runner plays the stone head's roads on prepared saves: the tongue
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
    const char* name;
    const char* save;
    const char* input;
    int seconds;
    std::vector<std::string> steps;
};

std::string playRoad(const Road& road, RoadDir& dir) {
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/" + road.save, dir.save());
    const std::string args = "--scene upslopewoods4 --seconds " + std::to_string(road.seconds) + " --save '" +
                             dir.save() + "' --input '" + LYRECAST_DATA_DIR + "/input/" + road.input + "'";
    const std::string log = runRunner(args);
    expectInOrder(log, road.steps);
    return log;
}

TEST(StoneHeadRoad, TheTongueBridgeRisesForTheChargedSwordAndLeadsIntoTheMouth) {
    RoadDir dir("lyrecast_tongueroad");
    const Road road{"tongue", "tongue.json", "tongue.txt", 90,
                    {" music param songState 9", " log Achievement Unlocked:\tACTIVATE_RAINBOW_BRIDGE",
                     " log Starting story: DEDARUVA_INTRO_CHASM", " scene switch upslopewoods4 -> mountainpassback"}};
    const std::string log = playRoad(road, dir);
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["Quest_Data"]["ExtendTongue"]["extended"], true) << save.dump();
    const auto quests = save["common"]["Quest_quests"];
    EXPECT_NE(std::find(quests.begin(), quests.end(), "ChaseOldBones"), quests.end()) << quests.dump();
}

TEST(StoneHeadRoad, TwoRainbowsRubbedForTwelveSecondsRevealTheGoldGourd) {
    RoadDir dir("lyrecast_rainbowroad");
    const Road road{"rainbows", "rainbows.json", "rainbows.txt", 60,
                    {" sound play QOV/rainbows/rainbowComplete1", " sound play QOV/rainbows/rainbowComplete2",
                     " log Starting story: GOURD_UPSLOPEWOODSFOUR"}};
    playRoad(road, dir);
}

}  // namespace
