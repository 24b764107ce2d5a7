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
#include "engine/MoverGadgets.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "game/hero/TransitionNode.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "game/quests/StarterTable.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "scenes/lakecrosspedestal/LakeCrossPedestal.h"
#include "scenes/lakecrosspedestal/MoonGlow.h"
#include "scenes/lakecrosspedestal/MoonLine.h"
#include "scenes/lakecrosspedestal/PuzzleMoon.h"
#include "scenes/lakecrosspedestal/ReflectionPuzzleMoon.h"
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
    zorv::FingerFollower& image() { return scene().getAs<zorv::FingerFollower>("MoonReflection"); }
    // A new launch on the platform, with the rig's quests and song mode.
    void launchOn(const std::string& platform) {
        relaunch(platform);
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
    // The puzzle in song mode, the moon brought onto its reflection and the
    // lock played out: the two-finger hold.
    lyrecast::MoonMiracle& reachHold() {
        loadPuzzle();
        sing(true);
        lyrecast::MoonMiracle& m = miracle();
        m.stage = MoonStage::Crossed;
        inRange("GhostMoonReflection", lyrecast::MoonGlow::kRange);
        for (int i = 0; i < 30 * 20 && m.stage != MoonStage::Hold; ++i) engine->frame();
        if (m.stage != MoonStage::Hold) throw std::runtime_error("the lock did not play out");
        return m;
    }
    // The moon put at a height, its reflection mirrored there at the next frame.
    void moonAt(double y) {
        moon().setPosition({moon().getPosition().x, y, moon().getPosition().z});
        engine->frame();
    }
    void report(const char* entity, bool down, int finger) {
        zorv::Entity& e = scene().get(entity);
        if (down) lyrecast::safeCall(e.onMultiTouch, finger);
        else lyrecast::safeCall(e.onMultiTouchUp, finger);
    }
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

// At the hold a touch device lights the beam only while both moon and
// reflection are held; on the PC (one pointer) a single report does. The
// moon then follows the finger that held it, or finger 0 when none did.
TEST_F(MoonMiracleRig, TheBeamNeedsBothFingersOnATouchScreenAndOneReportOnThePc) {
    struct Case {
        const char* platform;
        std::vector<const char*> held;  // multi-finger reports, in order, finger 1 then 2
        bool lit;
        std::optional<int> followed;  // the moon's finger; none: it does not follow
    };
    const std::vector<Case> cases = {
        {"iPad", {"Moon"}, false, std::nullopt},
        {"iPad", {"MoonReflection"}, false, std::nullopt},
        {"iPad", {"Moon", "MoonReflection"}, true, 1},
        {"iPad", {"MoonReflection", "Moon"}, true, 2},
        {"PC", {"Moon"}, true, 1},
        {"PC", {"MoonReflection"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.platform << ", " << c.held.size() << " held, first " << c.held[0]);
        launchOn(c.platform);
        lyrecast::MoonMiracle& m = reachHold();
        ASSERT_EQ(m.moon->getStateName(), std::optional<std::string>("MultiTouch"));
        ASSERT_TRUE(m.reflection->selectable);
        moonAt(200);  // above the horizon
        int finger = 1;
        for (const char* entity : c.held) report(entity, true, finger++);
        EXPECT_EQ(!m.line->hiding, c.lit);
        EXPECT_EQ(m.beamLines->armed(), c.lit);
        EXPECT_EQ(m.moon->dragging, c.lit);
        EXPECT_EQ(m.reflection->selected, c.lit);
        EXPECT_EQ(moon().isFollowingFinger(), c.followed.has_value());
        if (c.followed) {
            EXPECT_EQ(moon().followedFinger(), *c.followed);
        }
        if (!c.lit) continue;
        EXPECT_EQ(m.glowsFaded, true);
        // Either lift ends the hold for both.
        report(c.held.back(), false, finger - 1);
        EXPECT_TRUE(m.line->hiding);
        EXPECT_FALSE(m.beamLines->armed());
        EXPECT_FALSE(m.moon->dragging);
        EXPECT_FALSE(m.reflection->selected);
        EXPECT_FALSE(moon().isFollowingFinger());
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(MoonStage::Hold));
    }
}

// A hold taken above the horizon lights the beam only; below it the waterfall
// starts, the reflection stops mirroring and the lake's layers follow the
// moon. A lift keeps the layers following and the mirroring off, and the lake
// glow's fade-in is set once however often the hold is taken.
TEST_F(MoonMiracleRig, OnlyAHoldBelowTheHorizonPullsTheLake) {
    struct Case {
        double moonY;
        bool pulls;
    };
    for (const Case& c : {Case{200, false}, Case{121, false}, Case{119, true}, Case{70, true}}) {
        SCOPED_TRACE(c.moonY);
        lyrecast::MoonMiracle& m = reachHold();
        moonAt(c.moonY);
        EXPECT_DOUBLE_EQ(image().getPosition().y, 240 - c.moonY) << "mirrored before the hold";
        const zorv::Vector3 layer = at("SkyGradient");
        report("Moon", true, 1);
        report("MoonReflection", true, 2);
        EXPECT_FALSE(m.line->hiding) << "the beam is lit either way";
        EXPECT_EQ(m.waterfall->armed(), c.pulls);
        EXPECT_EQ(image().mirrorsPositioning(), !c.pulls);
        EXPECT_EQ(m.mover->leader(), c.pulls ? "Moon" : "");
        const auto fadeIn = scene().get("MiracleLakeGlow").nearEffects();
        EXPECT_EQ(fadeIn.progressionEntity, "Moon");
        EXPECT_EQ(fadeIn.progressionAxis, "y");
        EXPECT_EQ(fadeIn.progressionFrom, scene().position("moonFinal").y);
        report("Moon", false, 1);
        EXPECT_FALSE(m.waterfall->armed());
        EXPECT_EQ(image().mirrorsPositioning(), !c.pulls) << "a lift does not mirror it again";
        EXPECT_EQ(m.mover->leader(), c.pulls ? "Moon" : "");
        // The moon drawn lower after the lift: the layers go with it only once pulled.
        scene().get("MiracleLakeGlow").setProgressionEntity("none");  // to see the fade-in is not set again
        moon().setPosition({0, 20, moon().getPosition().z});
        frames(2);
        EXPECT_EQ(at("SkyGradient").y - layer.y, c.pulls ? 20 - 120 : 0);
        report("Moon", true, 1);
        report("MoonReflection", true, 2);
        EXPECT_FALSE(m.line->hiding) << "a hold taken again lights it again";
        EXPECT_EQ(scene().get("MiracleLakeGlow").nearEffects().progressionEntity, "none") << "the fade-in once a load";
        EXPECT_TRUE(m.waterfall->armed()) << "now below the horizon";
    }
}
// The lake pulled to its lower bound closes every corner exit for the rest of
// the visit, whether the island was revealed before or after; each of the
// two runs once.
TEST_F(MoonMiracleRig, TheLowerBoundClosesTheCornersOnceBeforeOrAfterTheReveal) {
    for (const bool revealFirst : {false, true}) {
        SCOPED_TRACE(revealFirst ? "revealed first" : "lower bound first");
        lyrecast::MoonMiracle& m = reachHold();
        moonAt(100);
        report("Moon", true, 1);
        report("MoonReflection", true, 2);
        ASSERT_EQ(m.mover->leader(), "Moon");
        engine->persistence().common().set("enterNode", 0);  // came in at the top left corner
        mark();
        if (revealFirst) inRange("revealTrigger", "reveal");
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(revealFirst ? MoonStage::Revealed : MoonStage::Hold));
        EXPECT_FALSE(m.lowered);
        // Down to the bound (y -100) and below it, then up and down again.
        for (double y : {-60.0, -140.0, -300.0, -20.0, -200.0}) {
            moon().setPosition({0, y, moon().getPosition().z});
            frames(1);
        }
        EXPECT_TRUE(m.lowered);
        EXPECT_DOUBLE_EQ(m.mover->getPosition().y, -100);
        if (!revealFirst) inRange("revealTrigger", "reveal");
        inRange("revealTrigger", "reveal");  // a second entry reveals nothing more
        EXPECT_EQ(static_cast<int>(m.stage), static_cast<int>(MoonStage::Revealed));
        EXPECT_EQ(played("QOV/miracles/IslandRumble_auto").size(), 1u) << "revealed once";
        EXPECT_EQ(engine->persistence().common().get("enterNode"), zorv::Value(40)) << "the entry moved to the corner below";
        zorv::NodeGraph& map = scene().splineMap();
        EXPECT_EQ(map.lockGroup(26), 0) << "the way to the island opens";
        for (const char* key : {"TLExit", "TRExit", "BLExit", "BRExit"}) {
            SCOPED_TRACE(key);
            auto* exit = manager->get<lyrecast::TransitionNode>(key);
            const bool lower = key[0] == 'B';
            EXPECT_EQ(exit->active(), lower) << "the lower set";
            EXPECT_EQ(map.lockGroup(exit->exitNode()), 2) << "and every corner blocked";
            EXPECT_FALSE(exit->markerRunning());
        }
        EXPECT_TRUE(lyrecast::TransitionNode_autoEntranceDisabled(rt()));
        EXPECT_FALSE(m.moon->started()) << "moon and reflection stop";
        EXPECT_FALSE(scene().get("MoonReflection").onMultiTouch);
        EXPECT_FALSE(m.waterfall->armed());
    }
}
// Song mode left while the moon can be dragged or held sends it home to its
// ghost at 50 units a second, keeping its depth.
TEST_F(MoonMiracleRig, SongModeLeftSendsTheMoonHomeAtFiftyUnitsASecond) {
    struct Case {
        MoonStage at;
        double fromY;
    };
    for (const Case& c : {Case{MoonStage::Drag, 150}, Case{MoonStage::Hold, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.at));
        if (c.at == MoonStage::Hold) {
            reachHold();
        } else {
            loadPuzzle();
            sing(true);
        }
        moonAt(c.fromY);
        const double depth = moon().getPosition().z;
        const zorv::Vector3 home = scene().position("GhostMoon");
        sing(false);
        ASSERT_TRUE(moon().isMovingToDestination());
        run(1);
        EXPECT_NEAR(moon().getPosition().y, c.fromY + 50, 2) << "50 units in a second";
        for (int i = 0; i < 30 * 10 && moon().isMovingToDestination(); ++i) engine->frame();
        EXPECT_EQ(moon().getPosition(), (zorv::Vector3{home.x, home.y, depth}));
    }
}
// At the hold on a touch screen one finger on the moon alone selects it (its
// sound) without making it follow and lights nothing; the reflection held
// with a second finger then lights the beam and the moon follows the first.
TEST_F(MoonMiracleRig, OneFingerOnTheMoonAloneOnlySelectsIt) {
    launchOn("iPad");
    lyrecast::MoonMiracle& m = reachHold();
    moonAt(100);
    mark();
    zorv::Entity& moonEntity = scene().get("Moon");
    lyrecast::safeCall(moonEntity.onClick);  // finger 0 down on the moon, as a touch screen reports it
    report("Moon", true, 0);
    EXPECT_TRUE(m.moon->dragging) << "selected";
    EXPECT_EQ(played(lyrecast::kMoonSelectedSound).size(), 1u);
    EXPECT_FALSE(moon().isFollowingFinger()) << "without a follow";
    EXPECT_TRUE(m.line->hiding) << "and nothing lit";
    EXPECT_FALSE(m.waterfall->armed());
    EXPECT_EQ(m.mover->leader(), "");
    report("MoonReflection", true, 1);
    EXPECT_FALSE(m.line->hiding);
    EXPECT_TRUE(moon().isFollowingFinger());
    EXPECT_EQ(moon().followedFinger(), 0);
    EXPECT_EQ(m.mover->leader(), "Moon") << "below the horizon";
}

