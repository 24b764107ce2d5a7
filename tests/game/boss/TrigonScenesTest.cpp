// The three boss battle scenes as the game loads them: their tints, return
// scenes, dressing and lightning storms (started and silenced by the arena's
// hooks, each bolt lighting the ambience for 1 s), and the hero's fall in
// each colour.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/hero/RezuzeHealth.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/WeatherStorms.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h"

namespace {

namespace gm = lyrecast::goldmaster;
using zorv::Colour;

// What one battle scene is expected to show. An empty colour means the scene is not tinted. The
// dressing is compared in order and with repeats, stageStart and stageBlow are the hooks that arm
// and silence storm 2, and storm2y is the height of its bolts.
struct SceneRow {
    const char* scene;
    const char* returnScene;
    std::optional<Colour> triangle, hero;
    std::vector<std::string> dressing;
    const char* stageStart;
    const char* stageBlow;
    double storm2y;
};

// Built on the first call and shared by the tests, so each of them walks the same three scenes in
// the same order.
const std::vector<SceneRow>& rows() {
    static const std::vector<SceneRow> r = {
        {"combatyellowgoldmaster", "mountainmeadow", std::nullopt, std::nullopt,
         {"TrigonCycloneBack", "TrigonCyclone", "MiracleYellowWaterfallDim"}, "onTriBeamStart", "onTriBeamShoot", 90},
        {"combatpinkgoldmaster", "islandcave", Colour(255, 205, 170, 255), Colour(245, 205, 190, 255),
         {"TrigonCycloneBack", "TrigonCyclone", "WaterfallSmallPink", "WaterfallSmallPink", "WaterfallSmallPink",
          "WaterfallSmallPink"},
         "onDFAStart", "onDFABeforeImpact", 80},
        {"combatbluegoldmaster", "hugetree", Colour(140, 255, 255, 255), Colour(180, 190, 235, 255),
         {"TrigonCycloneBack", "TrigonCyclone", "RainImpact", "WaterfallSmallBlue", "WaterfallSmallBlue",
          "RainImpact"},
         "onRainbowStart", "onSpawnRainbow", 90},
    };
    return r;
}

// Runs the real game data, not a fixture. load() can be called several times in one test: each
// call builds a new engine, so pointers and references taken from an earlier scene must not be
// used afterwards.
struct TrigonSceneTest : ::testing::Test {
    static constexpr double kFps = 20;
    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    // Starts the engine and enters a scene with the given number of hearts. The script factory and
    // the stored hearts must both be in place before loadScene, because the scene's script is
    // created and reads its start values from there on.
    lyrecast::Runtime& load(const std::string& scene, int hearts = 5) {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = "PC";
        engine = std::make_unique<zorv::Engine>(options);
        // Starts from an empty registry, so a second load in the same test does not register the
        // game on top of the first.
        registry = lyrecast::GameRegistry();
        lyrecast::registerGame(registry);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, hearts);
        engine->loadScene(scene);
        return runtime();
    }
    // Valid only after load() and while the current scene's script is a Runtime, since the cast's
    // result is used without a check.
    lyrecast::Runtime& runtime() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    lyrecast::TrigonBattleScene& kept() { return *lyrecast::trigonBattleScene(runtime()); }
    // Storms are numbered from 1 here and in the tests, while the array counts from 0.
    lyrecast::LightningStormEmitter& storm(int n) {
        return lyrecast::emitterAs<lyrecast::LightningStormEmitter>(kept().storms[n - 1]);
    }
    std::vector<bool> armed() {
        std::vector<bool> a;
        for (int n = 1; n <= 3; ++n) a.push_back(storm(n).armed());
        return a;
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so 3.9 s at 20 frames a second is 78 frames even
        // if the product falls slightly short.
        for (int i = 0; i < static_cast<int>(seconds * kFps + 0.5); ++i) engine->frame();
    }
};

TEST_F(TrigonSceneTest, EachSceneTintsDressesAndNamesItsReturnScene) {
    for (const SceneRow& r : rows()) {
        SCOPED_TRACE(r.scene);
        load(r.scene);
        gm::Arena& arena = *kept().arena;
        EXPECT_EQ(arena.victoryScene, r.returnScene);
        EXPECT_EQ(arena.defeatScene, r.returnScene);
        zorv::Scene& scene = *engine->scene();
        // The table gives a scene both colours or neither, so testing the triangle's alone also
        // covers the hero's.
        if (r.triangle) {
            EXPECT_EQ(scene.get("triangleGrid7").getColour(), *r.triangle);
            EXPECT_EQ(arena.Opponent->getOrgColour(), *r.triangle);
            EXPECT_EQ(scene.get("Rezuze").getColour(), *r.hero);
        } else {
            // Yellow tints nothing: the triangle keeps the scene data's colour.
            const Colour own = scene.entityData("triangle")->colour;
            EXPECT_EQ(arena.Opponent->getOrgColour(), own);
            EXPECT_EQ(scene.get("Rezuze").getColour(), scene.entityData("Rezuze")->colour);
        }
        std::vector<std::string> names;
        for (const auto& e : kept().dressing) {
            names.push_back(e->name());
            EXPECT_TRUE(e->armed()) << e->name();
        }
        EXPECT_EQ(names, r.dressing);
    }
}

