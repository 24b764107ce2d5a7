// The lake pedestal's moon miracle as the game plays it: each report acts at
// its own stage only, song mode left sends the moon home only while it can be
// dragged or held, and a drag ends when its finger lifts, wherever it lifts,
// with the moon where the finger left it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "game/hero/TransitionNode.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "scenes/lakecrosspedestal/LakeCrossPedestal.h"
#include "scenes/lakecrosspedestal/MoonGlow.h"
#include "scenes/lakecrosspedestal/PuzzleMoon.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using lyrecast::MoonStage;

struct MoonMiracleRig : moonrig::MoonSceneRig {
    lyrecast::MoonMiracle& miracle() {
        if (!rt().hasSceneObject<lyrecast::MoonMiracle>()) throw std::runtime_error("the miracle did not start");
        return *rt().sceneObject<lyrecast::MoonMiracle>([] { return std::shared_ptr<lyrecast::MoonMiracle>(); });
    }
    void loadPuzzle() {
        visit = [](lyrecast::QuestManager& m) {
            m.runtime().callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startGoldMasterPuzzle", m);
        };
        engine->setMoonSegment(lyrecast::kBrightMoon);
        engine->persistence().common().set("enterNode", 14);  // in from the lake shore
        engine->loadScene("lakecrosspedestal");
        run(3);
    }
    void inRange(const char* entity, const std::string& range) {
        lyrecast::safeCall(scene().get(entity).onInRange, range, scene().get(entity).worldPosition());
    }
    zorv::FingerFollower& moon() { return scene().getAs<zorv::FingerFollower>("Moon"); }
};

TEST_F(MoonMiracleRig, EachReportActsAtItsOwnStageOnly) {
    struct Case {
        MoonStage at;
        MoonStage afterLock;    // the glow's range reached on the reflection
        MoonStage afterReveal;  // the reveal trigger reached
        bool sentHome;          // song mode left: the moon travels back to its ghost
    };
    const std::vector<Case> cases = {
        {MoonStage::Drag, MoonStage::Drag, MoonStage::Drag, true},
        {MoonStage::Crossing, MoonStage::Crossing, MoonStage::Crossing, false},
        {MoonStage::Crossed, MoonStage::Lock, MoonStage::Crossed, false},
        {MoonStage::Lock, MoonStage::Lock, MoonStage::Lock, false},
        {MoonStage::Hold, MoonStage::Hold, MoonStage::Revealed, true},
        {MoonStage::Revealed, MoonStage::Revealed, MoonStage::Revealed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.at));
        for (const char* report : {"lock", "reveal", "other range", "song off"}) {
            SCOPED_TRACE(report);
            loadPuzzle();
            sing(true);
            lyrecast::MoonMiracle& m = miracle();
            m.stage = c.at;
            const std::string r = report;
            if (r == "lock") inRange("GhostMoonReflection", lyrecast::MoonGlow::kRange);
            if (r == "reveal") inRange("revealTrigger", "moonFinal");
            if (r == "other range") inRange("GhostMoonReflection", "elsewhere");
            if (r == "song off") sing(false);
            const MoonStage expected = r == "lock" ? c.afterLock : r == "reveal" ? c.afterReveal : c.at;
            EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(expected));
            if (r == "song off") {
                EXPECT_EQ(moon().isMovingToDestination(), c.sentHome);
            } else if (expected == c.at) {
                EXPECT_FALSE(moon().isMovingToDestination()) << "the moon left alone";
            }
        }
    }
}

