// The road player behind scripts/play --road and --roads (apps/Roads.h):
//
//   playroad --data DIR --runner BIN --roads
//       the table, one road a line: name, scene, seconds, title
//   playroad --data DIR --runner BIN --road NAME [--save FILE] [runner options...]
//       plays the road through the runner, prints its log as it comes and
//       ends with one line on stderr: "road NAME: 9 of 9 checks hold" or the
//       first check that failed; runner options after the name go after the
//       road's own, so they win (--fps 60 watches it at another rate)
//
//   playroad --data DIR --runner BIN --table FILE --chain [--save FILE] [runner options...]
//       plays every road of the table in order on one save file (the main
//       road's legs, scripts/mainroad): on FILE, or on a temporary one; a
//       line on stderr a leg ("leg NAME: 9 of 9 checks hold"), and it stops at
//       the first leg that fails or whose prepared save is missing or broken
//
// The table is DIR/roads.json unless --table names another. Exit codes: 0
// every check holds (or the list was printed), 1 a check failed, 2 bad input
// (usage, the table, an unknown road, a file of the road missing, a run the
// runner refused as bad input).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "Roads.h"

namespace {

constexpr const char* kUsage =
    "usage: playroad --data DIR --runner BIN --roads\n"
    "       playroad --data DIR --runner BIN --road NAME [--save FILE] [runner options...]\n"
    "       playroad --data DIR --runner BIN --table FILE --chain [--save FILE] [runner options...]\n";

int listRoads(const std::vector<roads::Road>& table) {
    std::size_t nameWidth = 0, sceneWidth = 0;
    for (const auto& r : table) {
        nameWidth = std::max(nameWidth, r.name.size());
        sceneWidth = std::max(sceneWidth, r.scene.size());
    }
    for (const auto& r : table) {
        std::cout << std::left << std::setw(static_cast<int>(nameWidth)) << r.name << "  "
                  << std::setw(static_cast<int>(sceneWidth)) << r.scene << "  " << std::right << std::setw(4)
                  << r.seconds << " s  " << r.title << '\n';
    }
    return 0;
}

// Splits the options after the road's name (or --chain) into the save file
// and the runner's options; false when --save lacks its file.
bool splitRest(const std::vector<std::string>& rest, std::string& save, std::vector<std::string>& extra) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--save") {
            if (i + 1 == rest.size()) {
                std::cerr << "playroad: --save takes a file\n" << kUsage;
                return false;
            }
            save = rest[++i];
        } else {
            extra.push_back(rest[i]);
        }
    }
    return true;
}

int playOne(const std::vector<roads::Road>& table, const std::string& name, const std::vector<std::string>& rest,
            const std::string& runner, const std::string& data) {
    const roads::Road* road = roads::findRoad(table, name);
    if (!road) {
        std::cerr << "unknown road '" << name << "' (scripts/play --roads lists them)\n";
        return 2;
    }
    std::string save;
    std::vector<std::string> extra;
    if (!splitRest(rest, save, extra)) return 2;
    const roads::RoadRun run = roads::playRoad(*road, runner, data, save, extra, &std::cout);
    std::cout.flush();
    if (run.exitCode == 2 && road->exitCode != 2) {
        std::cerr << "road " << name << ": the runner refused the run (exit code 2)\n";
        return 2;
    }
    const roads::Verdict verdict = roads::checkRoad(*road, run.log, run.save, run.exitCode);
    std::cerr << verdict.summary(name) << '\n';
    return verdict.holds() ? 0 : 1;
}

// The chain's save: the player's file, or one in a temporary folder of our
// own, removed when the road ends.
int playAll(const std::vector<roads::Road>& table, const std::vector<std::string>& rest, const std::string& runner,
            const std::string& data) {
    std::string save;
    std::vector<std::string> extra;
    if (!splitRest(rest, save, extra)) return 2;
    std::string folder;
    if (save.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lyrecast-chain.XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::cerr << "playroad: cannot make a temporary folder: " << std::strerror(errno) << '\n';
            return 1;
        }
        save = folder + "/save.json";
    }
    const int code = roads::playChain(table, runner, data, save, extra, std::cout, std::cerr);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, runner, road, tablePath;
    bool list = false, chain = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!road.empty() || chain) {
            rest.push_back(a);
        } else if (a == "--data" && hasValue) {
            data = argv[++i];
        } else if (a == "--runner" && hasValue) {
            runner = argv[++i];
        } else if (a == "--road" && hasValue) {
            road = argv[++i];
        } else if (a == "--table" && hasValue) {
            tablePath = argv[++i];
        } else if (a == "--roads") {
            list = true;
        } else if (a == "--chain") {
            chain = true;
        } else {
            std::cerr << "playroad: unexpected argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (data.empty() || runner.empty() || int(list) + int(!road.empty()) + int(chain) != 1 ||
        (chain && tablePath.empty())) {
        std::cerr << kUsage;
        return 2;
    }
    const bool ownTable = !tablePath.empty();
    if (!ownTable) tablePath = data + "/roads.json";
    try {
        // A leg's prepared save is looked at when its turn comes, so the legs
        // before a missing one still play.
        const auto table = roads::loadRoads(
            tablePath, data, ownTable ? roads::SaveFile::CheckedWhenPlayed : roads::SaveFile::CheckedOnReading);
        if (chain) return playAll(table, rest, runner, data);
        return list ? listRoads(table) : playOne(table, road, rest, runner, data);
    } catch (const roads::RoadError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "playroad: " << e.what() << '\n';
        return 1;
    }
}
