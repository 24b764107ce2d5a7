// The runner plays the wolf duel: from the fixture's battle marker through
// the fight of data/input/wolfbattle.txt to the wolf's flight into the upslope
// woods, and, on the mountain without input, to the hero's fall in the maul.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRoad.h"

namespace {

using runnerroad::expectInOrder;
using runnerroad::runSaved;
using runnerroad::SavedRun;

TEST(WolfRoad, TheScriptedFightDrivesTheWolfAwayIntoTheUpslopeWoods) {
    const std::string args = std::string("--scene fixturewolf --seconds 120 --input '") + LYRECAST_DATA_DIR +
                             "/input/wolfbattle.txt'";
    const SavedRun run = runSaved("lyrecast_wolfroad", args);
    expectInOrder(run.log, {
                               " fade fade to combatwolfupslope1 through White",
                               " scene switch fixturewolf -> combatwolfupslope1",
                               " music param attackPattern 3",
                               " music begin TheWolfCombat",
                               " music param songState 1.5",
                               " achievement unlocked ACHIEVEMENT_WOLF_BATTLE",
                               " fade fade to upslopewoods1 through Black",
                               " scene switch combatwolfupslope1 -> upslopewoods1",
                           });
    EXPECT_NE(run.save.find("\"battleResult\": \"leave\""), std::string::npos) << run.save;
    EXPECT_NE(run.save.find("\"RezuzeHealth_health\": 5"), std::string::npos) << run.save;
    EXPECT_EQ(runSaved("lyrecast_wolfroad", args).log, run.log) << "one seed, one log";
}

TEST(WolfRoad, OnTheMountainWithoutInputTheHeroIsMauledAndTheSceneFadesToTheSwitchback) {
    const SavedRun run = runSaved("lyrecast_wolfmaul", "--scene combatwolfmountain --seconds 120");
    expectInOrder(run.log, {
                               " music begin TheWolfCombat",
                               " fade fade to switchback through Black",
                               " scene switch combatwolfmountain -> switchback",
                           });
    EXPECT_EQ(run.log.find("ACHIEVEMENT_WOLF_BATTLE"), std::string::npos);
    EXPECT_NE(run.save.find("\"battleResult\": \"won\""), std::string::npos) << run.save;
    EXPECT_NE(run.save.find("\"RezuzeHealth_health\": 0"), std::string::npos) << run.save;
}

}  // namespace
