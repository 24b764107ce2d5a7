// lyrecast_monkey: random play over every scene and prepared save
// (RandomPlay.h says what a run is and how it is judged).
//
//   lyrecast_monkey [--runner PATH] [--data DIR] [--seconds S] [--seeds N] [--first-seed N]
//                   [--scene NAME] [--save FILE|none] [--shard K/N] [--jobs J]
//                   [--wall-limit S] [--work DIR] [--print-script]
//
// The runs are every combination (scene, save) of the data folder, or the
// ones --scene and --save pick, each with the seeds first-seed ..
// first-seed+N-1. --shard K/N keeps the runs whose number is K modulo N (from
// 0), so N processes play the whole sweep between them. Each failing run is
// printed with its scene, save, seed and length, the command that repeats it
// (this program and the runner), its folder (kept), its stderr and its script.
// The last line gives the runs, the game hours played and the failures.
// Exit: 0 when every run passed, 1 when any failed, 2 for bad options.
// --print-script prints the script of --first-seed and --seconds and plays nothing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RandomPlay.h"

namespace {

struct Options {
    randomplay::Player player;
    double seconds = 60;
    std::uint64_t seeds = 1, firstSeed = 1;
    std::string scene, save;  // save: a file name of data/saves, "none" for no save
    long long shard = 0, shards = 1;
    int jobs = 1;
    double wallLimit = -1;  // default: 120 s and the run's game time
    std::string work;
    bool printScript = false;
};

long long wholeNumber(const std::string& option, const std::string& v, long long low) {
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != v.size() || v.empty() || n < low)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + ", not '" + v + "'");
    return n;
}

double positiveNumber(const std::string& option, const std::string& v) {
    std::size_t used = 0;
    double d = 0;
    try {
        d = std::stod(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != v.size() || v.empty() || !(d > 0)) throw std::invalid_argument(option + " takes a positive number, not '" + v + "'");
    return d;
}

// The runner beside this program.
std::string runnerBeside(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = argv0;
    return (self.parent_path() / "lyrecast").string();
}

Options parseOptions(int argc, char** argv) {
    Options o;
    o.player.runner = runnerBeside(argv[0]);
    o.player.dataDir = "data";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--print-script") {
            o.printScript = true;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument("unknown option or missing value: '" + a + "'");
        const std::string v = argv[++i];
        if (a == "--runner") o.player.runner = v;
        else if (a == "--data") o.player.dataDir = v;
        else if (a == "--seconds") o.seconds = positiveNumber(a, v);
        else if (a == "--seeds") o.seeds = static_cast<std::uint64_t>(wholeNumber(a, v, 1));
        else if (a == "--first-seed") o.firstSeed = static_cast<std::uint64_t>(wholeNumber(a, v, 0));
        else if (a == "--scene") o.scene = v;
        else if (a == "--save") o.save = v;
        else if (a == "--jobs") o.jobs = static_cast<int>(wholeNumber(a, v, 1));
        else if (a == "--wall-limit") o.wallLimit = positiveNumber(a, v);
        else if (a == "--work") o.work = v;
        else if (a == "--shard") {
            const std::size_t slash = v.find('/');
            if (slash == std::string::npos) throw std::invalid_argument("--shard takes K/N, not '" + v + "'");
            o.shards = wholeNumber(a, v.substr(slash + 1), 1);
            o.shard = wholeNumber(a, v.substr(0, slash), 0);
            if (o.shard >= o.shards) throw std::invalid_argument("--shard K/N needs K below N, not '" + v + "'");
        } else throw std::invalid_argument("unknown option '" + a + "'");
    }
    o.player.dataDir = std::filesystem::absolute(o.player.dataDir).string();
    o.player.wallLimit = o.wallLimit > 0 ? o.wallLimit : 120 + o.seconds;
    return o;
}

