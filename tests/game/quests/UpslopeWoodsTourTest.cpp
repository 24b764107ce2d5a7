// UpslopeWoodsTour and ExtendTongue over the scenario runner: the wall door,
// the wolf machine, the exit wait, the stone head's camera tour and tongue,
// and the drag-move tutorial.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QuestScenario.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;

// A game whose woodcutter got ready at the cabin: the tour is in the list.
void tourBegun(QuestScenario& s) {
    s.enter("cabin");
    // The quest is added by this event and not by entering the cabin. The assertion leaves only
    // this helper, and the hero is still in the cabin when a test takes over.
    s.raiseEvent("Dedaruva", "onGetReady");
    ASSERT_TRUE(s.manager().hasQuest("UpslopeWoodsTour"));
}

// Where the starter's call stands among those of the last scene start.
std::size_t callIndex(QuestScenario& s, const std::string& starter) {
    // Compares the bare starter name without arguments, unlike the strings in starters(), and
    // returns the first match. A missing starter is reported as a failure by itself, since the
    // returned size, larger than every real index, could still satisfy a less-than check.
    const auto& calls = s.record().calls;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].starter == starter) return i;
    ADD_FAILURE() << starter << " was not called";
    return calls.size();
}

int field(QuestScenario& s, const char* name) {
    // A field that was never written reads as -1, which no state expected in these tests uses.
    return static_cast<int>(s.data("UpslopeWoodsTour").get(name).numberOr(-1));
}

// tourState follows the door: 1 at the first entry, 2 a frame later, 3 when the door opens, 4 when
// it closes. The intro receives the current state as its argument, which is how an interrupted
// visit picks up where it stopped.
TEST(UpslopeWoodsTourTest, TheWallDoorMachineResumesInPositionAndEndsWithTheDoorClosed) {
    forEachSlotOrder([](QuestScenario& s) {
        tourBegun(s);
        s.enter("upslopewoods1");
        EXPECT_EQ(s.starters(), (Calls{"startTourIntro(1)", "startTourDoor()", "startWelcomeNotes()"}));
        // The intro needs the door: it ran after it.
        EXPECT_LT(callIndex(s, "startTourDoor"), callIndex(s, "startTourIntro"));
        EXPECT_EQ(field(s, "tourState"), 1);
        // The change from 1 to 2 waits for a frame, so the first visit is still seen with 1 right
        // after the enter.
        s.frames(1);
        EXPECT_EQ(field(s, "tourState"), 2);
        s.enter("upslopewoods2");
        s.enter("upslopewoods1");
        // The welcome notes belong to the first visit only, while the intro is handed state 2.
        EXPECT_EQ(s.starters(), (Calls{"startTourIntro(2)", "startTourDoor()"}));
        s.raise("startTourIntro", "onDoorOpened");
        EXPECT_EQ(field(s, "tourState"), 3);
        EXPECT_EQ(s.achievements(), std::vector<std::string>{"OPEN_WALL_DOOR"});
        // Resuming the scene has to keep the machine's position just as leaving and returning did,
        // so the intro gets 3.
        s.resume("upslopewoods1");
        EXPECT_EQ(s.starters(), (Calls{"startTourIntro(3)", "startTourDoor()"}));
        s.raise("startTourIntro", "onDoorClosed");
        EXPECT_EQ(field(s, "tourState"), 4);
        s.enter("upslopewoods2");
        s.enter("upslopewoods1");
        EXPECT_FALSE(s.called("startTourIntro(4)"));
        EXPECT_FALSE(s.called("startTourDoor()"));
    });
}

TEST(UpslopeWoodsTourTest, TheTourWaitsForTheWoodcutterToHaveLeftTheCabin) {
    QuestScenario s;
    tourBegun(s);
    // With the woodcutter's log still at the cabin, the door and the notes are set up but the
    // intro is held back.
    s.data("MeetDedaruva").set("logScene", "cabin");
    s.enter("upslopewoods1");
    EXPECT_EQ(s.starters(), (Calls{"startTourDoor()", "startWelcomeNotes()"}));
}

