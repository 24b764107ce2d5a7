// The tilt sword and the battle marker.
#include <gtest/gtest.h>

#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/InterestLine.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/hero/FlowRig.h"

namespace {

using lyrecast::AdventureSword;

struct SwordTest : flowtest::FlowRig {
    std::shared_ptr<lyrecast::TravellerRezuze> hero;
    std::shared_ptr<lyrecast::TravelCamera> camera;
    std::shared_ptr<AdventureSword> sword;
    std::vector<bool> opened;

    void build(const std::string& sceneName = "fixtureexita", int node = 3) {
        load(sceneName);
        hero = makeHero();
        camera = lyrecast::setupTravelCamera(*rt, cameraEntity(), hero.get());
        camera->startUserMode();
        hero->snapToNode(node);
        sword = lyrecast::setupAdventureSword(*rt, *hero, camera.get());
        sword->callback = zorv::Fn<void(bool)>([this](bool o) { opened.push_back(o); });
    }
    void tilt(double degrees) {
        input().tilt(degrees);
        engine->frame();
    }
    zorv::Entity& icon() { return scene().get(AdventureSword::kAttackIcon); }
    // fixtureexitb with her on node 14 and the battle marker on node 17 with
    // the wolf as its enemy; gives the screen point of a double tap near the
    // wolf (within 24 of it once the touch is lowered by 12; the wolf lies 100
    // above the node).
    zorv::Vector3 buildWolfMarker() {
        common().set("enterNode", 99);
        build("fixtureexitb", 14);
        zorv::Entity& wolf = scene().get("Wolf");
        wolfMarker = lyrecast::setupBattleNode(*rt, *hero, 17, camera.get(), &wolf);
        return input().worldToScreen(wolf.worldPosition() + zorv::Vector3{10, 20, 0});
    }
    std::shared_ptr<lyrecast::BattleNode> wolfMarker;
};

TEST_F(SwordTest, TurningUprightDrawsAndTurningBackPutsAway) {
    build();
    EXPECT_EQ(hero->advSword, sword.get());
    for (double angle : {260.0, 280.0, 300.0, 90.0}) {
        tilt(angle);
        EXPECT_FALSE(sword->drawn) << angle;
    }
    tilt(270);
    EXPECT_TRUE(sword->drawn);
    EXPECT_EQ(opened, std::vector<bool>{true});
    EXPECT_FALSE(hero->isActive);
    EXPECT_EQ(camera->zoomLevel(), 3);
    EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::Cinema);
    EXPECT_EQ(hero->health->orientation, "v");
    EXPECT_TRUE(sword->buttonsDisabled.value_or(false));
    run(1.5);
    EXPECT_FALSE(sword->buttonsDisabled.value_or(true));  // the draw ended: the icon works
    tilt(5);
    EXPECT_FALSE(sword->drawn);
    run(2);
    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
    EXPECT_EQ(camera->zoomLevel(), 2);  // back to the level it had
    EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::User);
    EXPECT_TRUE(hero->isActive);
}

TEST_F(SwordTest, ACameraAtLevelThreeComesBackAtLevelTwo) {
    build();
    camera->setZoom(3);
    run(1);
    tilt(270);
    run(1.5);
    tilt(0);
    run(2);
    EXPECT_EQ(camera->zoomLevel(), 2);
}

TEST_F(SwordTest, NoDrawWhileSheWalksHasNoControlOrTiltIsOff) {
    build();
    hero->doAutowalkToNode(5, nullptr);
    run(0.3);
    tilt(270);
    EXPECT_FALSE(sword->drawn);
    run(3);
    hero->stopUserInteraction();
    tilt(0);
    tilt(270);
    EXPECT_FALSE(sword->drawn);
    sword->setRequiresUserControl(false);
    sword->activateFromGravity = false;
    tilt(0);
    tilt(270);
    EXPECT_FALSE(sword->drawn);
    sword->activateFromGravity = true;
    tilt(0);
    tilt(270);
    EXPECT_TRUE(sword->drawn);
    sword->canClose = false;
    tilt(0);
    EXPECT_TRUE(sword->drawn);
}

// A scene that begins with the sword drawn (back from a battle) gives the
// hero back at the sheathing when she stood free before the draw, also when
// the device was still upright and the tilt drew the sword a moment first;
// a hero the scene had stopped stays stopped.
TEST_F(SwordTest, AQuickDrawGivesTheHeroBackAtTheSheathingAsSheStoodBeforeIt) {
    struct Case {
        const char* name;
        bool tiltedFirst;
        bool stoppedByScene;
        bool activeAfter;
    };
    for (const Case& c : {Case{"sheathed, she stood free", false, false, true},
                          Case{"drawn by the tilt a moment before", true, false, true},
                          Case{"the scene had stopped her", false, true, false}}) {
        SCOPED_TRACE(c.name);
        // The last case's objects go before their scene does.
        sword.reset();
        camera.reset();
        hero.reset();
        opened.clear();
        build();
        if (c.stoppedByScene) hero->stop();
        if (c.tiltedFirst) {
            tilt(270);
            ASSERT_TRUE(sword->drawn);
            run(0.3);
        }
        sword->quickStart();
        EXPECT_TRUE(sword->drawn);
        EXPECT_FALSE(hero->isActive);
        run(1.5);
        tilt(5);
        run(2);
        EXPECT_FALSE(sword->drawn);
        ASSERT_FALSE(opened.empty());
        EXPECT_FALSE(opened.back());
        EXPECT_EQ(hero->isActive, c.activeAfter);
        EXPECT_EQ(hero->userControl, c.activeAfter);
        EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::User);
    }
}

