// Runs the built runner on the game's data and reads its log back: the road
// tests of tests/apps share these.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// One run with a save file of its own: the log and the save's text.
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

}  // namespace runnertest