std::string saveName(const randomplay::Combination& c) {
    return c.save.empty() ? "no save" : (c.config ? "configuration " : "save ") + c.save;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first `count` lines of a text from `at`.
std::string linesFrom(const std::string& text, std::size_t at, int count) {
    std::size_t end = at;
    while (end < text.size() && count > 0)
        if (text[end++] == '\n') --count;
    return text.substr(at, end - at);
}

// The last `count` lines of a text.
std::string lastLines(const std::string& text, int count) {
    std::size_t at = text.size();
    if (at > 0 && text[at - 1] == '\n') --at;
    while (at > 0 && count > 0)
        if (text[--at] == '\n') --count;
    return text.substr(at == 0 ? 0 : at + 1);
}

// What of a run's stderr to print: a sanitizer's report from its first line
// (what it found and where), else the last lines.
std::string stderrExcerpt(const std::string& text) {
    for (const char* mark : {"ERROR: ", "runtime error:"}) {
        std::size_t at = text.find(mark);
        if (at == std::string::npos) continue;
        at = text.rfind('\n', at);
        return linesFrom(text, at == std::string::npos ? 0 : at + 1, 40);
    }
    return lastLines(text, 30);
}

void printFailure(const Options& o, const char* self, const randomplay::RunResult& r) {
    const randomplay::RunSpec& s = r.spec;
    std::ostringstream out;
    out << "FAIL scene " << s.combination.scene << ", " << saveName(s.combination) << ", seed " << s.seed << ", "
        << o.seconds << " s: " << r.judgement.what << '\n'
        << "  again:  " << self << " --runner '" << o.player.runner << "' --data '" << o.player.dataDir << "' --scene "
        << s.combination.scene << " --save " << (s.combination.save.empty() ? "none" : s.combination.save)
        << " --first-seed " << s.seed << " --seconds " << o.seconds << '\n'
        << "  runner: " << randomplay::repeatCommand(o.player, s, r.dir) << '\n'
        << "  kept in " << r.dir << " (input.txt, log.txt, stderr.txt)\n"
        << "  stderr:\n" << stderrExcerpt(readText(r.dir + "/stderr.txt")) << '\n'
        << "  script:\n" << readText(r.dir + "/input.txt") << "  (end of script)\n";
    std::cout << out.str() << std::flush;
}

std::vector<randomplay::RunSpec> plan(const Options& o) {
    std::vector<randomplay::RunSpec> runs;
    long long n = 0;
    for (const randomplay::Combination& c : randomplay::combinations(o.player.dataDir)) {
        if (!o.scene.empty() && c.scene != o.scene) continue;
        if (!o.save.empty() && c.save != (o.save == "none" ? "" : o.save)) continue;
        for (std::uint64_t k = 0; k < o.seeds; ++k, ++n)
            if (n % o.shards == o.shard) runs.push_back({c, o.firstSeed + k, o.seconds});
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = parseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "lyrecast_monkey: " << e.what() << '\n';
        return 2;
    }
    if (o.printScript) {
        std::cout << randomplay::generateScript(o.firstSeed, o.seconds);
        return 0;
    }
    const std::vector<randomplay::RunSpec> runs = plan(o);
    if (runs.empty()) {
        std::cerr << "lyrecast_monkey: no run matches (scene '" << o.scene << "', save '" << o.save << "' in "
                  << o.player.dataDir << ")\n";
        return 2;
    }
    const bool ownWork = o.work.empty();
    if (ownWork) {
        std::string pattern = (std::filesystem::temp_directory_path() / "lyrecast-monkey-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "lyrecast_monkey: cannot make a work folder in " << pattern << '\n';
            return 2;
        }
        o.work = pattern;
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t failures = 0;
    randomplay::playAll(o.player, runs, o.jobs, o.work, [&](const randomplay::RunResult& r) {
        if (r.judgement.verdict == randomplay::Verdict::Pass) return;
        ++failures;
        printFailure(o, argv[0], r);
    });
    if (failures == 0 && ownWork) {
        std::error_code ec;
        std::filesystem::remove_all(o.work, ec);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("random play: %zu runs of %g s, %.2f game hours, %zu failures, %.1f s of wall time\n", runs.size(),
                o.seconds, runs.size() * o.seconds / 3600.0, failures, wall);
    return failures == 0 ? 0 : 1;
}
