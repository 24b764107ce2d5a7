// The road table, its checker and its player: the game's table reads cleanly
// and the README's road table agrees with it; a fault of a row names the road
// and the field; the checker over a small table of its own fails a wrong
// expectation with the road's name and the line it looked for; the player
// keeps the player's own save and refuses an unknown road before it builds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Roads.h"
#include "TestPaths.h"
#include "tests/apps/RunnerRig.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using runnertest::gameRoads;
using runnertest::RoadDir;
using runnertest::runCommand;
using runnertest::walkRow;

roads::Road walkRoad(const std::string& name, const json& fields = json::object()) {
    return roads::parseRoads(json::array({walkRow(name, fields)}), LYRECAST_DATA_DIR, "test table").front();
}

TEST(RoadTable, TheGamesTableReadsCleanlyWithEveryNameOnALineOfItsOwn) {
    const auto table = gameRoads();
    EXPECT_GE(table.size(), 44u);
    // scripts/play looks a name up in the text before anything is built.
    std::set<std::string> lines;
    std::istringstream text(runnertest::fileText(fs::path(LYRECAST_DATA_DIR) / "roads.json"));
    const std::regex nameLine("^    \"name\": \"([a-z0-9]+)\",$");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (std::regex_match(line, m, nameLine)) lines.insert(m[1]);
    }
    std::set<std::string> names;
    for (const auto& r : table) names.insert(r.name);
    EXPECT_EQ(lines, names);
}

