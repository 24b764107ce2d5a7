// GoldGourds over the scenario runner: the five hidden gold gourds and the
// dogs that fetch the hero, the meadow's yellow trigon from its miracle
// through lost and won battles to the open gate, the first wood's wolf by the
// hero's hearts, and the woods' music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GourdQuestRig.h"
#include "QuestScenario.h"
#include "engine/Persistence.h"
#include "game/runtime/Statistics.h"

namespace questtest {
namespace {

// The same string serves as the quest's name in the saved list and as the key under which field()
// reads its counters.
constexpr const char* kGold = "GoldGourds";
// The persistence branch the meadow's battle reports to. Results written there are told from the
// trigon's side, so "victory" is a loss for the hero and "defeated" is his win.
constexpr const char* kYellowBattle = "combatyellowgoldmaster";

// Goes through the registered "Gourd" object, so the gourd is counted under the running scene and
// its colour first and the quest's onCollected hook runs after. The current scene must have
// started its hidden gourd, or there is no object to raise the event on.
void collectGourd(QuestScenario& s) { s.raiseEvent("Gourd", "onCollected"); }

// Writes the statistics directly and raises no onCollected, so the quest learns of these gourds
// from the counts, not from its hook. Call it with a scene running and before entering the scene
// whose start should see them.
void addGoldGourds(QuestScenario& s, std::initializer_list<const char*> scenes) {
    for (const char* scene : scenes) s.stats()->addGourd(scene, "gold");
}

// The five scenes are the ones where the first scenario collects a gourd by hand; upslopewoods3
// has none. Keep the two in step, since the later scenarios rely on this set counting as complete.
void addAllGoldGourds(QuestScenario& s) {
    addGoldGourds(s, {"mountainmeadow", "cabin", "upslopewoods1", "upslopewoods2", "upslopewoods4"});
}

// Walks one game through the scenes in order, each start depending on the gourds collected before
// it. called() looks at the latest scene start, because the record of calls is reset there, so a
// negative check says nothing about earlier visits.
TEST(GoldGourdsScenario, TheFiveGourdsHideUntilCollectedAndTheFetchDogsLeadToTheCabin) {
    forEachSlotOrder([](QuestScenario& s) {
        startGame(s, {"Base", kGold}, {{"tutorialState", 3}});

        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        EXPECT_TRUE(s.called("startPuzzleFetchDog()"));
        collectGourd(s);
        // The collection leaves a number that the cabin's next start passes to its dog: 1 from the
        // meadow here, 2 from the first wood further down.
        EXPECT_EQ(field(s, kGold, "puzzleDogState"), 1);
        EXPECT_FALSE(hasEntry(s, "DEDARUVA", "DEDARUVA_THOUGHTS")) << "neither gourd was in when the meadow started";

        s.enter("cabin");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        EXPECT_TRUE(s.called("startPuzzleFetchDog(1)"));
        // Checked before the cabin's own gourd is collected, so it is the cabin's start that used
        // up the 1 and put the state back to 0. Without that the same dog would be asked for again
        // on the next visit.
        EXPECT_EQ(field(s, kGold, "puzzleDogState"), 0);
        collectGourd(s);

        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        EXPECT_TRUE(s.called("startPuzzleFetchDog()"));
        collectGourd(s);
        EXPECT_TRUE(hasEntry(s, "DEDARUVA", "DEDARUVA_THOUGHTS"));
        EXPECT_TRUE(hasEntry(s, "GIRL", "GIRL_LOSTKEYTHOUGHTS"));
        EXPECT_EQ(field(s, kGold, "puzzleDogState"), 2);

        s.enter("cabin");
        EXPECT_FALSE(s.called("startHidingGourd()")) << "the cabin's gourd is in";
        // The dog depends on the pending state and not on the cabin's gourd, so it comes although
        // that gourd is already counted.
        EXPECT_TRUE(s.called("startPuzzleFetchDog(2)"));

        s.enter("upslopewoods2");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        EXPECT_TRUE(s.called("startWolfMusic()"));
        collectGourd(s);
        EXPECT_FALSE(hasEntry(s, "DEDARUVA", "DEDARUVA_CABINSHEEPTHOUGHTS")) << "four gourds of five";

        s.enter("upslopewoods4");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        collectGourd(s);
        EXPECT_TRUE(hasEntry(s, "DEDARUVA", "DEDARUVA_CABINSHEEPTHOUGHTS"));
        EXPECT_TRUE(hasEntry(s, "DUVOZIDI", "DOG_CABINSHEEPTHOUGHTS"));

        for (const char* scene : {"mountainmeadow", "upslopewoods2", "upslopewoods3"}) {
            s.enter(scene);
            SCOPED_TRACE(scene);
            EXPECT_FALSE(s.called("startHidingGourd()"));
            EXPECT_FALSE(s.called("startPuzzleFetchDog()"));
            EXPECT_FALSE(s.called("startWolfMusic()")) << "no wolf music from the fifth gourd on";
        }
    });
}

// Each row gives the gourds and key flags present at the wood's start and the complete list of dog
// calls expected. With the meadow's gourd alone the fetch dog comes even when the key is picked
// up; once the wood's gourd is in too, the same key gives startKeyDog(false). An opened door gives
// startKeyDog(true) with no gourd at all.
TEST(GoldGourdsScenario, TheFirstWoodsDogFetchesOnlyWhenTheMeadowsGourdIsInAndItsOwnIsNot) {
    struct Case {
        bool meadowGourd, woodGourd, pickedUpKey, doorOpened;
        std::vector<std::string> dogCalls;
    };
    const std::vector<Case> cases = {
        {false, false, false, false, {}},
        {true, false, false, false, {"startPuzzleFetchDog()"}},
        {true, false, true, false, {"startPuzzleFetchDog()"}},
        {false, true, false, false, {}},
        {true, true, true, false, {"startKeyDog(false)"}},
        {false, false, true, true, {"startKeyDog(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "meadow " << c.meadowGourd << ", wood " << c.woodGourd << ", key "
                                          << c.pickedUpKey << ", door " << c.doorOpened);
        // A new scenario per row keeps gourds and flags of one case out of the next.
        QuestScenario s;
        startGame(s, {"Base", kGold}, {{"pickedUpKey", c.pickedUpKey}, {"doorOpened", c.doorOpened}});
        // The estate is entered only to have a running scene, so that the statistics can be filled
        // before the wood starts.
        s.enter("estate");
        if (c.meadowGourd) addGoldGourds(s, {"mountainmeadow"});
        if (c.woodGourd) addGoldGourds(s, {"upslopewoods1"});
        s.enter("upslopewoods1");
        std::vector<std::string> dogCalls;
        // Matches by prefix without the bracket, so a dog called with unexpected arguments also
        // lands in the list and fails the row. starters() is a set, so the list comes out sorted
        // and without repeats, not in call order.
        for (const std::string& call : s.starters())
            if (call.rfind("startPuzzleFetchDog", 0) == 0 || call.rfind("startKeyDog", 0) == 0) dogCalls.push_back(call);
        EXPECT_EQ(dogCalls, c.dogCalls);
    }
}

TEST(GoldGourdsScenario, TheMeadowTrigonFromItsMiracleThroughLostAndWonBattlesToTheOpenGate) {
    // The quest the recovery adds stands in claiming nothing: only its place is looked at.
    ScenarioOptions options;
    options.standIns = {"PostGoldGourds"};
    forEachSlotOrder([](QuestScenario& s) {
        startGame(s, {"Base", kGold}, {{"dreamState", 3}, {"tutorialState", 3}});
        s.enter("estate");
        addAllGoldGourds(s);

        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
        EXPECT_TRUE(s.called("startHideSheep()"));
        EXPECT_TRUE(s.called("startTriangleAmbiance()"));
        EXPECT_TRUE(s.called("startGourdExodus()"));
        EXPECT_FALSE(s.called("startCuriousGateDog(1)"));
        // rfind with position 0 can match only at the start of the text, so this rules out a gate
        // call with whatever arguments.
        for (const std::string& call : s.starters()) EXPECT_NE(call.rfind("startGate(", 0), 0u) << call;
        EXPECT_EQ(s.theme(), "gloom");
        EXPECT_EQ(field(s, kGold, "gourdExodusState"), 1);
        s.raise("startGoldMasterPuzzle", "onRevealed");
        EXPECT_EQ(field(s, kGold, "triangleState"), 1);
        s.raise("startGoldMasterPuzzle", "onBattle");
        EXPECT_EQ(field(s, kGold, "triangleState"), 2);

        // Lost battles: the first without a combat branch, later ones with the
        // trigon's own win written there. Three hints, then none.
        const std::vector<std::string> hints = {"ARCHETYPE_GOLDTRIGONHINTONE", "ARCHETYPE_GOLDTRIGONHINTTWO",
                                                "ARCHETYPE_GOLDTRIGONHINTTHREE"};
        // Entering the meadow with triangleState still at 2 is what counts as a return from
        // battle, and the state stays 2 so the next loss counts as well. Hint h is expected once h
        // < loss: after loss 2 the first two are in and the third is not, and loss 4 raises the
        // count to 4 without a new entry.
        for (int loss = 1; loss <= 4; ++loss) {
            SCOPED_TRACE(::testing::Message() << "loss " << loss);
            if (loss > 1) s.setBattleResult(kYellowBattle, "victory");
            s.enter("mountainmeadow");
            EXPECT_TRUE(s.called("startGoldMasterDefeat()"));
            EXPECT_FALSE(s.called("startGoldMasterPuzzle()"));
            EXPECT_FALSE(s.called("startGourdExodus()"));
            EXPECT_EQ(s.theme(), "gloom");
            EXPECT_EQ(field(s, kGold, "triangleLostCount"), loss);
            EXPECT_EQ(field(s, kGold, "triangleState"), 2);
            for (std::size_t h = 0; h < hints.size(); ++h)
                EXPECT_EQ(hasEntry(s, "ARCHETYPE", hints[h]), static_cast<int>(h) < loss) << hints[h];
        }
        // Taken after the fourth loss, so that the won return can be compared with the whole book
        // and not just with the three known hints.
        const auto archetypeAfterLosses = s.logbook("ARCHETYPE");

        // Won: the whole scene start still sees the battle state.
        s.setBattleResult(kYellowBattle, "defeated");
        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startGoldMasterVictory()"));
        EXPECT_TRUE(s.called("startHideSheep()"));
        EXPECT_FALSE(s.called("startHideSomeSheep()"));
        EXPECT_FALSE(s.called("startCuriousGateDog(1)"));
        for (const std::string& call : s.starters()) EXPECT_NE(call.rfind("startGate(", 0), 0u) << call;
        EXPECT_EQ(s.theme(), "day");
        EXPECT_EQ(field(s, kGold, "triangleState"), 2);
        // The step from 2 to 3 comes with a frame after the start, so every slot of this start
        // decides on the same state. Skipping the frame here would check the state too early.
        s.frames(1);
        EXPECT_EQ(field(s, kGold, "triangleState"), 3);
        EXPECT_EQ(s.logbook("ARCHETYPE"), archetypeAfterLosses) << "a won battle gives no hint";
        // The fake victory starter only records its call, so the trigon has to be counted by hand
        // before the recovery.
        s.stats()->addTriangle("mountainmeadow", "gold");  // as the victory sequence does

        // The recovery: the gate shows locked, its trigon not yet.
        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startGoldMasterRecover()"));
        EXPECT_TRUE(s.called("startGate(true, false)"));
        EXPECT_TRUE(s.called("startCuriousGateDog(1)"));
        EXPECT_TRUE(s.called("startHideSomeSheep()"));
        EXPECT_FALSE(s.called("startTriangleAmbiance()")) << "the yellow trigon is collected";
        EXPECT_EQ(s.theme(), "day");
        EXPECT_EQ(field(s, kGold, "meadowGateState"), 2);
        EXPECT_TRUE(hasEntry(s, "DUVOZIDI", "DOG_YELLOWTRIGONTHOUGHTS"));
        const auto quests = s.quests();
        // The position matters, not just the presence: the added quest must come directly after
        // GoldGourds. The two assertions stop the scenario before either iterator is read past the
        // end.
        const auto at = std::find(quests.begin(), quests.end(), kGold);
        ASSERT_NE(at, quests.end());
        ASSERT_NE(at + 1, quests.end());
        EXPECT_EQ(*(at + 1), "PostGoldGourds");
        s.frames(1);
        EXPECT_EQ(field(s, kGold, "triangleState"), 4);

        s.enter("mountainmeadow");
        // Across the three starts the arguments go from (true, false) through (true, true) to
        // (false, true): the trigon appears on the gate first, and opening it then clears the
        // lock.
        EXPECT_TRUE(s.called("startGate(true, true)"));
        for (const char* trigon : {"startGoldMasterPuzzle()", "startGoldMasterDefeat()", "startGoldMasterVictory()",
                                   "startGoldMasterRecover()"})
            EXPECT_FALSE(s.called(trigon)) << trigon;
        s.raiseEvent("Gate", "onOpened");
        EXPECT_EQ(field(s, kGold, "meadowGateState"), 3);

        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startGate(false, true)"));
        // Counts over the log of the whole run, unlike called(), so it proves that none of the
        // later meadow starts repeated the exodus.
        EXPECT_EQ(timesCalled(s, "startGourdExodus()"), 1);
    }, options);
}

// The starter's argument is the wolfState found at the start: 0 before the ambush, 1 after it, 2
// once the battle has begun. Hearts are looked at from 2 on; a surviving return moves the state to
// 4, after which neither encounter starts.
TEST(GoldGourdsScenario, TheFirstWoodsWolfIsWonOnlyWithHeartsLeft) {
    forEachSlotOrder([](QuestScenario& s) {
        startGame(s, {"Base", kGold});
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startAmbushWolfEncounter(0)"));
        s.raise("startAmbushWolfEncounter", "onAmbush");
        EXPECT_EQ(field(s, kGold, "wolfState"), 1);

        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startAmbushWolfEncounter(1)")) << "hearts decide only a battle fought";
        // Raised on the callbacks of this second start, since entering the scene cleared those of
        // the first.
        s.raise("startAmbushWolfEncounter", "onBattle");
        EXPECT_EQ(field(s, kGold, "wolfState"), 2);

        // Lost: back with no hearts, the wolf threatens again.
        s.setHearts(0);
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startAmbushWolfEncounter(2)"));
        EXPECT_EQ(field(s, kGold, "wolfState"), 2);

        s.setHearts(3);
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startPostWolfEncounter()"));
        EXPECT_FALSE(s.called("startAmbushWolfEncounter(2)"));
        EXPECT_EQ(field(s, kGold, "wolfState"), 4);

        s.enter("upslopewoods1");
        EXPECT_FALSE(s.called("startPostWolfEncounter()"));
        for (const std::string& call : s.starters()) EXPECT_NE(call.rfind("startAmbushWolfEncounter", 0), 0u) << call;
    });
}

// The battle's own outcome decides; the hearts count only without one (a
// moon refill at the start may restore them after a lost battle).
TEST(GoldGourdsScenario, TheFirstWoodsWolfReturnGoesByTheBattlesOwnOutcome) {
    // The result is told from the wolf's side: "won" with 5 hearts is still a lost battle, while
    // "leave" and "murdered" count as survived even with 0 hearts. Only the two rows without a
    // result follow the hearts, 0 lost and 4 survived.
    struct Case {
        const char* result;  // nullptr: the branch holds none
        int hearts;
        bool survived;
    };
    for (const Case c : {Case{"leave", 0, true}, Case{"murdered", 0, true}, Case{"won", 5, false},
                         Case{nullptr, 0, false}, Case{nullptr, 4, true}}) {
        SCOPED_TRACE(std::string(c.result ? c.result : "none") + " with " + std::to_string(c.hearts) + " hearts");
        QuestScenario s;
        startGame(s, {"Base", kGold});
        s.enter("upslopewoods1");
        s.raise("startAmbushWolfEncounter", "onAmbush");
        s.raise("startAmbushWolfEncounter", "onBattle");
        // Written after onBattle and before the wood is entered again, because that start reads
        // it. An empty Value stands for a battle that left no result.
        s.engine().persistence().setScene("combatwolfupslope1").set(
            "battleResult", c.result ? zorv::Value(c.result) : zorv::Value());
        s.setHearts(c.hearts);
        s.enter("upslopewoods1");
        EXPECT_EQ(s.called("startPostWolfEncounter()"), c.survived);
        EXPECT_EQ(s.called("startAmbushWolfEncounter(2)"), !c.survived);
    }
}

TEST(GoldGourdsScenario, TheWoodsMusicMushroomsAndSignsFollowTheGoldProgress) {
    forEachSlotOrder([](QuestScenario& s) {
        // Must come before startGame, which puts the probe first in the saved list only if it is
        // already registered. Being asked last, the probe gets just the slots left empty, so a
        // missing "rainbows" log means another quest claimed the slot.
        addSlotProbe(s, {"rainbows"});
        startGame(s, {"Base", kGold});
        s.enter("upslopewoods3");
        EXPECT_TRUE(s.called("startWolfMusic()"));
        EXPECT_TRUE(s.called("startMushrooms()"));
        EXPECT_TRUE(s.called("startDecodedTreeHouse()"));
        s.enter("upslopewoods4");
        EXPECT_TRUE(s.called("startMushrooms()"));
        EXPECT_FALSE(probedSlot(s, "rainbows")) << "the rainbows' slot is held";
        s.enter("upslopewoods1");
        EXPECT_FALSE(s.called("startTriangleAmbiance()"));

        // Opens the span in which the triangle ambiance plays: all five gourds in and the gold
        // trigon not yet won. The same wood was silent just before with no gourds.
        addAllGoldGourds(s);
        for (const char* scene : {"upslopewoods1", "cabin"}) {
            s.enter(scene);
            EXPECT_TRUE(s.called("startTriangleAmbiance()")) << scene;
        }
        // Counting the trigon ends the ambiance and the mushrooms; the wolf music had already
        // ended with the fifth gourd.
        s.stats()->addTriangle("mountainmeadow", "gold");
        for (const char* scene : {"upslopewoods1", "cabin", "upslopewoods3", "upslopewoods4"}) {
            s.enter(scene);
            SCOPED_TRACE(scene);
            EXPECT_FALSE(s.called("startTriangleAmbiance()"));
            EXPECT_FALSE(s.called("startMushrooms()"));
            EXPECT_FALSE(s.called("startWolfMusic()"));
        }
    });
}

}  // namespace
}  // namespace questtest
