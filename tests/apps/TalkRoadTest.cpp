// The talk road (talk in data/roads.json: the talker's story, the sign's, the
// old bones followed to the grave and its ghost; its lines are its row): the
// trigon beats every 1.4 s, the dawn music begins once, 7 s after the load,
// and the old bones walk on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/RunnerRig.h"

namespace {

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

TEST(TalkRoad, TheTrigonBeatsEveryOnePointFourSecondsAndTheDawnMusicBeginsOnce) {
    const std::string out = runnertest::playGameRoad("talk").log;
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
