// The starter families on scenes of a test data folder named as the real
// ones (cabin, estate, the meadow, the woods, ...): every scene file is one
// line of nodes 0 to 90 with the hero, part of the clouds of each prefix
// (1 to 4 of six), every sky, a mushroom and the chimes' position. A scene's
// start is the shared adventure start whose step 9 runs the test's onQuests;
// the families are registered for every scene of their tables. The file also
// holds the companions ("DedAruva_fella", "TD_Dog", "wolf"), the doors, the
// graves, the stone head's closed mouth and the actions the haunting and the
// megatome return play (each a few seconds of waiting with its points).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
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
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/WeatherStarters.h"

namespace familytest {

// The "nodes" and "edges" of a scene file: nodes 0 to last on the x axis,
// `spacing` apart with node `centre` at 0, each joined to the next.
inline std::string lineGraph(int last, int spacing, int centre) {
    std::string nodes, edges;
    for (int i = 0; i <= last; ++i) {
        nodes += std::string(i ? ", " : "") + "{\"id\": " + std::to_string(i) + ", \"position\": [" +
                 std::to_string(spacing * (i - centre)) + ", 0]}";
        if (i) edges += std::string(i > 1 ? ", " : "") + "[" + std::to_string(i - 1) + ", " + std::to_string(i) + "]";
    }
    return "\"nodes\": [" + nodes + "], \"edges\": [" + edges + "]";
}

inline std::string familyScene() {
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
    { "name": "DarkMoonSky", "kind": "sprite" },
    { "name": "DedAruva_fella", "kind": "walker", "speed": 100, "startNode": 60, "drawOrder": 8, "sheet": "Dedaruva",
      "animation": "travelStandingE" },
    { "name": "TD_Dog", "kind": "walker", "speed": 200, "startNode": 62, "drawOrder": 8, "sheet": "Dog",
      "animation": "travelStandingW" },
    { "name": "wolf", "kind": "walker", "speed": 150, "startNode": 80, "drawOrder": 8, "sheet": "wolfmother",
      "animation": "idle3Hearts" },
    { "name": "door", "kind": "sprite", "position": [20, 30], "sheet": "door", "animation": "doorClosed" },
    { "name": "upslopewoods3HeadMouthClosed", "kind": "sprite", "alpha": 0 },
    { "name": "birdHouse", "kind": "sprite", "position": [-40, 60] })";
    for (const char* grave : {"logbridgeGhost", "chasmGhost"})
        entities += std::string(",\n    { \"name\": \"") + grave + "\", \"kind\": \"sprite\", \"position\": [40, 30], \"alpha\": 0 }" +
                    ",\n    { \"name\": \"" + grave + "Light\", \"kind\": \"sprite\", \"alpha\": 0 }";
    for (const char* prefix : {"cloud", "gloomcloud", "mist"})
        for (int i = 1; i <= 4; ++i)
            entities += std::string(",\n    { \"name\": \"") + prefix + std::to_string(i) + "\", \"kind\": \"sprite\" }";
    return "{ " + lineGraph(90, 4, 45) +
           ",\n  \"positions\": { \"TLMapBoundary\": [-500, 400], \"BRMapBoundary\": [500, -400], \"chimes\": [40, 60],\n"
           "    \"moon\": [-100, 300], \"Moon\": [100, 300], \"graveParticles\": [40, 20] },\n"
           "  \"namedNodes\": { \"logMegatomeTalk\": 14, \"dogMegatomeStart\": 38, \"tongueLock\": 17 },\n"
           "  \"entities\": [" + entities + R"(
  ],
  "ranges": [ { "name": "wait", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 30 },
              { "name": "fetch", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 10 },
              { "name": "near", "owner": "DedAruva_fella", "watched": "TU_Rezuze", "radius": 30 } ],
  "actions": { "stormIntro": { "duration": 3, "elements": [ { "type": "wait", "duration": 3 } ],
                               "points": [ { "name": "onStorm", "time": 1 } ] },
               "showWolf": { "duration": 3, "elements": [ { "type": "wait", "duration": 3 } ],
                             "points": [ { "name": "stalkerWolf", "time": 1 } ] },
               "closeTongue": { "duration": 4, "elements": [ { "type": "wait", "duration": 4 } ],
                                "points": [ { "name": "wolfStalker", "time": 1 }, { "name": "startFaceSmoke", "time": 2 } ] },
               "FakeGhoulAppear": { "duration": 3, "elements": [ { "type": "wait", "duration": 3 } ] },
               "birdHouseFlash": { "subject": "birdHouse", "duration": 1,
                                   "elements": [ { "type": "fade", "duration": 1, "params": { "alpha": 0.5 } } ] } }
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
        for (const char* s : {"cabin", "homecoming", "upslopewoods1", "upslopewoods2", "upslopewoods3", "upslopewoods4"})
            out.push_back(s);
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
            registry.replaceScene(scene, [this](lyrecast::Runtime& rt) { start(rt); });
            lyrecast::registerMusicStarters(registry, scene);
            lyrecast::registerWeatherStarters(registry, scene);
            lyrecast::registerPropStarters(registry, scene);
            lyrecast::registerHauntingStarters(registry, scene);
            lyrecast::registerMegatomeReturnStarters(registry, scene);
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
