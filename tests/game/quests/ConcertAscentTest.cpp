// The end of the story (Concert, DefeatTheGhoul) over the scenario runner: the
// concert road under the held dark moon, the outro adding the last chapter,
// and the ascent with its save point, captures and restart points, the wolf
// and the finale.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LateGameKit.h"
#include "QuestScenario.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/runtime/LyrecastMode.h"

namespace questtest {
namespace {

// DefeatTheGhoul is left out on purpose, because the concert's outro has to add it: the road test
// below expects it at the back of the list after the outro and exactly once after a further visit.
const std::vector<std::string> kConcertQuests = {"Base", "ChaseTheBoor", "DefeatTheBoor", "PostGoldGourds",
                                                 "Concert"};

ScenarioOptions endOptions() {
    ScenarioOptions o;
    o.sceneObjects = {"Door", "Gate"};  // the homecoming's door, the meadow's gate
    return o;
}

// All three trigons won: the list of the concert.
void beginConcert(QuestScenario& s, int moon) {
    // The quest list and the moon are in place before the first scene is entered, while the
    // trigons are won only after it. A caller therefore has to enter another scene before checking
    // what the full set of trigons changes.
    useQuests(s, kConcertQuests);
    s.setMoon(moon);
    s.enter("cabin");
    winAllTrigons(s);
}

// The last chapter: the concert's outro done and DefeatTheGhoul added on the
// narrator's stage.
void beginAscent(QuestScenario& s) {
    beginConcert(s, 2);
    s.enter("archetype");
    // A failed ASSERT leaves only this helper, which must return void for it to compile. The
    // calling test runs on, so later failures in a test may stem from this line.
    ASSERT_TRUE(s.called("startTrifectaOutro()"));
    // The outro made the stage the scene to resume; the ghoul chapter's intro
    // clears that as it leads on into the safe room (the stage's own tests
    // play it through).
    s.engine().persistence().engineBranch().set(zorv::Persistence::kResumeOverrideKey, zorv::Value());
}

// The tests write the quest's record through manager().getData and read it back through this
// helper, fetching it anew for each check so that the result belongs to the step just taken.
zorv::Value ascent(QuestScenario& s) { return s.data("DefeatTheGhoul"); }

TEST(TheEndTest, AllTrigonsHoldTheDarkMoonBeforeAnyQuestReadsItUntilTheOutro) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            // beginConcert is not used here, because the first half needs a save in which the
            // trigons are not yet all won.
            useQuests(s, kConcertQuests);
            s.setMoon(2);
            s.enter("cabin");
            s.enter("mountainside");
            EXPECT_EQ(s.engine().moonSegment(), 2);  // two trigons only
            // The counterpart to the check further down: with moon 2 and this scene the running
            // boor does start, so his later absence means something.
            EXPECT_TRUE(s.called("startRunningBoor()"));
            winAllTrigons(s);
            // The boor's scene is set to the one entered next, so that his absence there is put
            // down to the moon and not to his being elsewhere.
            s.data("ChaseTheBoor").set("boorScene", "mountainside");
            // This is the same segment that let the boor run above. It is set just before the
            // scene is entered, and reading 0 afterwards shows that the hold replaced it.
            s.setMoon(2);
            s.enter("mountainside");
            EXPECT_EQ(s.engine().moonSegment(), 0);
            EXPECT_FALSE(s.called("startRunningBoor()"));  // the chase saw the dark moon too
            // A second segment and a second scene: 5 also turns into 0, so the hold does not
            // depend on the value that was set.
            s.setMoon(5);
            s.enter("secret2_stoneshelter");
            EXPECT_EQ(s.engine().moonSegment(), 0);
            EXPECT_FALSE(s.called("startPell()"));
            // Entering the stage is enough to end the hold. The 5 set after it is still 5 in the
            // cabin, where the earlier 5 became 0.
            s.enter("archetype");
            s.setMoon(5);
            s.enter("cabin");
            EXPECT_EQ(s.engine().moonSegment(), 5);  // the outro has begun: the moon is free
        },
        endOptions());
}

