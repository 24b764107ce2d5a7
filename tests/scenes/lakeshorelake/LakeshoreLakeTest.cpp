// The lake shore as the game plays it: the owl puzzle lit in any order, a lit
// owl tapped again restarting it with no note, each lighting tap playing its
// owl's note, and the owls flying off once the gourd is out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/story/Inventory.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

struct LakeshoreLake : moonrig::MoonSceneRig {
    void tapOwl(int i) { lyrecast::safeCall(scene().get("owl" + std::to_string(i)).onClick); }
    // The player's walk to a node by a double tap, to its end.
    void walkTo(int node) {
        doubleTap(scene().splineMap().getPosition(node));
        for (int i = 0; i < 30 * 8 && hero().currentNode != node; ++i) engine->frame();
    }
};

TEST_F(LakeshoreLake, TheOwlsLightInAnyOrderAndTheThirdBringsTheGourdOut) {
    struct Case {
        std::vector<int> taps;
        std::vector<int> notes;  // the lighting taps' owls
        bool solved;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, {1, 2, 3}, true},
        {{3, 1, 2}, {3, 1, 2}, true},
        {{2, 3, 1}, {2, 3, 1}, true},
        {{2, 2, 1, 3}, {2, 1, 3}, false},        // the lit 2 again: the count restarts
        {{2, 2, 1, 3, 2}, {2, 1, 3, 2}, true},   // and three more light it
        {{1, 3, 1, 2}, {1, 3, 2}, false},
        {{1, 2}, {1, 2}, false},
        {{3, 3, 3}, {3, 3}, false},              // lit, restarted, lit again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        load("lakeshorelake", lyrecast::kBrightMoon, {"startOwls", "startHidingGourd"});
        sing(true);
        mark();
        for (int owl : c.taps) {
            EXPECT_EQ(scene().get("gourd").getAlpha(), 0) << "not out before the last tap";
            tapOwl(owl);
        }
        std::vector<std::string> notes;
        for (int owl : c.notes) notes.push_back("QOV/Lyrecast/LyrecastOwlSequence" + std::to_string(owl));
        EXPECT_EQ(played("QOV/Lyrecast/LyrecastOwlSequence"), notes) << "a lighting tap plays its owl's note";
        run(2);
        EXPECT_EQ(scene().get("gourd").getAlpha() > 0, c.solved);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const zorv::Vector3 home = scene().position("owl" + std::to_string(i) + "Fly2");
            const zorv::Vector3 now = at("owl" + std::to_string(i));
            EXPECT_EQ(now.x == home.x && now.y == home.y, c.solved) << "flown to its last point";
        }
    }
}

// The dream's way back to side A: the key at node 10, the chair fading in
// 6 s after it is picked up (or there at once when the key was picked up on
// an earlier visit), the shore closed meanwhile, and the sleep on the chair
// into "estate".
TEST_F(LakeshoreLake, TheKeyBringsTheChairAndTheChairSleepsHerToSideA) {
    struct Case {
        const char* starter;
        bool keyOffered;
    };
    for (const Case& c : {Case{"startKey", true}, Case{"startChair", false}}) {
        SCOPED_TRACE(c.starter);
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        int pickedUp = 0, toA = 0;
        double pickedAt = -1;
        visit = [&](lyrecast::QuestManager& m) {
            auto cb = m.runtime().callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>(c.starter, m);
            if (cb->has("onPickedUpKey"))
                cb->set("onPickedUpKey", lyrecast::CallbackRoutine([&](const lyrecast::CallbackArgs&) {
                    ++pickedUp;
                    pickedAt = scene().time();
                }));
            cb->set("onTransitionToA", lyrecast::CallbackRoutine([&](const lyrecast::CallbackArgs&) { ++toA; }));
        };
        engine->persistence().common().set("enterNode", 0);  // in from the straightaway
        engine->setMoonSegment(2);
        engine->loadScene("lakeshorelake");
        visit = nullptr;
        for (int i = 0; i < 30 * 5 && !hero().userControl; ++i) engine->frame();
        ASSERT_TRUE(hero().userControl);
        zorv::NodeGraph& map = scene().splineMap();
        EXPECT_EQ(map.lockGroup(3), 2) << "the shore's walk node closed";
        EXPECT_EQ(map.lockGroup(4), 2) << "the shore exit blocked";
        auto* bag = manager->get<lyrecast::Inventory>("Inventory");
        mark();
        if (c.keyOffered) {
            EXPECT_EQ(scene().get("seatL").getAlpha(), 0) << "no chair yet";
            walkTo(11);
            run(3);
            EXPECT_EQ(logTexts("scene", "switch lakeshorelake").size(), 0u) << "the chair does not work before the key";
            walkTo(10);
            for (int i = 0; i < 30 * 5 && pickedUp == 0; ++i) engine->frame();
            run(1);
            EXPECT_EQ(pickedUp, 1);
            EXPECT_GT(bag->hasItem("keyItem"), 0);
            for (int i = 0; i < 30 * 10 && played("QOV/lakeshorelake/seatappears").empty(); ++i) engine->frame();
            ASSERT_EQ(played("QOV/lakeshorelake/seatappears").size(), 1u);
            EXPECT_NEAR(scene().time() - pickedAt, 6, 0.1) << "the seat appears 6 s after the key";
            run(4);  // the chair fades in
        } else {
            EXPECT_EQ(scene().get("seatL").getAlpha(), 1) << "the chair is there at once";
            EXPECT_TRUE(played("QOV/lakeshorelake/seatappears").empty());
        }
        walkTo(11);
        for (int i = 0; i < 30 * 30 && logTexts("scene", "switch lakeshorelake").empty(); ++i) engine->frame();
        EXPECT_EQ(logTexts("scene", "switch lakeshorelake -> estate").size(), 1u) << "asleep on the chair";
        EXPECT_EQ(toA, 1);
        EXPECT_EQ(engine->persistence().common().get("transitionColour"), zorv::Value("Black"));
    }
}
}  // namespace
