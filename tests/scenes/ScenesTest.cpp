// Every registered scene of the game's data, started on a new game: each shy
// animal it builds (a rabbit or a deer) has the trigger ranges "startle" and
// "escape" around it, watching the hero, so that she can frighten it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/SceneData.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/DeerAI.h"
#include "game/songmagic/RabbitAI.h"
#include "scenes/Scenes.h"

namespace {

constexpr const char* kHero = "TU_Rezuze";
constexpr const char* kShyRanges[] = {"startle", "escape"};

// A shy animal as its scene built it.
struct Built {
    std::string scene;
    std::string entity;
    std::set<std::string> ranges;  // the names of its ranges that watch the hero
};

std::set<std::string> heroRangesOf(const zorv::SceneData& data, const std::string& owner) {
    std::set<std::string> out;
    for (const zorv::RangeData& r : data.ranges)
        if (r.owner == owner && r.watched == kHero && r.radius > 0) out.insert(r.name);
    return out;
}

// The scenes the game registers that have a scene file (only those can be
// loaded), in the file order.
std::vector<std::string> registeredScenes(const lyrecast::GameRegistry& registry) {
    std::vector<std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(LYRECAST_DATA_DIR) / "scenes")) {
        const std::string name = f.path().stem().string();
        if (f.path().extension() == ".json" && registry.hasScene(name)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Scenes, EveryShyAnimalOfEverySceneHasItsStartleAndEscapeRanges) {
    lyrecast::GameRegistry registry;
    lyrecast::registerGame(registry);
    std::vector<Built> built;
    // The game's own constructors, each noting what it builds.
    registry.addPackage<lyrecast::RabbitAI, zorv::Entity*, zorv::CutsceneThread*, bool, std::optional<std::string>>(
        lyrecast::RabbitAI::kPackage, [&](lyrecast::Runtime& rt, zorv::Entity* entity, zorv::CutsceneThread* thread,
                                          bool autoHop, std::optional<std::string> direction) {
            built.push_back({rt.scene().name(), entity->name(), heroRangesOf(rt.scene().data(), entity->name())});
            return std::make_shared<lyrecast::RabbitAI>(rt, *entity, *thread, autoHop, std::move(direction));
        });
    registry.addPackage<lyrecast::DeerAI, zorv::Entity*, zorv::CutsceneThread*, bool>(
        lyrecast::DeerAI::kPackage,
        [&](lyrecast::Runtime& rt, zorv::Entity* entity, zorv::CutsceneThread* thread, bool isBuck) {
            built.push_back({rt.scene().name(), entity->name(), heroRangesOf(rt.scene().data(), entity->name())});
            return std::make_shared<lyrecast::DeerAI>(rt, *entity, *thread, isBuck);
        });

    std::set<std::string> withAnimals;
    for (const std::string& name : registeredScenes(registry)) {
        SCOPED_TRACE(name);
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = 30;
        zorv::Engine engine(options);
        engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
        const std::size_t before = built.size();
        engine.loadScene(name);
        engine.frame();
        if (built.size() > before) withAnimals.insert(name);
    }
    for (const Built& b : built)
        for (const char* range : kShyRanges)
            EXPECT_TRUE(b.ranges.count(range)) << b.scene << ": " << b.entity << " has no \"" << range << "\" range";
    // The scenes known to build shy animals are among those seen building them.
    for (const char* scene : {"cabin", "upslopewoods3", "upslopewoods4", "fixturewoods"})
        EXPECT_TRUE(withAnimals.count(scene)) << scene;
}

}  // namespace