TEST(TheEndTest, TheConcertRoadLocksTheHomecomingAndTheBoorInvitesTheHeroToTheConcert) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            beginConcert(s, 2);
            s.enter("cabin");
            EXPECT_TRUE(s.called("startUnwellWell(false)"));
            s.enter("homecoming");
            EXPECT_TRUE(s.called("startLockedDoor()"));
            // The argument is part of the text that is matched, so startInviterBoor(0) here,
            // startInviterBoor(1) on the next visit and startInviterBoor() at the huge tree are
            // three different expectations.
            EXPECT_TRUE(s.called("startInviterBoor(0)"));
            EXPECT_TRUE(s.called("startUnwellWell(false, false)"));
            EXPECT_FALSE(s.called("startGhoulHaunting()"));
            // The event moves homecomingState from 0 to 1, and the next visit hands that number to
            // the starter. This shows that the boor's place is kept in the quest's record between
            // scenes.
            s.raise("startInviterBoor", "onBoorMoved");
            EXPECT_EQ(intOf(s.data("Concert"), "homecomingState"), 1);
            s.enter("homecoming");
            EXPECT_TRUE(s.called("startInviterBoor(1)"));
            s.enter("hugetree");
            EXPECT_TRUE(s.called("startInviterBoor()"));
            s.enter("summittemple7");
            EXPECT_TRUE(s.called("startLeadingBoor()"));
            s.enter("amphitheatre");
            // The whole set is compared, not single calls, so one more starter from some other
            // quest would fail here too.
            EXPECT_EQ(s.starters(), (std::set<std::string>{"startConcertMusic()", "startConcertIntro()",
                                                           "startTalkablePeople()"}));
            // GourdIntro is not in kConcertQuests, yet its record must hold dreamState 3 by now,
            // the value the chapter two test reaches at the waking.
            EXPECT_EQ(intOf(s.data("GourdIntro"), "dreamState"), 3);
            s.enter("archetype");
            EXPECT_TRUE(s.called("startTrifectaOutro()"));
            EXPECT_EQ(s.data("Concert").get("outroDone"), zorv::Value(true));
            EXPECT_EQ(s.quests().back(), "DefeatTheGhoul");
            // Once only: the next visit is the last chapter's intro.
            s.enter("archetype");
            EXPECT_EQ(s.starters(), (std::set<std::string>{"startGhoulIntro()"}));
            const auto list = s.quests();
            EXPECT_EQ(std::count(list.begin(), list.end(), "DefeatTheGhoul"), 1);
            // The concert is over: no inviting boor, the door and well are the homecoming's own.
            s.enter("homecoming");
            // homecomingState was left at 1, so startInviterBoor(1) is the call a still active
            // concert would make. Either call alone fails the check, and the failure does not say
            // which one it was.
            EXPECT_FALSE(s.called("startLockedDoor()") || s.called("startInviterBoor(1)"));
            EXPECT_FALSE(s.called("startUnwellWell(false, false)"));
        },
        endOptions());
}

