// The meadow's recovery road (meadowrecover in data/roads.json: the hero lies
// unconscious after the trigon; a tap wakes her, Dedaruva's story, the gate
// lit) left untouched: she lies on, and nothing of the recovery comes; the
// road's own run is its row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::RoadDir;

TEST(MeadowTrigonRoad, LeftLyingTheHeroWakesToNothingOfTheRecovery) {
    RoadDir dir("lyrecast_meadowrecover_lying");
    const std::string lying = (dir.path / "lying.txt").string();
    std::ofstream(lying) << "# no touch: she lies where she woke\n";
    const roads::RoadRun run = runnertest::playGameRoad("meadowrecover", "", {"--input", lying});
    EXPECT_NE(run.log.find(" sound play QOV/trigon/megabeamscream"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Dark Flute 2"), std::string::npos);
    EXPECT_EQ(run.log.find("DEDARUVA_YELLOWTRIGONCOLLECTED"), std::string::npos);
    EXPECT_EQ(run.log.find("QOV/miracles/eyesGlow"), std::string::npos);
    EXPECT_EQ(run.save["common"]["Quest_Data"]["GoldGourds"]["triangleState"], 4) << run.save.dump();
}

}  // namespace
