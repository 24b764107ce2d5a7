// The road through two explorable scenes of our data, as the runner plays it:
// the entrance walk, a double tap on an exit, the fade, the next scene's
// entrance and fade-in, and the sword drawn on the battle marker.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/adventure/AdventurePackages.h"
#include "game/hero/ExplorationPackages.h"
#include "game/hero/HeroPackages.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/ScreenPackages.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace {

struct SceneFlow : ::testing::Test {
    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void SetUp() override {
        lyrecast::registerHeroPackages(registry);
        lyrecast::registerExplorationPackages(registry);
        lyrecast::registerAdventurePackages(registry);
        lyrecast::registerScreenPackages(registry);
        lyrecast::registerQuestManager(registry);
        lyrecast::registerFixtureExit(registry);
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = 10;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Walker& hero() { return scene().getAs<zorv::Walker>("TU_Rezuze"); }
    zorv::Value common() { return engine->persistence().common(); }
    // The screen point of a node of the running scene.
    zorv::Vector3 screenOf(int node) {
        return engine->input().worldToScreen(scene().splineMap().getPosition(node));
    }
    void doubleTap(int node) {
        const zorv::Vector3 at = screenOf(node);
        zorv::InputDriver& in = engine->input();
        in.press(0, at);
        engine->frame();
        in.release(0, at);
        engine->frame();
        in.press(0, at);
        engine->frame();
        in.release(0, at);
    }
    // Lines of the channel that begin with the text.
    int logCount(const std::string& channel, const std::string& text) {
        int n = 0;
        for (const auto& l : engine->log().lines()) n += l.channel == channel && l.text.rfind(text, 0) == 0;
        return n;
    }
    // Runs frames until the scene is the one named (at most the seconds given).
    bool runUntilScene(const std::string& name, double seconds) {
        for (int i = 0; i < seconds * 10 && engine->sceneName() != name; ++i) engine->frame();
        return engine->sceneName() == name;
    }
};

TEST_F(SceneFlow, ExitsCarryTheHeroIntoTheNextSceneAndBack) {
    engine->loadScene("fixtureexita");
    // A new game: the first exit started takes the entrance and saves its node.
    EXPECT_EQ(common().get("enterNode").asNumber(), 1);
    EXPECT_EQ(hero().currentNode(), 1);
    EXPECT_EQ(hero().destination(), 3);
    engine->runFor(3);
    EXPECT_EQ(hero().currentNode(), 3);
    EXPECT_FALSE(hero().isMoving());
    EXPECT_EQ(logCount("fade", "fade in from"), 0);  // nothing stored yet: no colour to fade from

    doubleTap(5);
    engine->frame();
    EXPECT_EQ(logCount("sound", "play QOV/UI/selectExit"), 1);
    EXPECT_NEAR(hero().speedScale(), 1.6, 1e-9);
    ASSERT_TRUE(runUntilScene("fixtureexitb", 8));
    EXPECT_EQ(common().get("transitionColour").asString(), "Black");
    EXPECT_EQ(common().get("enterNode").asNumber(), 11);
    EXPECT_EQ(engine->screenshotsTaken(), 1);
    // Placed on the entry node and walked in; the fade-in ends the start.
    EXPECT_EQ(hero().currentNode(), 11);
    EXPECT_EQ(hero().destination(), 13);
    EXPECT_EQ(logCount("fade", "cover Black"), 1);
    engine->runFor(4);
    EXPECT_EQ(hero().currentNode(), 13);
    EXPECT_EQ(logCount("fade", "fade in from Black"), 1);
    EXPECT_DOUBLE_EQ(scene().get("Fade_Black").getAlpha(), 0);

    // Back west: the next scene's exit whose enter node is 6 takes the entrance.
    doubleTap(12);
    ASSERT_TRUE(runUntilScene("fixtureexita", 8));
    EXPECT_EQ(hero().currentNode(), 6);
    engine->runFor(3);
    EXPECT_EQ(hero().currentNode(), 4);
}

TEST_F(SceneFlow, TheSwordDrawnOnTheBattleMarkerHandsOverToTheStarter) {
    common().set("enterNode", 11);
    engine->loadScene("fixtureexitb");
    engine->runFor(4);
    ASSERT_EQ(hero().currentNode(), 13);
    doubleTap(17);
    engine->runFor(3);
    ASSERT_EQ(hero().currentNode(), 17);
    EXPECT_EQ(logCount("sound", "play QOV/UI/fight"), 1);
    EXPECT_DOUBLE_EQ(scene().camera()->getZoomX(), 4);
    engine->input().tilt(270);
    engine->frame();
    EXPECT_EQ(logCount("sound", "play QOV/UI/yesfight"), 1);
    EXPECT_EQ(logCount("scene", "battle begins"), 1);
    ASSERT_TRUE(runUntilScene("fixtureexita", 4));
    EXPECT_EQ(common().get("transitionColour").asString(), "White");
    EXPECT_EQ(hero().currentNode(), 6);
}

// The hero, her camera and her sword hand their routines to the entities of
// the scene, which may hold them after the scene has gone: then they do nothing.
TEST_F(SceneFlow, TheHerosCameraAndSwordRoutinesHeldPastTheSceneDoNothing) {
    using Range = zorv::Fn<void(const std::string&, const zorv::Vector3&)>;
    common().set("enterNode", 11);
    engine->loadScene("fixtureexitb");
    engine->runFor(4);
    ASSERT_EQ(hero().currentNode(), 13);
    const Range inRange = hero().onInRange.routine();
    const Range outOfRange = hero().onOutOfRange.routine();
    const zorv::Fn<void()> press = scene().get("TravelCamera_Input").onClick.routine();
    const zorv::Fn<void()> release = scene().get("TravelCamera_Input").onClickUp.routine();
    const zorv::Fn<void(double)> zoom = scene().camera()->onUserZoom.routine();
    const zorv::Fn<void(double)> tilt = scene().getAs<zorv::GravityGroup>("_AdvSword_Group").onRotationFollow.routine();
    ASSERT_TRUE(inRange && outOfRange && press && release && zoom && tilt);

    engine->loadScene("fixtureexita");
    engine->frame();
    const std::size_t before = engine->log().lines().size();
    inRange("near", zorv::Vector3{});
    outOfRange("near", zorv::Vector3{50, 0, 0});
    press();
    release();
    zoom(0.5);
    tilt(270);
    EXPECT_EQ(engine->log().lines().size(), before);
    engine->runFor(1);
    EXPECT_EQ(engine->sceneName(), "fixtureexita");
}

}  // namespace
