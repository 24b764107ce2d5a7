// The runner binary end to end: what it prints, what it refuses, and that a
// run is repeatable.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Files.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Starts the built runner as a child process and judges it from outside: by its exit code, its two
// output streams and the save file it leaves. Tests write scripts and saves into the fixture's own
// folder with file(), then run() puts a shell command together, waits for it and reads the
// captured streams back into a RunResult. The tests expect exit code 2 for a refused launch, 1 for
// a failure once the run is under way or in its log, and 0 otherwise. The last test forks by
// itself, since it needs a live pipe and a process to kill.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// A file that cannot be opened gives "", the same as an empty one, so a test that depends on
// content checks for it separately. Binary mode keeps the bytes as written for the exact
// comparisons.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Within single quotes the shell leaves every character alone except the quote itself, which is
// written by closing the string, adding an escaped quote and opening it again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Runner : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder. It is emptied first because an earlier process with the same id may have left one
    // behind.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lyrecast_runner_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that is flushed and closed at the end of its statement, so the
    // whole text is on disk before a runner is started on it. A second call with the same name
    // replaces the file.
    fs::path file(const std::string& name, const std::string& text) const {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Runs the runner on the project's data with the arguments given; its
    // standard output goes to a file unless `output` redirects it (shell
    // syntax). A run that has not ended after a minute is stopped.
    RunResult run(const std::vector<std::string>& args, const std::string& output = "") {
        // A run stopped by timeout gives exit code 124, which no test here expects, so a hang
        // shows as a failed exit code check.
        std::string cmd = "timeout 60 " + quoted(LYRECAST_BINARY) + " --data " + quoted(LYRECAST_DATA_DIR);
        for (const auto& a : args) cmd += " " + quoted(a);
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        // `output` goes in unquoted because the shell has to read it as a redirection. Nothing is
        // then captured in stdout.txt, and r.out says nothing about that run.
        cmd += (output.empty() ? " >" + quoted(out.string()) : " " + output) + " 2>" + quoted(err.string());
        const int status = std::system(cmd.c_str());
        RunResult r;
        // std::system returns a wait status, not an exit code, so it has to be unpacked; -1 stands
        // for a shell that did not exit normally.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    fs::path dir_;
};

// A newline at the very end adds no empty line, and a last line without its newline is returned
// like the others, so this cannot tell whether the text ended on a whole line.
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
    // regex_match must cover the whole line: a time with exactly three decimals, a lower-case
    // word, then at least one more character.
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
    // A leg of 150 units at 240 a second takes 0.625 s, or 18.75 frames at 30 a second, so
    // arrivals stand 18 or 19 frames apart: these are frames 37, 56, 75 and 93. Comparing the full
    // list also fails on a detour or an extra arrival.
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
    // Two logs in which nothing happened would be equal too; an arrival proves that the script
    // took effect before the bytes are compared.
    EXPECT_NE(a.out.find("walker Hero arrived"), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(Runner, ABrokenSaveFileStopsTheRunAndIsLeftAsItWas) {
    const std::vector<std::string> broken = {"{ \"common\": ", "not json at all", "{\"scenes\": [1, 2,]}"};
    for (const auto& text : broken) {
        SCOPED_TRACE(text);
        const fs::path save = file("save.json", text);
        // Taken after file() has written the text. The time catches a save that was rewritten with
        // the same bytes, which comparing the text alone would miss.
        const auto before = fs::last_write_time(save);
        RunResult r = run({"--save", save.string(), "--seconds", "1"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(save.string()), std::string::npos) << r.err;
        EXPECT_EQ(readFile(save), text);
        EXPECT_EQ(fs::last_write_time(save), before);
    }
}

TEST_F(Runner, ASaveFileGivenIsWrittenAtTheEndAndReadBack) {
    // The file does not exist yet: the first run has to accept that and create it, and the second
    // has to accept what the first wrote.
    const fs::path save = dir_ / "fresh.json";
    RunResult first = run({"--scene", "fixturemeadow", "--save", save.string(), "--seconds", "0.5"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string written = readFile(save);
    EXPECT_NE(written.find("fixturemeadow"), std::string::npos) << written;
    RunResult second = run({"--scene", "fixturemeadow", "--save", save.string(), "--seconds", "0.5"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
}

// A launch without a scene named starts where the game starts: the start-up
// scene, which opens the title on a new game.
TEST_F(Runner, WithoutASceneTheRunStartsOnTheStartUpScene) {
    RunResult r = run({"--seconds", "0.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the line.
    EXPECT_EQ(r.out.rfind("0.000 scene load quickstart\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("scene switch quickstart -> titlescreen"), std::string::npos) << r.out;
}

TEST_F(Runner, BadInputIsRefusedNamingWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // The first line is valid and the second lacks a coordinate, so the message has to carry the
    // number 2 and not just the file's name.
    const fs::path badScript = file("bad.txt", "at 0 shake\nat 1 tap 3\n");
    // The scene name with ../ leads back to an existing scene when joined to the scenes folder, so
    // merely looking for the file would let it through.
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
        // The refusal has to come before any scene is loaded, not after a run has started.
        EXPECT_EQ(r.out.find("scene load"), std::string::npos) << r.out;
    }
}

TEST_F(Runner, AnErrorDuringTheRunNamesTheSceneAndFrame) {
    // At 30 frames a second the tap at 1 s falls due in frame 30.
    const fs::path script = file("ghost.txt", "at 1 tap entity Nobody\n");
    RunResult r = run({"--scene", "fixturemeadow", "--input", script.string(), "--seconds", "3"});
    // The launch itself was valid, hence 1 and not the 2 of a refused launch.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("error in scene fixturemeadow at frame 30: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("no entity 'Nobody'"), std::string::npos) << r.err;
}

TEST_F(Runner, ARunBeyondTheFrameLimitOrOutsideTheFrameRatesIsRefused) {
    // At 30 frames a second 1e20 s is 3e21 frames, beyond any 64-bit count, and 6e17 s is 1.8e19,
    // beyond a signed one. With 1001 s at 1000 frames a second each option is in range, but
    // together they make 1,001,000 frames.
    const std::vector<std::vector<std::string>> cases = {
        {"--seconds", "1e20"},               // was 0 frames and exit 0
        {"--fps", "1e308"},                  // the same
        {"--seconds", "6e17"},               // was a run without end
        {"--seconds", "33334"},              // 1,000,020 frames at 30 a second
        {"--seconds", "1001", "--fps", "1000"},
        {"--fps", "0.5"},
        {"--fps", "1001"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // The conditional takes the whole `||` as its test: a case that sets the seconds must name
        // the frame limit, and one that sets only the rate must name --fps.
        EXPECT_NE(r.err.find(args.size() > 2 || args[0] == "--seconds" ? "1000000 frames" : "--fps"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The limit itself is a run.
    RunResult r = run({"--scene", "emptytest", "--seconds", "1000", "--fps", "1000"});
    // 1000 s at 1000 frames a second is exactly 1,000,000, so the limit is inclusive. The run must
    // also finish within the minute that run() allows.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(Runner, OnlyRegularFilesAreTakenForTheInputTheSaveAndTheConfiguration) {
    // Opening a FIFO for reading waits for a writer, and /dev/zero never ends. The kind of file
    // must therefore be found out before it is read, or the run hangs until timeout stops it.
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder");
    struct NotAFile {
        std::string path, kind;
    };
    const std::vector<NotAFile> paths = {
        {(dir_ / "folder").string(), "a folder"}, {fifo.string(), "a FIFO"}, {"/dev/zero", "a device"}};
    for (const char* option : {"--input", "--save", "--config"}) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(option) + " " + p.path);
            RunResult r = run({option, p.path, "--seconds", "1"});
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_NE(r.err.find(std::string(option) + " '" + p.path + "' is " + p.kind), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "folder")) << "nothing was written into the folder";
}

TEST_F(Runner, ASecondRunOnTheSameSaveIsRefusedBeforeAnythingIsReadOrWritten) {
    const std::string text = R"({"version": 1, "common": {"held": true}})";
    const fs::path save = file("save.json", text);
    const fs::path link = dir_ / "alias.json";
    // A second name for the same file: the lock has to recognise the save behind the link, while
    // the message repeats the path as it was given.
    fs::create_symlink(save, link);
    const auto before = fs::last_write_time(save);
    {
        // This process holds the save as a running runner would.
        zorv::SaveLock held(save.string());
        for (const fs::path& given : {save, link}) {
            SCOPED_TRACE(given.string());
            RunResult r = run({"--save", given.string(), "--seconds", "1"});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE(r.err.find("the save file '" + given.string() + "' is in use by another run"), std::string::npos)
                << r.err;
            EXPECT_EQ(r.out, "") << "nothing was loaded";
        }
        EXPECT_EQ(readFile(save), text);
        EXPECT_EQ(fs::last_write_time(save), before);
    }
    // The lock went with the block above, so the same save is free again, here reached through the
    // link.
    RunResult r = run({"--save", link.string(), "--seconds", "0.5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Writing a new file and renaming it over the given path would put a plain file in the link's
    // place.
    EXPECT_TRUE(fs::is_symlink(link)) << "a linked save keeps its link";
    // The text above has a space after the colon and this does not, so a match shows both that the
    // save was rewritten and that the value already in it was kept.
    EXPECT_NE(readFile(save).find("\"held\":true"), std::string::npos) << readFile(save);
}

TEST_F(Runner, AnUnwritableLogIsReportedAndTheSaveIsStillWritten) {
    struct Case {
        const char* label;
        std::string output;
    };
    // Each write to /dev/full fails for lack of space, while >&- starts the runner with no
    // descriptor 1 at all.
    const std::vector<Case> cases = {
        {"a full disk", ">/dev/full"},
        {"standard output closed", ">&-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path save = dir_ / (std::string(c.label) + ".json");
        RunResult r = run({"--scene", "fixturemeadow", "--save", save.string(), "--seconds", "2"}, c.output);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write the log to standard output"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(the save was written)"), std::string::npos) << r.err;
        // The save holds the session, and no log line landed in it.
        const std::string written = readFile(save);
        // Stops here on an empty save, because parse() throws on empty text.
        ASSERT_FALSE(written.empty());
        const nlohmann::json doc = nlohmann::json::parse(written);
        EXPECT_TRUE(doc["scenes"].contains("fixturemeadow")) << written;
        // With standard output closed, the next file opened can be given descriptor 1, and log
        // lines meant for the output would then land in it.
        EXPECT_EQ(written.find("scene load"), std::string::npos);
    }
}

// A random input script, the same for the same seed: taps, holds, double
// taps, tilts, keys, shakes and beats over `seconds`, within the screen.
std::string randomScript(std::uint32_t seed, double seconds) {
    std::mt19937 rng(seed);
    // The standard fixes the numbers mt19937 gives but not how distributions and shuffle use them,
    // so a seed repeats its script only with the same standard library.
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::ostringstream s;
    s.setf(std::ios::fixed);
    // Fixed notation with three decimals keeps times in plain form, such as 0.317, never with an
    // exponent.
    s.precision(3);
    // Every kind comes once in the first eight commands, in a random order.
    std::vector<int> first = {0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(first.begin(), first.end(), rng);
    double t = 0;
    // Each command comes 0.02 to 0.4 s after the one before, so times strictly rise. Only a
    // command's start is held below `seconds`; the release of a hold may fall after it.
    for (std::size_t i = 0; (t += uniform(0.02, 0.4)) < seconds; ++i) {
        const int x = whole(0, 1024), y = whole(0, 768);
        switch (i < first.size() ? first[i] : whole(0, 7)) {
            case 0: s << "at " << t << " tap " << x << " " << y << "\n"; break;
            case 1: s << "at " << t << " doubletap " << x << " " << y << "\n"; break;
            case 2: {
                const double held = t + uniform(0.1, 1.2);
                s << "at " << t << " press " << x << " " << y << "\n";
                s << "at " << held << " release " << x + whole(-40, 40) << " " << y + whole(-40, 40) << "\n";
                // Time moves on to the release, so no other command falls between a press and its
                // release.
                t = held;
                break;
            }
            case 3: s << "at " << t << " tilt " << whole(-90, 90) << "\n"; break;
            case 4: {
                static const char* const keys[] = {"esc", "pause", "back"};
                s << "at " << t << " key " << keys[whole(0, 2)] << "\n";
                break;
            }
            case 5: s << "at " << t << " shake\n"; break;
            // Takes both 6 and 7, so beats are drawn twice as often as any other kind.
            default: s << "at " << t << " beat " << whole(1, 8) << " " << whole(1, 4) << "\n"; break;
        }
    }
    return s.str();
}

// Under the sanitizer build this is the sanitizer's run of the runner: any
// report it makes ends the run with its report on stderr.
TEST_F(Runner, EverySceneOfTheDataTakesSeededRandomInputCleanly) {
    std::vector<std::string> scenes;
    for (const auto& e : fs::directory_iterator(fs::path(LYRECAST_DATA_DIR) / "scenes"))
        if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
    // A directory is listed in no particular order; sorting gives the scenes a fixed one.
    std::sort(scenes.begin(), scenes.end());
    // Without this a wrong or empty folder would pass, as the loop would have nothing to check.
    ASSERT_GE(scenes.size(), 10u);
    for (const std::string& scene : scenes) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(scene + " seed " + std::to_string(seed));
            // Seed and name length together choose the script: seed 2 on fixturemeadow, 13
            // letters, gives 15838 + 13 = 15851. Scenes whose names are equally long share their
            // scripts.
            const fs::path script = file(scene + std::to_string(seed) + ".txt", randomScript(seed * 7919 + scene.size(), 4));
            const fs::path save = dir_ / (scene + std::to_string(seed) + ".json");
            RunResult r = run({"--scene", scene, "--seconds", "4", "--seed", std::to_string(seed), "--input",
                               script.string(), "--save", save.string()});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // Stricter than the exit code: a run that succeeds but prints a warning fails too.
            EXPECT_EQ(r.err, "");
            EXPECT_NE(r.out.find("scene load " + scene), std::string::npos);
            EXPECT_NE(r.out.find(" input "), std::string::npos) << "the script's input arrived";
        }
    }
}

// The runner writes each frame's lines before the next frame begins: killed
// (SIGKILL: no handler, nothing flushed at exit) long before its run ends, it
// has already written every line of the frames it played, whole. A buffered
// log used to be lost whole.
TEST_F(Runner, AKilledRunHasWrittenTheLinesOfTheFramesItPlayed) {
    const fs::path script = file("tilt.txt", "at 2 tilt 10\n");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // A million frames of the empty scene; the tilt comes in frame 2000.
        ::execl(LYRECAST_BINARY, LYRECAST_BINARY, "--data", LYRECAST_DATA_DIR, "--scene", "emptytest", "--fps", "1000",
                "--seconds", "1000", "--input", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its own copy of the write end; otherwise read() would never report the
    // end of the pipe after the child is gone.
    std::string out;
    char buf[4096];
    bool sawTilt = false;
    for (ssize_t n; !sawTilt && (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        // A signal that interrupts the read is no failure, so the read is tried again; any other
        // error ends the loop.
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
        // Searches all the text so far, since a line may be split between two reads. The newline
        // in the pattern means the line has arrived whole.
        sawTilt = out.find(" tilt 10\n") != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    // What the child wrote before it died stays in the pipe, so it is drained here and the checks
    // below see everything.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(sawTilt) << "the tilt's line came only with the run's end:\n" << out;
    // A runner that held its log back until the end would also show the tilt, but would have
    // exited by itself. The kill then changes nothing, and the status tells the two apart.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before the kill";
    const auto lines = linesOf(out);
    // front() and back() below need text that is not empty.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0.000 scene load emptytest");
    // Checked on the raw text because linesOf() hides a missing last newline.
    EXPECT_EQ(out.back(), '\n') << "only whole lines are written";
    const std::regex format(R"(\d+\.\d{3} [a-z]+ .+)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, format)) << l;
}

}  // namespace
