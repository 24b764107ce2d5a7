/*
 * Turns a seed into a timeline of random gestures, plays it through a runner process and names how
 * that process ended. generateScript draws everything from one generator, so the order of the
 * draws is part of the result: adding, dropping or moving one changes what an old seed gives.
 * combinations lists what can be played; playAll then takes each run through startRun, waitpid,
 * finishedRun and judge in turn. startRun, runnerArguments and repeatCommand share the file names
 * inside a run's folder, so those must change together.
 */
#include "RandomPlay.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/DataIndex.h"
#include "engine/Random.h"

namespace randomplay {

namespace {

// Writes the lines of one script, each "at T <command>", times never going back.
class ScriptWriter {
public:
    // The order of the times is not checked here; each gesture has to write its own lines in
    // order. Rounding to milliseconds keeps them apart, since the smallest step a gesture takes
    // between two lines is 0.04 s.
    void line(double t, const std::string& command) {
        char at[32];
        std::snprintf(at, sizeof at, "at %.3f ", t);
        out_ << at << command << '\n';
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

std::string point(double x, double y) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f %.0f", x, y);
    return buf;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The gestures, each a row: its weight and how it is written from time t;
// it returns when the hand is free again.
struct Hand {
    zorv::Random& random;
    ScriptWriter& out;
    Screen screen;

    // The upper bound is one less than the size because point() rounds to whole numbers: on a
    // screen 1024 wide the largest x is 1023, where a draw of 1023.6 would have come out as 1024.
    std::string anywhere() const {
        return point(random.randFloat(0, screen.width - 1), random.randFloat(0, screen.height - 1));
    }
};

using Gesture = double (*)(Hand&, double t);

double tap(Hand& h, double t) {
    h.out.line(t, "tap " + h.anywhere());
    return t + 0.05;
}

double doubleTap(Hand& h, double t) {
    h.out.line(t, "doubletap " + h.anywhere());
    return t + 0.2;
}

double hold(Hand& h, double t) {
    // The point is drawn once and used for both lines, so the finger lifts exactly where it went
    // down.
    const std::string at = h.anywhere();
    const double end = t + h.random.randFloat(0.2, 4.0);
    h.out.line(t, "press " + at);
    h.out.line(end, "release " + at);
    return end;
}

// A held press with a second finger pressed and lifted while it is down.
double holdWithSecondFinger(Hand& h, double t) {
    const std::string first = h.anywhere(), second = h.anywhere();
    const double end = t + h.random.randFloat(0.4, 4.0);
    // The second finger goes down in the first half of the hold and lifts at least 0.05 s before
    // its end. In the shortest hold, 0.4 s, it is down at most 0.2 s in, which still leaves 0.25 s
    // to 0.35 s for lifting, so the range of `up` is never empty.
    const double down = t + h.random.randFloat(0.05, (end - t) / 2);
    const double up = h.random.randFloat(down + 0.05, end - 0.05);
    h.out.line(t, "press " + first);
    h.out.line(down, "press " + second + " finger 1");
    h.out.line(up, "release " + second + " finger 1");
    h.out.line(end, "release " + first);
    return end;
}

double drag(Hand& h, double t) {
    std::string at = h.anywhere();
    h.out.line(t, "press " + at);
    const long long moves = h.random.randInt(2, 8);
    for (long long k = 0; k < moves; ++k) {
        t += h.random.randFloat(0.04, 0.3);
        at = h.anywhere();
        h.out.line(t, "move " + at);
    }
    // `at` still holds the point of the last move, so the release adds no jump of its own.
    t += h.random.randFloat(0.04, 0.3);
    h.out.line(t, "release " + at);
    return t;
}

double pinch(Hand& h, double t) {
    const double from = h.random.randFloat(40, 500), to = h.random.randFloat(40, 500);
    const double over = h.random.randFloat(0.2, 1.5);
    h.out.line(t, "pinch " + h.anywhere() + " from " + number(from) + " to " + number(to) + " over " + number(over));
    // One script line stands for the whole pinch, so its duration has to be added here or the next
    // gesture would start in the middle of it.
    return t + over + 0.1;
}

double tilt(Hand& h, double t) {
    static constexpr double kRightAngles[] = {0, 90, 180, 270};
    const long long pick = h.random.randInt(0, 5);
    // Picks 0 to 3 index the table, while 4 and 5 give a free angle, so right angles come up more
    // often than a plain draw would give them.
    const double degrees = pick < 4 ? kRightAngles[pick] : h.random.randFloat(0, 360);
    h.out.line(t, "tilt " + number(degrees));
    return t;
}

double shake(Hand& h, double t) {
    h.out.line(t, "shake");
    return t;
}

double key(Hand& h, double t) {
    static constexpr const char* kKeys[] = {"esc", "pause", "back"};
    h.out.line(t, std::string("key ") + kKeys[h.random.randInt(0, 2)]);
    return t;
}

struct GestureRow {
    int weight;
    Gesture write;
};

// Taps lead (they walk the hero and answer the game), the rest come now and then.
constexpr GestureRow kGestures[] = {
    {30, tap}, {10, doubleTap}, {8, hold}, {5, holdWithSecondFinger}, {8, drag},
    {5, pinch}, {6, tilt},      {3, shake}, {5, key},
};

// Weighted choice: a number below the sum of the weights (80) is walked down the table, each row
// taking its weight off. A pick of 35 passes tap (35 - 30 = 5) and lands in doubleTap, as 5 < 10.
// Changing a weight or the order of the rows changes the script of every seed.
Gesture pickGesture(zorv::Random& random) {
    int total = 0;
    for (const GestureRow& g : kGestures) total += g.weight;
    long long pick = random.randInt(0, total - 1);
    for (const GestureRow& g : kGestures) {
        if (pick < g.weight) return g.write;
        pick -= g.weight;
    }
    return tap;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Inside single quotes the shell gives no character a meaning but the quote itself, which is
// written by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string generateScript(std::uint64_t seed, double seconds, Screen screen) {
    zorv::Random random(seed);
    ScriptWriter out;
    Hand hand{random, out, screen};
    double t = random.randFloat(0.1, 1.0);
    // The limit is tested only before a gesture starts, so the last one may write lines past
    // `seconds`: a hold begun at 59.9 of 60 can release as late as 63.9.
    while (t < seconds) {
        t = pickGesture(random)(hand, t);
        t += random.randFloat(0.05, 1.5);
    }
    return out.text();
}

std::vector<Combination> combinations(const std::string& dataDir) {
    namespace fs = std::filesystem;
    // The first element is the empty combination, a scene with no save; the sort below starts
    // after it to keep it in front.
    std::vector<Combination> files{{}};
    std::error_code ec;
    // The folders of data/saves/ too (the main road's legs), each file named
    // by its path under data/saves/.
    const fs::path saves = fs::path(dataDir) / "saves";
    // With the error code given, a missing saves folder yields no entries instead of throwing, and
    // each scene is then listed once, without a save.
    for (const auto& entry : fs::recursive_directory_iterator(saves, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // Parsing without exceptions gives a discarded value for bad JSON. That is no object, so
        // such a file is listed as a configuration file.
        const nlohmann::json doc = nlohmann::json::parse(readText(entry.path()), nullptr, false);
        files.push_back({"", entry.path().lexically_relative(saves).generic_string(),
                         !(doc.is_object() && doc.contains("version"))});
    }
    std::sort(files.begin() + 1, files.end(), [](const Combination& a, const Combination& b) { return a.save < b.save; });
    std::vector<Combination> all;
    for (const std::string& scene : zorv::DataIndex(dataDir).scenes())
        for (Combination c : files) {
            c.scene = scene;
            all.push_back(c);
        }
    return all;
}

// The order of the tests matters. A sanitizer report wins over whatever exit or signal follows it,
// and the time-out is looked at before the signal because playAll ends a hung run with SIGKILL,
// which would otherwise read as a crash.
Judgement judge(const RunOutcome& o) {
    const std::string& err = o.stderrText;
    // A sanitizer names itself in its report ("ERROR: AddressSanitizer", "runtime error:").
    if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos)
        return {Verdict::Sanitizer, "a sanitizer report"};
    if (o.timedOut) return {Verdict::Hang, "a hang (still running at the wall-time limit)"};
    if (o.signal != 0)
        return {Verdict::Crash, "a crash (signal " + std::to_string(o.signal) + ", " + strsignal(o.signal) + ")"};
    if (o.exitCode == 0) return {Verdict::Pass, "passed"};
    const std::size_t at = err.find("error in scene ");
    if (o.exitCode == 1 && at != std::string::npos) {
        const std::size_t end = err.find('\n', at);
        // Only the line holding the message is quoted; when no line break follows, `end` is npos
        // and substr takes the rest.
        return {Verdict::GameError, "a game error: " + err.substr(at, end == std::string::npos ? end : end - at)};
    }
    const std::string first = err.substr(0, err.find('\n'));
    if (o.exitCode == 2) return {Verdict::Refused, "refused as bad input (exit 2): " + first};
    return {Verdict::Failed, "failed (exit " + std::to_string(o.exitCode) + "): " + first};
}

std::vector<std::string> runnerArguments(const Player& player, const RunSpec& spec, const std::string& dir) {
    const Combination& c = spec.combination;
    std::vector<std::string> args{player.runner, "--data", player.dataDir, "--scene", c.scene};
    // A configuration file is passed from the data folder itself, a save as the copy in `dir`, and
    // with neither the runner gets no such option.
    if (c.config) args.insert(args.end(), {"--config", player.dataDir + "/saves/" + c.save});
    else if (!c.save.empty()) args.insert(args.end(), {"--save", dir + "/save.json"});
    args.insert(args.end(), {"--seed", std::to_string(spec.seed), "--seconds", number(spec.seconds), "--input",
                             dir + "/input.txt"});
    return args;
}

int startRun(const Player& player, const RunSpec& spec, const std::string& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    std::ofstream(dir + "/input.txt", std::ios::binary) << generateScript(spec.seed, spec.seconds);
    // Two copies are made because the run plays on save.json; save.orig.json stays as it was, so
    // repeatCommand can restore the starting state.
    if (!spec.combination.save.empty() && !spec.combination.config) {
        const fs::path prepared = fs::path(player.dataDir) / "saves" / spec.combination.save;
        fs::copy_file(prepared, dir + "/save.orig.json", fs::copy_options::overwrite_existing);
        fs::copy_file(prepared, dir + "/save.json", fs::copy_options::overwrite_existing);
    }
    const std::vector<std::string> args = runnerArguments(player, spec, dir);
    const std::string logPath = dir + "/log.txt", errPath = dir + "/stderr.txt";
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("cannot start the runner: ") + std::strerror(errno));
    // From here on only the child runs. It must leave through execv or _exit, or a second copy of
    // the caller would carry on.
    if (pid != 0) return pid;
    // The child: its log and stderr to files, then the runner.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log < 0 || err < 0) ::_exit(127);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Stderr already points at stderr.txt here, so this message ends up in the verdict: judge
    // quotes the first line of that file, after "failed (exit 127)".
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
}

// A status that is neither an exit nor a signal leaves exitCode at -1, which judge does not take
// for a pass. timedOut is not set here, since the status cannot show it; playAll fills it in.
RunOutcome finishedRun(int status, const std::string& dir) {
    RunOutcome o;
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    o.stderrText = readText(dir + "/stderr.txt");
    return o;
}

std::string repeatCommand(const Player& player, const RunSpec& spec, const std::string& dir) {
    std::string cmd;
    if (!spec.combination.save.empty() && !spec.combination.config)
        cmd = "cp " + shellQuoted(dir + "/save.orig.json") + " " + shellQuoted(dir + "/save.json") + " && ";
    bool first = true;
    for (const std::string& a : runnerArguments(player, spec, dir)) {
        cmd += (first ? "" : " ") + shellQuoted(a);
        first = false;
    }
    return cmd;
}

void playAll(const Player& player, const std::vector<RunSpec>& runs, int jobs, const std::string& workDir,
             const std::function<void(const RunResult&)>& report) {
    using Clock = std::chrono::steady_clock;
    // A started child that has not been reaped yet. `run` is the index into `runs` and also the
    // name of the run's folder.
    struct Running {
        pid_t pid;
        std::size_t run;
        Clock::time_point deadline;
        bool killed = false;
    };
    std::vector<Running> running;
    std::size_t next = 0;
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(player.wallLimit));
    while (next < runs.size() || !running.empty()) {
        // At least one job is allowed even when `jobs` is zero or negative; otherwise nothing
        // would start and the outer loop would never end.
        while (next < runs.size() && static_cast<int>(running.size()) < std::max(jobs, 1)) {
            const std::string dir = workDir + "/" + std::to_string(next);
            running.push_back({startRun(player, runs[next], dir), next, Clock::now() + limit});
            ++next;
        }
        // Only our own children are waited for (by process id), so a caller's other children are left alone.
        int status = 0;
        // waitpid with WNOHANG returns 0 for a child still running. The search stops at the first
        // one that has ended, so `status` belongs to the child `it` points at.
        auto it = std::find_if(running.begin(), running.end(),
                               [&status](const Running& r) { return ::waitpid(r.pid, &status, WNOHANG) == r.pid; });
        if (it == running.end()) {
            const Clock::time_point now = Clock::now();
            // A killed child stays in the list until waitpid reaps it on a later pass, and the
            // flag keeps it from being killed twice. A pid in the list has not been reaped, so the
            // system cannot have given it to another process. A wallLimit of 0 turns the limit
            // off.
            for (Running& r : running)
                if (!r.killed && player.wallLimit > 0 && now >= r.deadline) {
                    ::kill(r.pid, SIGKILL);
                    r.killed = true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Everything needed from `it` is read before the erase below, which invalidates it.
        RunResult result{runs[it->run], {}, workDir + "/" + std::to_string(it->run)};
        RunOutcome outcome = finishedRun(status, result.dir);
        outcome.timedOut = it->killed;
        result.judgement = judge(outcome);
        running.erase(it);
        if (result.judgement.verdict == Verdict::Pass) {
            // A failure to remove the folder is ignored, so it cannot turn a passed run into an
            // error.
            std::error_code ec;
            std::filesystem::remove_all(result.dir, ec);
        }
        report(result);
    }
}

}  // namespace randomplay
