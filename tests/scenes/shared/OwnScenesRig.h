// Scenes of a test's own under the real scenes' names, on the game rig
// (tests/game/SceneRig.h): a data folder with the real packages, texts, music
// and platforms and the test's scene files; the game registered with only the
// base quest; each test scene started by the shared adventure start, whose
// step 9 runs the test's onQuests.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/TempDir.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "scenes/shared/AdventureStart.h"
#include "tests/game/SceneRig.h"

namespace ownscenes {

struct OwnScenesRig : scenerig::SceneRig {
    testutil::TempDir dir;
    lyrecast::TravellerRezuze* hero = nullptr;
    lyrecast::QuestManager* manager = nullptr;
    std::function<void(lyrecast::Runtime&, lyrecast::QuestManager&)> onQuests;

    // The game and the data folder; the test adds its scenes and makes the engine.
    void SetUp() override {
        lyrecast::registerGame(registry);
        for (const auto& name : registry.questNames())
            if (name != lyrecast::kBaseQuest) registry.removeQuest(name);
        const std::filesystem::path data(LYRECAST_DATA_DIR);
        for (const char* folder : {"packages", "text", "music"})
            for (const auto& f : std::filesystem::directory_iterator(data / folder))
                dir.write(std::string(folder) + "/" + f.path().filename().string(),
                          testutil::TempDir::read(f.path().string()));
        dir.write("platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
    }
    // The scene file, started by the adventure start.
    void addScene(const std::string& name, const std::string& file) {
        dir.write("scenes/" + name + ".json", file);
        registry.replaceScene(name, [this](lyrecast::Runtime& rt) { start(rt); });
    }
    // A new game.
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
    int count(const std::string& channel, const std::string& text) {
        int n = 0;
        for (const auto& t : logTexts(channel, text))
            if (t == text) ++n;
        return n;
    }
    int countPrefix(const std::string& channel, const std::string& prefix) {
        return static_cast<int>(logTexts(channel, prefix).size());
    }
};

}  // namespace ownscenes
