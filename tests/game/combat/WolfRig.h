// The wolf duel on the game's data: an engine with every registration of the
// game, one of the three wolf battle scenes (or "fixturewolf") loaded, the
// arena reached once WolfBattle_start has built it, presses on the two touch
// areas, and runs of frames until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/combat/wolf/WolfBattle.h"
#include "game/combat/wolf/WolfStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace wolftest {

struct WolfWorld {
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
    // Loads the scene with the hero's saved hearts; the arena exists when the
    // scene's start has returned.
    void loadBattle(const std::string& scene, int hearts = 5, std::uint64_t seed = 1) {
        if (!engine) makeEngine(seed);
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        engine->loadScene(scene);
        ASSERT_NE(lyrecast::wolfbattle::Arena::of(rt()), nullptr);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    lyrecast::wolfbattle::Arena& arena() { return *lyrecast::wolfbattle::Arena::of(rt()); }
    lyrecast::wolfbattle::BattleStage1& stage() {
        return dynamic_cast<lyrecast::wolfbattle::BattleStage1&>(*arena().state());
    }
    lyrecast::Combat_Combatant& hero() { return *arena().Rezuze; }
    lyrecast::Combat_Combatant& wolf() { return *arena().Opponent; }
    std::string heroState() { return hero().stateName(); }
    std::string wolfState() { return wolf().stateName(); }
    lyrecast::wolfbattle::WolfIdleState* idleWolf() {
        return wolfState() == "idle" ? static_cast<lyrecast::wolfbattle::WolfIdleState*>(wolf().state().get())
                                     : nullptr;
    }
    zorv::Scene& scene() { return *engine->scene(); }
    std::string result(const std::string& scene) {
        return engine->persistence().sceneBranch(scene).get("battleResult").stringOr("");
    }

    zorv::Vector3 screenPoint(double dx) {
        const zorv::Platform& p = engine->platform();
        return {p.screenWidth() / 2.0 + dx, p.screenHeight() / 2.0, 0};
    }
    void pressAttack() { engine->input().press(0, screenPoint(200)); }
    void releaseAttack() { engine->input().release(0, screenPoint(200)); }
    void tapAttack() {
        pressAttack();
        engine->frame();
        releaseAttack();
        engine->frame();
    }
    void pressDefend() { engine->input().press(0, screenPoint(-200)); }
    void releaseDefend() { engine->input().release(0, screenPoint(-200)); }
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
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }
    bool runUntilWolf(const std::string& state, double seconds = 30) {
        return runUntil([&] { return engine->scene() && lyrecast::wolfbattle::Arena::of(rt()) && wolfState() == state; },
                        seconds);
    }
    bool runUntilScene(const std::string& name, double seconds = 30) {
        return runUntil([&] { return engine->sceneName() == name; }, seconds);
    }
    double now() { return rt().currentTime(); }
    double savedHearts() { return engine->persistence().common().get(lyrecast::RezuzeHealth::kHealthKey).numberOr(-1); }
};

struct WolfRig : ::testing::Test, WolfWorld {};

}  // namespace wolftest
