// The runner plays data/input/companions.txt over fixturecompanions for 40 s:
// the dog fetches the hero and leads her off, the woodcutter tells his story
// at his talk node, and a tap on the dancing boor startles him into his run
// to his exit node.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runRunner;

// The time of the first line that holds the text (a text ending in a line
// break: the end of the line); -1 for none.
double firstTime(const std::string& out, const std::string& text) {
    const std::size_t at = out.find(text);
    if (at == std::string::npos) return -1;
    const std::size_t start = out.rfind('\n', at);
    return std::stod(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(CompanionsRoad, TheDogLeadsTheWoodcutterTalksAndTheBoorRunsOff) {
    const std::string args = std::string("--scene fixturecompanions --seconds 40 --input '") + LYRECAST_DATA_DIR +
                             "/input/companions.txt'";
    const std::string out = runRunner(args);
    expectInOrder(out, {
                           " sound play QOV/Boor/Dancing #1",
                           " sound play QOV/Dog/travelling",
                           " walker TD_Dog arrived",
                           " walker TD_Dog arrived 10",  // the lead's destination
                       });
    expectInOrder(out, {
                           " walker TU_Rezuze arrived 11",  // the woodcutter's talk node
                           " log Starting story: FIXTURE_DEDARUVA",
                           " log storydone",
                           "-> entity TB_Boor",             // the tap on the boor, at 21 s
                           " sound stop #1\n",              // his dance ends with the startle
                           " sound play QOV/Boor/travelling",
                           " walker TB_Boor arrived 17",
                       });
    // The startle comes half a second after the tap; the run begins after his spook.
    const double tap = firstTime(out, "-> entity TB_Boor");
    ASSERT_GT(tap, 0) << out;
    EXPECT_NEAR(firstTime(out, " sound stop #1\n"), tap + 0.5, 0.05);
    EXPECT_GT(firstTime(out, " sound play QOV/Boor/travelling"), tap + 0.5 + 1.1);
    EXPECT_EQ(runRunner(args), out) << "one seed, one log";
}

}  // namespace
