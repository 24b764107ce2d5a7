// Chapter one from a new game's list, over the scenario runner: the
// narrator's stage, the meadow, the cabin, the woods tour, the tongue
// bridge, the megatomb, the flight home with a capture on the way, the
// cabin interior's exit set piece and the megatome outro. Quests of later
// chapters are not played (logged as unknown missions and skipped); the one
// the outro adds is a stand-in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QuestScenario.h"
#include "engine/Persistence.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;
using Names = std::vector<std::string>;

const std::vector<std::string> kChapterOneQuests = {"Base",         "MeetDedaruva",  "UpslopeWoodsTour",
                                                    "ExtendTongue", "ChaseOldBones", "ReturnMegatome"};

ScenarioOptions chapterOne() {
    ScenarioOptions o;
    o.quests = kChapterOneQuests;
    o.standIns = {"GourdIntro"};
    return o;
}

double number(QuestScenario& s, const char* quest, const char* field) {
    return s.data(quest).get(field).numberOr(-1);
}
std::string text(QuestScenario& s, const char* quest, const char* field) {
    return s.data(quest).get(field).stringOr("");
}
bool flag(QuestScenario& s, const char* quest, const char* field) { return s.data(quest).get(field).truthy(); }

lyrecast::Ambiance forestQuiet{"env", "envForestQuiet"};
lyrecast::Ambiance stormRain{"envStorm", "envRain"};

// The first half: from the narrator's stage to the tongue bridge.
void toTheTongue(QuestScenario& s, int heartsAfterWolf) {
    SCOPED_TRACE("to the tongue");
    s.enter("archetype");
    EXPECT_EQ(s.starters(), Calls{"startGameIntro()"});
    for (const char* later : {"ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor", "MoonEffects"})
        EXPECT_EQ(s.sceneLog("log", std::string("unknown mission: ") + later).size(), 1u) << later;

    s.enter("mountainmeadow");
    EXPECT_EQ(s.starters(), (Calls{"startIntro()", "startDog()", "startControlsTutorial()",
                                   "startRockVododazuz(\"GIRL_TONGUES\")", "startDarkFlute()", "startGate(true, false)"}));
    s.resume("mountainmeadow");
    EXPECT_EQ(s.starters(),
              (Calls{"startRockVododazuz(\"GIRL_TONGUES\")", "startDarkFlute()", "startGate(true, false)"}));

    s.enter("cabin");
    EXPECT_EQ(s.starters(), (Calls{"startChoppingDedaruva(\"DEDARUVA_INTRO_ADV\", true, false)", "startMeetDog()",
                                   "startControlsTutorial()"}));
    s.raiseEvent("Dedaruva", "onGetReady");
    EXPECT_EQ(s.quests().back(), "UpslopeWoodsTour");
    EXPECT_EQ(text(s, "MeetDedaruva", "logScene"), "upslopewoods1");
    EXPECT_EQ(text(s, "MeetDedaruva", "dogScene"), "upslopewoods1");

    s.enter("estate");
    EXPECT_EQ(s.starters(), (Calls{"startLeftSittableChair()", "startRightSittableChair()", "startCabinMusic()"}));

    // The wall door: in position from the next frame, so a leave and return finds them there.
    s.enter("upslopewoods1");
    EXPECT_EQ(s.starters(), (Calls{"startTourIntro(1)", "startTourDoor()", "startWelcomeNotes()"}));
    s.frames(1);
    s.enter("cabin");
    s.enter("upslopewoods1");
    EXPECT_EQ(s.starters(), (Calls{"startTourIntro(2)", "startTourDoor()"}));
    s.raise("startTourIntro", "onDoorOpened");
    EXPECT_EQ(s.achievements(), Names{"OPEN_WALL_DOOR"});
    s.raise("startTourIntro", "onDoorClosed");
    EXPECT_EQ(number(s, "UpslopeWoodsTour", "tourState"), 4);

    // The wolf: left at the ambush, then the battle, won or lost.
    s.enter("upslopewoods2");
    EXPECT_EQ(s.starters(), (Calls{"startWindFlag()", "startWindChimes()", "startGraveGhost()", "startWolfEncounter()",
                                   "startTourMusic(false)"}));
    s.raise("startWolfEncounter", "onMoveToAmbush");
    s.enter("upslopewoods1");
    s.enter("upslopewoods2");
    EXPECT_TRUE(s.called("startAmbushWolfEncounter()"));
    s.raise("startAmbushWolfEncounter", "onBattle");
    EXPECT_EQ(number(s, "UpslopeWoodsTour", "wolfState"), 3);
    s.setHearts(heartsAfterWolf);
    s.resume("upslopewoods2");
    EXPECT_EQ(s.starters(), (Calls{"startWindFlag()", "startWindChimes()", "startGraveGhost()",
                                   "startPostWolfEncounter()", "startTourMusic(true)"}));
    s.raise("startPostWolfEncounter", "onResumeTour");
    EXPECT_EQ(number(s, "UpslopeWoodsTour", "wolfState"), 5);

    // The exit wait: dog and pace only on the first entry.
    s.enter("upslopewoods3");
    EXPECT_TRUE(s.sceneLog("log", "new mission: ExtendTongue").empty());  // in the list already
    EXPECT_EQ(s.starters(), (Calls{"startTourDedaruva()", "startTourDuvozidi()", "startTourRezuze()", "startDoor()"}));
    s.frames(1);
    s.enter("upslopewoods2");
    s.enter("upslopewoods3");
    EXPECT_EQ(s.starters(), (Calls{"startWaitingTourDedaruva()", "startDoor()"}));
    s.raise("startWaitingTourDedaruva", "onExit");

    // The stone head: the camera tour, the tongue, the after-tongue seat.
    s.enter("upslopewoods4");
    EXPECT_EQ(s.starters(), (Calls{"startTourDedaruva(1)", "setupTourCamera()", "startSittableRock(true)",
                                   "startTourDuvozidi(1)", "startTourRezuze()", "startWindFlag()", "startGraveGhost()",
                                   "startExtendableTongue()"}));
    s.frames(1);
    s.raise("setupTourCamera", "onTour");
    EXPECT_TRUE(flag(s, "UpslopeWoodsTour", "done"));
    s.raise("startExtendableTongue", "onTongueExtended");
    EXPECT_TRUE(s.sceneLog("log", "new mission: ChaseOldBones").empty());  // in the list already
    EXPECT_EQ(s.achievements(), (Names{"OPEN_WALL_DOOR", "ACTIVATE_RAINBOW_BRIDGE"}));
    s.enter("upslopewoods3");
    EXPECT_EQ(s.starters(), (Calls{"startDoor()"}));
    s.enter("upslopewoods4");
    EXPECT_EQ(s.starters(), (Calls{"startTourDedaruva(4)", "startSittableRock(true)", "startTourDuvozidi(4)",
                                   "startWindFlag()", "startGraveGhost()", "startExtendedTongue()"}));
}

