// The headless runner: plays one scene for a given game time, fed by an input
// script, and prints the engine's event log on standard output.
//
// Exit codes: 0 the run ended; 1 the game raised an error it did not catch
// ("error in scene <name> at frame <n>: <message>" on stderr); 2 bad input
// (options, unknown scene, input script, save or configuration file).
//
// Walker arrivals are not written to the log by the engine; the runner hooks
// the onArrivedAt slot of every walker a scene has when it loads and writes
// "<entity> arrived <node>" on the channel "walker". Its hook goes in before
// the game's own code runs, so game code hooking the slot keeps it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Audio.h"
#include "DataIndex.h"
#include "Engine.h"
#include "Errors.h"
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

constexpr const char* kDefaultScene = "fixturemeadow";

const char* const kUsage =
    "usage: lyrecast [--data DIR] [--save FILE] [--config FILE] [--scene NAME]\n"
    "                [--input FILE] [--seconds S] [--fps N] [--seed N] [--platform NAME]\n"
    "\n"
    "Plays a scene headless and prints one line per event:\n"
    "  <game time> <channel> <text>\n"
    "  --data DIR       data folder (default: data)\n"
    "  --save FILE      save file, read at the start and written at the end\n"
    "  --config FILE    configuration file\n"
    "  --scene NAME     scene to load (default: fixturemeadow)\n"
    "  --input FILE     input script: one 'at T <command>' a line\n"
    "  --seconds S      game time to run (default 10)\n"
    "  --fps N          frames a second of game time (default 30)\n"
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
            if (o.engine.fps <= 0) throw UsageError("--fps must be positive");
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
    return o;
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

int run(const Options& options) {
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
        engine->log().setSink(&std::cout);
        if (!engine->dataIndex().hasScene(options.scene))
            throw zorv::DataError("unknown scene '" + options.scene + "' (not in " + engine->dataIndex().dataDir() + ")");
    } catch (const zorv::GameError& e) {
        std::cout.flush();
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
        engine->runFor(options.seconds);
    } catch (const zorv::GameError& e) {
        std::cout.flush();
        const std::string scene = engine->sceneName().empty() ? options.scene : engine->sceneName();
        std::cerr << "error in scene " << scene << " at frame " << engine->frameNumber() << ": " << e.what() << '\n';
        return 1;
    }

    if (!options.engine.savePath.empty()) {
        try {
            engine->persistence().save();
        } catch (const zorv::GameError& e) {
            std::cout.flush();
            std::cerr << "lyrecast: " << e.what() << '\n';
            return 1;
        }
    }
    std::cout.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    return run(options);
}
