// The boor's quests (ChaseTheBoor, DefeatTheBoor) over the scenario runner:
// the pink-dawn theme, the mountaintop arrival, the chase from the mountainside
// to the hollow tree, the fight lost and won, and the stone shelter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LateGameKit.h"
#include "engine/Persistence.h"
#include "QuestScenario.h"

namespace questtest {
namespace {

const std::vector<std::string> kBoorQuests = {"Base", "ChaseTheBoor", "DefeatTheBoor"};

void begin(QuestScenario& s, int moon, const std::string& scene = "cabin") {
    useQuests(s, kBoorQuests);
    s.setMoon(moon);
    s.enter(scene);
}

std::string boorScene(QuestScenario& s) { return s.data("ChaseTheBoor").get("boorScene").stringOr(""); }

TEST(BoorTest, TheMoonSideHasThePinkDawnAndTheMountaintopArrivalPlaysOncePerDream) {
    forEachSlotOrder([](QuestScenario& s) {
        begin(s, 2);
        EXPECT_NE(s.theme(), std::optional<std::string>("pinkdawn"));
        s.enter("mountaintop");
        EXPECT_EQ(s.theme(), std::optional<std::string>("pinkdawn"));
        EXPECT_TRUE(s.called("startIntro()"));
        s.enter("mountaintop");
        EXPECT_FALSE(s.called("startIntro()"));
        s.data("ChaseTheBoor").set("doTopWarp", true);  // a dream
        s.enter("mountaintop");
        EXPECT_TRUE(s.called("startIntro()"));
        s.enter("secret1_footofmountain");
        EXPECT_EQ(s.theme(), std::optional<std::string>("pinkdawn"));
    });
}

// A saved boorScene that names no scene of the chase reads as the
// mountainside, logged once; a scene of the chase is kept as it is.
TEST(BoorTest, ASavedBoorSceneOutsideTheChaseReadsAsTheMountainsideOnce) {
    struct Case {
        zorv::Value saved;
        const char* reads;
        std::size_t logged;
    };
    const std::vector<Case> cases = {
        {zorv::Value("cabin"), "mountainside", 1},      {zorv::Value(3), "mountainside", 1},
        {zorv::Value("waterfalls"), "waterfalls", 0},   {zorv::Value("hugetree"), "hugetree", 0},
        {zorv::Value("secret3_hollowtree"), "secret3_hollowtree", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.toString());
        QuestScenario s;
        begin(s, 2);
        s.data("ChaseTheBoor").set("boorScene", c.saved);
        s.enter("upslopewoods1");
        s.enter("cabin");
        EXPECT_EQ(boorScene(s), c.reads);
        EXPECT_EQ(s.logTexts("quest", "ChaseTheBoor: boorScene").size(), c.logged);
    }
}

TEST(BoorTest, TheBoorRunsAheadSceneBySceneIntoTheHollowTreeNeverUnderTheDarkOrBrightMoon) {
    forEachSlotOrder([](QuestScenario& s) {
        begin(s, 0);
        for (int moon : {0, 4}) {
            s.setMoon(moon);
            s.enter("mountainside");
            EXPECT_FALSE(s.called("startRunningBoor()"));
            EXPECT_EQ(boorScene(s), "mountainside");
        }
        s.setMoon(2);
        s.enter("mountainside");  // left before he is spooked: he moves on all the same
        EXPECT_TRUE(s.called("startRunningBoor()"));
        EXPECT_EQ(boorScene(s), "mountainlakeshore");
        s.enter("mountainside");
        EXPECT_FALSE(s.called("startRunningBoor()"));
        const std::vector<std::pair<std::string, std::string>> shore = {
            {"mountainlakeshore", "lakeshorebunnystraightaway"},
            {"lakeshorebunnystraightaway", "brisklywalking"},
            {"brisklywalking", "waterfalls"},
            {"waterfalls", "hugetree"}};
        for (const auto& [scene, next] : shore) {
            SCOPED_TRACE(scene);
            s.enter(next);  // ahead of him: nobody there
            EXPECT_FALSE(s.called("startRunningBoor()") || s.called("introStart()"));
            s.enter(scene);
            EXPECT_TRUE(s.called("startRunningBoor()"));
            EXPECT_EQ(boorScene(s), scene);  // until he has run off
            s.raiseEvent("Boor", "onDone");
            EXPECT_EQ(boorScene(s), next);
        }
        s.setMoon(4);
        s.enter("hugetree");
        EXPECT_TRUE(s.called("interactStart()"));
        s.setMoon(2);
        s.enter("hugetree");
        EXPECT_TRUE(s.called("introStart()"));
        EXPECT_FALSE(s.called("interactStart()"));
        s.raiseEvent("Boor", "onDone");
        EXPECT_EQ(boorScene(s), "secret3_hollowtree");
        s.enter("hugetree");
        EXPECT_TRUE(s.called("interactStart()"));
        s.enter("mountainlakeshore");
        EXPECT_TRUE(s.called("startSwimmingDucks()"));
    });
}

TEST(BoorTest, ALostFightPutsTheHeroAtTheBattleNodeOnceAndTheDancingBoorStaysReady) {
    forEachSlotOrder([](QuestScenario& s) {
        begin(s, 2);
        s.enter("secret3_hollowtree");
        EXPECT_TRUE(s.called("startFightingBoor()"));
        EXPECT_FALSE(s.called("startGraveGhost()"));
        EXPECT_FALSE(s.called("startKey()"));
        s.setBattleResult("bearbattle", "won");
        s.enter("secret3_hollowtree");
        EXPECT_TRUE(s.called("startFightingBoor()"));
        EXPECT_TRUE(s.called("startRezuzeReadyForBattle()"));
        EXPECT_TRUE(s.engine().persistence().sceneBranch("bearbattle").get("battleResult").isNil());
        s.enter("secret3_hollowtree");
        EXPECT_FALSE(s.called("startRezuzeReadyForBattle()"));
        EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), 0);
    });
}