// The way up, the megatomb and the first taking.
void toTheMegatome(QuestScenario& s) {
    SCOPED_TRACE("to the megatome");
    s.enter("mountainpassback");
    EXPECT_EQ(s.starters(), Calls{"startDragMoveTutorial()"});
    s.enter("lowridgeline");
    EXPECT_EQ(s.starters(), (Calls{"startPreMegatombMusic()", "startCaveGlow()"}));
    s.enter("lowridgelineback");
    EXPECT_EQ(s.starters(), Calls{"startPreMegatombMusic()"});
    s.enter("megatomb");
    EXPECT_EQ(s.starters(), Calls{"startMegaTome(false)"});
    s.raise("startMegaTome", "onGotMegatome");
    EXPECT_EQ(number(s, "ChaseOldBones", "gotMegatomeCount"), 1);
    EXPECT_TRUE(flag(s, "ChaseOldBones", "gotCaught"));
    EXPECT_FALSE(s.manager().hasQuest("ReturnMegatome"));  // on the next frame
    s.frames(1);
    EXPECT_EQ(s.quests().back(), "ReturnMegatome");
    EXPECT_EQ(s.achievements().back(), "GOT_MEGATOME");
}

// Down the ridge with the music token, to the stone head.
void downTheRidge(QuestScenario& s) {
    SCOPED_TRACE("down the ridge");
    s.enter("lowridgelineback");
    EXPECT_EQ(s.starters(), (Calls{"startNoticeStatue()", "startChasingGhoul()", "startPostMegatombMusic()"}));
    EXPECT_EQ(text(s, "ReturnMegatome", "musicScene"), "mountainpass");
    EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
    s.enter("mountainpass");
    EXPECT_EQ(s.starters(), Calls{"startPostMegatombMusic()"});
    EXPECT_EQ(text(s, "ReturnMegatome", "musicScene"), "lowridgeline");
    s.enter("upslopewoods4");
    EXPECT_TRUE(s.called("startMegatomeDedaruva()"));
    EXPECT_TRUE(s.called("startSittableRock(false)"));
    EXPECT_TRUE(s.called("startHidingRainbows()"));
    EXPECT_FALSE(s.called("startTourDuvozidi(4)"));
    EXPECT_FALSE(s.called("startTourRezuze()"));
    EXPECT_EQ(s.ambiance(), forestQuiet);
}

