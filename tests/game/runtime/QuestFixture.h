// A launch on a copy of the game's data folder (so tests can add scenes of
// their own) with the quest manager's package, the fixture quest scene and the
// quests a test registers. The fixture quest scene's start is replaced by one
// that keeps the runtime and the manager and lets the test prepare the
// manager before it starts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/TempDir.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/ScreenPackages.h"
#include "scenes/fixturequest/FixtureQuest.h"

namespace questtest {

using lyrecast::QuestManager;
using lyrecast::Runtime;
using lyrecast::SetupSlots;

struct QuestFixture : ::testing::Test {
    testutil::TempDir dir;
    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    Runtime* rt = nullptr;
    std::shared_ptr<QuestManager> manager;
    // Runs on the manager before its start.
    std::function<void(QuestManager&)> prepare;
    std::vector<std::string> journal;

    QuestFixture() {
        std::filesystem::copy(LYRECAST_DATA_DIR, dir.path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        dir.write("scenes/titlescreen.json", R"({"entities": [{"name": "Camera", "kind": "camera"}]})");
        lyrecast::registerQuestManager(registry);
        lyrecast::registerScreenPackages(registry);
        lyrecast::registerFixtureQuest(registry);
        startWithManager(lyrecast::kFixtureQuestScene);
    }

    // Gives the scene a start that makes the manager (no hero, no camera),
    // runs prepare and starts it.
    void startWithManager(const std::string& scene) {
        registry.replaceScene(scene, [this](Runtime& r) {
            rt = &r;
            manager = r.loadObject<QuestManager>(lyrecast::kQuestManagerPackage,
                                                 std::shared_ptr<lyrecast::TravellerRezuze>(),
                                                 std::shared_ptr<lyrecast::TravelCamera>());
            if (prepare) prepare(*manager);
            manager->start();
        });
    }

    // A scene of the test's own, holding only a camera.
    void addScene(const std::string& name) {
        dir.write("scenes/" + name + ".json", R"({"entities": [{"name": "Camera", "kind": "camera"}]})");
        startWithManager(name);
    }

    void launch(const std::string& config = "", const std::string& platform = "PC", std::uint64_t seed = 1) {
        // The objects of the last launch go with its engine.
        manager.reset();
        rt = nullptr;
        engine.reset();
        zorv::EngineOptions o;
        o.dataDir = dir.path().string();
        o.platform = platform;
        o.seed = seed;
        if (!config.empty()) o.configPath = dir.write("config.json", config);
        engine = std::make_unique<zorv::Engine>(o);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }

    // A quest that writes its name to the journal when it is collected.
    void addRecordingQuest(const std::string& name) {
        registry.addQuest(name, lyrecast::Quest([this, name](const std::string&, SetupSlots&, QuestManager&) {
                              journal.push_back(name);
                          }));
    }

    void saveQuestList(const std::vector<std::string>& names) {
        zorv::Value list = zorv::Value::table();
        for (const auto& n : names) list.asTable().push(n);
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }

    std::vector<std::string> savedQuestList() {
        std::vector<std::string> out;
        const zorv::Value list = engine->persistence().common().get(lyrecast::kQuestListKey);
        if (!list.isTable()) return out;
        for (const auto& v : list.asTable().list) out.push_back(v.stringOr("<" + std::string(v.kindName()) + ">"));
        return out;
    }

    std::vector<std::string> logLines() const { return engine->log().texts("log"); }
    bool logged(const std::string& text) const { return engine->log().contains("log", text); }
};

}  // namespace questtest
