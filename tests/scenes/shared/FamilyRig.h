// The starter families on scenes of a test data folder named as the real
// ones (cabin, estate, the meadow, the woods, ...): every scene file is one
// line of nodes 0 to 90 with the hero, part of the clouds of each prefix
// (1 to 4 of six), every sky, a mushroom and the chimes' position. A scene's
// start is the shared adventure start whose step 9 runs the test's onQuests;
// the families are registered for every scene of their tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/WeatherStarters.h"

namespace familytest {

inline std::string familyScene() {
    std::string nodes, edges;
    for (int i = 0; i <= 90; ++i) {
        nodes += std::string(i ? ", " : "") + "{\"id\": " + std::to_string(i) + ", \"position\": [" +
                 std::to_string(4 * (i - 45)) + ", 0]}";
        if (i) edges += std::string(i > 1 ? ", " : "") + "[" + std::to_string(i - 1) + ", " + std::to_string(i) + "]";
    }
    std::string entities = R"(
    { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
    { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
    { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
    { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
    { "name": "TU_EventListener", "kind": "listener" },
    { "name": "TU_Rezuze", "kind": "walker", "speed": 150, "locks": [2, 3, 4], "startNode": 45,
      "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "standSW" },
    { "name": "mushroom", "kind": "sprite", "position": [0, 20], "alpha": 0, "sheet": "items",
      "animation": "mushroom1NE" },
    { "name": "StormSky", "kind": "sprite" }, { "name": "SkyGradientAfterMegatome", "kind": "sprite" },
    { "name": "DarkMoonSky", "kind": "sprite" })";
    for (const char* prefix : {"cloud", "gloomcloud", "mist"})
        for (int i = 1; i <= 4; ++i)
            entities += std::string(",\n    { \"name\": \"") + prefix + std::to_string(i) + "\", \"kind\": \"sprite\" }";
    return "{ \"nodes\": [" + nodes + "], \"edges\": [" + edges +
           "],\n  \"positions\": { \"TLMapBoundary\": [-500, 400], \"BRMapBoundary\": [500, -400], \"chimes\": [40, 60] },\n"
           "  \"entities\": [" + entities + R"(
  ],
  "actions": { "stormIntro": { "duration": 3, "elements": [ { "type": "wait", "duration": 3 } ],
                               "points": [ { "name": "onStorm", "time": 1 } ] } }
})";
}

struct FamilyRig : ::testing::Test {
    static constexpr double kFps = 30;

    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    testutil::TempDir dir;
    lyrecast::TravellerRezuze* hero = nullptr;
    lyrecast::QuestManager* manager = nullptr;
    std::function<void(lyrecast::Runtime&, lyrecast::QuestManager&)> onQuests;
    std::size_t logMark = 0;

    static std::vector<std::string> sceneNames() {
        std::vector<std::string> out;
        for (const auto& r : lyrecast::music::rows()) out.push_back(r.scene);
        for (const auto& r : lyrecast::weather::rows()) out.push_back(r.scene);
        for (const auto& r : lyrecast::props::mushroomRows()) out.push_back(r.scene);
        for (const char* s : lyrecast::props::windChimeScenes()) out.push_back(s);
        return out;
    }

    void SetUp() override {
        lyrecast::registerGame(registry);
        // Only the base quest: the starters are the test's own calls.
        for (const auto& name : registry.questNames())
            if (name != lyrecast::kBaseQuest) registry.removeQuest(name);
        const std::filesystem::path data(LYRECAST_DATA_DIR);
        for (const char* folder : {"packages", "text", "music"})
            for (const auto& f : std::filesystem::directory_iterator(data / folder))
                dir.write(std::string(folder) + "/" + f.path().filename().string(),
                          testutil::TempDir::read(f.path().string()));
        dir.write("platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
        const std::string file = familyScene();
        for (const std::string& scene : sceneNames()) {
            dir.write("scenes/" + scene + ".json", file);
            registry.addScene(scene, [this](lyrecast::Runtime& rt) { start(rt); });
            lyrecast::registerMusicStarters(registry, scene);
            lyrecast::registerWeatherStarters(registry, scene);
            lyrecast::registerPropStarters(registry, scene);
        }
        makeEngine();
    }
    void makeEngine() {
        zorv::EngineOptions options;
        options.dataDir = dir.path().string();
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    void start(lyrecast::Runtime& rt) {
        lyrecast::AdventureStartOptions o;
        o.afterQuests = [this, &rt](lyrecast::AdventureScene& s) {
            hero = s.hero.get();
            manager = s.manager.get();
            if (onQuests) onQuests(rt, *s.manager);
        };
        lyrecast::startAdventure(rt, o);
    }
    void load(const std::string& scene) {
        engine->loadScene(scene);
        mark();
    }
    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }
    // A double tap on a node: she walks there on a walk request.
    void walkTo(int node) {
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 at = in.worldToScreen(scene().splineMap().getPosition(node));
        for (int i = 0; i < 2; ++i) {
            in.press(0, at);
            engine->frame();
            in.release(0, at);
            engine->frame();
        }
        for (int i = 0; i < 300 && (hero->currentNode != node); ++i) frames(1);
    }
    // The hero's arrival at a node, as her walker reports it.
    void arrive(int node) { lyrecast::safeCall(hero->onNode, node, hero->currentNode); }
    // Log lines of the channel from the mark on.
    void mark() { logMark = engine->log().lines().size(); }
    std::vector<std::string> since(const std::string& channel) {
        std::vector<std::string> out;
        const auto& lines = engine->log().lines();
        for (std::size_t i = logMark; i < lines.size(); ++i)
            if (lines[i].channel == channel) out.push_back(lines[i].text);
        return out;
    }
};

}  // namespace familytest