void chapterOneScenario(QuestScenario& s, int heartsAfterWolf) {
    toTheTongue(s, heartsAfterWolf);
    toTheMegatome(s);
    downTheRidge(s);
    EXPECT_EQ(s.achievements().back(), "BACK_TO_DEDARUVA");
    s.raise("startMegatomeDedaruva", "onDedaruvaExit");
    EXPECT_EQ(text(s, "ReturnMegatome", "dedaruvaScene"), "upslopewoods3");

    {
        SCOPED_TRACE("a capture on the way");
        s.enter("mountainpass");
        s.engine().persistence().common().set("enterNode", 53);  // in from the ridge's back
        s.enter("lowridgeline");
        EXPECT_EQ(s.starters(), (Calls{"startChasingGhoul(false, false)", "startPostMegatombMusic()"}));
        EXPECT_EQ(text(s, "ReturnMegatome", "musicScene"), "mountainpassback");
        ASSERT_TRUE(s.runUntilScene("megatomb", 40));
        // The ghoul took the quest and its data; the megatomb gave both back at once, the data still to fill.
        EXPECT_EQ(s.sceneLog("log", "new mission: ReturnMegatome").size(), 1u);
        EXPECT_TRUE(s.data("ReturnMegatome").get("musicScene").isNil());
        EXPECT_EQ(s.starters(), (Calls{"startMegaTome(true)", "startGrabMegatomeRezuze()"}));
        EXPECT_EQ(number(s, "ChaseOldBones", "gotMegatomeCount"), 2);
        EXPECT_EQ(s.quests().back(), "ReturnMegatome");
        // Fresh data: the token and the woodcutter start again.
        s.enter("lowridgelineback");
        EXPECT_TRUE(s.called("startPostMegatombMusic()"));
        s.enter("mountainpass");
        s.enter("upslopewoods4");
        EXPECT_TRUE(s.called("startMegatomeDedaruva()"));
        s.raise("startMegatomeDedaruva", "onDedaruvaExit");
    }
    {
        SCOPED_TRACE("the walk home");
        // Each scene down the woods: what its start sets up and leaves out, its
        // ambiance, then what the scene raises and where the woodcutter goes.
        struct Leg {
            const char* scene;
            std::vector<const char*> called, notCalled;
            lyrecast::Ambiance ambiance;
            const char* starter;
            const char* callback;
            const char* flagSet;  // the weather flag the callback records, or none
            const char* next;     // dedaruvaScene afterwards (after one frame)
        };
        const std::vector<Leg> legs = {
            {"upslopewoods3", {"startMegatomeDedaruva()", "startMegatomeDuvozidi()", "startOncomingStorm()"},
             {"startTourRezuze()", "startRain()"}, forestQuiet, "startOncomingStorm", "onRain", "hasRain",
             "upslopewoods2"},
            {"upslopewoods2", {"startMegatomeDedaruva()", "startMegatomeDuvozidi()", "startOncomingStorm()", "startRain()"},
             {"startTourMusic(true)"}, stormRain, "startOncomingStorm", "onStorm", "hasStorm", "upslopewoods1"},
            {"upslopewoods1", {"startMegatomeDedaruva(1)", "startMegatomeDuvozidi()", "startStalkerWolf()", "startStorm()"},
             {"startTourDoor()", "startTourIntro(4)"}, stormRain, "startMegatomeDedaruva", "onDoorClosed", nullptr,
             "cabin"},
        };
        for (const Leg& leg : legs) {
            SCOPED_TRACE(leg.scene);
            s.enter(leg.scene);
            for (const char* c : leg.called) EXPECT_TRUE(s.called(c)) << c;
            for (const char* c : leg.notCalled) EXPECT_FALSE(s.called(c)) << c;
            EXPECT_EQ(s.ambiance(), leg.ambiance);
            s.raise(leg.starter, leg.callback);
            if (leg.flagSet) {
                EXPECT_TRUE(flag(s, "ReturnMegatome", leg.flagSet));
            }
            s.frames(1);
            EXPECT_EQ(text(s, "ReturnMegatome", "dedaruvaScene"), leg.next);
        }
        s.enter("cabin");
        EXPECT_TRUE(s.called("startMegatomeDedaruva()"));
        EXPECT_TRUE(s.called("startMegatomeDuvozidi()"));
        EXPECT_TRUE(s.called("startReturnMegatomeMusic()"));
        EXPECT_TRUE(s.called("startStorm()"));
        EXPECT_FALSE(s.called("startChoppingDedaruva(\"DEDARUVA_INTRO_ADV\", true, false)"));
        EXPECT_EQ(s.achievements().back(), "BACK_TO_CABIN");
        EXPECT_EQ(s.ambiance(), stormRain);
    }
    {
        SCOPED_TRACE("the exit set piece and the outro");
        s.enter("estate");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeExit()", "startLeftSittableChair()", "startRightSittableChair()"}));
        s.frames(1);
        EXPECT_TRUE(flag(s, "ReturnMegatome", "didMegatomeExit"));
        EXPECT_EQ(text(s, "ReturnMegatome", "dedaruvaScene"), "estate");
        s.enter("archetype");
        EXPECT_EQ(s.starters(), Calls{"startMegatomeOutro()"});
        EXPECT_TRUE(flag(s, "ReturnMegatome", "done"));
        EXPECT_EQ(s.quests().back(), "GourdIntro");
    }
}

TEST(ChapterOneTest, ANewGamesFirstChapterRunsFromTheNarratorsStageToTheMegatomeOutro) {
    struct Case {
        const char* outcome;
        int hearts;
    };
    for (const Case c : {Case{"the wolf beaten", 4}, Case{"the hero beaten by the wolf", 0}}) {
        SCOPED_TRACE(c.outcome);
        forEachSlotOrder([&](QuestScenario& s) { chapterOneScenario(s, c.hearts); }, chapterOne());
    }
}

}  // namespace
}  // namespace questtest
