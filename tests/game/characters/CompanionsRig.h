// The scene "fixturecompanions" as the game plays it (every package of the
// game registered), with touch helpers in world coordinates, walks of the
// hero and log readers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/fixturecompanions/FixtureCompanions.h"

namespace companiontest {

struct CompanionsRig : ::testing::Test {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void SetUp() override {
        lyrecast::registerGame(registry);
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        engine->loadScene(lyrecast::kFixtureCompanionsScene);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    lyrecast::FixtureCompanionsCast& cast() {
        EXPECT_TRUE(rt().hasSceneObject<lyrecast::FixtureCompanionsCast>());
        return *rt().sceneObject<lyrecast::FixtureCompanionsCast>(
            [] { return std::make_shared<lyrecast::FixtureCompanionsCast>(); });
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Random& random() { return rt().random(); }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    zorv::Walker& heroWalker() { return hero().getEntity(); }
    zorv::Walker& walker(const std::string& name) { return scene().getAs<zorv::Walker>(name); }
    int node(const std::string& name) { return scene().namedNode(name); }
    zorv::Vector3 at(const std::string& entity) { return scene().get(entity).worldPosition(); }
    double now() { return rt().currentTime(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }
    // Frames until the condition holds (at most the seconds given); false when it never did.
    template <class F>
    bool runUntil(F&& done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }

    void tap(const zorv::Vector3& world) {
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(world));
        engine->frame();
        in.release(0, in.worldToScreen(world));
        engine->frame();
    }
    // Two taps, and one more frame for the walk it asks for to set off.
    void doubleTap(const zorv::Vector3& world) {
        tap(world);
        tap(world);
        engine->frame();
    }
    // Stands the hero on the node, in control, the camera on her.
    void standHeroOn(int n, const std::string& facing = "SW") {
        hero().snapToNode(n);
        hero().currentNode = n;
        hero().currentDirection = facing;
        frames(1);
    }
    // Walks the hero to the node (as a walk request of the game would).
    void walkHeroTo(int n) { hero().moveToNode(n); }

    std::vector<std::string> logTexts(const std::string& channel, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    std::vector<double> logTimes(const std::string& channel, const std::string& prefix) {
        std::vector<double> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.time);
        return out;
    }
    int stories(const std::string& dialog) {
        return static_cast<int>(logTexts("log", "Starting story: " + dialog).size());
    }
};

}  // namespace companiontest
