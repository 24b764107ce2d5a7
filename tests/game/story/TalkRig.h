// The scene "fixturetalk" as the game plays it (every package of the game
// registered), with touch helpers in world coordinates and log readers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/fixturetalk/FixtureTalk.h"

namespace talktest {

struct TalkRig : ::testing::Test {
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
    }
    void load(const std::string& scene = lyrecast::kFixtureTalkScene) { engine->loadScene(scene); }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    lyrecast::FixtureTalkCast& cast() {
        EXPECT_TRUE(rt().hasSceneObject<lyrecast::FixtureTalkCast>());
        return *rt().sceneObject<lyrecast::FixtureTalkCast>([] { return std::make_shared<lyrecast::FixtureTalkCast>(); });
    }
    zorv::Scene& scene() { return *engine->scene(); }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    zorv::Walker& heroWalker() { return hero().getEntity(); }
    int node(const std::string& name) { return scene().namedNode(name); }
    zorv::Vector3 at(const std::string& entity) { return scene().get(entity).worldPosition(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }

    // A tap (press, one frame, release, one frame) at a world point; a double tap
    // is two, and one more frame for the walk it asks for to set off.
    void tap(const zorv::Vector3& world) {
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(world));
        engine->frame();
        in.release(0, in.worldToScreen(world));
        engine->frame();
    }
    void doubleTap(const zorv::Vector3& world) {
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(world));
        engine->frame();
        in.release(0, in.worldToScreen(world));
        engine->frame();
        in.press(0, in.worldToScreen(world));
        engine->frame();
        in.release(0, in.worldToScreen(world));
        engine->frame();
        engine->frame();
    }
    // Stands the hero on the node, facing as given, in control.
    void standHeroOn(int n, const std::string& facing = "SW") {
        hero().snapToNode(n, false);
        hero().currentDirection = facing;
        frames(1);
    }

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

}  // namespace talktest
