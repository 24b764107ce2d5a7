// Every prepared save of data/saves/ walked into every scene of the home
// region through each of the scene's entrances (and at the entry node the
// save holds), and from there on into every scene of the region, as the
// runner plays them: each scene starts with the quest states the save holds
// or the scene before left, and plays some seconds without a game error. One
// test per save; a failure names the save, the scenes and the entry node.
#include <gtest/gtest.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "tests/engine/TempDir.h"

namespace {

using json = nlohmann::json;

// The home region's scenes that stand, each with the enter nodes of its exits
// (where the hero comes in from each neighbour).
struct RegionScene {
    const char* scene;
    std::vector<int> entrances;
};
const RegionScene kRegion[] = {
    {"mountainmeadow", {31, 47}},
    {"cabin", {0, 31, 14}},
    {"estate", {0}},
    {"homecoming", {22, 0, 44}},
    {"upslopewoods1", {0, 37}},
    {"upslopewoods2", {0, 61}},
    {"upslopewoods3", {0, 34, 62}},
    {"upslopewoods4", {0, 43}},
    {"mountainmeadowback", {0}},
    {"mountainpass", {42, 0}},
    {"mountainpassback", {0, 16}},
};
constexpr double kSeconds = 3;
constexpr int kFps = 30;

std::string readFile(const std::filesystem::path& path) { return testutil::TempDir::read(path.string()); }

// The prepared saves (the configuration files beside them, a device time
// each, are no saves).
std::vector<std::string> preparedSaves() {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(std::string(LYRECAST_DATA_DIR) + "/saves")) {
        if (f.path().extension() != ".json") continue;
        if (!json::parse(readFile(f.path())).contains("common")) continue;
        names.push_back(f.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One scene played on a save: the game error's text, if one was raised, and
// the save tree the scene left.
struct Played {
    std::optional<std::string> error;
    json after;
};

class PreparedSaveWalk : public ::testing::TestWithParam<std::string> {
protected:
    // Plays the scene on a copy of the save entered at the node (none: as the
    // save holds it).
    Played play(const json& save, const std::string& scene, std::optional<int> entrance) {
        json copy = save;
        if (entrance) copy["common"]["enterNode"] = *entrance;
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.savePath = dir_.write("save.json", copy.dump());
        Played played;
        try {
            lyrecast::GameRegistry registry;
            lyrecast::registerGame(registry);
            zorv::Engine engine(options);
            engine.log().setKeep(false);
            engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
            engine.loadScene(scene);
            engine.runFor(kSeconds);
            engine.persistence().save();
            played.after = json::parse(testutil::TempDir::read(options.savePath));
        } catch (const std::exception& e) {
            played.error = e.what();
        }
        return played;
    }

    testutil::TempDir dir_;
};

// Into each scene through each entrance; then, from the state the scene left
// (its quests' changes saved, as at a scene switch), on into each scene.
TEST_P(PreparedSaveWalk, EntersEverySceneOfTheRegionAndGoesOnIntoEveryOtherWithoutAnError) {
    const json save = json::parse(readFile(std::string(LYRECAST_DATA_DIR) + "/saves/" + GetParam() + ".json"));
    for (const RegionScene& region : kRegion) {
        const Played first = play(save, region.scene, std::nullopt);
        EXPECT_FALSE(first.error) << GetParam() << ".json into " << region.scene << ": " << *first.error;
        for (int node : region.entrances) {
            const Played entered = play(save, region.scene, node);
            EXPECT_FALSE(entered.error) << GetParam() << ".json into " << region.scene << " at node " << node << ": "
                                        << *entered.error;
        }
        if (first.error) continue;
        for (const RegionScene& next : kRegion) {
            const Played on = play(first.after, next.scene, std::nullopt);
            EXPECT_FALSE(on.error) << GetParam() << ".json into " << region.scene << ", then " << next.scene << ": "
                                   << *on.error;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, PreparedSaveWalk, ::testing::ValuesIn(preparedSaves()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;  // a test name takes letters, digits and _
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
