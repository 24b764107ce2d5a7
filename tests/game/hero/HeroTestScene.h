// A fixture scene for the hero's objects: an engine on the game's data folder
// whose runtime for the scene "fixturemeadow" is kept for the test, built
// with a registry of the packages under test only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace herotest {

struct HeroScene : ::testing::Test {
    static constexpr const char* kScene = "fixturemeadow";
    static constexpr double kFps = 10;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;
    // Runs at every start of the fixture scene, after the runtime is kept.
    std::function<void(lyrecast::Runtime&)> onSceneStart;

    void makeEngine() {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        registry.replaceScene(kScene, [this](lyrecast::Runtime& r) {
            rt = &r;
            if (onSceneStart) onSceneStart(r);
        });
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    // Loads (or reloads) the fixture scene and returns its runtime.
    lyrecast::Runtime& load() {
        if (!engine) makeEngine();
        rt = nullptr;
        engine->loadScene(kScene);
        EXPECT_NE(rt, nullptr);
        return *rt;
    }
    zorv::Scene& scene() { return *engine->scene(); }
    // Runs whole frames for about the seconds given.
    void run(double seconds) { engine->runFor(seconds); }
};

}  // namespace herotest
