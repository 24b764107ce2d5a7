// The runner plays the bone-soldier duel from the capture fixture: with the
// fight of data/input/bonesoldier.txt she kills the soldier and is back in
// the capture scene with the victory saved; caught with the sword drawn and
// pressing nothing more, she falls and is sent to the cabin scene with the
// defeat saved.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runSaved;
using runnertest::SavedRun;

TEST(BoneRoad, TheScriptedFightKillsTheSoldierAndReturnsToTheCapture) {
    const std::string args = std::string("--scene fixturecapture --seconds 180 --input '") + LYRECAST_DATA_DIR +
                             "/input/bonesoldier.txt'";
    const SavedRun run = runSaved("lyrecast_bonewin", args);
    expectInOrder(run.log, {
                               " scene caught",
                               " fade fade to bonesoldierbattle1 through Black",
                               " scene switch fixturecapture -> bonesoldierbattle1",
                               " music param attackPattern 3",
                               " music begin TheBoneCombat",
                               " fade fade to fixturecapture through Black",
                               " scene switch bonesoldierbattle1 -> fixturecapture",
                           });
    EXPECT_EQ(run.log.find("-> estate"), std::string::npos);
    EXPECT_EQ(run.log.find("caught", run.log.find("switch bonesoldierbattle1 -> fixturecapture")),
              std::string::npos)
        << "with the sword sheathed she is not caught again";
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["bonesoldierbattle1"]["battleResult"], "victory") << run.save;
    EXPECT_EQ(saved["scenes"]["bonesoldierbattle1"]["initiallyHit"], false) << run.save;
    EXPECT_EQ(runSaved("lyrecast_bonewin", args).log, run.log) << "one seed, one log";
}

TEST(BoneRoad, CaughtAndPressingNothingSheFallsAndWakesAtTheEstate) {
    const SavedRun run = runSaved("lyrecast_boneroad", std::string("--scene fixturecapture --seconds 180 --input '") +
                                                           LYRECAST_DATA_DIR + "/input/bonecapture.txt'");
    expectInOrder(run.log, {
                               " scene switch fixturecapture -> bonesoldierbattle1",
                               " music begin TheBoneCombat",
                               " fade fade to estate through Black",
                               " scene switch bonesoldierbattle1 -> estate",
                           });
    EXPECT_EQ(run.log.find("switch bonesoldierbattle1 -> fixturecapture"), std::string::npos);
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["bonesoldierbattle1"]["battleResult"], "defeat") << run.save;
    EXPECT_EQ(saved["scenes"]["bonesoldierbattle1"]["initiallyHit"], false) << run.save;
    EXPECT_EQ(saved["common"]["RezuzeKiller_cabinState"], 2) << run.save;
}

}  // namespace
