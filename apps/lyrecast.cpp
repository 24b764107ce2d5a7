// The headless runner: plays one scene for a given game time, fed by an input
// script, and prints the engine's event log on standard output, each frame's
// lines before the next frame begins (a run that crashes keeps its log up to
// the frame it crashed in).
//
// Exit codes: 0 the run ended; 1 the game raised an error it did not catch
// ("error in scene <name> at frame <n>: <message>" on stderr), or any other
// error (never an abort), or the log could not be written to standard output
// (the save is still written); 2 bad input (options, unknown scene, input
// script, save or configuration file, a save in use by another run).
//
// Bounds: --fps lies between kMinFps and kMaxFps, a run takes at most
// zorv::kMaxRunFrames frames, and --input, --save and --config name regular
// files (the save and configuration may be missing). The save is locked for
// the whole run (zorv::SaveLock) before anything is read or written.
//
// Walker arrivals are not written to the log by the engine; the runner hooks
// the onArrivedAt slot of every walker a scene has when it loads and writes
// "<entity> arrived <node>" on the channel "walker". Its hook goes in before
// the game's own code runs, so game code hooking the slot keeps it.
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Audio.h"
#include "DataIndex.h"
#include "Engine.h"
#include "Errors.h"
#include "Files.h"
#include "Input.h"
#include "InputScript.h"
#include "Persistence.h"
#include "Scene.h"
#include "Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

constexpr const char* kDefaultScene = "quickstart";
constexpr double kMinFps = 1;
constexpr double kMaxFps = 1000;

const char* const kUsage =
    "usage: lyrecast [--data DIR] [--save FILE] [--config FILE] [--scene NAME]\n"
    "                [--input FILE] [--seconds S] [--fps N] [--seed N] [--platform NAME]\n"
    "\n"
    "Plays a scene headless and prints one line per event:\n"
    "  <game time> <channel> <text>\n"
    "  --data DIR       data folder (default: data)\n"
    "  --save FILE      save file, read at the start and written at the end\n"
    "  --config FILE    configuration file\n"
    "  --scene NAME     scene to load (default: quickstart)\n"
    "  --input FILE     input script: one 'at T <command>' a line\n"
    "  --seconds S      game time to run (default 10; at most 1000000 frames)\n"
    "  --fps N          frames a second of game time, 1 to 1000 (default 30)\n"
    "  --seed N         seed of the random numbers (default 1)\n"
    "  --platform NAME  device profile (default: PC)\n";

struct Options {
    zorv::EngineOptions engine;
    std::string scene = kDefaultScene;
    std::string input;
    double seconds = 10;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

double parseNumber(const std::string& option, const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        throw UsageError(option + " takes a number, not '" + text + "'");
    return v;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + a + "'");
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--data") {
            o.engine.dataDir = v;
        } else if (a == "--save") {
            o.engine.savePath = v;
        } else if (a == "--config") {
            o.engine.configPath = v;
        } else if (a == "--scene") {
            o.scene = v;
        } else if (a == "--input") {
            o.input = v;
        } else if (a == "--platform") {
            o.engine.platform = v;
        } else if (a == "--seconds") {
            o.seconds = parseNumber(a, v);
            if (o.seconds < 0) throw UsageError("--seconds must not be negative");
        } else if (a == "--fps") {
            o.engine.fps = parseNumber(a, v);
            if (o.engine.fps < kMinFps || o.engine.fps > kMaxFps)
                throw UsageError("--fps must lie between 1 and 1000, not " + v);
        } else if (a == "--seed") {
            std::uint64_t seed = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (ec != std::errc() || end != v.data() + v.size())
                throw UsageError("--seed takes a whole number from 0, not '" + v + "'");
            o.engine.seed = seed;
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    if (!zorv::framesToRun(o.seconds, 1.0 / o.engine.fps))
        throw UsageError("a run of " + std::to_string(o.seconds) + " s at " + std::to_string(o.engine.fps) +
                         " frames a second takes more than " + std::to_string(zorv::kMaxRunFrames) + " frames");
    return o;
}

// Standard output without the C++ stream's silence: every failed write is
// kept (with its errno), later lines are dropped, and the run goes on. The
// runner flushes it after every frame; a flush with nothing buffered writes
// nothing.
class LogOutput : public std::streambuf {
public:
    LogOutput() { setp(buf_, buf_ + sizeof buf_); }
    ~LogOutput() override { flush(); }
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    // Writes what is buffered; false once any write failed.
    bool flush() {
        const char* p = pbase();
        while (error_ == 0 && p < pptr()) {
            const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            p += n;
        }
        setp(buf_, buf_ + sizeof buf_);
        return error_ == 0;
    }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        flush();
        return 0;
    }

private:
    char buf_[1 << 15];
    int error_ = 0;
};

