// The roads: short plays of the game that show one thing a player can do
// (the meadow's opening, a gourd caught, a duel won), each a row of the table
// data/roads.json that the road player (scripts/play --road), the tests (one
// ctest test "road.<name>" a road) and the README's road table all read.
//
// A row: what the run needs and what it must show.
//
//   {
//     "name": "cabinlesson",                    lower-case letters and digits, unique
//     "title": "the ghosts teach song mode ...", one line, the player's words
//     "scene": "cabin",                          a scene of data/scenes/
//     "seconds": 75,                             game time, above 0
//     "input": "input/cabinlesson.txt",          only where they differ from the
//     "save": "saves/cabinlesson.json",          runner's defaults; files are given
//     "config": "saves/darkmoon.json",           relative to the data folder
//     "fps": 60, "seed": 7, "platform": "iPad",
//     "expect": ["log Starting story: X", {"regex": "^7\\.0\\d\\d music begin pinkDawn$"}],
//     "absent": ["-> estate", {"line": "caught", "after": "scene switch a -> b"}],
//     "saved":  {"common.statdata.stars.cabin": "gold", "common.bag.1": null},
//     "exit": 0
//   }
//
// Checks, each one counted (`road NAME: 9 of 9 checks hold`):
// - `expect`: lines of the log in order, each on a later line than the one
//   before; a string is found anywhere in a line, {"regex": R} matches a line
//   by ECMAScript search (anchor it with ^ and $ where it must).
// - `absent`: a line no line of the log matches; with "after", none after the
//   first line matching "after" (a string or {"regex"}).
// - `saved`: fields of the save written at the end, by a dotted path (a number
//   indexes an array); a field the save lacks reads as null.
// - the runner's exit code, 0 unless `exit` gives it.
//
// The run: a road with `save` plays on a copy of that prepared save in a
// temporary folder, one without on a new game in one; a save file the player
// names is used as it is and never replaced. The table is checked when it is
// read: a fault is a RoadError naming the road and the field.
#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace roads {

// A fault of the table or of a road's files.
class RoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line looked for: a substring, or a regular expression.
struct LineMatch {
    std::string text;
    bool isRegex = false;
    std::regex regex;

    bool matches(const std::string& line) const;
    // As the failure messages quote it: "text" or /regex/.
    std::string shown() const;
};

struct AbsentLine {
    LineMatch line;
    std::optional<LineMatch> after;
};

struct SavedField {
    std::string path;
    nlohmann::json value;
};

struct Road {
    std::string name, title, scene;
    double seconds = 0;
    // Relative to the data folder; empty: none.
    std::string input, save, config;
    std::optional<int> fps;
    std::optional<unsigned long long> seed;
    std::string platform;

    std::vector<LineMatch> expect;
    std::vector<AbsentLine> absent;
    std::vector<SavedField> saved;
    int exitCode = 0;

    std::size_t checks() const { return expect.size() + absent.size() + saved.size() + 1; }
    // The runner's options for this road after --data (the save as given;
    // none when empty), files as paths under dataDir.
    std::vector<std::string> runnerOptions(const std::string& dataDir, const std::string& savePath) const;
};

// When a road's prepared save must be present: on reading the table (the
// road table), or only when the road is about to be played (the main road,
// whose earlier legs still play when a later leg's save is missing).
enum class SaveFile { CheckedOnReading, CheckedWhenPlayed };

// Reads and checks the table: the fields of every row, unique names, every
// scene in dataDir/scenes/, every input, save and configuration file present
// under dataDir. RoadError names the road and the field.
std::vector<Road> loadRoads(const std::string& tablePath, const std::string& dataDir,
                            SaveFile saves = SaveFile::CheckedOnReading);
// The same over a parsed table (`source` names it in errors).
std::vector<Road> parseRoads(const nlohmann::json& table, const std::string& dataDir, const std::string& source,
                             SaveFile saves = SaveFile::CheckedOnReading);

// The road of that name, or nullptr.
const Road* findRoad(const std::vector<Road>& roads, const std::string& name);

// What a road's checks found over one run's log, save and exit code.
struct Verdict {
    std::size_t held = 0, total = 0;
    std::vector<std::string> failures;  // each without the "road NAME: " prefix, in check order

    bool holds() const { return failures.empty(); }
    // The closing line: "road NAME: 9 of 9 checks hold", or the first failure.
    std::string summary(const std::string& road) const;
};

// `save` is the save file's parsed tree ({} when none was written).
Verdict checkRoad(const Road& road, const std::string& log, const nlohmann::json& save, int exitCode);

// One run of the runner.
struct RoadRun {
    std::string log;
    nlohmann::json save;  // {} when the file is missing or empty
    int exitCode = 0;
};

// Plays the road through the runner binary: on savePath when given (the
// player's own file), otherwise on a temporary copy of the road's prepared
// save (or a new game), removed afterwards. `extra` goes after the road's
// options (the runner takes the last of an option given twice). The log is
// written to `echo` as it comes when given. RoadError for a file of the road
// that is missing, or a runner that cannot be started.
RoadRun playRoad(const Road& road, const std::string& runner, const std::string& dataDir,
                 const std::string& savePath = "", const std::vector<std::string>& extra = {},
                 std::ostream* echo = nullptr);

// ---- the main road (data/mainroad.json)
//
// The whole game in legs, each a road from "quickstart" played in order on
// one save file; each leg's prepared save is the state the leg before it
// ends in, so that a leg also plays alone.

// What is wrong with a leg's prepared save: empty when it is a save file of
// the game (a JSON object of "version" 1), otherwise "missing" or what it is.
std::string startingSaveFault(const Road& leg, const std::string& dataDir);

// What one leg hands the next, as a save holds it: the quest list, the
// trigons collected and the scene the game resumes in.
nlohmann::json carriedState(const nlohmann::json& save);

// Plays the legs in order on the save file `savePath` (a missing file is a
// new game; the first leg's prepared save, when it has one, is copied there
// first), each leg's log written to `log` as it comes and its verdict line to
// `report`. Before each leg its prepared save is checked: a missing or broken
// one stops the road there with exit code 2, naming the file. Returns 0 when
// every leg holds, 1 at the first leg whose checks fail, 2 for a leg the
// runner refused as bad input (a save it cannot use, named by the runner).
int playChain(const std::vector<Road>& legs, const std::string& runner, const std::string& dataDir,
              const std::string& savePath, const std::vector<std::string>& extra, std::ostream& log,
              std::ostream& report);

}  // namespace roads
