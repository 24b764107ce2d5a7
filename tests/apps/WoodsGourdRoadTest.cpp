// The second wood's trunk road (trunks in data/roads.json: the trunks sung
// pair by pair in song mode, the gold gourd caught; its lines are its row):
// each pair's loop, by its sound handle, begins at 0.6, is raised to 1 at its
// second trunk and stops before the gourd is collected.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;

TEST(WoodsGourdRoad, EachPairsLoopBeginsSoftRisesAtItsSecondTrunkAndStopsForTheGourd) {
    const std::string out = runnertest::playGameRoad("trunks").log;
    for (int sound = 1; sound <= 4; ++sound) {
        const std::string play = " sound play QOV/Lyrecast/LyrecastTreeSequence" + std::to_string(sound) + " #";
        const std::size_t at = out.find(play);
        ASSERT_NE(at, std::string::npos) << play << "\n" << out;
        const std::size_t from = at + play.size();
        const std::string handle = "#" + out.substr(from, out.find_first_not_of("0123456789", from) - from);
        expectInOrder(out.substr(at), {" sound volume " + handle + " 0.6\n", " sound volume " + handle + " 1\n",
                                       " sound stop " + handle + "\n", " sound play QOV/Lyrecast/GourdCollected"});
    }
}

}  // namespace
