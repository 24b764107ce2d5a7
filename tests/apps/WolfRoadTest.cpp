// The runner plays the wolf duel: from the fixture's battle marker through
// the fight of data/input/wolfbattle.txt to the wolf's flight into the upslope
// woods, and, on the mountain without input, to the hero's fall in the maul.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::playDuelRoad;

TEST(WolfRoad, TheScriptedFightDrivesTheWolfAwayIntoTheUpslopeWoods) {
    playDuelRoad({
        .name = "lyrecast_wolfroad",
        .args = std::string("--scene fixturewolf --seconds 120 --input '") + LYRECAST_DATA_DIR +
                "/input/wolfbattle.txt'",
        .steps = {" fade fade to combatwolfupslope1 through White", " scene switch fixturewolf -> combatwolfupslope1",
                  " music param attackPattern 3", " music begin TheWolfCombat", " music param songState 1.5",
                  " achievement unlocked ACHIEVEMENT_WOLF_BATTLE", " fade fade to upslopewoods1 through Black",
                  " scene switch combatwolfupslope1 -> upslopewoods1"},
        .scene = "combatwolfupslope1",
        .result = "leave",
        .hearts = 5,
        .replay = true,
    });
}

TEST(WolfRoad, OnTheMountainWithoutInputTheHeroIsMauledAndTheSceneFadesToTheSwitchback) {
    const auto run = playDuelRoad({
        .name = "lyrecast_wolfmaul",
        .args = "--scene combatwolfmountain --seconds 120",
        .steps = {" music begin TheWolfCombat", " fade fade to switchback through Black",
                  " scene switch combatwolfmountain -> switchback"},
        .scene = "combatwolfmountain",
        .result = "won",
        .hearts = 0,
    });
    EXPECT_EQ(run.log.find("ACHIEVEMENT_WOLF_BATTLE"), std::string::npos);
}

}  // namespace