TEST_F(SwordTest, ATapSwingsWhenTheSwordIsUpAndAHoldSwingsAtRelease) {
    build();
    int swings = 0, charges = 0;
    sword->swordCallback = zorv::Fn<bool()>([&] {
        ++swings;
        return true;
    });
    sword->onSwordCharge = zorv::Fn<void()>([&] { ++charges; });
    tilt(270);
    run(1.5);
    // Tap: pressed and released during the raise; one swing when the raise ends.
    icon().onClick();
    icon().onClickUp();
    EXPECT_EQ(swings, 0);
    run(0.5);
    EXPECT_EQ(charges, 1);
    EXPECT_EQ(swings, 1);
    // Hold: the charge plays past the raise, the swing comes at the release.
    icon().onClick();
    run(1);
    EXPECT_EQ(charges, 2);
    EXPECT_EQ(swings, 1);
    EXPECT_TRUE(sword->swingPending());
    icon().onClickUp();
    EXPECT_EQ(swings, 2);
    // Buttons disabled: ignored.
    sword->buttonsDisabled = true;
    icon().onClick();
    EXPECT_FALSE(sword->clicked);
}

TEST_F(SwordTest, AVetoSkipsTheSwingAnimationButNotThePress) {
    build();
    sword->swordCallback = zorv::Fn<bool()>([] { return false; });
    tilt(270);
    run(1.5);
    const int pressesBefore = logCount("input", "press 0");
    sword->swing();
    EXPECT_TRUE(sword->thread.playing().empty() ||
                sword->thread.playing().front() != "_AdvSword_SwordSwingDown");
    EXPECT_EQ(logCount("input", "press 0"), pressesBefore + 1);
    EXPECT_TRUE(input().isTouching(0));
    engine->frame();
    engine->frame();
    EXPECT_FALSE(input().isTouching(0));  // released on the next frame
    // Without a veto the swing animation plays.
    sword->swordCallback = zorv::Fn<bool()>([] { return true; });
    sword->swing();
    ASSERT_FALSE(sword->thread.playing().empty());
    EXPECT_EQ(sword->thread.playing().front(), "_AdvSword_SwordSwingDown");
}

TEST_F(SwordTest, TheBattleMarkerPromptsOnItsNodeAndStopsOnceWhenTheSwordIsDrawn) {
    common().set("enterNode", 99);
    build("fixtureexitb", 13);
    auto battle = lyrecast::setupBattleNode(*rt, *hero, 17, camera.get(), nullptr, true);
    hero->doAutowalkToNode(17, nullptr);
    run(2);
    ASSERT_EQ(hero->currentNode, 17);
    EXPECT_EQ(logCount("sound", "play QOV/UI/fight"), 1);
    EXPECT_TRUE(hero->onBattleNode);
    EXPECT_EQ(camera->zoomLevel(), 3);
    hero->doAutowalkToNode(13, nullptr);
    run(2);
    EXPECT_EQ(logCount("sound", "play QOV/UI/nofight"), 1);
    EXPECT_FALSE(hero->onBattleNode);
    EXPECT_EQ(camera->zoomLevel(), 2);
    EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::User);
    // Drawn away from the node: the marker goes on.
    tilt(270);
    EXPECT_EQ(logCount("sound", "play QOV/UI/yesfight"), 0);
    tilt(0);
    run(2);
    hero->doAutowalkToNode(17, nullptr);
    run(2);
    tilt(270);
    EXPECT_EQ(logCount("sound", "play QOV/UI/yesfight"), 1);
    EXPECT_FALSE(battle->listening());
    tilt(0);
    run(2);
    hero->doAutowalkToNode(13, nullptr);
    run(2);
    hero->doAutowalkToNode(17, nullptr);
    run(2);
    EXPECT_EQ(logCount("sound", "play QOV/UI/fight"), 2);  // nothing after stop
    EXPECT_EQ(logCount("sound", "play QOV/UI/yesfight"), 1);
}

TEST_F(SwordTest, ADoubleTapNearTheEnemyWalksHerToTheMarkerWithTheLineOnIt) {
    const zorv::Vector3 at = buildWolfMarker();
    tap(at);
    engine->frame();
    tap(at);
    engine->frame();
    EXPECT_EQ(walker().destination(), 17);
    // The line points at the wolf: its select sound plays where the wolf stands.
    int atWolf = 0;
    for (const auto& l : engine->log().lines())
        atWolf += l.channel == "sound" && l.text.find("at (-60, 260, 0)") != std::string::npos;
    EXPECT_EQ(atWolf, 1);
    run(3);
    EXPECT_EQ(hero->currentNode, 17);
    // Standing there, the same request does nothing; a far tap passes on to her own walk.
    tap(at);
    engine->frame();
    tap(at);
    engine->frame();
    EXPECT_FALSE(walker().isMoving());
    doubleTap(15);
    engine->frame();
    EXPECT_EQ(walker().destination(), 15);
}

// The marker reads its enemy again by name: once the enemy is deleted and
// gone from the scene, a double tap where it stood is an ordinary walk
// request, and nothing reads the freed entity.
TEST_F(SwordTest, AnEnemyDeletedFromTheSceneNoLongerDrawsTheHero) {
    const zorv::Vector3 at = buildWolfMarker();
    scene().get("Wolf").deleteThis();
    engine->frame();
    ASSERT_EQ(scene().find("Wolf"), nullptr);
    tap(at);
    engine->frame();
    tap(at);
    engine->frame();
    EXPECT_NE(walker().destination(), 17);
}

}  // namespace
