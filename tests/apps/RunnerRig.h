// Runs the built runner on the game's data and reads its log back: the road
// tests of tests/apps share these.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runnertest {

// The runner's stdout for the options given (after --data).
inline std::string runRunner(const std::string& args) {
    const std::string cmd = std::string("'") + LYRECAST_BINARY + "' --data '" + LYRECAST_DATA_DIR + "' " + args;
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Every step stands in the output, each after the one before it.
inline void expectInOrder(const std::string& out, const std::vector<std::string>& road) {
    std::size_t at = 0;
    for (const auto& step : road) {
        const std::size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << step << "\n" << out;
        at = found + step.size();
    }
}

// A run with --save into a fresh temporary folder: its log and the saved
// file's text (name: the folder's prefix).
struct SavedRun {
    std::string log, save;
};

inline SavedRun runSaved(const std::string& name, const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SavedRun r;
    r.log = runRunner(args + " --save '" + (dir / "save.json").string() + "'");
    std::ifstream in(dir / "save.json");
    std::stringstream s;
    s << in.rdbuf();
    r.save = s.str();
    std::filesystem::remove_all(dir);
    return r;
}

// A temporary folder for roads that run more than once on one save (name:
// the folder's prefix), gone with the object; saved() parses the save file
// ({} before the first run).
struct RoadDir {
    std::filesystem::path path;
    explicit RoadDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~RoadDir() { std::filesystem::remove_all(path); }
    std::string save() const { return (path / "save.json").string(); }
    nlohmann::json saved() const {
        std::ifstream in(save());
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str().empty() ? "{}" : s.str());
    }
};

// A duel's road: run with --save, the log holds the steps in order and the
// save the outcome under the combat scene's branch (and the hero's hearts,
// when given); with `replay`, a second run prints the same log (one seed, one
// log). Returns the run for the road's own checks.
struct DuelRoad {
    std::string name, args;
    std::vector<std::string> steps;
    std::string scene, result;
    std::optional<int> hearts = std::nullopt;
    bool replay = false;
};

inline SavedRun playDuelRoad(const DuelRoad& road) {
    const SavedRun run = runSaved(road.name, road.args);
    expectInOrder(run.log, road.steps);
    const auto saved = nlohmann::json::parse(run.save.empty() ? "{}" : run.save);
    EXPECT_EQ(saved["scenes"][road.scene]["battleResult"], road.result) << run.save;
    if (road.hearts) {
        EXPECT_EQ(saved["common"]["RezuzeHealth_health"], *road.hearts) << run.save;
    }
    if (road.replay) {
        EXPECT_EQ(runSaved(road.name, road.args).log, run.log) << "one seed, one log";
    }
    return run;
}

}  // namespace runnertest
