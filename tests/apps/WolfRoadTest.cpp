// The runner plays the wolf duel: from the fixture's battle marker through
// the fight of data/input/wolfbattle.txt to the wolf's flight into the upslope
// woods, and, on the mountain without input, to the hero's fall in the maul.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runSaved;
using runnertest::SavedRun;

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
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["combatwolfupslope1"]["battleResult"], "leave") << run.save;
    EXPECT_EQ(saved["common"]["RezuzeHealth_health"], 5) << run.save;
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
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["combatwolfmountain"]["battleResult"], "won") << run.save;
    EXPECT_EQ(saved["common"]["RezuzeHealth_health"], 0) << run.save;
}

}  // namespace
