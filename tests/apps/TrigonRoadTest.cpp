// The runner plays the boss battle: from the trigon fixture's battle marker
// through the whole yellow fight of data/input/trigonbattle.txt (every probe
// returned, every shot dodged, the projectiles broken, the mega beam dodged)
// into the meadow, and, in the pink and the blue scene without input, to the
// hero's fall and the scene she is sent back to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runSaved;
using runnertest::SavedRun;

TEST(TrigonRoad, TheScriptedYellowFightIsWonFromTheFixtureToTheMeadow) {
    const std::string args = std::string("--scene fixturetrigon --seconds 300 --input '") + LYRECAST_DATA_DIR +
                             "/input/trigonbattle.txt'";
    const SavedRun run = runSaved("lyrecast_trigonroad", args);
    expectInOrder(run.log, {
                               " scene switch fixturetrigon -> combatyellowgoldmaster",
                               " music param triangleState 2",
                               " music begin TheGoldMasterCombat",
                               " sound play QOV/trigon/tripodHardBeamBlocked",
                               " sound play QOV/trigon/tripodHardBeamBlocked",
                               " sound play QOV/trigon/tripodHardBeamBlocked",
                               " sound play QOV/trigon/tripodHardBeamBlocked",
                               " sound play QOV/trigon/tripodHardBeamBlocked",
                               " sound play QOV/trigon/powerdown",
                               " fade fade to mountainmeadow through White",
                               " scene switch combatyellowgoldmaster -> mountainmeadow",
                           });
    // The fixture's cue plays when the battle is set up: the set-up does not
    // begin it again.
    const std::size_t battle = run.log.find(" scene switch fixturetrigon -> combatyellowgoldmaster");
    EXPECT_EQ(run.log.find(" music begin triangle", battle), std::string::npos);
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["combatyellowgoldmaster"]["battleResult"], "defeated") << run.save;
    EXPECT_GE(saved["common"]["RezuzeHealth_health"], 1) << run.save;
}

struct Fall {
    const char* scene;
    const char* returnScene;
};

TEST(TrigonRoad, WithoutInputTheHeroFallsAndIsSentBackToTheColoursScene) {
    for (const Fall& f : {Fall{"combatbluegoldmaster", "hugetree"}, Fall{"combatpinkgoldmaster", "islandcave"}}) {
        SCOPED_TRACE(f.scene);
        const SavedRun run = runSaved("lyrecast_trigonfall", std::string("--scene ") + f.scene + " --seconds 300");
        expectInOrder(run.log, {
                                   " music begin TheGoldMasterCombat",
                                   " sound play QOV/trigon/DFAimpact",
                                   std::string(" scene switch ") + f.scene + " -> " + f.returnScene,
                               });
        EXPECT_EQ(run.log.find(" fade fade to"), std::string::npos);
        const auto saved = nlohmann::json::parse(run.save);
        EXPECT_EQ(saved["scenes"][f.scene]["battleResult"], "victory") << run.save;
        EXPECT_EQ(saved["common"]["RezuzeHealth_health"], 0) << run.save;
    }
}

}  // namespace