// A closed standard stream would hand its number to the next file opened (a
// lock or a temporary save file would then receive the log). Each closed one
// is held by /dev/null: read-only for standard output, so that writing the
// log fails and is reported rather than lost.
void holdClosedStandardStreams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// Refuses a path given for a file that is there but is not a regular file
// (a folder, a FIFO, a device); `mayBeMissing` for files made or defaulted.
void checkRegularFile(const char* option, const std::string& path, bool mayBeMissing) {
    if (path.empty()) return;
    const zorv::PathKind kind = zorv::pathKind(path);
    if (kind == zorv::PathKind::Regular || (mayBeMissing && kind == zorv::PathKind::Missing)) return;
    if (kind == zorv::PathKind::Missing) throw zorv::DataError(std::string(option) + " '" + path + "': no such file");
    throw zorv::DataError(std::string(option) + " '" + path + "' is " + zorv::describePath(path) +
                          ", not a regular file");
}

// Writes every arrival of the scene's walkers to the log (see the top of the file).
void logWalkerArrivals(zorv::Engine& engine, zorv::Scene& scene) {
    for (zorv::Entity* e : scene.entities()) {
        auto* walker = dynamic_cast<zorv::Walker*>(e);
        if (!walker) continue;
        zorv::EventLog* log = &engine.log();
        const std::string name = walker->name();
        walker->onArrivedAt = lyrecast::hookFunction(
            walker->onArrivedAt,
            zorv::Fn<void(int, int)>([log, name](int node, int) { log->write("walker", name + " arrived " + std::to_string(node)); }));
    }
}

int run(const Options& options, LogOutput& output) {
    std::ostream out(&output);
    // Bad files and a save in use stop the run before anything is read or written.
    std::optional<zorv::SaveLock> lock;
    try {
        checkRegularFile("--input", options.input, false);
        checkRegularFile("--save", options.engine.savePath, true);
        checkRegularFile("--config", options.engine.configPath, true);
        if (!options.engine.savePath.empty()) lock.emplace(options.engine.savePath);
    } catch (const zorv::GameError& e) {
        std::cerr << "lyrecast: " << e.what() << '\n';
        return 2;
    }

    // The registry is read by the scripts of every scene, so it outlives the engine.
    lyrecast::GameRegistry registry;
    lyrecast::registerGame(registry);

    std::unique_ptr<zorv::Engine> engine;
    std::optional<zorv::InputScript> script;
    try {
        // The input script is read first, so that a bad one stops the run
        // before anything is loaded or saved.
        if (!options.input.empty()) script = zorv::InputScript::load(options.input);
        engine = std::make_unique<zorv::Engine>(options.engine);
        engine->log().setKeep(false);
        engine->log().setSink(&out);
        if (!engine->dataIndex().hasScene(options.scene))
            throw zorv::DataError("unknown scene '" + options.scene + "' (not in " + engine->dataIndex().dataDir() + ")");
    } catch (const zorv::GameError& e) {
        out.flush();
        std::cerr << "lyrecast: " << e.what() << '\n';
        return 2;
    }

    zorv::ScriptFactory game = lyrecast::makeScriptFactory(registry);
    engine->setScriptFactory([game](zorv::Engine& eng, zorv::Scene& scene) {
        logWalkerArrivals(eng, scene);
        return game(eng, scene);
    });

    try {
        engine->loadScene(options.scene);
        if (script) script->schedule(*engine);
        // Each frame's lines go out before the next frame begins (one write
        // for a frame that has lines, none for one without), so a run that
        // crashes keeps its log up to the frame it crashed in.
        engine->runFor(options.seconds, [&out] { out.flush(); });
    } catch (const std::exception& e) {
        out.flush();
        const std::string scene = engine->sceneName().empty() ? options.scene : engine->sceneName();
        std::cerr << "error in scene " << scene << " at frame " << engine->frameNumber() << ": " << e.what() << '\n';
        return 1;
    }

    int code = 0;
    if (!options.engine.savePath.empty()) {
        try {
            engine->persistence().save();
        } catch (const std::exception& e) {
            std::cerr << "lyrecast: " << e.what() << '\n';
            code = 1;
        }
    }
    out.flush();
    if (!output.flush()) {
        std::cerr << "lyrecast: cannot write the log to standard output: " << std::strerror(output.error())
                  << (options.engine.savePath.empty() || code != 0 ? "" : " (the save was written)") << '\n';
        code = 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    holdClosedStandardStreams();
    // A reader that went away makes writing the log fail (reported), not kill the run.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Options options;
        try {
            options = parseOptions(argc, argv);
        } catch (const UsageError& e) {
            std::cerr << "lyrecast: " << e.what() << '\n' << kUsage;
            return 2;
        }
        if (options.help) {
            std::cout << kUsage;
            return 0;
        }
        LogOutput output;
        return run(options, output);
    } catch (const std::exception& e) {
        std::cerr << "lyrecast: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "lyrecast: an unknown error\n";
        return 1;
    }
}
