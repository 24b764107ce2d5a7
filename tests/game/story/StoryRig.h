// The game's own data copied into a fresh folder (so a test can change the
// device profiles), an engine on it with the whole game registered, and
// helpers to touch screen-space entities and read the story scene.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/TempDir.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"
#include "scenes/Scenes.h"
#include "scenes/fixturestory/FixtureStory.h"

namespace lyrecast::storytest {

// The device screen point at the middle of a screen-space entity's hit box.
inline zorv::Vector3 screenPointOf(zorv::Engine& engine, const zorv::Entity& e) {
    zorv::Vector3 p = e.worldPosition();
    if (const auto& box = e.hitBox()) {
        p.x += box->x + box->width / 2;
        p.y += box->y + box->height / 2;
    }
    zorv::Platform& pf = engine.platform();
    return {p.x + pf.screenWidth() / 2.0, pf.screenHeight() / 2.0 - p.y, 0};
}

struct StoryRig {
    testutil::TempDir dir;
    GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    StoryRig() {
        std::filesystem::copy(LYRECAST_DATA_DIR, dir.path(), std::filesystem::copy_options::recursive);
        registerGame(registry);
    }

    // Device profiles of the test's own (a JSON object by platform name).
    void writeProfiles(const std::string& json) { dir.write("platforms.json", json); }

    zorv::Engine& launch(const std::string& platform = "PC", const std::string& scene = "fixturestory") {
        zorv::EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = 30;
        o.platform = platform;
        engine = std::make_unique<zorv::Engine>(o);
        engine->platform().setDeviceTime(1700000000);
        engine->setScriptFactory(makeScriptFactory(registry));
        engine->loadScene(scene);
        return *engine;
    }

    Runtime& rt() const {
        auto* r = dynamic_cast<Runtime*>(engine->script());
        if (!r) throw std::logic_error("no runtime is running");
        return *r;
    }
    Storyteller& story() const { return *fixtureStory(rt()); }
    zorv::Scene& scene() const { return *engine->scene(); }
    zorv::Entity& entity(const std::string& name) const { return scene().get(name); }
    zorv::SocialService& social() const { return engine->social(); }
    zorv::TextField& field(const std::string& name) const { return scene().getAs<zorv::TextField>(name); }
    void run(double seconds) { engine->runFor(seconds); }
    bool logged(const std::string& text) const { return engine->log().contains("log", text); }

    zorv::Vector3 pointOf(const std::string& name) const { return screenPointOf(*engine, entity(name)); }
    void press(const std::string& name) { engine->input().press(0, pointOf(name)); }
    void release(const std::string& name) { engine->input().release(0, pointOf(name)); }
    void tap(const std::string& name) {
        press(name);
        release(name);
    }
};

}  // namespace lyrecast::storytest
