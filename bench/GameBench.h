// The engine as the benchmarks run it. benchOptions() gives the engine's
// options for a data folder at 30 frames a second; GameEngine is the whole
// game on the project's data: the game's registry with every layer
// registered, an engine whose log keeps no lines (a long run would otherwise
// hold every line it wrote) and the game's scripts on it.
//   bench::GameEngine game;
//   game.registry.addScene(...);    // a benchmark's own scene start, if any,
//                                   // before the first scene loads
//   game.reload("bearbattle", 8);   // an empty save, the scene loaded, 8 s played
//   for (auto _ : state) game.engine.frame();
#pragma once

#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace bench {

inline zorv::EngineOptions benchOptions(const std::string& dataDir) {
    zorv::EngineOptions options;
    options.dataDir = dataDir;
    options.fps = 30;
    return options;
}

struct GameEngine {
    lyrecast::GameRegistry registry;
    zorv::Engine engine{benchOptions(LYRECAST_DATA_DIR)};

    GameEngine() {
        lyrecast::registerGame(registry);
        engine.log().setKeep(false);
        engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // Starts over from an empty save: loads `scene` and plays `seconds` of it.
    void reload(const std::string& scene, double seconds) {
        engine.persistence().reset();
        engine.loadScene(scene);
        engine.runFor(seconds);
    }
};

}  // namespace bench
