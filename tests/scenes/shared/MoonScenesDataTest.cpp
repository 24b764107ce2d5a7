// The moon-phase world's data: the dawn configuration's moon, and the
// entities the scenes cannot do without, refused at the load by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/TempDir.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

// Checks the shipped data itself. One test turns the device times of the saved configurations into
// moon segments; the other removes a single entity from a scene and expects the load to fail with
// an error naming both the entity and the scene. The second works on a copy in a temporary folder,
// so the real data stays as it is.
TEST(MoonScenesData, TheDawnConfigurationFallsOnAnOrdinaryMoonWhereTheChaseRuns) {
    const nlohmann::json config =
        nlohmann::json::parse(testutil::TempDir::read(std::string(LYRECAST_DATA_DIR) + "/saves/dawnmoon.json"));
    EXPECT_EQ(zorv::moonAt(config.at("deviceTime").get<std::int64_t>()).segment, 2);
    for (const char* other : {"darkmoon.json", "brightmoon.json"}) {
        const nlohmann::json c =
            nlohmann::json::parse(testutil::TempDir::read(std::string(LYRECAST_DATA_DIR) + "/saves/" + other));
        EXPECT_NE(zorv::moonAt(c.at("deviceTime").get<std::int64_t>()).segment, 2) << other;
    }
}

TEST(MoonScenesData, AMissingDucklingOrShrubIsADataErrorNamingIt) {
    struct Case {
        const char* scene;
        const char* missing;
    };
    for (const Case& c : {Case{"mountainlakeshore", "FollowDuck2"}, Case{"mountainlakeshore", "LeadDuck"},
                          Case{"mountaintop", "shrubLargeA3"}}) {
        SCOPED_TRACE(c.missing);
        testutil::TempDir dir;
        const std::filesystem::path data(LYRECAST_DATA_DIR);
        // The engine reads everything from one data folder, so the copy needs these beside the
        // altered scene.
        for (const char* folder : {"packages", "text", "music"})
            for (const auto& f : std::filesystem::directory_iterator(data / folder))
                dir.write(std::string(folder) + "/" + f.path().filename().string(),
                          testutil::TempDir::read(f.path().string()));
        dir.write("platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
        nlohmann::json scene =
            nlohmann::json::parse(testutil::TempDir::read((data / "scenes" / (std::string(c.scene) + ".json")).string()));
        auto& entities = scene["entities"];
        for (auto it = entities.begin(); it != entities.end(); ++it)
            if ((*it)["name"] == c.missing) {
                entities.erase(it);
                // erase invalidates the iterator, so the loop must stop here.
                break;
            }
        nlohmann::json ranges = nlohmann::json::array();
        for (const auto& r : scene["ranges"])
            if (r["owner"] != c.missing && r["watched"] != c.missing) ranges.push_back(r);
        scene["ranges"] = ranges;
        dir.write(std::string("scenes/") + c.scene + ".json", scene.dump());
        lyrecast::GameRegistry registry;
        lyrecast::registerGame(registry);
        zorv::EngineOptions options;
        options.dataDir = dir.path().string();
        zorv::Engine engine(options);
        engine.setScriptFactory(lyrecast::makeScriptFactory(registry));
        // Only a DataError is caught; another exception escapes and fails the test.
        try {
            engine.loadScene(c.scene);
            ADD_FAILURE() << "the scene loaded without " << c.missing;
        } catch (const zorv::DataError& e) {
            // Searched with its quotes, so a longer name that merely contains this one does not
            // match.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.missing + "'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.scene), std::string::npos) << e.what();
        }
    }
}

}  // namespace
