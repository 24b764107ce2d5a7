// The fixture combat scene "fixturecombat" of the game's data: the sprite
// "Rezuze", "MainCamera", "CameraFocus", the HUD entities and their actions;
// the package "Combat" is merged by the first combat object made. The rig
// keeps the scene's runtime, makes the hero's combatant with her hearts, and
// records what her entity plays frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/combat/Combat.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace combattest {

struct CombatScene : ::testing::Test {
    static constexpr const char* kScene = "fixturecombat";
    static constexpr double kFps = 20;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;
    std::string platform = "PC";
    // Animations begun on "Rezuze", in order ("sheet/animation").
    std::vector<std::string> played;

    void load() {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = platform;
        engine = std::make_unique<zorv::Engine>(options);
        lyrecast::registerCombat(registry);
        lyrecast::registerRezuzeHealth(registry);
        registry.replaceScene(kScene, [this](lyrecast::Runtime& r) { rt = &r; });
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        engine->loadScene(kScene);
        ASSERT_NE(rt, nullptr);
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Entity& entity(const std::string& name) { return scene().get(name); }

    // The hero's combatant over "Rezuze" with her hearts (saved first).
    std::shared_ptr<lyrecast::Combat_Combatant> makeHero(int hearts = 5) {
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        auto health = rt->setupObject<lyrecast::RezuzeHealth>(lyrecast::RezuzeHealth::kPackage);
        auto hero = rt->loadObjectFromPackage<lyrecast::Combat_Combatant>("Combat", "Combat_Combatant",
                                                                           std::string("Rezuze"),
                                                                           std::string("Rezuze"), std::string());
        hero->healthHud = health.get();
        hero->health = health->getHealth();
        return hero;
    }

    // Frames, recording every animation begun on "Rezuze".
    void run(double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) step();
    }
    void step() {
        engine->frame();
        const zorv::Entity& e = entity("Rezuze");
        const std::string now = e.getAnimationSheet() + "/" + e.getAnimation();
        if (now != lastAnimation_ || e.animationTime() < lastTime_) played.push_back(e.getAnimation());
        lastAnimation_ = now;
        lastTime_ = e.animationTime();
    }
    // Runs until the hero's combatant is in the named state (at most the seconds).
    bool runUntil(const lyrecast::Combat_Combatant& c, const std::string& state, double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            if (c.stateName() == state) return true;
            step();
        }
        return c.stateName() == state;
    }
    // Runs until "Rezuze" begins the animation.
    bool runUntilPlays(const std::string& animation, double seconds = 30) {
        const std::size_t before = played.size();
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            step();
            for (std::size_t k = before; k < played.size(); ++k)
                if (played[k] == animation) return true;
        }
        return false;
    }
    int count(const std::string& animation) const {
        int n = 0;
        for (const auto& p : played) n += p == animation;
        return n;
    }
    int sounds(const std::string& path) const {
        int n = 0;
        for (const auto& t : engine->log().texts("sound")) n += t.rfind("play " + path + " ", 0) == 0;
        return n;
    }

private:
    std::string lastAnimation_;
    double lastTime_ = 0;
};

}  // namespace combattest
