// The runner plays data/input/gourdroad.txt over fixturegourd for 40 s: she
// sings, solves the puzzle, taps the gourd up to its catch, hears the collect
// story, sings again and lifts the gate; the save holds the counted gourd and
// the clue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runSaved;

// The test rests on two results of one run: the log shows the order of events, and the save shows
// what was kept at the end.
TEST(GourdRunnerRoad, PuzzleGourdStoryAndGate) {
    // No save file is copied in beforehand, unlike the roads that start from a prepared one. The
    // log and the save come back as text in one struct.
    const runnertest::SavedRun run = runSaved("lyrecast_gourdroad", "--scene fixturegourd --seconds 40 --input '" +
                                                                         std::string(LYRECAST_DATA_DIR) +
                                                                         "/input/gourdroad.txt'");
    // Each entry starts with a space because a log line opens with its time, so the text is
    // matched from the gap after it. The order carries the meaning: three Select sounds before the
    // gourd appears, three taps before it is collected, and the story done before the rumble.
    expectInOrder(run.log, {
                               " sound play QOV/Lyrecast/LyrecastModeStart",
                               " sound play QOV/Lyrecast/Select",
                               " sound play QOV/Lyrecast/Select",
                               " sound play QOV/Lyrecast/Select",
                               " sound play QOV/Lyrecast/GourdAppears",
                               " sound play QOV/Lyrecast/GourdTapped1",
                               " sound play QOV/Lyrecast/GourdTapped2",
                               " sound play QOV/Lyrecast/GourdTapped3",
                               " sound play QOV/Lyrecast/GourdCollected",
                               " achievement unlocked ACHIEVEMENT_GET_SPACEBABY",
                               " log Starting story: GOURD_FIXTURECOLLECT",
                               " log storydone",
                               " sound play QOV/miracles/cliffrumble",
                               " sound play QOV/Lyrecast/LyrecastModeStop",
                               " sound play QOV/miracles/miraclesound1",
                           });
    const nlohmann::json save = nlohmann::json::parse(run.save);
    // at() throws on a missing key, so a save without one of these branches fails the test instead
    // of yielding a value to compare.
    const nlohmann::json& common = save.at("common");
    EXPECT_EQ(common.at("statdata").at("newGourds").at("fixturegourd"), "pink");
    const nlohmann::json& girl = common.at("logbook").at("GIRL").at("entries");
    // The clue may stand anywhere in the list; a failure prints the whole list.
    EXPECT_NE(std::find(girl.begin(), girl.end(), "GCLUE_FIXTUREGOURD"), girl.end()) << girl;
    EXPECT_TRUE(common.at("GhoulHaunter_persist").at("hauntedRooms").empty());
}

}  // namespace