TEST(TheEndTest, TheHeroWakesInTheSafeRoomAndTheGrovePedestalBecomesTheSavePoint) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            beginAscent(s);
            s.enter("summittemple2");
            EXPECT_EQ(s.common().get(lyrecast::LyrecastMode::kUnlockedKey), zorv::Value(true));
            EXPECT_TRUE(s.called("startAscentRezuze()"));
            EXPECT_TRUE(s.called("startAscentDedaruva(true)"));
            EXPECT_FALSE(s.called("startLeadingDog()"));  // no companion but the quest's own
            // The first visit sets storyState to 1, and with it the woodcutter's argument changes
            // from true to false and the waking hero is not set up again.
            EXPECT_EQ(intOf(ascent(s), "storyState"), 1);
            const auto girl = s.logbook("GIRL");
            EXPECT_EQ(std::count(girl.begin(), girl.end(), "GIRL_GHOULTHOUGHTS"), 1);
            s.enter("summittemple2");
            EXPECT_TRUE(s.called("startAscentDedaruva(false)"));
            EXPECT_FALSE(s.called("startAscentRezuze()"));
            // On the ascent before the woodcutter sat down: no resume scene.
            s.enter("summittemple5");
            EXPECT_EQ(resumeScene(s), "");
            // The detour makes the safe room the scene the grove is entered from. That matters for
            // the pedestal check below, and it is repeated at the end of the test with the save
            // point already made.
            s.enter("summittemple2");
            s.enter("summittowercaves");
            EXPECT_TRUE(s.called("startAscentDedaruva()"));
            EXPECT_TRUE(s.called("startLeadingDog(0)"));
            EXPECT_FALSE(s.called("startPedestalRezuze()"));
            s.raise("startAscentDedaruva", "onEnter");
            EXPECT_EQ(intOf(ascent(s), "storyState"), 2);
            // The 4 is the event's argument. It is stored as groveDogState and comes back as
            // startLeadingDog(4) on a later visit, where the first visit had startLeadingDog(0).
            s.raise("startLeadingDog", "onStateChanged", {4});
            EXPECT_EQ(intOf(ascent(s), "groveDogState"), 4);
            // Both quests have a field with this name, and PostGoldGourds is in the list as well,
            // so a write to the wrong record would show here.
            EXPECT_EQ(intOf(s.data("PostGoldGourds"), "groveDogState"), 0);  // kept apart
            // This event makes the save point. Before it the antechamber gave an empty resume
            // scene; from here on the same scene gives the grove.
            s.raise("startAscentDedaruva", "onGoingToSit");
            EXPECT_EQ(intOf(ascent(s), "saveState"), 1);
            for (const char* scene : {"summittemple5", "megatomb", "lowridgeline", "summittemple1"}) {
                s.enter(scene);
                EXPECT_EQ(resumeScene(s), "summittowercaves") << scene;
            }
            s.enter("megatomb");
            EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
            s.enter("summittowercaves");
            // Inside the grove itself the resume scene is empty again, although saveState is still
            // 1.
            EXPECT_EQ(resumeScene(s), "");
            EXPECT_TRUE(s.called("startPedestalRezuze()"));  // not in from the safe room
            EXPECT_TRUE(s.called("startLeadingDog(4)"));
            s.resume("summittowercaves");
            EXPECT_TRUE(s.called("startPedestalRezuze()"));
            // Both values are set away from what the warp out must leave, so the reset can be
            // seen: the gate goes from false to true and RezuzeState from 3 to 0, while saveState
            // stays at 1.
            s.manager().getData("DefeatTheGhoul").set("templeGateLocked", false);
            s.manager().getData("DefeatTheGhoul").set("RezuzeState", 3);
            // Warping out names the grove as the resume scene even though the hero is standing in
            // it, where entering it had left the name empty.
            s.raiseEvent("WarpEvents", "onWarpOut");
            EXPECT_EQ(resumeScene(s), "summittowercaves");
            EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(true));
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 0);
            EXPECT_EQ(intOf(ascent(s), "saveState"), 1);
            s.enter("summittemple2");
            s.enter("summittowercaves");
            EXPECT_FALSE(s.called("startPedestalRezuze()"));  // in from the safe room
        },
        endOptions());
}

TEST(TheEndTest, CapturesBeforeTheGateSendTheHeroUnconsciousToTheAntechamberWithTheGhoulInAmbush) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            beginAscent(s);
            s.enter("summittemple5");
            EXPECT_TRUE(s.called("startWarpInSequence()"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, true)"));
            // The first arrival in the antechamber brings the state to 1. Tests that enter a later
            // scene directly have to set this 1 by hand.
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 1);
            s.enter("summittemple1");
            EXPECT_TRUE(s.called("startGate(true)"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, false)"));
            EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
            s.raiseEvent("Gate", "onOpened");
            EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(false));
            s.enter("lowridgeline");
            EXPECT_TRUE(s.called("startLockedGate()"));
            EXPECT_TRUE(s.called("startArchetypeGhost()"));
            // The capture must put the wolf back to 0, which only shows if the value was something
            // else before. The gate opened above serves the same end for templeGateLocked.
            s.manager().getData("DefeatTheGhoul").set("wolfState", 2);
            // The arguments are the starter whose ghoul does the catching and the scene the
            // restart has to reach. The checks that follow already look at that restart scene.
            ASSERT_TRUE(captureInto(s, "startChasingGhoul", "summittemple5"));
            EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(true));  // the gate locks again
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 0);                       // the wolf guards again
            EXPECT_TRUE(s.called("startUnconsciousRezuze()"));
            EXPECT_TRUE(s.called("startGhoulFromMegatome(true)"));
            EXPECT_FALSE(s.called("startWarpInSequence()"));
            // This has to be read before any further frame runs: the unconscious start holds 2,
            // and two frames later the state is back to 1, as after an ordinary arrival.
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 2);
            s.frames(2);
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 1);
            // Caught in the antechamber itself: the same restart.
            ASSERT_TRUE(captureInto(s, "startGhoulFromMegatome", "summittemple5"));
            EXPECT_TRUE(s.called("startGhoulFromMegatome(true)"));
        },
        endOptions());
}

