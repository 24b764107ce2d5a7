// A rig for the objects that carry the hero through a scene: an engine on the
// game's data with the scenes fixtureexita and fixtureexitb, whose starts only
// hand their runtime over, so each test builds the hero, the camera, the
// exits or the sword itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/adventure/AdventurePackages.h"
#include "game/hero/ExplorationPackages.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace flowtest {

// Builds an engine once and keeps the runtime of the scene loaded last, so that tests can set up
// hero objects on it and drive them with taps. load() creates the engine if there is none, and the
// replaced scene start then fills rt before onStart runs. makeHero() and the scene accessors work
// on that state, so load() has to come first. The start reads onStart when it runs, so a test may
// exchange it between two loads.
struct FlowRig : ::testing::Test {
    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;
    std::function<void(lyrecast::Runtime&)> onStart;
    std::string platform = "PC";

    void makeEngine() {
        lyrecast::registerHeroPackages(registry);
        lyrecast::registerExplorationPackages(registry);
        lyrecast::registerAdventurePackages(registry);
        for (const char* name : {"fixtureexita", "fixtureexitb"})
            registry.replaceScene(name, [this](lyrecast::Runtime& r) {
                rt = &r;
                if (onStart) onStart(r);
            });
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = 10;
        // The platform is copied here once, so a test has to set it before its first load() or
        // common().
        options.platform = platform;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    lyrecast::Runtime& load(const std::string& scene = "fixtureexita") {
        if (!engine) makeEngine();
        engine->loadScene(scene);
        return *rt;
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Camera& cameraEntity() { return scene().getAs<zorv::Camera>("MainCamera"); }
    zorv::Walker& walker() { return scene().getAs<zorv::Walker>("TU_Rezuze"); }
    // Makes the engine if needed, so a test can reach the persistent values before any scene has
    // started.
    zorv::Value common() {
        if (!engine) makeEngine();
        return engine->persistence().common();
    }
    zorv::InputDriver& input() { return engine->input(); }

    std::shared_ptr<lyrecast::TravellerRezuze> makeHero() {
        return rt->setupObject<lyrecast::TravellerRezuze>(lyrecast::TravellerRezuze::kPackage,
                                                          lyrecast::TravellerRezuzeOptions{});
    }
    zorv::Vector3 screenOf(int node) { return input().worldToScreen(scene().splineMap().getPosition(node)); }
    // The press lasts one frame. The release is still waiting on return, and the caller's next
    // frame handles it.
    void tap(const zorv::Vector3& at) {
        input().press(0, at);
        engine->frame();
        input().release(0, at);
    }
    // The screen point is taken once, so a camera that moves in between does not shift the second
    // tap. Press, frame, release, frame, press puts the two presses two frames apart, which is 0.2
    // s at 10 fps.
    void doubleTap(int node) {
        const zorv::Vector3 at = screenOf(node);
        tap(at);
        engine->frame();
        tap(at);
    }
    void run(double seconds) { engine->runFor(seconds); }
    // Log lines of the channel beginning with the text.
    int logCount(const std::string& channel, const std::string& text) const {
        int n = 0;
        // rfind with position 0 matches at the start of the line only, and the whole condition
        // adds 0 or 1.
        for (const auto& l : engine->log().lines()) n += l.channel == channel && l.text.rfind(text, 0) == 0;
        return n;
    }
};

}  // namespace flowtest