TEST_F(TrigonSceneTest, TheStormsFollowTheArenasHooks) {
    for (const SceneRow& r : rows()) {
        SCOPED_TRACE(r.scene);
        load(r.scene);
        gm::Arena& arena = *kept().arena;
        // The intro has begun: storm 1 rumbles.
        EXPECT_EQ(armed(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(storm(1).frequency, 2);
        // The hooks in the order of the battle, each with the storms that must be armed after it.
        // At most one storm is armed at a time: the gather silences 1, the stage's own two hooks
        // start and silence 2, and the finale's do the same for 3.
        const std::vector<std::pair<std::string, std::vector<bool>>> road = {
            {"onPingPongGather", {false, false, false}}, {r.stageStart, {false, true, false}},
            {r.stageBlow, {false, false, false}},        {"onFinalePatternStart", {false, false, true}},
            {"onFinaleOutlinesFilled", {false, false, false}},
        };
        for (const auto& [hook, expected] : road) {
            arena.callHook(hook);
            EXPECT_EQ(armed(), expected) << hook;
        }
        // Each storm's bolts fall along its own height (pink: 1 and 2 alike).
        const double heights[] = {80, r.storm2y, 130};
        for (int n = 1; n <= 3; ++n) {
            // The bolt is asked for directly, which works although the last hook has silenced the
            // storms.
            storm(n).emitBolt();
            EXPECT_EQ(storm(n).boltPosition().y, heights[n - 1]) << n;
        }
    }
}

TEST_F(TrigonSceneTest, ABoltLightsTheAmbienceForASecondAndFallsBackToItsBase) {
    load("combatpinkgoldmaster");
    gm::Arena& arena = *kept().arena;
    run(0.5);
    // A base other than 0, so falling back to the base can be told from simply going dark.
    arena.Flicker->baseAmbientAlpha = 0.3;
    storm(1).emitBolt();
    // 0.3 s after the bolt, well inside its second of light. The next wait brings it to 1.8 s,
    // well past it.
    run(0.3);
    EXPECT_DOUBLE_EQ(engine->scene()->get("FlickerOverlay").getAlpha(), 1);
    run(1.5);
    EXPECT_NEAR(engine->scene()->get("FlickerOverlay").getAlpha(), 0.3, 1e-9);
}

TEST_F(TrigonSceneTest, OnHerLastHeartSheFallsAndIsSentBackFourSecondsLaterInEveryColour) {
    for (const SceneRow& r : rows()) {
        SCOPED_TRACE(r.scene);
        // A single heart, so the first hit that counts brings her down.
        load(r.scene, 1);
        gm::Arena* arena = kept().arena.get();
        double fell = -1;
        // The test makes no input and lets the battle run until the arena sets its death stage.
        // The limit is 120 s of game time, 2400 frames, in case she is never hit.
        for (int i = 0; i < 120 * kFps && fell < 0; ++i) {
            engine->frame();
            if (arena->deathStageSet()) fell = runtime().currentTime();
        }
        ASSERT_GE(fell, 0);
        EXPECT_EQ(arena->Rezuze->health, 0);
        EXPECT_EQ(engine->persistence().root().get(gm::kResultKey).asString(), "victory");
        // Remembered to show that no other stage takes over during the wait.
        const gm::Stage* death = arena->state.get();
        // The two waits close in on the four seconds: at 3.9 s the battle scene is still there, at
        // 4.1 s the return scene has been loaded.
        run(3.9);
        ASSERT_EQ(engine->scene()->name(), r.scene);
        EXPECT_EQ(arena->state.get(), death);
        run(0.2);
        EXPECT_EQ(engine->scene()->name(), r.returnScene);
        // The stored hearts stay at 0 through the change of scene.
        EXPECT_EQ(engine->persistence().common().get(lyrecast::RezuzeHealth::kHealthKey).asNumber(), 0);
    }
}

}  // namespace