TEST(TheEndTest, BeyondTheGateCapturesRestartInTheSwitchbackOrTheTowerAndTheWolfBattleDecidesTheSummitHead) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            beginAscent(s);
            // The switchback is entered directly, without the antechamber that would have set this
            // state to 1. With 1 she arrives sick; after the capture below she comes in from the
            // gate instead and the state ends at 0.
            s.manager().getData("DefeatTheGhoul").set("RezuzeState", 1);
            s.enter("switchback");
            EXPECT_TRUE(s.called("startChasingGhoul(true, false)"));
            EXPECT_TRUE(s.called("startSickRezuze()"));
            EXPECT_FALSE(s.called("startEnterFromGateRezuze()"));
            ASSERT_TRUE(captureInto(s, "startChasingGhoul", "switchback"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, true)"));
            EXPECT_TRUE(s.called("startEnterFromGateRezuze()"));
            // Nothing in this test raised the gate's onOpened, yet the gate reads as unlocked
            // after this restart. A capture before the gate locks it again instead.
            EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(false));
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 0);
            // The wolf: a lost battle restarts in the switchback with the wolf guarding.
            s.enter("summithead");
            EXPECT_TRUE(s.called("startWolf()"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, false)"));
            EXPECT_TRUE(s.called("startExitSound()"));
            // The event only marks the battle as begun, with wolfState 1. The next scene entered
            // decides it: the switchback means it was lost and gives 0, the summit head means it
            // was won and gives 2.
            s.raise("startWolf", "onBattle");
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 1);
            s.enter("switchback");  // the lost battle's return
            EXPECT_TRUE(s.called("startEnterFromGateRezuze()"));
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 0);
            s.enter("summithead");
            EXPECT_TRUE(s.called("startWolf()"));
            // A won battle: the corpse, and the ghoul chasing at once.
            s.raise("startWolf", "onBattle");
            s.enter("summithead");
            EXPECT_TRUE(s.called("startAfterWolfBattle()"));
            EXPECT_TRUE(s.called("startAfterWolfBattleGhoul(true)"));
            // After a won battle the ghoul comes from a starter of its own, so the usual chase
            // must not start beside it, or two ghouls would be set up.
            EXPECT_FALSE(s.called("startChasingGhoul(true, false)"));
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 2);
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 0);
            // Caught there: back to the switchback, the wolf guarding again.
            ASSERT_TRUE(captureInto(s, "startAfterWolfBattleGhoul", "switchback"));
            EXPECT_TRUE(s.called("startEnterFromGateRezuze()"));
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 0);
            s.enter("summithead");
            EXPECT_TRUE(s.called("startWolf()"));
            // The tower: caught there, she restarts there; the wolf stays dead.
            s.enter("summittower");
            EXPECT_TRUE(s.called("startGhoulFinale()"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, false)"));
            ASSERT_TRUE(captureInto(s, "startChasingGhoul", "summittower"));
            EXPECT_TRUE(s.called("startChasingGhoul(true, true)"));
            // wolfState was 0 at the last check and no battle has been raised since. The 2
            // therefore comes from reaching the tower or restarting in it, not from the battle won
            // earlier.
            EXPECT_EQ(intOf(ascent(s), "wolfState"), 2);
            EXPECT_EQ(intOf(ascent(s), "RezuzeState"), 0);
            s.raise("startGhoulFinale", "onKilledGhoul");
            EXPECT_EQ(ascent(s).get("defeatedGhoul"), zorv::Value(true));
            s.enter("archetype");
            EXPECT_EQ(s.starters(), (std::set<std::string>{"startGhoulOutro()"}));
        },
        endOptions());
}

