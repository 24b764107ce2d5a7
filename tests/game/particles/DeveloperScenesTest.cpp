// The developer test scenes run through an Engine on the project's data: the
// particle buttons and the screen release, the fifty sound plays, the sprite
// scene, and the save snapshot that never touches the player's save file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/particletest/ParticleTest.h"

namespace lyrecast {
namespace {

struct DevScene : ::testing::Test {
    testutil::TempDir dir;
    GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void boot(const std::string& scene, const std::string& config = "", const std::string& save = "") {
        zorv::EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        if (!config.empty()) o.configPath = dir.write("config.json", config);
        if (!save.empty()) o.savePath = dir.write("save.json", save);
        if (!registry.hasScene("particletest")) registerAllScenes(registry);  // once for the test
        engine = std::make_unique<zorv::Engine>(o);
        engine->setScriptFactory(makeScriptFactory(registry));
        engine->loadScene(scene);
    }
    void input(const std::string& text) { zorv::InputScript::parse(text, "test").schedule(*engine); }
    std::vector<std::string> lines(const std::string& channel) const { return engine->log().texts(channel); }
    std::size_t count(const std::string& channel, const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : lines(channel)) n += l == text;
        return n;
    }
};

TEST_F(DevScene, ParticleButtonsStartTheirEmittersAndTheScreenReleaseStopsThem) {
    boot("particletest");
    // Every listed emitter is bound, in order, to the next button.
    const auto& buttons = particleTestButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string line = "particletest: Particle" + std::to_string(i + 1) + " starts " + buttons[i].emitter;
        const bool known = ParticleEmitters::known(buttons[i].emitter);
        EXPECT_EQ(count("log", known ? line : line + " (no such emitter)"), 1u) << line;
    }
    input("at 0.2 tap entity Particle5\nat 0.4 tap entity Particle5\nat 0.6 tap entity Particle6\n"
          "at 0.8 tap entity Particle7\nat 1.0 tap entity Particle3\nat 1.2 tap entity Particle1\n");
    engine->runFor(1.5);
    EXPECT_EQ(count("log", "particle: Pebbles"), 2u);
    EXPECT_EQ(count("log", "particle emitter Pebbles started"), 2u);
    EXPECT_EQ(count("log", "particle emitter CabinSmoke started"), 1u);
    EXPECT_EQ(count("log", "particle emitter WaterTouch started"), 1u);
    EXPECT_EQ(count("log", "particle emitter UnderwaterTouch started"), 1u);
    // An unknown name logs its press and an error, and starts nothing.
    EXPECT_EQ(count("log", "particle: Omni"), 1u);
    EXPECT_EQ(count("log", "particle emitter Omni started"), 0u);
    EXPECT_EQ(count("error", "particletest: the emitter library has no emitter named 'Omni'"), 1u);
    zorv::Scene& scene = *engine->scene();
    EXPECT_GT(scene.particles().liveCount(), 0u);

    // A tap off the buttons releases on the screen: every emitter stops.
    input("at 1.6 tap 0 200\n");
    engine->runFor(0.5);
    EXPECT_EQ(count("log", "particletest: stopped 5 emitters"), 1u);
    engine->runFor(6);
    // Stopped emitters make nothing more; the last particles have lived out
    // their lives (the smoke's are the longest, 22 s, so only check growth).
    const std::size_t later = scene.particles().liveCount();
    engine->runFor(1);
    EXPECT_LE(scene.particles().liveCount(), later);
}

TEST_F(DevScene, EmptyTestPlaysItsSoundFiftyTimesHalfASecondApart) {
    boot("emptytest");
    auto plays = [&] {
        std::size_t n = 0;
        for (const auto& l : lines("sound"))
            n += l.find("QOV/trigon/groundBeamShatter") != std::string::npos;
        return n;
    };
    engine->runFor(2.6);
    EXPECT_EQ(plays(), 5u);
    engine->runFor(30);
    EXPECT_EQ(plays(), 50u);
}

TEST_F(DevScene, SpriteTestRunsWithItsTwoCameras) {
    boot("spritetest");
    engine->runFor(3);
    EXPECT_EQ(engine->sceneName(), "spritetest");
    EXPECT_NE(engine->scene()->find("HudCamera"), nullptr);
}

const char* const kPlayerSave = R"({"version": 1, "scenes": {"fixturecabin": {"bed": true}}, "common": {}, "engine": {"theScene": "fixturecabin"}})";

TEST_F(DevScene, WarpZoneRefusesTheSnapshotOutsideTheDeveloperConfiguration) {
    boot("warpzone", R"({"theme": "day"})", kPlayerSave);
    engine->runFor(2);
    EXPECT_EQ(engine->sceneName(), "warpzone");
    ASSERT_FALSE(lines("error").empty());
    EXPECT_NE(lines("error").back().find("needs \"developer\": true"), std::string::npos);
    EXPECT_FALSE(engine->persistence().snapshotRestored());
}

TEST_F(DevScene, WarpZoneRefusesADeveloperValueThatIsNotAFlag) {
    for (const char* value : {R"("yes")", "1", "[true]"}) {
        SCOPED_TRACE(value);
        boot("warpzone", std::string(R"({"developer": )") + value + "}", kPlayerSave);
        const std::string before = testutil::TempDir::read(dir.file("save.json"));
        try {
            engine->runFor(2);
            FAIL() << "the value was taken";
        } catch (const zorv::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("\"developer\" must be true or false"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(engine->persistence().snapshotRestored());
        EXPECT_EQ(testutil::TempDir::read(dir.file("save.json")), before);
    }
}

TEST_F(DevScene, WarpZoneRestoresTheSnapshotAndNeverWritesThePlayersSave) {
    boot("warpzone", R"({"developer": true})", kPlayerSave);
    const std::string before = testutil::TempDir::read(dir.file("save.json"));
    engine->runFor(0.9);
    EXPECT_EQ(engine->sceneName(), "warpzone");
    engine->runFor(0.3);
    EXPECT_EQ(engine->sceneName(), "fixturemeadow");
    EXPECT_TRUE(engine->persistence().snapshotRestored());
    EXPECT_EQ(engine->persistence().common().get("restoredFrom").stringOr(""), "ExitVerarUva");
    // The switch saved, and so does an explicit save: both in memory only.
    engine->persistence().save();
    EXPECT_EQ(testutil::TempDir::read(dir.file("save.json")), before);
    // A reload reads the restored state back, not the player's file.
    engine->persistence().relaunch();
    EXPECT_EQ(engine->persistence().common().get("restoredFrom").stringOr(""), "ExitVerarUva");
}

}  // namespace
}  // namespace lyrecast
