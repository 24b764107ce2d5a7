// The runner plays data/input/talkroad.txt over fixturetalk for 30 s: the
// talker's story after the walk to her, the sign's, the follow of the old
// bones and the grave's story with the ghoul after it; the trigon beats every
// 1.4 s and the dawn music begins 7 s after the load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runRunner;

// The times of the lines whose text (after the time) begins with the prefix.
std::vector<double> timesOf(const std::string& out, const std::string& prefix) {
    std::vector<double> times;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, prefix.size(), prefix) == 0)
            times.push_back(std::stod(line.substr(0, space)));
    }
    return times;
}

TEST(TalkRoad, StoriesBeatsDawnMusicAndTheOldBones) {
    const auto dir = std::filesystem::temp_directory_path() / ("lyrecast_talkroad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = runRunner("--scene fixturetalk --seconds 30 --save '" + (dir / "save.json").string() +
                                      "' --input '" + LYRECAST_DATA_DIR + "/input/talkroad.txt'");
    std::filesystem::remove_all(dir);
    expectInOrder(out, {
                           " walker TU_Rezuze arrived 6",
                           " log Starting story: FIXTURE_TALK",
                           " log storydone",
                           " music begin pinkDawn",
                           " log Starting story: INFO_FIXTURESIGN",
                           " log storydone",
                           " walker TU_Rezuze arrived 10",
                           " sound play QOV/trigon/groveVision",
                           " log Starting story: FIXTURE_GRAVE",
                           " log storydone",
                           " sound play QOV/Ghoul/ghoulEnters",
                       });
    EXPECT_GE(timesOf(out, "log Starting story: ").size(), 2u);
    const auto dawn = timesOf(out, "music begin pinkDawn");
    ASSERT_EQ(dawn.size(), 1u);
    EXPECT_NEAR(dawn[0], 7, 0.05);
    const auto beats = timesOf(out, "sound play QOV/triangle/TriangleBeat");
    ASSERT_EQ(beats.size(), 21u);  // 1.4, 2.8, ... 29.4
    for (std::size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i], 1.4 * (i + 1), 0.04) << i;
    EXPECT_GE(timesOf(out, "walker TOB_oldBones arrived").size(), 8u);
}

}  // namespace
