// The huge tree's blue trigon as the game plays it: the shake hint, the
// lightning, the pull of the two halves to their limits, the PC's single
// report, the hand-over, and the family's defeat, victory and recovery with
// the tree's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/MoverGadgets.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravelCamera.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Statistics.h"
#include "scenes/hugetree/BlueMiracle.h"
#include "scenes/shared/MoonSceneRig.h"
#include "scenes/shared/PinchPoint.h"
#include "scenes/shared/TrigonFamily.h"

namespace {

using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

struct BlueMiracle : moonrig::MoonSceneRig {
    CB callbacks;
    std::vector<std::string> raised;

    // The tree at the dark moon with the starter of the quest's state.
    void loadWith(const std::string& starter) {
        visit = [this, starter](lyrecast::QuestManager& m) {
            callbacks = m.runtime().callStarter<CB>(starter, m);
            const bool puzzle = starter == "startGoldMasterPuzzle";
            for (const char* slot : {"onRevealed", "onBattle"})
                if (puzzle || (starter == "startGoldMasterDefeat" && std::string(slot) == "onBattle"))
                    callbacks->set(slot, [this, slot](const lyrecast::CallbackArgs&) { raised.push_back(slot); });
        };
        engine->setMoonSegment(0);
        engine->loadScene("hugetree");
        run(0.5);
    }
    const lyrecast::TreeSplit& split() {
        const lyrecast::TreeSplit* s = lyrecast::treeSplitOf(rt());
        if (!s) throw std::runtime_error("the tree split did not start");
        return *s;
    }
    bool playing(const char* thread, const char* action) {
        const zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        if (!t) return false;
        const auto p = t->playing();
        return std::find(p.begin(), p.end(), action) != p.end();
    }
    zorv::WorldMover& mover(bool left) {
        return scene().getAs<zorv::WorldMover>(left ? "leftTreeMover" : "rightTreeMover");
    }
    // Song mode, a shake, the lightning played out: the halves answer.
    void toThePull() {
        sing(true);
        engine->input().shake();
        run(0.1);
        ASSERT_EQ(split().stage, 1);
        run(4);
        ASSERT_EQ(split().stage, 2);
    }
};

TEST_F(BlueMiracle, TheShakeHintShowsTenSecondsIntoTheSongForEightAndGoesWithTheSongOrTheShake) {
    struct Case {
        const char* name;
        double songFor;      // seconds of song before the end act
        const char* endAct;  // "none", "song off", "shake"
        bool shownAtEnd;
    };
    const std::vector<Case> cases = {
        {"9.9 s: not yet", 9.9, "none", false},
        {"10.1 s: shown", 10.1, "none", true},
        {"18.2 s: hidden again", 18.2, "none", false},
        {"song off hides it", 12, "song off", false},
        {"a shake hides it", 12, "shake", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadWith("startGoldMasterPuzzle");
        sing(true);
        run(c.songFor);
        if (std::string(c.endAct) == "song off") sing(false);
        if (std::string(c.endAct) == "shake") engine->input().shake();
        run(0.05);
        EXPECT_EQ(split().hintShown, c.shownAtEnd);
        EXPECT_EQ(playing("shakeHint", "hintIn"), c.shownAtEnd);
    }
    loadWith("startGoldMasterPuzzle");
    sing(true);
    run(9);
    sing(false);
    sing(true);
    run(1.5);
    EXPECT_FALSE(split().hintShown) << "leaving the song cancels the hint still to come";
}

TEST_F(BlueMiracle, AShakeStrikesOnlyInSongModeAtStageZero) {
    loadWith("startGoldMasterPuzzle");
    engine->input().shake();
    run(0.1);
    EXPECT_EQ(split().stage, 0) << "no song, no lightning";
    sing(true);
    engine->input().shake();
    run(0.1);
    EXPECT_EQ(split().stage, 1);
    EXPECT_TRUE(playing("goldmasterPuzzle", "lightningTree"));
    run(4);
    EXPECT_EQ(split().stage, 2);
    engine->input().shake();
    run(0.1);
    EXPECT_EQ(split().stage, 2) << "a second shake does nothing";
}

// Both halves at their limits together rip the tree; a limit left before the
// other is reached does not.
TEST_F(BlueMiracle, BothHalvesMustBeAtTheirLimitsTogether) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, const char*>> events;  // (left half, "min" "max" "off")
        bool rips;
    };
    const std::vector<Case> cases = {
        {"left then right", {{true, "min"}, {false, "max"}}, true},
        {"right then left", {{false, "max"}, {true, "min"}}, true},
        {"the left springs back first", {{true, "min"}, {true, "off"}, {false, "max"}}, false},
        {"the wrong ends", {{true, "max"}, {false, "min"}}, false},
        {"left gone to its other end", {{true, "min"}, {true, "max"}, {false, "max"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadWith("startGoldMasterPuzzle");
        toThePull();
        for (const auto& [left, what] : c.events) {
            zorv::WorldMover& m = mover(left);
            const std::string w = what;
            if (w == "min") lyrecast::safeCall(m.onConstraintMin);
            if (w == "max") lyrecast::safeCall(m.onConstraintMax);
            if (w == "off") lyrecast::safeCall(m.onNotAtConstraint);
        }
        EXPECT_EQ(split().stage == 3, c.rips);
    }
}

TEST_F(BlueMiracle, TheFingersPullTheHalvesApartAndTheTreeRipsIntoTheDescent) {
    loadWith("startGoldMasterPuzzle");
    toThePull();
    mark();
    // One report on the right half takes both on a PC; the finger moves out
    // (the camera in song mode, as the hero's song puts it, drags nothing).
    manager->getCamera()->startLyrecastMode();
    zorv::InputDriver& input = engine->input();
    const zorv::Vector3 at = input.worldToScreen(mover(false).getPosition());
    input.press(1, at);
    EXPECT_TRUE(split().left->selected && split().right->selected);
    // Onto the outer foreground trunk the right half carries: the pinch
    // pulls both halves out to their limits.
    input.move(1, input.worldToScreen(scene().get("thicktree4").worldPosition()));
    run(3);
    EXPECT_EQ(split().stage, 3) << "the halves reached their limits";
    EXPECT_EQ(played("QOV/miracles/treeSplinters_auto"), std::vector<std::string>{"QOV/miracles/treeSplinters_auto"});
    input.release(1);
    run(4);
    EXPECT_EQ(split().stage, 4);
    EXPECT_EQ(raised, std::vector<std::string>{"onRevealed"});
    EXPECT_EQ(scene().splineMap().lockGroup(36), 2);
    run(6);
    EXPECT_EQ(entries("REZUZE", "MIRACLE3_HUGETREE"), 1);
    EXPECT_TRUE(hero().userControl) << "the player has her again";
}

TEST_F(BlueMiracle, OnAPcALostPinchKeepsTheHalvesAndALiftedFingerSpringsBothBack) {
    loadWith("startGoldMasterPuzzle");
    toThePull();
    lyrecast::safeCall(mover(true).onMultiTouch, 1);
    ASSERT_TRUE(split().left->selected && split().right->selected);
    EXPECT_TRUE(split().left->pinch().getEntity().isPinching());
    EXPECT_TRUE(split().right->pinch().getEntity().isPinching()) << "the partner mirrors without a finger";
    lyrecast::safeCall(split().left->pinch().getEntity().onPinchLost);
    EXPECT_TRUE(split().left->selected && split().right->selected) << "a PC keeps them on a lost pinch";
    lyrecast::safeCall(mover(true).onMultiTouchUp, 1);
    EXPECT_FALSE(split().left->selected || split().right->selected);
    EXPECT_TRUE(split().left->pinch().getEntity().isResetting());
    EXPECT_TRUE(split().right->pinch().getEntity().isResetting());
}

// One finger on one half highlights it only; a finger on each pulls both.
TEST_F(BlueMiracle, OnATouchScreenOneFingerHighlightsAndTwoPull) {
    relaunch("iPad");
    engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    zorv::Value list = zorv::Value::table();
    for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
    engine->persistence().common().set(lyrecast::kQuestListKey, list);
    loadWith("startGoldMasterPuzzle");
    toThePull();
    zorv::WorldMover& left = mover(true);
    zorv::WorldMover& right = mover(false);
    left.deliverPress(0);
    EXPECT_TRUE(split().left->selected);
    EXPECT_FALSE(split().right->selected);
    EXPECT_FALSE(split().left->pinch().getEntity().isPinching()) << "one finger alone does not pull";
    right.deliverPress(1);
    EXPECT_TRUE(split().right->selected);
    EXPECT_EQ(split().left->pinch().getEntity().finger(), std::optional<int>(0));
    EXPECT_EQ(split().right->pinch().getEntity().finger(), std::optional<int>(1));
    lyrecast::safeCall(split().right->pinch().getEntity().onPinchLost);
    EXPECT_FALSE(split().left->selected || split().right->selected) << "a lost pinch springs both back";
}

// The hand-over of the split tree: only at stage 4 and only on node 35.
TEST_F(BlueMiracle, TheSwordOnTheBattleNodeAfterTheDescentHandsOver) {
    loadWith("startGoldMasterPuzzle");
    lyrecast::AdventureSword* sword = manager->get<lyrecast::AdventureSword>("AdvSword");
    hero().currentNode = 35;
    lyrecast::safeCall(sword->callback, true);
    run(3);
    EXPECT_TRUE(raised.empty()) << "no hand-over before the descent";
    toThePull();
    lyrecast::safeCall(mover(true).onConstraintMin);
    lyrecast::safeCall(mover(false).onConstraintMax);
    run(4);
    ASSERT_EQ(split().stage, 4);
    hero().currentNode = 12;
    lyrecast::safeCall(sword->callback, true);
    run(3);
    EXPECT_EQ(raised, std::vector<std::string>{"onRevealed"}) << "not on another node";
    hero().currentNode = 35;
    lyrecast::safeCall(sword->callback, true);
    EXPECT_FALSE(sword->canClose);
    run(12);
    EXPECT_EQ(raised, (std::vector<std::string>{"onRevealed", "onBattle"}));
}

// The victory's maximum health: 3 after the first moon trigon, 2 after the
// second; the quest "Concert" comes with the third trigon only.
TEST_F(BlueMiracle, TheVictoryGivesTheHeartsOfTheMoonTrigonAndTheConcertOnlyWithTheThird) {
    struct Case {
        const char* name;
        bool pinkBefore;
        int maxHealth;
        bool concert;
    };
    const std::vector<Case> cases = {
        {"the first moon trigon", false, 3, false},
        {"the second moon trigon, the third in all", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        visit = nullptr;
        load("hugetree", 0, {});
        lyrecast::getStats(rt())->addTriangle("mountainmeadow", "gold");
        if (c.pinkBefore) lyrecast::getStats(rt())->addTriangle("islandcave", "pink");
        EXPECT_EQ(lyrecast::victoryMaxHealth(rt(), lyrecast::trigonRow("hugetree")), c.maxHealth);
        lyrecast::recordTrigon(rt(), *manager, lyrecast::trigonRow("hugetree"));
        EXPECT_EQ(manager->hasQuest("Concert"), c.concert);
        EXPECT_TRUE(engine->platform().isAchievementUnlocked("ACHIEVEMENT_BLUE_TRIGON"));
    }
}

// A victory cut off before its absorb (the quest already at 4): the recovery
// records the trigon, its achievements and the concert, each once.
TEST_F(BlueMiracle, TheRecoveryRecordsWhatAVictoryCutOffLeftUndoneOnce) {
    visit = nullptr;
    load("hugetree", 0, {});
    lyrecast::Statistics& stats = *lyrecast::getStats(rt());
    stats.addTriangle("mountainmeadow", "gold");
    stats.addTriangle("islandcave", "pink");
    mark();
    for (int pass = 0; pass < 2; ++pass) {
        loadWith("startGoldMasterRecover");
        EXPECT_TRUE(lyrecast::getStats(rt())->isTriangleCompleted("hugetree"));
        EXPECT_TRUE(lyrecast::ProgressAchievements::of(rt())->isUnlocked("GOT_BLUE_TRIGON"));
        EXPECT_TRUE(manager->hasQuest("Concert"));
    }
    const auto& lines = engine->log().lines();
    const auto unlocks = std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.channel == "achievement" && l.text == "unlocked ACHIEVEMENT_BLUE_TRIGON";
    });
    EXPECT_EQ(unlocks, 1);
    EXPECT_TRUE(playing("goldMasterRecover", "flashColours")) << "all three: the colours first";
    EXPECT_EQ(hero().currentNode, 11);
    EXPECT_EQ(hero().health->getHealth(), 0);
}

// Whatever the blue gourd quest starts in the tree, the hero is the
// player's once she has come in (and, lying, once she is up).
TEST_F(BlueMiracle, EachStateOfTheTrigonLeavesTheHeroToThePlayerAfterHerEntrance) {
    struct Case {
        int state;
        int hearts;
        bool lying;
    };
    // State 2 with hearts is the victory, whose song keeps her until the
    // screen and the switch to the recovery (state 4 here); the road
    // "moonbluevictory" plays it through.
    const std::vector<Case> cases = {{0, 5, false}, {1, 5, false}, {2, 0, true},
                                     {3, 1, true},  {4, 3, true},  {5, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << ", hearts " << c.hearts);
        visit = nullptr;
        zorv::Value common = engine->persistence().common();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "ChaseTheBoor", "BlueGourds", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        common.set(lyrecast::kQuestListKey, list);
        zorv::Value blue = zorv::Value::table();
        blue.set("triangleState", c.state);
        blue.set("gourdExodusState", 1);
        zorv::Value data = zorv::Value::table();
        data.set("BlueGourds", blue);
        common.set(lyrecast::kQuestDataKey, data);
        common.set(lyrecast::RezuzeHealth::kHealthKey, c.hearts);
        common.set("enterNode", 0);
        zorv::Value gourds = zorv::Value::table();
        for (const char* g : {"mountainside", "secret1_footofmountain", "brisklywalking", "waterfalls", "mountaintop"})
            gourds.set(g, "blue");
        zorv::Value stats = zorv::Value::table();
        stats.set("gourds", gourds);
        common.set("statdata", stats);
        load("hugetree", 0, {});
        run(6);
        if (c.lying) {
            zorv::InputDriver& input = engine->input();
            const zorv::Vector3 at = input.worldToScreen(hero().getEntity().worldPosition());
            input.press(0, at);
            input.release(0, at);
            run(6);
        }
        EXPECT_TRUE(hero().userControl);
    }
}

}  // namespace