TEST(TheEndTest, ACaptureRestartsByTheSceneItHappensIn) {
    struct Case {
        const char* scene;
        const char* restart;
        int rezuzeState;  // read by the restart scene's start, then back to 0 there
        int wolfState;
        bool gateLocked;
    };
    // Each row begins with RezuzeState 1, the gate unlocked and wolfState 2. For the tower,
    // wolfState ends as it began; for summittemple1 all three change, to 2, locked and 0.
    const Case cases[] = {
        {"summittower", "summittower", 0, 2, false},
        {"switchback", "switchback", 0, 0, false},
        {"summithead", "switchback", 0, 0, false},
        {"summittemple1", "summittemple5", 2, 0, true},  // elsewhere: unconscious in the antechamber
        {"lowridgeline", "summittemple5", 2, 0, true},
        // The ridge and its back play as the real scenes: their ghoul's own
        // catching sequence ends a frame later, so she is awake by the check.
        {"summitridge", "summittemple5", 1, 0, true},
        {"summitridgeback", "summittemple5", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new scenario for each row, since a capture rewrites the very fields that the next row
        // sets and checks.
        QuestScenario s(endOptions());
        beginAscent(s);
        s.manager().getData("DefeatTheGhoul").set("RezuzeState", 1);
        s.manager().getData("DefeatTheGhoul").set("templeGateLocked", false);
        s.manager().getData("DefeatTheGhoul").set("wolfState", 2);
        s.enter(c.scene);
        ASSERT_TRUE(captureInto(s, "startChasingGhoul", c.restart));
        EXPECT_EQ(intOf(ascent(s), "RezuzeState"), c.rezuzeState);
        EXPECT_EQ(intOf(ascent(s), "wolfState"), c.wolfState);
        EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(c.gateLocked));
    }
}

TEST(TheEndTest, ASavedStateOutsideItsValuesIsSaidOnceAndReadAsItsDefault) {
    struct Case {
        const char* field;
        zorv::Value saved;
        int readAs;
    };
    // One value above the range, a fraction and a string for the hero, then one value below and
    // one just above the wolf's range of 0 to 2. All of them must be read as 0.
    const Case cases[] = {
        {"RezuzeState", zorv::Value(9), 0}, {"RezuzeState", zorv::Value(1.5), 0},
        {"RezuzeState", zorv::Value("four"), 0}, {"wolfState", zorv::Value(-1), 0}, {"wolfState", zorv::Value(3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.saved.toString());
        QuestScenario s(endOptions());
        beginAscent(s);
        // Setting fields through this local has to reach the quest's record, since the checks
        // below read them back through ascent.
        zorv::Value data = s.manager().getData("DefeatTheGhoul");
        data.set(c.field, c.saved);
        // Valid values placed beside the bad one, so that throwing away the whole record instead
        // of the single field would be noticed.
        data.set("storyState", 2);
        data.set("templeGateLocked", false);
        s.enter("summittemple1");
        // The second visit is needed for the count below: a message repeated at every visit would
        // give 2 instead of 1.
        s.enter("summittemple1");
        EXPECT_EQ(s.logTexts("log", std::string("DefeatTheGhoul: the saved ") + c.field).size(), 1u);
        EXPECT_EQ(intOf(ascent(s), c.field), c.readAs);
        EXPECT_EQ(intOf(ascent(s), "storyState"), 2);  // the other fields are kept
        EXPECT_EQ(ascent(s).get("templeGateLocked"), zorv::Value(false));
    }
}

TEST(TheEndTest, TheLastChapterKeepsTheCompanionsAndTheUpperGravesOut) {
    QuestScenario s(endOptions());
    beginAscent(s);
    s.enter("cabin");
    for (const auto& call : s.starters()) {
        // rfind with position 0 looks only at the beginning of the text, so the call is ruled out
        // whatever its arguments are, where called would need the full text.
        EXPECT_EQ(call.rfind("startChoppingDedaruva", 0), std::string::npos);
        EXPECT_EQ(call.rfind("startRockVododAzuz", 0), std::string::npos);
        EXPECT_EQ(call.rfind("startLeadGateDog", 0), std::string::npos);
    }
    for (const char* scene : {"upslopewoods2", "upslopewoods4", "secret3_hollowtree"}) {
        s.enter(scene);
        EXPECT_FALSE(s.called("startGraveGhost()") || s.called("startHauntedGrave()")) << scene;
    }
    s.enter("mountainmeadow");
    EXPECT_TRUE(s.called("startGate(false, true)"));
}

}  // namespace
}  // namespace questtest
