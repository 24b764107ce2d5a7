// The brisk walk as the game plays it: whatever zoom the last scene left, it
// opens at zoom level 1 and saves that level, and its crop bars, placed at
// once in view, slide out of it at every load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/QuestManager.h"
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

}  // namespace
