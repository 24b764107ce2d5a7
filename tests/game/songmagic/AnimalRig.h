// The data-only scene "fixtureanimals" (the hero's walker, a rabbit, a buck,
// two sheep, the lake's four ducks, their ranges and the lake's positions)
// with every package of the game registered: the tests build the animals
// themselves, on an engine of the seed they choose.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace animaltest {

struct AnimalRig : ::testing::Test {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void SetUp() override { lyrecast::registerGame(registry); }
    void load(std::uint64_t seed = 1, const std::string& scene = "fixtureanimals") {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.seed = seed;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        engine->loadScene(scene);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Entity& get(const std::string& name) { return scene().get(name); }
    zorv::CutsceneThread& thread(const std::string& name) { return scene().cutscenes().createThread(name); }
    // The actions a thread plays now.
    std::vector<std::string> playing(const std::string& threadName) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(threadName);
        return t ? t->playing() : std::vector<std::string>{};
    }
    void songMode(bool on) { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(on); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }

    zorv::Vector3 screenAt(const std::string& entity) {
        return engine->input().worldToScreen(get(entity).worldPosition());
    }
    void press(const std::string& entity) {
        engine->input().press(0, screenAt(entity));
        engine->frame();
    }
    void release(const std::string& entity) {
        engine->input().release(0, screenAt(entity));
        engine->frame();
    }
    void tap(const std::string& entity) {
        press(entity);
        release(entity);
    }
    // Puts the hero's walker at the distance from the entity (to its left).
    void heroNear(const std::string& entity, double distance) {
        const zorv::Vector3 p = get(entity).worldPosition();
        get("TU_Rezuze").setPosition({p.x - distance, p.y, p.z});
        engine->frame();
    }

    int count(const std::string& channel, const std::string& text) {
        int n = 0;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace animaltest
