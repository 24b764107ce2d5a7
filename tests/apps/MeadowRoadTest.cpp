// The runner plays the meadow's roads: a new game's opening (the teleport,
// the girl's story, the meadow's music on the way and out to the cabin) and,
// from a prepared save, the sheep pairs sung in song mode up to the gold
// gourd's catch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

// Nothing is copied to the save path before the run, which is what makes this a new game; the
// sheep road below copies a prepared save there first.
TEST(MeadowRoad, ANewGameOpensInTheMeadowAndLeavesForTheCabin) {
    RoadDir dir("lyrecast_meadowopening");
    const std::string out = runRunner("--scene mountainmeadow --seconds 90 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/meadowopening.txt'");
    expectInOrder(out, {
                           " sound bank QOV/Teleport",
                           " log Starting story: GIRL_TONGUES",
                           " music begin Dark Flute",
                           " scene switch mountainmeadow -> cabin",
                       });
    // Read only after the runner has returned, since the run writes this file.
    const auto save = dir.saved();
    const auto& meeting = save["common"]["Quest_Data"]["MeetDedaruva"];
    // The comparison is typed: JSON false passes, while 0 or null would not.
    EXPECT_EQ(meeting["meadowIntro"], false) << save.dump();
    // Agrees with the last log entry expected above: the scene she leaves for is also the one
    // stored here.
    EXPECT_EQ(meeting["dogScene"], "cabin") << save.dump();
}

TEST(MeadowRoad, TheSheepPairsSungInSongModeRevealTheGoldGourd) {
    RoadDir dir("lyrecast_meadowsheep");
    // The run writes to its save, so it gets a copy and the prepared file stays the same for the
    // next run. copy_file without options fails if the target already exists, so the directory
    // must not hold a save yet.
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/meadowsheep.json", dir.save());
    const std::string out = runRunner("--scene mountainmeadow --seconds 40 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/meadowsheep.txt'");
    // Each sequence sound is listed twice running, 1 and 1, then 4 and 4, one couple for each
    // sheep pair. The gourd is expected only after the second couple, and its story only after the
    // catch.
    expectInOrder(out, {
                           " sound play QOV/Lyrecast/LyrecastModeStart",
                           " sound play QOV/Lyrecast/LyrecastYellowSequence1",
                           " sound play QOV/Lyrecast/LyrecastYellowSequence1",
                           " sound play QOV/Lyrecast/LyrecastYellowSequence4",
                           " sound play QOV/Lyrecast/LyrecastYellowSequence4",
                           " sound play QOV/Lyrecast/GourdAppears",
                           " sound play QOV/Lyrecast/GourdCollected",
                           " log Starting story: GOURD_MOUNTAINMEADOW",
                       });
    const auto save = dir.saved();
    const auto& dog = save["common"]["logbook"]["DUVOZIDI"]["entries"];
    // std::find gives end() when no entry equals the clue, so the check asks for its presence, not
    // its place.
    EXPECT_NE(std::find(dog.begin(), dog.end(), "GCLUE_MOUNTAINMEADOW"), dog.end()) << save.dump();
    // Gourds are keyed by scene name with the colour as value: gold here, pink for fixturegourd in
    // the gourd road.
    EXPECT_EQ(save["common"]["statdata"]["newGourds"]["mountainmeadow"], "gold") << save.dump();
}

}  // namespace
