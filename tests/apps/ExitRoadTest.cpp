// The runner plays the exit road of data/input/exitroad.txt: out of
// fixtureexita through its east exit, into fixtureexitb on its entry walk, the
// sword drawn on the battle marker, and the white fade back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runRunner;

TEST(ExitRoad, TheRunnersLogShowsTheRoadInOrder) {
    const std::string out = runRunner(std::string("--scene fixtureexita --seconds 15 --input '") + LYRECAST_DATA_DIR +
                                      "/input/exitroad.txt'");
    const std::vector<std::string> road = {
        " walker TU_Rezuze arrived 3",                    // the entrance walk of a new game
        " sound play QOV/UI/selectExit",                  // the double tap on the east exit
        " walker TU_Rezuze arrived 5",
        " save save screenshot",
        " scene switch fixtureexita -> fixtureexitb",
        " fade cover Black",
        " fade fade in from Black",
        " walker TU_Rezuze arrived 13",                   // walked in from the entry node
        " walker TU_Rezuze arrived 17",                   // onto the battle marker
        " sound play QOV/UI/fight",
        " input tilt 270",
        " sound play QOV/UI/yesfight",
        " scene battle begins",
        " fade fade to fixtureexita through White",
        " scene switch fixtureexitb -> fixtureexita",
        " fade fade in from White",
    };
    expectInOrder(out, road);
}

// In the same scene, with the song mode unlocked in the save, a hold on the
// hero takes her into song mode (music ducked) and a double tap on her brings
// her out of it again.
TEST(ExitRoad, AHoldOnTheHeroEntersSongModeAndADoubleTapLeavesIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("lyrecast_songroad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "save.json") << R"({"version":1,"scenes":{},"common":{"LyrecastMode_unlocked":true},"engine":{}})";
    std::ofstream(dir / "input.txt") << "at 5.0 press entity TU_Rezuze\n"
                                        "at 8.0 release entity TU_Rezuze\n"
                                        "at 10.0 doubletap entity TU_Rezuze\n";
    const std::string out = runRunner("--scene fixtureexita --seconds 12 --save '" + (dir / "save.json").string() +
                                      "' --input '" + (dir / "input.txt").string() + "'");
    std::filesystem::remove_all(dir);
    const std::vector<std::string> road = {
        " input press 0",
        " sound play QOV/Lyrecast/LyrecastModeStart",
        " music volume 0.3",
        " input release 0",
        " sound play QOV/Lyrecast/LyrecastModeStop",
        " music volume 1",
    };
    expectInOrder(out, road);
}

}  // namespace