TEST(UpslopeWoodsTourTest, TheWolfMachineGoesOnInStateThreeWhateverTheBattlesOutcome) {
    struct Case {
        const char* name;
        int hearts;
    };
    // The hearts are set just before the visit that follows the battle, the one point where the
    // outcome could matter. Both cases must then take the same path.
    for (const Case c : {Case{"won", 3}, Case{"lost", 0}}) {
        SCOPED_TRACE(c.name);
        forEachSlotOrder([&](QuestScenario& s) {
            tourBegun(s);
            s.enter("upslopewoods2");
            EXPECT_EQ(s.starters(), (Calls{"startWindFlag()", "startWindChimes()", "startGraveGhost()",
                                           "startWolfEncounter()", "startTourMusic(false)"}));
            // wolfState 2 replaces the first encounter with the ambush on the next visit, and the
            // ambush's onBattle raises it to 3.
            s.raise("startWolfEncounter", "onMoveToAmbush");
            EXPECT_EQ(field(s, "wolfState"), 2);
            s.enter("upslopewoods1");
            s.enter("upslopewoods2");
            EXPECT_TRUE(s.called("startAmbushWolfEncounter()"));
            EXPECT_TRUE(s.called("startTourMusic(false)"));
            s.raise("startAmbushWolfEncounter", "onBattle");
            EXPECT_EQ(field(s, "wolfState"), 3);
            s.enter("upslopewoods1");
            s.setHearts(c.hearts);
            s.enter("upslopewoods2");
            EXPECT_TRUE(s.called("startPostWolfEncounter()"));
            EXPECT_TRUE(s.called("startTourMusic(true)"));
            // The visit itself moves the state from 3 to 4; the step to 5 needs the onResumeTour
            // event. The music's argument turns true here and stays so.
            EXPECT_EQ(field(s, "wolfState"), 4);
            s.raise("startPostWolfEncounter", "onResumeTour");
            EXPECT_EQ(field(s, "wolfState"), 5);
            s.enter("upslopewoods1");
            s.enter("upslopewoods2");
            EXPECT_EQ(s.starters(), (Calls{"startWindFlag()", "startWindChimes()", "startGraveGhost()",
                                           "startTourMusic(true)"}));
        });
    }
}

TEST(UpslopeWoodsTourTest, LeavingBeforeTheTourResumesFindsThePartyWaitingFurtherOn) {
    QuestScenario s;
    tourBegun(s);
    s.enter("upslopewoods2");
    // The first encounter has an onBattle of its own, so the ambush can be skipped.
    s.raise("startWolfEncounter", "onBattle");
    // This is the visit after the battle, and it is left without raising onResumeTour. The return
    // then finds the resumable tour and writes 5 by itself, so the party can't get stuck in
    // between.
    s.enter("upslopewoods2");
    s.enter("upslopewoods1");
    s.enter("upslopewoods2");
    EXPECT_TRUE(s.called("startResumableTour()"));
    EXPECT_EQ(field(s, "wolfState"), 5);
}

// tourState3 is 1 on entry, 2 after a frame and 3 once the woodcutter exits. The first entry alone
// starts the dog and the hero's pace; later ones replace the woodcutter's starter with the waiting
// one.
TEST(UpslopeWoodsTourTest, TheExitWaitSetsUpTheDogAndThePaceOnlyOnTheFirstEntry) {
    forEachSlotOrder([](QuestScenario& s) {
        tourBegun(s);
        s.enter("upslopewoods3");
        EXPECT_EQ(s.starters(),
                  (Calls{"startTourDedaruva()", "startTourDuvozidi()", "startTourRezuze()", "startDoor()"}));
        EXPECT_EQ(field(s, "tourState3"), 1);
        s.frames(1);
        EXPECT_EQ(field(s, "tourState3"), 2);
        s.enter("upslopewoods2");
        s.enter("upslopewoods3");
        EXPECT_EQ(s.starters(), (Calls{"startWaitingTourDedaruva()", "startDoor()"}));
        s.raise("startWaitingTourDedaruva", "onExit");
        EXPECT_EQ(field(s, "tourState3"), 3);
        // The hero opens the locked door with the key.
        s.raiseEvent("Rezuze", "onOpenDoor");
        EXPECT_EQ(field(s, "doorState3"), 2);
        s.enter("upslopewoods4");
        s.enter("upslopewoods3");
        EXPECT_EQ(s.starters(), (Calls{"startOpenDoor()"}));
    });
}

TEST(UpslopeWoodsTourTest, EnteringTheThirdWoodAddsTheTongueQuestToAListLackingIt) {
    QuestScenario s;
    tourBegun(s);
    // The list may already hold the quest after the tour's setup, so it is taken out and the gap
    // is asserted before the scene is entered.
    s.manager().removeQuest("ExtendTongue");
    ASSERT_FALSE(s.manager().hasQuest("ExtendTongue"));
    s.enter("upslopewoods3");
    EXPECT_EQ(s.quests().back(), "ExtendTongue");
    EXPECT_EQ(s.logTexts("log", "new mission: ExtendTongue").size(), 1u);
    s.enter("upslopewoods3");
    // A second entry finds the quest in the list and must not announce it again.
    EXPECT_EQ(s.logTexts("log", "new mission: ExtendTongue").size(), 1u);
}

