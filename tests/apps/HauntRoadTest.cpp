// The runner plays the haunting of fixturehaunt: the hero stands, the
// countdown runs out at 180 s, the ghoul rises as mist and chases her to
// "Knots"; caught with no sword drawn she is killed and the scene loads again.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

TEST(HauntRoad, TheGhoulRisesAfterTheCountdownAndAKillLoadsTheSceneAgain) {
    const std::string log = runnertest::runRunner(std::string("--scene fixturehaunt --seconds 230 --input '") +
                                                  LYRECAST_DATA_DIR + "/input/haunting.txt'");
    runnertest::expectInOrder(log, {"scene load fixturehaunt", "walker TU_Rezuze arrived 3",
                                    "sound play QOV/Ghoul/ghoulSmokeAppears", "music begin Knots",
                                    "fade fade to fixturehaunt through Black", "scene switch fixturehaunt -> fixturehaunt",
                                    "scene load fixturehaunt"});
    // Not before the countdown is out.
    const std::size_t rose = log.find("QOV/Ghoul/ghoulSmokeAppears");
    ASSERT_NE(rose, std::string::npos);
    const std::size_t lineStart = log.rfind('\n', rose) + 1;
    EXPECT_GE(std::stod(log.substr(lineStart)), 180.0) << log.substr(lineStart, rose - lineStart);
    EXPECT_EQ(log.find("bonesoldierbattle1"), std::string::npos) << "no sword was drawn";
}

}  // namespace
