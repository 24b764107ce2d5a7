// A fixture for the hero at rest and defeated: a copy of the game's data
// folder in a test folder of its own, with small scenes under the names the
// defeat routing switches to ("estate", "bonesoldierbattle1",
// "lowridgelineback", the side-B "mountaintop" and the plain "upslopewoods1"),
// each built from the seat fixture "fixtureseat". Every scene's start makes
// the hero on the node "entry" and hands the runtime to the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/HeroBodyPackages.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/ScreenPackages.h"

namespace herotest {

struct Journal;

struct RestRig : ::testing::Test {
    static constexpr double kFps = 10;
    static std::vector<std::string> routeScenes() {
        return {"estate", "bonesoldierbattle1", "lowridgelineback", "mountaintop", "upslopewoods1"};
    }

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;
    lyrecast::TravellerRezuze* hero = nullptr;
    std::filesystem::path dataDir;
    // Runs in every scene's start after the hero is made.
    std::function<void(lyrecast::Runtime&, lyrecast::TravellerRezuze&)> onStart;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::path(::testing::TempDir()) /
                  (std::string("restrig_") + info->test_suite_name() + "_" + info->name() + "_" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::copy(LYRECAST_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
        const auto seat = dataDir / "scenes" / "fixtureseat.json";
        for (const auto& name : routeScenes())
            std::filesystem::copy_file(seat, dataDir / "scenes" / (name + ".json"),
                                       std::filesystem::copy_options::overwrite_existing);

        lyrecast::registerHeroPackages(registry);
        lyrecast::registerHeroBodyPackages(registry);
        lyrecast::registerScreenPackages(registry);
        std::vector<std::string> scenes = routeScenes();
        scenes.push_back("fixtureseat");
        for (const auto& name : scenes) {
            registry.replaceScene(name, [this](lyrecast::Runtime& r) {
                rt = &r;
                hero = r.setupObject<lyrecast::TravellerRezuze>(lyrecast::TravellerRezuze::kPackage,
                                                               lyrecast::TravellerRezuzeOptions{})
                           .get();
                hero->snapToNode(r.scene().namedNode("entry"), false);
                if (onStart) onStart(r, *hero);
            });
        }
        zorv::EngineOptions options;
        options.dataDir = dataDir.string();
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    void TearDown() override {
        engine.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    lyrecast::Runtime& load(const std::string& scene = "fixtureseat") {
        rt = nullptr;
        hero = nullptr;
        engine->loadScene(scene);
        EXPECT_NE(rt, nullptr);
        return *rt;
    }
    zorv::Scene& scene() { return *engine->scene(); }
    int node(const std::string& name) { return scene().namedNode(name); }
    void run(double seconds) { engine->runFor(seconds); }
    // Runs frames until the engine has switched to the scene (at most the seconds given).
    bool runUntilScene(const std::string& name, double seconds = 5) {
        for (double t = 0; t < seconds; t += 1 / kFps) {
            if (engine->sceneName() == name) return true;
            engine->frame();
        }
        return engine->sceneName() == name;
    }
};

}  // namespace herotest
