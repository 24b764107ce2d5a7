// The runner binary end to end: what it prints, what it refuses, and that a
// run is repeatable.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lyrecast_runner_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name, const std::string& text) const {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Runs the runner on the project's data with the arguments given.
    RunResult run(const std::vector<std::string>& args) {
        std::string cmd = quoted(LYRECAST_BINARY) + " --data " + quoted(LYRECAST_DATA_DIR);
        for (const auto& a : args) cmd += " " + quoted(a);
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        cmd += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    fs::path dir_;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(Runner, PrintsTheSceneLineAndEveryLineInTheLogFormat) {
    RunResult r = run({"--scene", "fixturemeadow", "--seconds", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0.000 scene load fixturemeadow");
    const std::regex format(R"(\d+\.\d{3} [a-z]+ .+)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, format)) << l;
}

TEST_F(Runner, DoubleTappingANodeWalksTheHeroThereAroundTheClosedNode) {
    // The hero starts on node 1; node 7 is closed to her, so the way to the
    // pond (8) goes by 2, 3 and 4, 150 units a leg. The pond lies more than
    // 400 from her, so she walks at 1.6 times her 150 units a second, from the
    // second release of the double tap (0.633) on.
    const fs::path script = file("walk.txt", "# to the pond\nat 0.5 doubletap node 8\n");
    RunResult r = run({"--scene", "fixturemeadow", "--seconds", "5", "--input", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> walker;
    for (const auto& l : linesOf(r.out))
        if (l.find(" walker ") != std::string::npos) walker.push_back(l);
    EXPECT_EQ(walker, (std::vector<std::string>{"1.233 walker Hero arrived 2", "1.867 walker Hero arrived 3",
                                                "2.500 walker Hero arrived 4", "3.100 walker Hero arrived 8"}));
}

TEST_F(Runner, SameInputAndSeedGiveTheSameBytes) {
    const std::vector<std::string> args = {"--scene", "fixturemeadow", "--seconds", "6", "--seed", "42", "--input",
                                           std::string(LYRECAST_DATA_DIR) + "/input/walk.txt"};
    RunResult a = run(args);
    RunResult b = run(args);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_NE(a.out.find("walker Hero arrived"), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(Runner, ABrokenSaveFileStopsTheRunAndIsLeftAsItWas) {
    const std::vector<std::string> broken = {"{ \"common\": ", "not json at all", "{\"scenes\": [1, 2,]}"};
    for (const auto& text : broken) {
        SCOPED_TRACE(text);
        const fs::path save = file("save.json", text);
        const auto before = fs::last_write_time(save);
        RunResult r = run({"--save", save.string(), "--seconds", "1"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(save.string()), std::string::npos) << r.err;
        EXPECT_EQ(readFile(save), text);
        EXPECT_EQ(fs::last_write_time(save), before);
    }
}

TEST_F(Runner, ASaveFileGivenIsWrittenAtTheEndAndReadBack) {
    const fs::path save = dir_ / "fresh.json";
    RunResult first = run({"--save", save.string(), "--seconds", "0.5"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string written = readFile(save);
    EXPECT_NE(written.find("fixturemeadow"), std::string::npos) << written;
    RunResult second = run({"--save", save.string(), "--seconds", "0.5"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
}

TEST_F(Runner, BadInputIsRefusedNamingWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const fs::path badScript = file("bad.txt", "at 0 shake\nat 1 tap 3\n");
    const std::vector<Case> cases = {
        {{"--scene", "nosuchscene"}, "unknown scene 'nosuchscene'"},
        {{"--scene", "../scenes/fixturemeadow"}, "'../scenes/fixturemeadow'"},
        {{"--input", badScript.string()}, badScript.string() + ":2: missing Y"},
        {{"--input", (dir_ / "absent.txt").string()}, (dir_ / "absent.txt").string()},
        {{"--fps", "0"}, "--fps"},
        {{"--seconds", "soon"}, "'soon'"},
        {{"--frobnicate", "1"}, "unknown option '--frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("scene load"), std::string::npos) << r.out;
    }
}

TEST_F(Runner, AnErrorDuringTheRunNamesTheSceneAndFrame) {
    // At 30 frames a second the tap at 1 s falls due in frame 30.
    const fs::path script = file("ghost.txt", "at 1 tap entity Nobody\n");
    RunResult r = run({"--input", script.string(), "--seconds", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("error in scene fixturemeadow at frame 30: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("no entity 'Nobody'"), std::string::npos) << r.err;
}

}  // namespace