TEST(RoadTable, AFaultNamesTheRoadAndTheField) {
    struct Case {
        const char* what;
        json table;
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {"unknown scene", json::array({walkRow("a", {{"scene", "nosuchscene"}})}), {"road 'a'", "'scene'", "nosuchscene"}},
        {"missing input", json::array({walkRow("a", {{"input", "input/none.txt"}})}), {"road 'a'", "'input'", "input/none.txt"}},
        {"missing save", json::array({walkRow("a", {{"save", "saves/none.json"}})}), {"road 'a'", "'save'", "saves/none.json"}},
        {"config outside data", json::array({walkRow("a", {{"config", "../CMakeLists.txt"}})}), {"road 'a'", "'config'"}},
        {"two of a name", json::array({walkRow("a"), walkRow("a")}), {"road 'a'", "'name'", "second road"}},
        {"a name in capitals", json::array({walkRow("Cabin")}), {"road 'Cabin'", "'name'"}},
        {"no title", [] { json t = json::array({walkRow("a")}); t[0].erase("title"); return t; }(), {"road 'a'", "'title'", "missing"}},
        {"no seconds", json::array({walkRow("a", {{"seconds", 0}})}), {"road 'a'", "'seconds'"}},
        {"no expect", json::array({walkRow("a", {{"expect", json::array()}})}), {"road 'a'", "'expect'"}},
        {"a bad regex", json::array({walkRow("a", {{"expect", {"x", {{"regex", "("}}}}})}), {"road 'a'", "'expect[1]'", "/(/"}},
        {"an empty line", json::array({walkRow("a", {{"absent", {""}}})}), {"road 'a'", "'absent[0]'"}},
        {"absent without after", json::array({walkRow("a", {{"absent", {{{"line", "x"}}}}})}), {"road 'a'", "'absent[0]'", "after"}},
        {"saved not an object", json::array({walkRow("a", {{"saved", {"x"}}})}), {"road 'a'", "'saved'"}},
        {"a bad path", json::array({walkRow("a", {{"saved", {{"common..x", 1}}}})}), {"road 'a'", "'saved'", "common..x"}},
        {"an exit code", json::array({walkRow("a", {{"exit", 300}})}), {"road 'a'", "'exit'"}},
        {"fps out of range", json::array({walkRow("a", {{"fps", 0}})}), {"road 'a'", "'fps'"}},
        {"an unknown field", json::array({walkRow("a", {{"speed", 2}})}), {"road 'a'", "'speed'"}},
        {"a row not an object", json::array({walkRow("a"), 7}), {"road #2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            roads::parseRoads(c.table, LYRECAST_DATA_DIR, "test table");
            ADD_FAILURE() << "the table was taken";
        } catch (const roads::RoadError& e) {
            for (const auto& part : c.message) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

TEST(RoadChecker, EveryKindOfCheckHoldsOrFailsNamingWhatItLookedFor) {
    const std::string log =
        "0.000 scene load fixturemeadow\n"
        "0.500 input press 0 662 334 -> screen\n"
        "1.233 walker Hero arrived 2\n"
        "2.500 walker Hero arrived 4\n";
    const json save = {{"common", {{"stars", {{"cabin", "gold"}}}, {"bag", {{{"name", "megatomeItem"}}}}}}};
    struct Case {
        const char* what;
        json fields;
        int exitCode;
        std::string summary;  // of the road "r"
    };
    const Case cases[] = {
        {"all hold",
         {{"expect", {"scene load", {{"regex", "^1\\.\\d{3} walker Hero arrived 2$"}}, "arrived 4"}},
          {"absent", {"arrived 7", {{"line", "input press"}, {"after", "arrived 2"}}}},
          {"saved", {{"common.stars.cabin", "gold"}, {"common.bag.0.name", "megatomeItem"}, {"common.bag.1", nullptr}}}},
         0, "road r: 9 of 9 checks hold"},
        {"a line missing after the last found",
         {{"expect", {"arrived 2", "walker Hero arrived 99"}}}, 0, "road r: no \"walker Hero arrived 99\" after line 3"},
        {"lines out of order", {{"expect", {"arrived 4", "arrived 2"}}}, 0, "road r: no \"arrived 2\" after line 4"},
        {"a regex not matched", {{"expect", {{{"regex", "^3\\.\\d+ walker"}}}}}, 0, "road r: no /^3\\.\\d+ walker/ in the log"},
        {"an absent line present",
         {{"absent", {"arrived 4"}}}, 0, "road r: \"arrived 4\" at line 4, where it must not appear"},
        {"an absent line after its anchor",
         {{"absent", {{{"line", "walker"}, {"after", "input press"}}}}}, 0,
         "road r: \"walker\" at line 3, after \"input press\" at line 2, where it must not appear"},
        {"a saved value", {{"saved", {{"common.stars.cabin", "silver"}}}}, 0,
         "road r: saved common.stars.cabin is \"gold\", not \"silver\""},
        {"a missing field reads as null", {{"saved", {{"common.stars.meadow", "gold"}}}}, 0,
         "road r: saved common.stars.meadow is null, not \"gold\""},
        {"the exit code", json::object(), 1, "road r: exit code 1, not 0"},
        {"an expected exit code", {{"exit", 1}}, 1, "road r: 3 of 3 checks hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json fields = c.fields;
        if (!fields.contains("expect")) fields["expect"] = {"scene load fixturemeadow", "walker Hero arrived 2"};
        const roads::Road road = walkRoad("r", fields);
        EXPECT_EQ(roads::checkRoad(road, log, save, c.exitCode).summary("r"), c.summary);
    }
}

// Over the real runner: a row that states the walk holds, one with a wrong
// line fails with the road's name and the line it looked for, and every
// failure of a run is listed, not only the first.
TEST(RoadChecker, AWrongExpectationOfAPlayedRoadFailsWithTheRoadsNameAndTheLine) {
    const roads::Road right = walkRoad("walkright", {{"saved", {{"engine.theScene", "fixturemeadow"}}}});
    const roads::RoadRun run = roads::playRoad(right, LYRECAST_BINARY, LYRECAST_DATA_DIR);
    EXPECT_EQ(roads::checkRoad(right, run.log, run.save, run.exitCode).summary("walkright"),
              "road walkright: 4 of 4 checks hold");

    const roads::Road wrong = walkRoad(
        "walkwrong", {{"expect", {"walker Hero arrived 4", "walker Hero arrived 99", "walker Hero arrived 8"}},
                      {"absent", {"walker Hero arrived 3"}}});
    const roads::RoadRun again = roads::playRoad(wrong, LYRECAST_BINARY, LYRECAST_DATA_DIR);
    EXPECT_EQ(again.log, run.log) << "one seed, one log";
    const roads::Verdict v = roads::checkRoad(wrong, again.log, again.save, again.exitCode);
    std::size_t line = 0;
    std::istringstream lines(again.log);
    for (std::string l; std::getline(lines, l) && l.find("walker Hero arrived 4") == std::string::npos;) ++line;
    EXPECT_EQ(v.summary("walkwrong"),
              "road walkwrong: no \"walker Hero arrived 99\" after line " + std::to_string(line + 1));
    EXPECT_EQ(v.held, 3u);
    ASSERT_EQ(v.failures.size(), 2u);
    EXPECT_NE(v.failures[1].find("\"walker Hero arrived 3\" at line"), std::string::npos) << v.failures[1];
}

// The duels' and the companions' roads play the same log twice (one seed, one log).
TEST(RoadReplay, TheScriptedFightsAndTheCompanionsPlayTheSameLogTwice) {
    for (const char* name : {"bearwin", "bonewin", "wolfwin", "companions"}) {
        SCOPED_TRACE(name);
        const roads::Road road = runnertest::gameRoad(name);
        const std::string first = roads::playRoad(road, LYRECAST_BINARY, LYRECAST_DATA_DIR).log;
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(roads::playRoad(road, LYRECAST_BINARY, LYRECAST_DATA_DIR).log, first);
    }
}

TEST(RoadPlayer, ThePlayersOwnSaveIsUsedAndNeverReplacedByThePreparedOne) {
    RoadDir dir("lyrecast_roadplayer");
    const std::vector<std::string> play = {PLAYROAD_BINARY, "--data", LYRECAST_DATA_DIR, "--runner", LYRECAST_BINARY,
                                           "--road", "cabinlesson", "--save", dir.save()};
    std::string err;
    // A broken save of the player's: refused as bad input and left as it was.
    std::ofstream(dir.save()) << "{\"version\": 1,";
    EXPECT_EQ(runCommand(play, err), 2) << err;
    EXPECT_NE(err.find("road cabinlesson: the runner refused the run"), std::string::npos) << err;
    EXPECT_EQ(runnertest::fileText(dir.save()), "{\"version\": 1,");

    // A new game of the player's: played on it (not on the lesson's save), so
    // the lesson does not hold; the file keeps what the run wrote.
    fs::remove(dir.save());
    EXPECT_EQ(runCommand(play, err), 1) << err;
    EXPECT_NE(err.find("road cabinlesson: no \" log Starting story: ARCHETYPE_LYRECAST\" in the log"), std::string::npos)
        << err;
    const json saved = json::parse(runnertest::fileText(dir.save()));
    EXPECT_EQ(saved["engine"]["theScene"], "cabin") << saved.dump();
    EXPECT_NE(saved.dump(), json::parse(runnertest::fileText(fs::path(LYRECAST_DATA_DIR) / "saves/cabinlesson.json")).dump());

    // Options after the name go to the runner and win over the road's.
    EXPECT_EQ(runCommand({PLAYROAD_BINARY, "--data", LYRECAST_DATA_DIR, "--runner", LYRECAST_BINARY, "--road", "walk",
                          "--seconds", "1"},
                         err),
              1);
    EXPECT_NE(err.find("road walk: no \"1.233 walker Hero arrived 2\" after line"), std::string::npos) << err;
}

// The name is looked up before anything is built: with cmake and the
// package query standing in as recorders, neither is called.
TEST(RoadPlayer, AnUnknownRoadIsRefusedWithTheNearestNameBeforeAnythingIsBuilt) {
    RoadDir dir("lyrecast_roadunknown");
    const fs::path marker = dir.path / "called";
    for (const char* tool : {"cmake", "dpkg-query", "apt-get"}) {
        const fs::path stub = dir.path / tool;
        std::ofstream(stub) << "#!/bin/sh\necho " << tool << " >> '" << marker.string() << "'\n";
        fs::permissions(stub, fs::perms::owner_all);
    }
    const std::string path = "PATH=" + dir.path.string() + ":" + std::getenv("PATH");
    const std::string script = std::string(LYRECAST_SOURCE_DIR) + "/scripts/play";
    std::string err;
    EXPECT_EQ(runCommand({script, "--road", "cabinlesons"}, err, {path}), 2);
    EXPECT_EQ(err, "unknown road 'cabinlesons' (did you mean 'cabinlesson'?)\n");
    EXPECT_EQ(runCommand({script, "--road", "qqqqqqqqqqqq"}, err, {path}), 2);
    EXPECT_EQ(err, "unknown road 'qqqqqqqqqqqq' (scripts/play --roads lists them)\n");
    EXPECT_FALSE(fs::exists(marker)) << runnertest::fileText(marker);
}

// The README's road table: every row a road of the table with its scene and
// seconds, and the range it promises (the meadow's opening, a gourd, a duel
// won, a boss battle, the ghoul, the cabin's lesson, the ascent and the summit,
// the boor's end and the concert, the path scenes: the walk up the path's
// depth, the ridge joined to itself, the ridge's back under the ghoul, and the
// huge tree's blue trigon).
TEST(RoadReadme, TheReadmesRoadTableMatchesTheTable) {
    std::istringstream readme(runnertest::fileText(fs::path(LYRECAST_SOURCE_DIR) / "README.md"));
    const std::regex row("^\\| `([a-z0-9]+)` \\| `([a-z0-9_]+)` \\| ([0-9.]+) \\| (.+) \\|$");
    std::vector<std::string> shown;
    for (std::string line; std::getline(readme, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        SCOPED_TRACE(line);
        shown.push_back(m[1]);
        const roads::Road road = runnertest::gameRoad(m[1]);
        EXPECT_EQ(road.scene, m[2].str());
        EXPECT_EQ(std::stod(m[3]), road.seconds);
        EXPECT_EQ(road.title, m[4].str());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"meadowopening", "gourd", "bearwin", "trigonwin", "haunt", "cabinlesson",
                                                  "ascent", "summit", "summitcaught", "moonfootgourd", "moonpell",
                                                  "warpin", "ridgeheist", "ridgecaught", "gate", "boorfight", "boorkill",
                                                  "boorleave", "concert", "pathdepth", "alpineridge",
                                                  "summitridgeback", "moontreesplit", "moonbluelost", "moonbluethree",
                                                  "moonbluevictory", "moonbluecut", "moonboortree", "grovepedestals", "grovedog", "ghoulopening", "moonlakekey", "moonpinkmiracle", "moonpinkvictory",
                                                  "moonpinklost"}));
}

}  // namespace
