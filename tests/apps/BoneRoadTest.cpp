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

using runnertest::playDuelRoad;

TEST(BoneRoad, TheScriptedFightKillsTheSoldierAndReturnsToTheCapture) {
    const auto run = playDuelRoad({
        .name = "lyrecast_bonewin",
        .args = std::string("--scene fixturecapture --seconds 180 --input '") + LYRECAST_DATA_DIR +
                "/input/bonesoldier.txt'",
        .steps = {" scene caught", " fade fade to bonesoldierbattle1 through Black",
                  " scene switch fixturecapture -> bonesoldierbattle1", " music param attackPattern 3",
                  " music begin TheBoneCombat", " fade fade to fixturecapture through Black",
                  " scene switch bonesoldierbattle1 -> fixturecapture"},
        .scene = "bonesoldierbattle1",
        .result = "victory",
        .replay = true,
    });
    EXPECT_EQ(run.log.find("-> estate"), std::string::npos);
    EXPECT_EQ(run.log.find("caught", run.log.find("switch bonesoldierbattle1 -> fixturecapture")),
              std::string::npos)
        << "with the sword sheathed she is not caught again";
    EXPECT_EQ(nlohmann::json::parse(run.save)["scenes"]["bonesoldierbattle1"]["initiallyHit"], false) << run.save;
}

TEST(BoneRoad, CaughtAndPressingNothingSheFallsAndWakesAtTheEstate) {
    const auto run = playDuelRoad({
        .name = "lyrecast_boneroad",
        .args = std::string("--scene fixturecapture --seconds 180 --input '") + LYRECAST_DATA_DIR +
                "/input/bonecapture.txt'",
        .steps = {" scene switch fixturecapture -> bonesoldierbattle1", " music begin TheBoneCombat",
                  " fade fade to estate through Black", " scene switch bonesoldierbattle1 -> estate"},
        .scene = "bonesoldierbattle1",
        .result = "defeat",
    });
    EXPECT_EQ(run.log.find("switch bonesoldierbattle1 -> fixturecapture"), std::string::npos);
    const auto saved = nlohmann::json::parse(run.save);
    EXPECT_EQ(saved["scenes"]["bonesoldierbattle1"]["initiallyHit"], false) << run.save;
    EXPECT_EQ(saved["common"]["RezuzeKiller_cabinState"], 2) << run.save;
}

}  // namespace
