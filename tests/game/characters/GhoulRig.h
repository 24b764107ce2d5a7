// The haunted fixture scenes as the game plays them, over a test data folder:
// the game's data with the scenes the ghoul sends the hero to ("megatomb",
// "estate" and "bonesoldierbattle1") replaced by empty stand-ins of
// tests/data/ghoul, whose scenes start nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/fixturehaunt/FixtureHaunt.h"
#include "tests/engine/TempDir.h"
#include "tests/game/SceneRig.h"

namespace ghoultest {

namespace fs = std::filesystem;

inline constexpr const char* kStandIns[] = {"megatomb", "estate", "bonesoldierbattle1"};

struct GhoulRig : scenerig::SceneRig {
    testutil::TempDir data;

    // The game's data folder with the stand-in scenes in place of the real ones.
    void buildDataFolder() {
        const fs::path game(LYRECAST_DATA_DIR);
        const fs::path standIns = game.parent_path() / "tests" / "data" / "ghoul";
        for (const auto& entry : fs::directory_iterator(game))
            if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), data.path() / entry.path().filename());
        fs::create_directories(data.path() / "scenes");
        for (const auto& entry : fs::directory_iterator(game / "scenes")) {
            const fs::path standIn = standIns / entry.path().filename();
            fs::create_symlink(fs::exists(standIn) ? standIn : entry.path(), data.path() / "scenes" / entry.path().filename());
        }
        for (const char* name : kStandIns) {
            const fs::path file = data.path() / "scenes" / (std::string(name) + ".json");
            if (!fs::exists(file)) fs::create_symlink(standIns / (std::string(name) + ".json"), file);
        }
    }

    void SetUp() override {
        lyrecast::registerGame(registry);
        for (const char* name : kStandIns) registry.replaceScene(name, {});  // scenes of nothing here
        // The quest the built-in death removes, where the game does not have it yet.
        if (!registry.hasQuest(lyrecast::TravellerGhoul::kReturnQuest))
            registry.addQuest(lyrecast::TravellerGhoul::kReturnQuest,
                              lyrecast::Quest([](const std::string&, lyrecast::SetupSlots&, lyrecast::QuestManager&) {}));
        buildDataFolder();
        zorv::EngineOptions options;
        options.dataDir = data.path().string();
        options.fps = kFps;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }

    void load(const std::string& scene = lyrecast::kFixtureHaunt) { engine->loadScene(scene); }

    lyrecast::FixtureHauntCast& cast() {
        return *rt().sceneObject<lyrecast::FixtureHauntCast>([] { return std::make_shared<lyrecast::FixtureHauntCast>(); });
    }
    lyrecast::GhoulHaunter& haunter() { return *cast().haunter; }
    lyrecast::TravellerGhoul& ghoul() { return haunter().getGhoul(); }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    zorv::GhoulWalker& walker() { return ghoul().getEntity(); }
    zorv::Value common() { return engine->persistence().common(); }
    double now() { return rt().currentTime(); }
    std::string sceneName() { return engine->scene()->name(); }

    template <class F>
    bool runUntil(F&& done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }
    // Stands the hero on the node, in control.
    void standHeroOn(int n) {
        hero().snapToNode(n);
        hero().currentNode = n;
        hero().currentSpeed = 0;
        hero().immediateDestination = -1;
        frames(1);
    }
};

}  // namespace ghoultest
