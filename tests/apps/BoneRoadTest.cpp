// The runner plays the bone-soldier duel from the capture fixture: caught
// with the sword drawn and pressing nothing more, the hero falls and is sent
// to the cabin scene with the defeat saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/apps/RunnerRoad.h"

namespace {

using runnerroad::expectInOrder;
using runnerroad::runRunner;

TEST(BoneRoad, CaughtAndPressingNothingSheFallsAndWakesAtTheEstate) {
    const auto dir = std::filesystem::temp_directory_path() / ("lyrecast_boneroad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = runRunner(std::string("--scene fixturecapture --seconds 180 --input '") +
                                      LYRECAST_DATA_DIR + "/input/bonecapture.txt' --save '" +
                                      (dir / "save.json").string() + "'");
    std::ifstream in(dir / "save.json");
    std::stringstream s;
    s << in.rdbuf();
    const std::string save = s.str();
    std::filesystem::remove_all(dir);
    expectInOrder(log, {
                           " scene switch fixturecapture -> bonesoldierbattle1",
                           " music begin TheBoneCombat",
                           " scene switch bonesoldierbattle1 -> estate",
                       });
    EXPECT_EQ(log.find("switch bonesoldierbattle1 -> fixturecapture"), std::string::npos);
    EXPECT_NE(save.find("\"battleResult\": \"defeat\""), std::string::npos) << save;
    EXPECT_NE(save.find("\"RezuzeKiller_cabinState\": 2"), std::string::npos) << save;
}

}  // namespace
