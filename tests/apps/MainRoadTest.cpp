// The main road's player (apps/Roads.h playChain, playroad --chain): legs
// played in order on one save, each checked; a leg whose prepared save is
// missing or broken stops the road before it with exit code 2, naming the
// file, while the legs before it keep their logs and their save; a failing leg
// ends the road; a save the runner cannot use is left as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Roads.h"
#include "TestPaths.h"
#include "tests/apps/RunnerRig.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using runnertest::fileText;
using runnertest::RoadDir;
using runnertest::walkRow;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// playroad --chain over a table of our own on the save file given.
Outcome playChain(const RoadDir& dir, const json& table) {
    const std::string tablePath = (dir.path / "legs.json").string();
    std::ofstream(tablePath) << table.dump(2);
    const std::vector<std::string> argv = {PLAYROAD_BINARY, "--data",  LYRECAST_DATA_DIR, "--runner", LYRECAST_BINARY,
                                           "--table",       tablePath, "--chain",         "--save",   dir.save()};
    Outcome o;
    o.exitCode = runnertest::runCommand(argv, o.err, {}, &o.out);
    return o;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(MainRoadChain, TheLegsPlayInOrderOnOneSaveEachChecked) {
    RoadDir dir("lyrecast_mainroad_holds");
    // The first leg's prepared save starts the chain's missing file; the
    // second leg holds only if it plays on what the first one left there.
    const Outcome o = playChain(
        dir, json::array({walkRow("first", {{"save", "saves/cabinlesson.json"}}),
                          walkRow("second", {{"saved", {{"common.Quest_quests.10", "GoldGourds"},
                                                    {"engine.theScene", "fixturemeadow"}}}})}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err,
              "leg first: 3 of 3 checks hold\nleg second: 5 of 5 checks hold\nmain road: 2 of 2 legs hold\n");
    EXPECT_EQ(count(o.out, "scene load fixturemeadow"), 2u) << o.out;
}

TEST(MainRoadChain, ALegWhosePreparedSaveIsMissingOrBrokenStopsTheRoadBeforeItNamingTheFile) {
    struct Case {
        const char* what;
        const char* save;
        const char* fault;
    };
    const Case cases[] = {
        {"missing", "saves/mainroad/nosuchleg.json", "is missing"},
        {"not JSON", "input/walk.txt", "is not JSON"},
        {"not a save", "roads.json", "is not a save of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadDir dir("lyrecast_mainroad_badsave");
        const Outcome o =
            playChain(dir, json::array({walkRow("first"), walkRow("second", {{"save", c.save}}), walkRow("third")}));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err, "leg first: 3 of 3 checks hold\nleg second: its starting save " +
                             std::string(LYRECAST_DATA_DIR) + "/" + c.save + " " + c.fault +
                             (std::string(c.fault) == "is not a save of the game" ? " (no \"version\" 1)" : "") +
                             "; the main road stops before it\n");
        // The first leg's log and save are kept; nothing of the third played.
        EXPECT_EQ(count(o.out, "scene load fixturemeadow"), 1u) << o.out;
        EXPECT_NE(o.out.find("walker Hero arrived 4"), std::string::npos);
        EXPECT_EQ(dir.saved()["engine"]["theScene"], "fixturemeadow");
    }
}

TEST(MainRoadChain, AFailingLegEndsTheRoadAndAnUnusableSaveIsLeftAsItWas) {
    {
        RoadDir dir("lyrecast_mainroad_fails");
        const Outcome o = playChain(
            dir, json::array({walkRow("first", {{"expect", {"walker Hero arrived 99"}}}), walkRow("second")}));
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err, "leg first: no \"walker Hero arrived 99\" in the log\n");
        EXPECT_EQ(count(o.out, "scene load fixturemeadow"), 1u);
    }
    {
        RoadDir dir("lyrecast_mainroad_broken");
        std::ofstream(dir.save()) << "{\"version\": 1,";
        const Outcome o = playChain(dir, json::array({walkRow("first"), walkRow("second")}));
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(dir.save()), std::string::npos) << "the runner names the file: " << o.err;
        EXPECT_NE(o.err.find("leg first: the runner refused the run (exit code 2)"), std::string::npos) << o.err;
        EXPECT_EQ(fileText(dir.save()), "{\"version\": 1,");
    }
}

// What a leg hands the next: the quest list, the trigons and the resume
// scene, null where the save lacks them.
TEST(MainRoadChain, TheCarriedStateIsTheQuestListTheTrigonsAndTheResumeScene) {
    const json save = {{"version", 1},
                       {"common",
                        {{"Quest_quests", {"Base", "GourdIntro"}},
                         {"statdata", {{"triangles", {{"mountainmeadow", "gold"}}}, {"gourds", {{"cabin", "gold"}}}}},
                         {"bag", {1, 2}}}},
                       {"engine", {{"saveScene", "cabin"}, {"theScene", "titlescreen"}, {"volume", 3}}}};
    EXPECT_EQ(roads::carriedState(save), json({{"quests", {"Base", "GourdIntro"}},
                                               {"trigons", {{"mountainmeadow", "gold"}}},
                                               {"saveScene", "cabin"},
                                               {"theScene", "titlescreen"}}));
    EXPECT_EQ(roads::carriedState(json::object()),
              json({{"quests", nullptr}, {"trigons", nullptr}, {"saveScene", nullptr}, {"theScene", nullptr}}));
}

}  // namespace
