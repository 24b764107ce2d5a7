// The bear duel on the game's data: an engine with every registration of the
// game, the scene "bearbattle" (or "fixturebear") loaded, the arena reached
// once the scene's battleStart has built it, presses on the two touch areas,
// and runs of frames until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/Time.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/combat/bear/BearBattle.h"
#include "game/combat/bear/BoorStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace beartest {

struct BearWorld {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void makeEngine(std::uint64_t seed = 1) {
        lyrecast::registerGame(registry);
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.seed = seed;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    // Loads the duel with the hero's saved hearts and runs until the arena is
    // built (the scene's battleStart, 0.1 s after its start).
    void loadBattle(int hearts = 5, std::uint64_t seed = 1) {
        if (!engine) makeEngine(seed);
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        engine->loadScene("bearbattle");
        ASSERT_TRUE(runUntil([this] { return lyrecast::bear::Arena::of(rt()) != nullptr; }, 1));
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    lyrecast::bear::Arena& arena() { return *lyrecast::bear::Arena::of(rt()); }
    lyrecast::Combat_Combatant& hero() { return *arena().Rezuze; }
    lyrecast::Combat_Combatant& boor() { return *arena().Opponent; }
    std::string heroState() { return hero().stateName(); }
    std::string boorState() { return boor().stateName(); }
    zorv::Scene& scene() { return *engine->scene(); }

    // The two buttons: the sword on the right half of the screen, the shield
    // on the left (both pressed with finger 0).
    zorv::Vector3 screenPoint(double dx) {
        const zorv::Platform& p = engine->platform();
        return {p.screenWidth() / 2.0 + dx, p.screenHeight() / 2.0, 0};
    }
    void pressAttack() { engine->input().press(0, screenPoint(200)); }
    void releaseAttack() { engine->input().release(0, screenPoint(200)); }
    void pressDefend() { engine->input().press(0, screenPoint(-200)); }
    void releaseDefend() { engine->input().release(0, screenPoint(-200)); }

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
    bool runUntilBoor(const std::string& state, double seconds = 30) {
        return runUntil([&] { return boorState() == state; }, seconds);
    }
    double now() { return rt().currentTime(); }
    double engineTime() { return engine->time().getRunningTimeInSeconds(); }
};

struct BearRig : ::testing::Test, BearWorld {};

}  // namespace beartest
