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
// The table is DIR/roads.json. Exit codes: 0
// every check holds (or the list was printed), 1 a check failed, 2 bad input
// (usage, the table, an unknown road, a file of the road missing, a run the
// runner refused as bad input).
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "Roads.h"

namespace {

constexpr const char* kUsage =
    "usage: playroad --data DIR --runner BIN --roads\n"
    "       playroad --data DIR --runner BIN --road NAME [--save FILE] [runner options...]\n";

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

int playOne(const std::vector<roads::Road>& table, const std::string& name, const std::vector<std::string>& rest,
            const std::string& runner, const std::string& data) {
    const roads::Road* road = roads::findRoad(table, name);
    if (!road) {
        std::cerr << "unknown road '" << name << "' (scripts/play --roads lists them)\n";
        return 2;
    }
    std::string save;
    std::vector<std::string> extra;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--save") {
            if (i + 1 == rest.size()) {
                std::cerr << "playroad: --save takes a file\n" << kUsage;
                return 2;
            }
            save = rest[++i];
        } else {
            extra.push_back(rest[i]);
        }
    }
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

}  // namespace

int main(int argc, char** argv) {
    std::string data, runner, road;
    bool list = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!road.empty()) {
            rest.push_back(a);
        } else if (a == "--data" && hasValue) {
            data = argv[++i];
        } else if (a == "--runner" && hasValue) {
            runner = argv[++i];
        } else if (a == "--road" && hasValue) {
            road = argv[++i];
        } else if (a == "--roads") {
            list = true;
        } else {
            std::cerr << "playroad: unexpected argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (data.empty() || runner.empty() || list == !road.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        const auto table = roads::loadRoads(data + "/roads.json", data);
        return list ? listRoads(table) : playOne(table, road, rest, runner, data);
    } catch (const roads::RoadError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "playroad: " << e.what() << '\n';
        return 1;
    }
}