TEST(UpslopeWoodsTourTest, TheStoneHeadsCameraTourThenTheTongueThenTheAfterTongueSeat) {
    forEachSlotOrder([](QuestScenario& s) {
        tourBegun(s);
        s.enter("upslopewoods4");
        // The number handed to the woodcutter and the dog is tourState4. The camera is set up in
        // states 1 and 2, so a visit interrupted before the tour can still play it.
        EXPECT_EQ(s.starters(), (Calls{"startTourDedaruva(1)", "setupTourCamera()", "startSittableRock(true)",
                                       "startTourDuvozidi(1)", "startTourRezuze()", "startWindFlag()",
                                       "startGraveGhost()", "startExtendableTongue()"}));
        s.frames(1);
        EXPECT_EQ(field(s, "tourState4"), 2);
        s.resume("upslopewoods4");
        EXPECT_TRUE(s.called("startTourDedaruva(2)"));
        EXPECT_TRUE(s.called("setupTourCamera()"));
        EXPECT_TRUE(s.called("startTourDuvozidi(2)"));
        // The camera's callback ends the tour: it moves the state to 3 and marks the quest done,
        // before the tongue is touched.
        s.raise("setupTourCamera", "onTour");
        EXPECT_EQ(field(s, "tourState4"), 3);
        EXPECT_TRUE(s.data("UpslopeWoodsTour").get("done").truthy());
        // The tongue's result is kept in the record of ExtendTongue, which later selects
        // startExtendedTongue in place of the extendable one.
        s.raise("startExtendableTongue", "onTongueExtended");
        EXPECT_TRUE(s.data("ExtendTongue").get("extended").truthy());
        EXPECT_EQ(s.achievements(), std::vector<std::string>{"ACTIVATE_RAINBOW_BRIDGE"});
        // ChaseOldBones was in the list already: the add changes nothing.
        EXPECT_TRUE(s.logTexts("log", "new mission: ChaseOldBones").empty());
        s.enter("upslopewoods3");
        s.enter("upslopewoods4");
        // The starters already receive 4, so the state has moved on from 3 by the time they are
        // called. The camera and the hero's tour starter no longer appear.
        EXPECT_EQ(s.starters(), (Calls{"startTourDedaruva(4)", "startSittableRock(true)", "startTourDuvozidi(4)",
                                       "startWindFlag()", "startGraveGhost()", "startExtendedTongue()"}));
        EXPECT_EQ(field(s, "tourState4"), 4);
    });
}

TEST(UpslopeWoodsTourTest, TheTongueAddsTheChaseToAListLackingIt) {
    ScenarioOptions options;
    options.standIns = {"ChaseOldBones"};  // the chase itself is not looked at here
    QuestScenario s(options);
    tourBegun(s);
    // Removed first, so that finding the quest at the end of the list proves the tongue's callback
    // added it.
    s.manager().removeQuest("ChaseOldBones");
    s.enter("upslopewoods4");
    s.raise("startExtendableTongue", "onTongueExtended");
    EXPECT_EQ(s.quests().back(), "ChaseOldBones");
}

TEST(UpslopeWoodsTourTest, TheTestTablesFalseValueNeverEndsTheTour) {
    ScenarioOptions options;
    options.questTest = true;
    QuestScenario s(options);
    s.enter("estate");
    // The quest is added by hand from the interior, so this test doesn't depend on the cabin's
    // event.
    s.manager().addQuest("UpslopeWoodsTour");
    s.enter("upslopewoods4");
    // The test value is present but false. The tour must go by its truth and not by its presence,
    // or done would be set as soon as the scene starts.
    EXPECT_EQ(s.manager().getTestValue("UpslopeWoodsTour"), zorv::Value(false));
    EXPECT_FALSE(s.data("UpslopeWoodsTour").get("done").truthy());
    EXPECT_TRUE(s.called("startTourRezuze()"));
}

TEST(ExtendTongueTest, TheDragMoveTutorialShowsOnce) {
    QuestScenario s;
    s.enter("mountainpassback");
    EXPECT_EQ(s.starters(), (Calls{"startDragMoveTutorial()"}));
    // The record is written by the visit that shows the tutorial, so even a resume of the same
    // scene finds it and starts nothing.
    EXPECT_EQ(s.data("ExtendTongue").get("moveTutorial"), zorv::Value(1));
    s.resume("mountainpassback");
    EXPECT_EQ(s.starters(), Calls{});
}

}  // namespace
}  // namespace questtest