// Back at the pedestal after the pink trigon is won, the lower corners take
// the hero in: an entrance by a top corner counts as the corner below it, the
// island's entrance stays the island's.
TEST_F(MoonMiracleRig, AfterTheTrigonSheComesInByTheLowerCornerOrTheIsland) {
    struct Case {
        int savedEntry;
        int enter, walk;  // where she is put and walks to, getting control
    };
    for (const Case& c : {Case{0, 40, 38}, Case{37, 27, 19}, Case{8, 8, 6}}) {
        SCOPED_TRACE(c.savedEntry);
        engine->persistence().common().set("enterNode", c.savedEntry);
        std::vector<int> arrivals;
        visit = [&](lyrecast::QuestManager& m) {
            m.runtime().callStarter<void>("startPostGoldMaster", m);
            lyrecast::hookFunction(m.getRezuze(), &lyrecast::TravellerRezuze::onNode,
                                   zorv::Fn<void(int, int)>([&arrivals](int node, int) { arrivals.push_back(node); }));
        };
        engine->setMoonSegment(lyrecast::kBrightMoon);
        engine->loadScene("lakecrosspedestal");
        visit = nullptr;
        for (int i = 0; i < 30 * 8 && !hero().userControl; ++i) engine->frame();
        ASSERT_TRUE(hero().userControl) << "the entrance walk ended";
        EXPECT_EQ(hero().currentNode, c.walk);
        ASSERT_FALSE(arrivals.empty());
        EXPECT_EQ(arrivals.back(), c.walk);
        EXPECT_EQ(engine->persistence().common().get("enterNode"), zorv::Value(c.enter));
        EXPECT_FALSE(manager->get<lyrecast::TransitionNode>("TLExit")->active());
        EXPECT_FALSE(manager->get<lyrecast::TransitionNode>("TRExit")->active());
        EXPECT_TRUE(manager->get<lyrecast::TransitionNode>("BLExit")->active());
        EXPECT_TRUE(manager->get<lyrecast::TransitionNode>("BRExit")->active());
    }
}
}  // namespace
