// A steady frame of the real scenes allocates nothing: the scene loaded from
// an empty save, played for 20 s with the hero walking to and fro between two
// nodes (sent on whenever she stands, as the frame benchmarks do), then a long
// run of frames counted with the counting operator new. The log keeps no
// lines, as in the runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CountingNew.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Walker.h"
#include "game/SceneRig.h"

namespace {

struct SteadyScene {
    const char* scene;
    int from, to;  // the hero's two nodes, away from the scene's exits
};

constexpr SteadyScene kScenes[] = {
    {"mountainmeadow", 28, 19},
    {"cabin", 2, 23},
};

struct SteadyFrame : scenerig::SceneRig {
    zorv::Walker& hero() { return scene().getAs<zorv::Walker>("TU_Rezuze"); }
    // Sends her on to the other node when she stands; true when it did.
    bool walkOn(const SteadyScene& s) {
        zorv::Walker& h = hero();
        if (h.isMoving()) return false;
        h.moveToNode(h.currentNode() == s.to ? s.from : s.to);
        return true;
    }
};

TEST_F(SteadyFrame, ARealSceneWithTheHeroWalkingAllocatesNothingOnceItRuns) {
    constexpr int kWarmUp = 20 * 30;
    constexpr int kMeasured = 20000;  // 11 minutes of play: many walks, stands and idles of the animals
    for (const SteadyScene& s : kScenes) {
        SCOPED_TRACE(s.scene);
        relaunch();
        engine->log().setKeep(false);
        engine->persistence().reset();
        engine->loadScene(s.scene);
        for (int i = 0; i < kWarmUp; ++i) {
            walkOn(s);
            engine->frame();
        }
        ASSERT_EQ(scene().name(), s.scene);
        int walks = 0;
        std::uint64_t made = 0;
        int worst = -1;
        for (int i = 0; i < kMeasured; ++i) {
            walks += walkOn(s) ? 1 : 0;
            const std::uint64_t before = counting::allocations();
            engine->frame();
            const std::uint64_t now = counting::allocations() - before;
            if (now && worst < 0) worst = i;
            made += now;
        }
        ASSERT_EQ(scene().name(), s.scene) << "the walk stays in the scene";
        EXPECT_GT(walks, 20) << "she stands and walks on again and again";
        EXPECT_EQ(made, 0u) << "allocations in " << kMeasured << " frames, the first in frame " << worst;
    }
}

}  // namespace
