// A scene as the game plays it: every package of the game registered, an
// engine at 30 frames a second over the data folder, touch helpers in world
// coordinates and readers of the log. The fixture rigs derive from it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace scenerig {

struct SceneRig : ::testing::Test {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void SetUp() override {
        lyrecast::registerGame(registry);
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }

    // A new launch: a fresh engine over the same registry, on the platform and
    // configuration file given.
    void relaunch(const std::string& platform = "PC", const std::string& config = "") {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = platform;
        options.configPath = config;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Vector3 at(const std::string& entity) { return scene().get(entity).worldPosition(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }

    // A tap (press, one frame, release, one frame) at a world point; a double tap
    // is two, and one more frame for the walk it asks for to set off.
    void tap(const zorv::Vector3& world) {
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(world));
        engine->frame();
        in.release(0, in.worldToScreen(world));
        engine->frame();
    }
    void doubleTap(const zorv::Vector3& world) {
        tap(world);
        tap(world);
        engine->frame();
    }

    std::vector<std::string> logTexts(const std::string& channel, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    std::vector<double> logTimes(const std::string& channel, const std::string& prefix) {
        std::vector<double> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.time);
        return out;
    }
    int stories(const std::string& dialog) {
        return static_cast<int>(logTexts("log", "Starting story: " + dialog).size());
    }
};

}  // namespace scenerig
