// The road tests of tests/apps: the game's roads (data/roads.json, read by
// apps/Roads.h) and a temporary folder for a save a test plays more than once.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Roads.h"
#include "TestPaths.h"

namespace runnertest {

// The game's table of roads, checked as it is read.
inline std::vector<roads::Road> gameRoads() {
    return roads::loadRoads(std::string(LYRECAST_DATA_DIR) + "/roads.json", LYRECAST_DATA_DIR);
}

// One road of the table by name (RoadError when there is none).
inline roads::Road gameRoad(const std::string& name) {
    const auto table = gameRoads();
    const roads::Road* road = roads::findRoad(table, name);
    if (!road) throw roads::RoadError("no road '" + name + "' in data/roads.json");
    return *road;
}

// Plays a road of the table through the built runner (on `save` when given,
// else on a temporary copy of its prepared save); `extra` options win over
// the road's.
inline roads::RoadRun playGameRoad(const std::string& name, const std::string& save = "",
                                   const std::vector<std::string>& extra = {}) {
    return roads::playRoad(gameRoad(name), LYRECAST_BINARY, LYRECAST_DATA_DIR, save, extra);
}

// A file's whole text ("" when it cannot be read).
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A road of its own over fixturemeadow's walk (data/input/walk.txt), with
// the fields given replacing the row's.
inline nlohmann::json walkRow(const std::string& name, const nlohmann::json& fields = nlohmann::json::object()) {
    nlohmann::json row = {{"name", name},
                          {"title", "the walk to the pond"},
                          {"scene", "fixturemeadow"},
                          {"seconds", 5},
                          {"input", "input/walk.txt"},
                          {"expect", {"scene load fixturemeadow", "walker Hero arrived 4"}}};
    row.update(fields);
    return row;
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

// Runs a command (no shell: argv) with the environment given; its exit code
// (-1 when it did not exit), its stderr into `err` and its stdout into `out`
// when given (dropped otherwise).
inline int runCommand(const std::vector<std::string>& argv, std::string& err,
                      const std::vector<std::string>& env = {}, std::string* out = nullptr) {
    RoadDir dir("lyrecast_roadcommand");
    const std::string outFile = (dir.path / "out").string(), errFile = (dir.path / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen(out ? outFile.c_str() : "/dev/null", "w", stdout);
        std::freopen(errFile.c_str(), "w", stderr);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    err = fileText(errFile);
    if (out) *out = fileText(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace runnertest
