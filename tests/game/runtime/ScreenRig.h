// A data folder of small scenes written by the test plus the game's own screen
// packages (Fades, CropBars, PageTransitions, MessageBox) and English texts,
// an engine on it and the game's registry with the screen packages.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "engine/DataIndex.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/ScreenPackages.h"

namespace lyrecast::screentest {

struct ScreenRig {
    testutil::TempDir dir;
    GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    ScreenRig() {
        for (const char* p : {"Fades", "CropBars", "PageTransitions", "MessageBox"}) {
            const std::string rel = std::string("packages/") + p + ".json";
            dir.write(rel, testutil::TempDir::read(std::string(LYRECAST_DATA_DIR) + "/" + rel));
        }
        dir.write("text/en.json", testutil::TempDir::read(std::string(LYRECAST_DATA_DIR) + "/text/en.json"));
        registerScreenPackages(registry);
    }

    void writeScene(const std::string& name, const std::string& json) { dir.write("scenes/" + name + ".json", json); }
    void writeText(const std::string& json) { dir.write("text/en.json", json); }

    zorv::Engine& makeEngine(double fps = 20, const std::string& savePath = "", const std::string& platform = "PC") {
        zorv::EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = fps;
        o.savePath = savePath;
        o.platform = platform;
        engine = std::make_unique<zorv::Engine>(o);
        engine->setScriptFactory(makeScriptFactory(registry));
        return *engine;
    }

    Runtime& rt() const {
        auto* r = dynamic_cast<Runtime*>(engine->script());
        if (!r) throw std::logic_error("no runtime is running");
        return *r;
    }
    zorv::Scene& scene() const { return *engine->scene(); }
    double alpha(const std::string& entity) const { return scene().get(entity).getAlpha(); }

    // The device screen point of a screen-space position (origin at the centre, y up).
    zorv::Vector3 screenPoint(const zorv::Vector3& screenSpace) const {
        const zorv::Platform& p = engine->platform();
        return {screenSpace.x + p.screenWidth() / 2.0, p.screenHeight() / 2.0 - screenSpace.y, 0};
    }
    void tapScreenSpace(const zorv::Vector3& at) {
        engine->input().press(0, screenPoint(at));
        engine->input().release(0, screenPoint(at));
    }
};

}  // namespace lyrecast::screentest
