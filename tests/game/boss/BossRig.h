// The fixture boss scene "fixtureboss" of the game's data: the triangle's
// family of 46 entities (and two children of its eye), "Rezuze",
// "MainCamera", "CameraFocus", the HUD, the overlays and the camera
// positions. The whole game is registered, as the runner does; the scene
// itself has no start of its own, so each test builds what it needs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace bosstest {

struct BossScene : ::testing::Test {
    static constexpr const char* kScene = "fixtureboss";
    static constexpr double kFps = 20;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;

    void load(int hearts = 5) {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = "PC";
        engine = std::make_unique<zorv::Engine>(options);
        lyrecast::registerGame(registry);
        registry.replaceScene(kScene, [this](lyrecast::Runtime& r) { rt = &r; });
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        engine->loadScene(kScene);
        ASSERT_NE(rt, nullptr);
        rt->loadPackage(lyrecast::goldmaster::kPackage);
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Entity& entity(const std::string& name) { return scene().get(name); }
    zorv::AudioDriver& audio() { return engine->audio(); }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) engine->frame();
    }
    void beat(int bar, int beat) { rt->rhythm().beat(bar, beat); }
};

}  // namespace bosstest