TEST_F(MoonMiracleRig, ADragEndsWhenItsFingerLiftsAnywhereAndTheMoonStaysWhereItWas) {
    struct Case {
        const char* name;
        bool liftOverTheMoon;
    };
    for (const Case& c : {Case{"lifted on the moon", true}, Case{"lifted far from it", false}}) {
        SCOPED_TRACE(c.name);
        loadPuzzle();
        zorv::InputDriver& in = engine->input();
        // Song mode as the player starts it, holding the hero: the camera draws back.
        in.press(0, in.worldToScreen(at("TU_Rezuze")));
        run(2);
        in.release(0, in.worldToScreen(at("TU_Rezuze")));
        run(2);
        lyrecast::MoonMiracle& m = miracle();
        ASSERT_TRUE(m.mode->active());
        const zorv::Vector3 start = moon().worldPosition();
        in.press(0, in.worldToScreen(start));
        engine->frame();
        ASSERT_TRUE(m.moon->dragging);
        ASSERT_TRUE(moon().isFollowingFinger());
        const zorv::Vector3 glow = at("moonGlow");
        const zorv::Vector3 down{start.x, (start.y + glow.y) / 2, start.z};
        in.move(0, in.worldToScreen(down));
        run(1);
        const zorv::Vector3 held = moon().worldPosition();
        EXPECT_NE(held.y, start.y) << "it followed the finger";
        EXPECT_EQ(held.x, start.x) << "along its one axis";
        const zorv::Vector3 lift = c.liftOverTheMoon ? held : held + zorv::Vector3{300, -200, 0};
        in.move(0, in.worldToScreen(lift));
        in.release(0, in.worldToScreen(lift));
        engine->frame();
        const zorv::Vector3 after = moon().worldPosition();
        run(1);
        EXPECT_FALSE(m.moon->dragging);
        EXPECT_FALSE(moon().isFollowingFinger());
        EXPECT_EQ(moon().worldPosition().y, after.y) << "the moon stays where it was";
        EXPECT_EQ(moon().worldPosition().x, start.x);
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(MoonStage::Drag));
    }
}

// The glow's report crosses the moon into the lake only from above it and
// only before the lock; the crossing played out, the moon can be dragged on.
TEST_F(MoonMiracleRig, TheMoonCrossesFromAboveItsGlowOnlyBeforeTheLock) {
    struct Case {
        MoonStage at;
        bool fromAbove;
        MoonStage after;
    };
    const std::vector<Case> cases = {
        {MoonStage::Drag, true, MoonStage::Crossing},  {MoonStage::Drag, false, MoonStage::Drag},
        {MoonStage::Lock, true, MoonStage::Lock},      {MoonStage::Hold, true, MoonStage::Hold},
        {MoonStage::Revealed, true, MoonStage::Revealed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << static_cast<int>(c.at) << (c.fromAbove ? ", above" : ", below"));
        loadPuzzle();
        sing(true);
        lyrecast::MoonMiracle& m = miracle();
        m.stage = c.at;
        const zorv::Vector3 glow = m.glow->getPosition();
        moon().setPosition({moon().getPosition().x, glow.y + (c.fromAbove ? 40 : -40), moon().getPosition().z});
        lyrecast::safeCall(m.glow->onMoonClose);
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(c.after));
        if (c.after != MoonStage::Crossing) continue;
        EXPECT_EQ(m.moon->getStateName(), std::optional<std::string>("Cross"));
        run(15);
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(MoonStage::Crossed)) << "the crossing played out";
        EXPECT_EQ(m.moon->getStateName(), std::optional<std::string>("Draggable"));
    }
}

// The lower exits rewrite the saved entry node before they swap the sets: an
// entry through a top corner comes in by the bottom one below it; the island's
// entry and any other stay.
TEST_F(MoonMiracleRig, TheLowerExitsMoveTheSavedEntryToTheCornerBelow) {
    struct Case {
        zorv::Value saved, after;
    };
    const std::vector<Case> cases = {{zorv::Value(0), zorv::Value(40)},  {zorv::Value(37), zorv::Value(27)},
                                     {zorv::Value(8), zorv::Value(8)},   {zorv::Value(40), zorv::Value(40)},
                                     {zorv::Value(27), zorv::Value(27)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.toString());
        load("lakecrosspedestal", lyrecast::kBrightMoon, {"startPreGoldMasterPuzzle"});
        zorv::Value common = engine->persistence().common();
        common.set("enterNode", c.saved);
        lyrecast::setExits(rt(), *manager, false);
        EXPECT_EQ(common.get("enterNode"), c.after);
        zorv::NodeGraph& map = scene().splineMap();
        EXPECT_EQ(map.lockGroup(1), 2);
        EXPECT_EQ(map.lockGroup(37), 2);
        EXPECT_EQ(map.lockGroup(10), 0);
        EXPECT_EQ(map.lockGroup(38), 0);
        EXPECT_TRUE(manager->get<lyrecast::TransitionNode>("BLExit")->active());
        EXPECT_FALSE(manager->get<lyrecast::TransitionNode>("TLExit")->active());
    }
}

}  // namespace