// A won fight: the begging boor, his key and the grave in one start; then
// his fate, killed or spared, and the key once.
struct FateCase {
    const char* choice;   // the begging boor's callback
    int state;            // the boorState it leaves
    const char* remains;  // what the next entry shows
};

TEST(BoorTest, AWonFightBringsTheBeggingBoorHisKeyAndTheGraveInOneStartThenHisFate) {
    for (const FateCase& c : {FateCase{"onBoorKilled", 2, "startMurderedBoor()"},
                              FateCase{"onBoorSpared", 3, "startBoorGear()"}}) {
        SCOPED_TRACE(c.choice);
        forEachSlotOrder([&c](QuestScenario& s) {
            begin(s, 2);
            s.setBattleResult("bearbattle", "defeated");
            s.enter("secret3_hollowtree");
            EXPECT_TRUE(s.called("startBeggingBoor()"));
            EXPECT_TRUE(s.called("startKey()"));
            EXPECT_TRUE(s.called("startGraveGhost()"));
            EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), 1);
            s.raise("startBeggingBoor", c.choice);
            EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), c.state);
            // Left before the key: it waits for her.
            s.enter("secret3_hollowtree");
            EXPECT_TRUE(s.called(c.remains));
            EXPECT_TRUE(s.called("startKey()"));
            s.raise("startKey", "onPickedUpKey");
            EXPECT_EQ(s.data("DefeatTheBoor").get("pickedUpKey"), zorv::Value(true));
            s.enter("secret3_hollowtree");
            EXPECT_TRUE(s.called(c.remains));
            EXPECT_TRUE(s.called("startGraveGhost()"));
            EXPECT_FALSE(s.called("startKey()"));
        });
    }
}

// A duel's result that is neither outcome: logged once, read as none and
// cleared; what the encounter had reached stays.
TEST(BoorTest, ABattleResultThatIsNoOutcomeIsLoggedOnceClearedAndChangesNothing) {
    for (const zorv::Value& bad : {zorv::Value("lost"), zorv::Value(5), zorv::Value(true)}) {
        SCOPED_TRACE(bad.toString());
        QuestScenario s;
        begin(s, 2);
        s.data("DefeatTheBoor").set("boorState", 3);
        s.data("DefeatTheBoor").set("pickedUpKey", true);
        s.setBattleResult("bearbattle", bad);
        s.enter("secret3_hollowtree");
        EXPECT_EQ(s.sceneLog("quest", "DefeatTheBoor: battleResult").size(), 1u);
        EXPECT_TRUE(s.engine().persistence().sceneBranch("bearbattle").get("battleResult").isNil());
        EXPECT_TRUE(s.called("startBoorGear()"));
        EXPECT_FALSE(s.called("startRezuzeReadyForBattle()"));
        EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), 3);
        EXPECT_EQ(s.data("DefeatTheBoor").get("pickedUpKey"), zorv::Value(true));
        s.enter("secret3_hollowtree");
        EXPECT_TRUE(s.sceneLog("quest", "DefeatTheBoor: battleResult").empty());
    }
}

