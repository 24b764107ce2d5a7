// The huge tree as the game plays it: the reflection and the woodcutter's
// thoughts at the hero's arrivals, the boor's arrival into the hollow tree and
// the hero's entrance after it, and the inviter boor's stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/TravellerBoor.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/hugetree/HugeTree.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

struct HugeTree : moonrig::MoonSceneRig {
    // The game does not list the tree until all its starters are in.
    void SetUp() override {
        MoonSceneRig::SetUp();
        lyrecast::registerHugeTree(registry);
    }
    zorv::Walker& boor() { return scene().getAs<zorv::Walker>("TB_Boor"); }
};

TEST_F(HugeTree, TheReflectionShowsOnWaterNodesAndTheThoughtsComeOnce) {
    struct Case {
        int node;
        bool wet;
    };
    const std::vector<Case> cases = {{38, true}, {1, false}, {19, true}, {11, false}, {20, true},
                                     {3, true},  {11, false}, {34, false}};
    load("hugetree", 0, {});
    zorv::Entity& reflection = scene().get("RezuzeReflection");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        arrive(c.node);
        EXPECT_EQ(reflection.getAlpha(), c.wet ? 0.5 : 0);
        EXPECT_EQ(reflection.splashEnabled(), c.wet);
    }
    EXPECT_EQ(entries("DEDARUVA", "DEDARUVA_HUGETREETHOUGHTS"), 1);
}

TEST_F(HugeTree, TheBoorRunsIntoTheTreeBeforeTheHeroWalksIn) {
    int done = 0;
    visit = [&done](lyrecast::QuestManager& m) {
        m.runtime().callStarter<void>("introStart", m);
        m.get<lyrecast::TravellerBoor>("Boor")->onDone = zorv::Fn<void()>([&done] { ++done; });
    };
    engine->setMoonSegment(2);
    engine->loadScene("hugetree");
    run(0.5);
    EXPECT_EQ(hero().getEntity().getAlpha(), 0);
    EXPECT_TRUE(boor().isVisible());
    EXPECT_EQ(done, 0);
    run(3.1);  // 3.6 s: he has set off, the chase moves on
    EXPECT_EQ(done, 1);
    EXPECT_EQ(hero().getEntity().getAlpha(), 0);
    run(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(hero().getEntity().getAlpha(), 1);
    EXPECT_EQ(hero().currentNode, 34);
    const auto* boor = manager->get<lyrecast::TravellerBoor>("Boor");
    EXPECT_EQ(boor->currentNode, 5);
    EXPECT_EQ(boor->getStateName(), std::nullopt);  // out of Travel: his exit
}

TEST_F(HugeTree, TheInviterMovesOnOnlyInHisOrder) {
    struct Case {
        const char* name;
        std::vector<int> arrivals;
        int boorNode;  // where he ends
        bool gone;     // faded out at the temple path
    };
    const std::vector<Case> cases = {
        {"19 before 1 changes nothing", {19}, 13, false},
        {"1 takes him to 20", {1}, 20, false},
        {"1, then 19 sends him off", {1, 19}, 3, true},
        {"19, 1, 19: only the second 19 counts", {19, 1, 19}, 3, true},
        {"after the send-off 1 again changes nothing", {1, 19, 1}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("hugetree", 0, {"startInviterBoor"});
        EXPECT_EQ(boor().currentNode(), 13);
        for (int node : c.arrivals) {
            arrive(node);
            run(20);
        }
        EXPECT_EQ(boor().currentNode(), c.boorNode);
        EXPECT_EQ(boor().getAlpha() == 0, c.gone);
    }
}

TEST_F(HugeTree, TheBlueGourdsGatherAndFlyOffThreeSecondsIn) {
    const auto showing = [this] {
        const zorv::CutsceneThread* exodus = scene().cutscenes().thread("GourdExodus");
        if (!exodus) return false;
        const std::vector<std::string> playing = exodus->playing();
        return std::find(playing.begin(), playing.end(), "GourdExodus_showGourds") != playing.end();
    };
    load("hugetree", 0, {"startGourdExodus"});  // 0.5 s in
    run(2.4);
    EXPECT_FALSE(showing());
    run(0.2);
    EXPECT_TRUE(showing());
}

}  // namespace
