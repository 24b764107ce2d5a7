// The scene "fixturegourd" with every package of the game registered: either
// as the game plays it (load()), or with a start of the test's own in place
// of the scene's (loadBare(), onStart), for objects tried on the scene's
// entities without the rest of the fixture. Touch helpers by entity, sound
// counters and an event journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/fixturegourd/FixtureGourd.h"

namespace songtest {

struct SongRig : ::testing::Test {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* bare = nullptr;
    std::function<void(lyrecast::Runtime&)> onStart;
    std::vector<std::string> journal;

    void SetUp() override {
        lyrecast::registerGame(registry);
        makeEngine(LYRECAST_DATA_DIR);
    }
    void makeEngine(const std::string& dataDir) {
        zorv::EngineOptions options;
        options.dataDir = dataDir;
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    void load(const std::string& scene = lyrecast::kFixtureGourdScene) { engine->loadScene(scene); }
    // The scene with the test's own start (onStart) instead of its own.
    void loadBare(const std::string& scene = lyrecast::kFixtureGourdScene) {
        registry.replaceScene(scene, [this](lyrecast::Runtime& r) {
            bare = &r;
            if (onStart) onStart(r);
        });
        engine->loadScene(scene);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::InputDriver& in() { return engine->input(); }
    zorv::Vector3 screenOf(const std::string& entity) {
        const zorv::Entity& e = scene().get(entity);
        if (!e.isScreenSpace()) return in().worldToScreen(e.worldPosition());
        const zorv::Vector3 p = e.worldPosition();
        const zorv::Platform& platform = engine->platform();
        return {p.x + platform.screenWidth() / 2.0, platform.screenHeight() / 2.0 - p.y, 0};
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }
    void tap(const std::string& entity) {
        const zorv::Vector3 at = screenOf(entity);
        in().press(0, at);
        engine->frame();
        in().release(0, at);
        engine->frame();
    }
    // A finger pressed at the point, moved through the entities in turn (into
    // each and out beside it) and lifted.
    void swipe(const std::vector<std::string>& through, const zorv::Vector3& offWorld) {
        const zorv::Vector3 off = in().worldToScreen(offWorld);
        in().press(0, off);
        engine->frame();
        for (const auto& e : through) {
            in().move(0, screenOf(e));
            engine->frame();
            in().move(0, off);
            engine->frame();
        }
        in().release(0, off);
        engine->frame();
    }

    // Sound events of exactly that path played so far.
    std::size_t played(const std::string& path) {
        std::size_t n = 0;
        const std::string prefix = "play " + path + " ";
        for (const auto& l : engine->log().lines())
            if (l.channel == "sound" && l.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    std::vector<std::string> logTexts(const std::string& channel, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    // The position in the log of the first line of the channel starting so (-1: none).
    long firstLine(const std::string& channel, const std::string& prefix) {
        const auto& lines = engine->log().lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].channel == channel && lines[i].text.rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1;
    }
    void note(const std::string& entry) {
        journal.push_back(entry);
        engine->log().write("test", entry);
    }
};

}  // namespace songtest
