// The melee duels on the game's data: an engine with every registration of
// the game, presses on the two touch areas, and runs of frames until a
// condition holds. The duel rig (DuelRig.h) adds a family's scene and arena.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace meleetest {

struct MeleeWorld {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void makeEngine(std::uint64_t seed = 1) {
        if (!registry.hasScene("fixturemeadow")) lyrecast::registerGame(registry);  // once for the test
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.seed = seed;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }

    // Loads the scene with the hero's saved hearts (on a new engine of the
    // seed when there is none yet).
    void loadWithHearts(const std::string& scene, int hearts, std::uint64_t seed) {
        if (!engine) makeEngine(seed);
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        engine->loadScene(scene);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }

    // The two buttons: the sword on the right half of the screen, the shield
    // on the left (pressed with finger 0 unless another is named).
    zorv::Vector3 screenPoint(double dx) {
        const zorv::Platform& p = engine->platform();
        return {p.screenWidth() / 2.0 + dx, p.screenHeight() / 2.0, 0};
    }
    void pressAttack(int finger = 0) { engine->input().press(finger, screenPoint(200)); }
    void releaseAttack(int finger = 0) { engine->input().release(finger, screenPoint(200)); }
    void tapAttack() {
        pressAttack();
        engine->frame();
        releaseAttack();
        engine->frame();
    }
    void pressDefend(int finger = 0) { engine->input().press(finger, screenPoint(-200)); }
    void releaseDefend(int finger = 0) { engine->input().release(finger, screenPoint(-200)); }
    void tapDefend() {
        pressDefend();
        engine->frame();
        releaseDefend();
        engine->frame();
    }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) engine->frame();
    }
    // Frames until the condition holds (checked before each frame); false when
    // the seconds ran out first.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }
    double now() { return rt().currentTime(); }
    double engineTime() { return engine->time().getRunningTimeInSeconds(); }
};

}  // namespace meleetest
