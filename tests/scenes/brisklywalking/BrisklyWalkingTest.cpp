// The brisk walk as the game plays it: whatever zoom the last scene left, it
// opens at zoom level 1 and saves that level, and its crop bars, placed at
// once in view, slide out of it at every load; the pink trigon's recovery
// here records what a victory cut off before its absorb left undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/RezuzeHealth.h"
#include "game/quests/GourdKit.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Statistics.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

struct BrisklyWalking : moonrig::MoonSceneRig {
    double topBarX() { return scene().get("CropBars_bar1").getPosition().x; }
    double bottomBarX() { return scene().get("CropBars_bar2").getPosition().x; }
    // Where a level puts the top bar: a tenth of the screen's width at level 1.
    double topAt(double level) {
        const zorv::Platform& p = engine->platform();
        return level * 0.1 * p.screenWidth() - (p.screenWidth() + p.widthAdjust());
    }
    double bottomAt(double level) {
        const zorv::Platform& p = engine->platform();
        return (p.screenWidth() + p.widthAdjust()) - level * 0.1 * p.screenWidth();
    }
};

TEST_F(BrisklyWalking, ItOpensAtZoomOneAndItsCropBarsSlideAwayAtEveryLoad) {
    struct Case {
        const char* name;
        zorv::Value savedZoom;  // the level the last scene left
        int moon;
    };
    const std::vector<Case> cases = {
        {"after a close zoom", zorv::Value(3), 2},
        {"after a far zoom", zorv::Value(0), 4},
        {"after zoom 2 on the dark moon", zorv::Value(2), 0},
        {"with no zoom saved", zorv::Value(), 6},
        {"again at zoom 1", zorv::Value(1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->persistence().common().set(lyrecast::kCameraZoomLevelKey, c.savedZoom);
        visit = nullptr;
        engine->setMoonSegment(c.moon);
        engine->loadScene("brisklywalking");
        EXPECT_NEAR(topBarX(), topAt(0.4), 1e-9) << "placed at once at the hero's level";
        EXPECT_NEAR(bottomBarX(), bottomAt(0.4), 1e-9);
        run(0.2);
        EXPECT_LT(topBarX(), topAt(0.4)) << "sliding out";
        EXPECT_GT(topBarX(), topAt(-1));
        const lyrecast::TravelCamera* camera = manager->getCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->zoomLevel(), 1);
        EXPECT_EQ(engine->persistence().common().get(lyrecast::kCameraZoomLevelKey), zorv::Value(1))
            << "stored as the current level";
        run(2);
        EXPECT_NEAR(topBarX(), topAt(-1), 1e-9) << "out of view";
        EXPECT_NEAR(bottomBarX(), bottomAt(-1), 1e-9);
    }
}

// A pink victory cut off before its absorb (the quest already past it): the
// recovery records the trigon, its progress id, its achievement and, as the
// third trigon, the concert, each once however often it plays.
TEST_F(BrisklyWalking, TheRecoveryRecordsWhatAVictoryCutOffLeftUndoneOnce) {
    load("brisklywalking", lyrecast::kBrightMoon, {});
    lyrecast::Statistics& stats = *lyrecast::getStats(rt());
    stats.addTriangle("mountainmeadow", "gold");
    stats.addTriangle("hugetree", "blue");
    mark();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        load("brisklywalking", lyrecast::kBrightMoon, {"startGoldMasterRecover"});
        EXPECT_TRUE(lyrecast::getStats(rt())->isTriangleCompleted("islandcave"));
        EXPECT_TRUE(lyrecast::ProgressAchievements::of(rt())->isUnlocked("GOT_PINK_TRIGON"));
        EXPECT_TRUE(manager->hasQuest("Concert"));
        EXPECT_EQ(entries("REZUZE", "MIRACLE2_BRIGHTMOONTRIGONCOLLECTED"), 1);
        EXPECT_EQ(entries("ARCHETYPE", "ARCHETYPE_BRIGHTMOONTRIGONCOLLECTED"), 1);
        const zorv::CutsceneThread* t = scene().cutscenes().thread("GoldMasterRecover");
        ASSERT_NE(t, nullptr);
        const auto p = t->playing();
        EXPECT_NE(std::find(p.begin(), p.end(), "flashColours"), p.end()) << "all three: the colours first";
        EXPECT_EQ(hero().currentNode, 28);
        EXPECT_EQ(hero().health->getHealth(), 0);
    }
    const auto& lines = engine->log().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) {
                                return l.channel == "achievement" && l.text == "unlocked ACHIEVEMENT_PINK_TRIGON";
                            }),
              1);
}
}  // namespace
