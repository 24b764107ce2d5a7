// Two fixture scenes (the meadow and the cabin) on a real engine with the
// game's runtime; each scene's start hands its runtime to the rig.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::scenetest {

struct ScenePairRig : ::testing::Test {
    GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    Runtime* rt = nullptr;
    // Run inside each scene's start, after the rig took the runtime.
    std::function<void(Runtime&)> onStart;

    void SetUp() override {
        for (const char* name : {"fixturemeadow", "fixturecabin"}) {
            registry.replaceScene(name, [this](Runtime& runtime) {
                rt = &runtime;
                if (onStart) onStart(runtime);
            });
        }
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = 10;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(makeScriptFactory(registry));
    }

    Runtime& load(const std::string& scene) {
        engine->loadScene(scene);
        return *rt;
    }
    // Switches scene through the engine's request (applied at the end of a frame).
    Runtime& switchTo(const std::string& scene) {
        engine->switchScene(scene);
        engine->frame();
        EXPECT_EQ(engine->sceneName(), scene);
        return *rt;
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Persistence& save() { return engine->persistence(); }
};

}  // namespace lyrecast::scenetest
