// The runner plays the roads of data/input/: the exit road of exitroad.txt
// (out of fixtureexita through its east exit, into fixtureexitb on its entry
// walk, the sword drawn on the battle marker, and the white fade back), the
// pause road of pauseroad.txt and the camera road of camera.txt in the same scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The pause key opens the menu and, once its box is in, pauses the game; the
// script's tap on No still reaches the box two seconds of frames later while
// game time stands still, and the game runs on: the hero walks out by the east exit.
TEST(PauseRoad, TheTapOnNoReachesThePausedGameAndItRunsOn) {
    const std::string out = runRunner(std::string("--scene fixtureexita --seconds 10 --input '") + LYRECAST_DATA_DIR +
                                      "/input/pauseroad.txt'");
    const std::vector<std::string> road = {
        "3.000 input key pause",
        " music pause",
        " sound pause effects",
        " input press 0 392 444 -> entity MessageBox_Button_Left",
        " input release 0 392 444 -> entity MessageBox_Button_Left",
        " music resume",
        " sound resume effects",
        " sound play QOV/UI/selectExit",
        " walker TU_Rezuze arrived 5",
        " scene switch fixtureexita -> fixtureexitb",
    };
    expectInOrder(out, road);
    // Game time stood still from the pause to the tap on No.
    const std::size_t paused = out.find(" music pause");
    const std::size_t no = out.find(" input release 0 392 444 -> entity MessageBox_Button_Left");
    ASSERT_NE(paused, std::string::npos);
    ASSERT_NE(no, std::string::npos);
    const auto timeOf = [&out](std::size_t at) {
        const std::size_t start = out.rfind('\n', at) + 1;  // 0 on the first line
        return out.substr(start, out.find(' ', start) - start);
    };
    EXPECT_EQ(timeOf(paused), timeOf(no));
}

// The player drags the travel camera with one finger and pinches it out with
// two, from the lines of data/input/camera.txt; the level the pinch reached is
// saved.
TEST(CameraRoad, AFingerDragsTheViewAndTwoPinchItOutToLevelOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("lyrecast_cameraroad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string save = (dir / "save.json").string();
    const std::string out = runRunner("--scene fixtureexita --seconds 9 --save '" + save + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/camera.txt'");
    std::ifstream in(save);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    const std::vector<std::string> road = {
        " walker TU_Rezuze arrived 3",  // the entrance walk
        " input press 0 512 200 -> screen",
        " input move 0 492 200",
        " input move 0 452 200",
        " camera drag to ",             // the view held where the finger left it
        " input release 0 452 200 -> screen",
        " input press 0 362 384 -> screen",
        " input press 1 662 384 -> screen",
        " input move 1 612 384",
        " camera pinch -100 zoom 1.5",  // level 1 already; the lift settles on zoom 1
        " sound play QOV/other/input/inputZoomOut",
        " input release 0 412 384 -> screen",
        " input release 1 612 384 -> screen",
    };
    expectInOrder(out, road);
    EXPECT_EQ(out.find("walker TU_Rezuze arrived", out.find(" input press 0 512 200")), std::string::npos) << out;
    EXPECT_EQ(nlohmann::json::parse(saved)["common"]["cameraZoomLevel"], 1) << saved;
}

}  // namespace
