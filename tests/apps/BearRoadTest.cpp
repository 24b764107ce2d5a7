// The runner plays the bear duel: from the fixture's battle marker through
// the fight of data/input/bearbattle.txt to the kill, and, without input, to
// the hero's fall; both end in the hollow tree with the outcome saved.
#include <gtest/gtest.h>

#include <string>

#include "apps/RunnerRig.h"

namespace {

using runnertest::playDuelRoad;

TEST(BearRoad, TheScriptedFightBeatsTheBearAndReturnsToTheHollowTree) {
    const auto run = playDuelRoad({
        .name = "lyrecast_bearroad",
        .args = std::string("--scene fixturebear --seconds 120 --input '") + LYRECAST_DATA_DIR +
                "/input/bearbattle.txt'",
        .steps = {" scene battle begins", " fade fade to bearbattle through White",
                  " scene switch fixturebear -> bearbattle", " music param attackPattern 1",
                  " music begin TheBoorCombat", " music param attackPattern 6", " music stop TheBoorCombat",
                  " fade fade to secret3_hollowtree through White", " scene switch bearbattle -> secret3_hollowtree"},
        .scene = "bearbattle",
        .result = "defeated",
        .hearts = 5,
        .replay = true,
    });
    EXPECT_EQ(run.log.find("attackPattern 2"), std::string::npos) << "the pattern stays 1 until the collapse";
}

TEST(BearRoad, WithoutInputTheHeroFallsAndTheSceneSwitchesWithoutAFade) {
    const auto run = playDuelRoad({
        .name = "lyrecast_bearfall",
        .args = "--scene bearbattle --seconds 120",
        .steps = {" music begin TheBoorCombat", " save save screenshot", " scene switch bearbattle -> secret3_hollowtree"},
        .scene = "bearbattle",
        .result = "won",
        .hearts = 0,
    });
    EXPECT_EQ(run.log.find("fade to secret3_hollowtree"), std::string::npos);
}

}  // namespace