// The boor of the real hollow tree by the moon and boorState (no result
// waiting): none while he is ready under the dark or bright moon, else the
// starter of his state; the grave once he is no longer ready or he is away.
TEST(BoorTest, TheHollowTreesBoorFollowsTheMoonAndHisState) {
    struct Case {
        int moon, state;
        const char* boor;  // the boor's starter, or none
        bool grave, key;
    };
    const std::vector<Case> cases = {
        {0, 0, nullptr, true, false},
        {2, 0, "startFightingBoor()", false, false},
        {4, 0, nullptr, true, false},
        {2, 1, "startBeggingBoor()", true, true},
        {0, 1, "startBeggingBoor()", true, true},
        {2, 2, "startMurderedBoor()", true, true},
        {4, 2, "startMurderedBoor()", true, true},
        {2, 3, "startBoorGear()", true, true},
        {0, 3, "startBoorGear()", true, true},
    };
    const std::vector<std::string> boors = {"startFightingBoor()", "startBeggingBoor()", "startMurderedBoor()",
                                            "startBoorGear()"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moon " << c.moon << ", boorState " << c.state);
        QuestScenario s;
        begin(s, c.moon);
        s.data("DefeatTheBoor").set("boorState", c.state);
        s.enter("secret3_hollowtree");
        for (const auto& boor : boors) EXPECT_EQ(s.called(boor), c.boor && boor == c.boor) << boor;
        EXPECT_EQ(s.called("startGraveGhost()"), c.grave);
        EXPECT_EQ(s.called("startKey()"), c.key);
        EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), c.state);
    }
}

TEST(BoorTest, UnderTheDarkOrBrightMoonTheHollowTreeHasNoBoorButItsGrave) {
    for (int moon : {0, 4}) {
        SCOPED_TRACE(moon);
        QuestScenario s;
        begin(s, moon);
        s.setBattleResult("bearbattle", "defeated");  // beaten, but he begs only under another moon
        s.enter("secret3_hollowtree");
        EXPECT_FALSE(s.called("startFightingBoor()") || s.called("startBeggingBoor()"));
        EXPECT_TRUE(s.called("startGraveGhost()"));
        EXPECT_FALSE(s.called("startKey()"));
        EXPECT_EQ(intOf(s.data("DefeatTheBoor"), "boorState"), 0);
        s.setMoon(2);
        s.enter("secret3_hollowtree");
        EXPECT_TRUE(s.called("startBeggingBoor()"));
    }
}

TEST(BoorTest, TheStoneShelterHasItsMusicianUnderAnyMoonButDarkAndTheFootOfTheMountainHandsTheMusicBack) {
    // The butterflies the musician sits with come from the pink gourds' quest.
    forEachSlotOrder([](QuestScenario& s) {
        begin(s, 0);
        std::vector<std::string> quests = kBoorQuests;
        quests.push_back("PinkGourds");
        useQuests(s, quests);
        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startSittableRock()"));
        EXPECT_FALSE(s.called("startPell()") || s.called("startThoughts()"));
        s.setMoon(3);
        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startPell()"));
        EXPECT_TRUE(s.called("startThoughts()"));
        s.stats()->addGourd("secret2_stoneshelter", "pink");
        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startPostGourdPell()"));
        EXPECT_FALSE(s.called("startPell()"));
        s.enter("secret1_footofmountain");
        EXPECT_TRUE(s.called("startRestoreMusicFromSecret2()"));
        s.enter("secret1_footofmountain");
        EXPECT_FALSE(s.called("startRestoreMusicFromSecret2()"));
    });
}

}  // namespace
}  // namespace questtest
