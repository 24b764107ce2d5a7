// The runner plays the bear duel: from the fixture's battle marker through
// the fight of data/input/bearbattle.txt to the kill, and, without input, to
// the hero's fall; both end in the hollow tree with the outcome saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runSaved;
using runnertest::SavedRun;

TEST(BearRoad, TheScriptedFightBeatsTheBearAndReturnsToTheHollowTree) {
    const std::string args = std::string("--scene fixturebear --seconds 120 --input '") + LYRECAST_DATA_DIR +
                             "/input/bearbattle.txt'";
    const SavedRun run = runSaved("lyrecast_bearroad", args);
    expectInOrder(run.log, {
                               " scene battle begins",
                               " fade fade to bearbattle through White",
                               " scene switch fixturebear -> bearbattle",
                               " music param attackPattern 1",
                               " music begin TheBoorCombat",
                               " music param attackPattern 6",
                               " music stop TheBoorCombat",
                               " fade fade to secret3_hollowtree through White",
                               " scene switch bearbattle -> secret3_hollowtree",
                           });
    EXPECT_EQ(run.log.find("attackPattern 2"), std::string::npos) << "the pattern stays 1 until the collapse";
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["bearbattle"]["battleResult"], "defeated") << run.save;
    EXPECT_EQ(saved["common"]["RezuzeHealth_health"], 5) << run.save;
    EXPECT_EQ(runSaved("lyrecast_bearroad", args).log, run.log) << "one seed, one log";
}

TEST(BearRoad, WithoutInputTheHeroFallsAndTheSceneSwitchesWithoutAFade) {
    const SavedRun run = runSaved("lyrecast_bearfall", "--scene bearbattle --seconds 120");
    expectInOrder(run.log, {
                               " music begin TheBoorCombat",
                               " save save screenshot",
                               " scene switch bearbattle -> secret3_hollowtree",
                           });
    EXPECT_EQ(run.log.find("fade to secret3_hollowtree"), std::string::npos);
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["bearbattle"]["battleResult"], "won") << run.save;
    EXPECT_EQ(saved["common"]["RezuzeHealth_health"], 0) << run.save;
}

}  // namespace
