// ReturnMegatome over the scenario runner: the flight home from the megatomb
// (the music token, the ghoul, the woodcutter's walk, the storm), a capture on
// the way, the estate's exit set piece and the outro.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "QuestScenario.h"
#include "engine/Persistence.h"
#include "SavedQuests.h"
#include "game/quests/ReturnMegatome.h"
#include "game/runtime/Statistics.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;
using lyrecast::Ambiance;

zorv::Value record(std::initializer_list<std::pair<const char*, zorv::Value>> fields) {
    zorv::Value r = zorv::Value::table();
    for (const auto& [k, v] : fields) r.set(k, v);
    return r;
}

// The save as the first half of the chapter leaves it: the tour done, the
// tongue bridge out (so the hero could cross to the megatomb), the woodcutter
// and the dog gone on from the cabin.
void afterTheTour(QuestScenario& s) {
    setQuestList(s, {"Base", "UnwellWell", "ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor", "MeetDedaruva",
                     "ChaseOldBones", "ExtendTongue", "MoonEffects", "UpslopeWoodsTour"});
    zorv::Value data = zorv::Value::table();
    data.set("MeetDedaruva", record({{"meadowIntro", false},
                                     {"tutorialScene", "upslopewoods1"},
                                     {"logScene", "upslopewoods1"},
                                     {"dogScene", "upslopewoods1"},
                                     {"dogState", 1}}));
    data.set("UpslopeWoodsTour", record({{"done", true},
                                         {"wolfState", 5},
                                         {"tourState", 4},
                                         {"tourState3", 3},
                                         {"tourState4", 4},
                                         {"doorState3", 1}}));
    data.set("ExtendTongue", record({{"moveTutorial", 1}, {"extended", true}}));
    s.common().set(lyrecast::kQuestDataKey, data);
}

// The megatomb's first set-up and the taking (ReturnMegatome is added on the
// next frame).
void takeMegatome(QuestScenario& s) {
    s.enter("megatomb");
    s.raise("startMegaTome", "onGotMegatome");
    s.frames(1);
    ASSERT_TRUE(s.manager().hasQuest(lyrecast::kReturnMegatomeQuest));
}

zorv::Value field(QuestScenario& s, const char* name) { return s.data(lyrecast::kReturnMegatomeQuest).get(name); }

const Ambiance kRainAmbiance{"envStorm", "envRain"};
const Ambiance kQuietForest{"env", "envForestQuiet"};

TEST(ReturnMegatomeTest, TheWoodcutterLeadsTheHeroHomeThroughTheBreakingStorm) {
    forEachSlotOrder([](QuestScenario& s) {
        afterTheTour(s);
        takeMegatome(s);

        // The stone head: he waits with the dog; the mouth closes behind her
        // by his starter, and the tongue bridge is still there for her to cross.
        s.enter("upslopewoods4");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeDedaruva()", "startSittableRock(false)", "startHidingRainbows()",
                                       "startExtendedTongue()", "startWindFlag()", "startGraveGhost()"}));
        EXPECT_TRUE(holds(s.achievements(), "BACK_TO_DEDARUVA"));
        EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
        EXPECT_EQ(s.ambiance(), kQuietForest);
        s.raise("startMegatomeDedaruva", "onDedaruvaExit");
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("upslopewoods3"));
        // Turning back: the closed mouth, no woodcutter, no bridge.
        s.enter("upslopewoods4");
        EXPECT_EQ(s.starters(), (Calls{"startClosedMouth()", "startSittableRock(false)", "startHidingRainbows()",
                                       "startWindFlag()", "startGraveGhost()"}));

        // upslopewoods3: he leads her on; the rain begins.
        s.enter("upslopewoods3");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeDedaruva()", "startMegatomeDuvozidi()", "startOncomingStorm()",
                                       "startDoor()"}));
        EXPECT_EQ(s.ambiance(), kQuietForest);
        s.raise("startOncomingStorm", "onRain");
        EXPECT_EQ(field(s, "hasRain"), zorv::Value(true));
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("upslopewoods3"));  // the dog's slot still found him
        s.frames(1);
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("upslopewoods2"));
        // Entering again after the rain began: the oncoming rain again, and the rain at once.
        s.enter("upslopewoods3");
        EXPECT_EQ(s.starters(), (Calls{"startOncomingStorm()", "startRain()", "startDoor()"}));
        EXPECT_EQ(s.ambiance(), kRainAmbiance);

        // upslopewoods2: the storm breaks.
        s.enter("upslopewoods2");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeDedaruva()", "startMegatomeDuvozidi()", "startOncomingStorm()",
                                       "startRain()", "startWindFlag()", "startWindChimes()", "startGraveGhost()"}));
        s.raise("startOncomingStorm", "onStorm");
        EXPECT_EQ(field(s, "hasStorm"), zorv::Value(true));
        s.frames(1);
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("upslopewoods1"));
        s.enter("upslopewoods2");
        EXPECT_EQ(s.starters(),
                  (Calls{"startStorm(true, false)", "startWindFlag()", "startWindChimes()", "startGraveGhost()"}));
        EXPECT_EQ(s.ambiance(), kRainAmbiance);

        // upslopewoods1: the wall door, left once while he holds it open.
        s.enter("upslopewoods1");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeDedaruva(1)", "startMegatomeDuvozidi()", "startStalkerWolf()",
                                       "startStorm()"}));
        s.frames(1);
        EXPECT_EQ(field(s, "upslope1State"), zorv::Value(2));
        s.enter("upslopewoods1");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeDedaruva(2)", "startStalkerWolf()", "startStorm()"}));
        s.raise("startMegatomeDedaruva", "onDoorClosed");
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("cabin"));
        EXPECT_EQ(field(s, "upslope1State"), zorv::Value(3));
        s.frames(1);
        EXPECT_EQ(field(s, "upslope1State"), zorv::Value(3));
        s.enter("upslopewoods1");
        EXPECT_EQ(s.starters(), (Calls{"startStorm()"}));

        // The cabin: he waits at the door, the return music plays.
        s.enter("cabin");
        for (const char* call : {"startMegatomeDedaruva()", "startMegatomeDuvozidi()", "startReturnMegatomeMusic()",
                                 "startStorm()"})
            EXPECT_TRUE(s.called(call)) << call;
        EXPECT_TRUE(holds(s.achievements(), "BACK_TO_CABIN"));
        EXPECT_EQ(s.ambiance(), kRainAmbiance);

        // The meadow in the storm, without the story girl.
        s.enter("mountainmeadow");
        EXPECT_TRUE(s.called("startStorm()"));
        EXPECT_FALSE(s.called("startRockVododazuz(\"GIRL_TONGUES\")"));
        EXPECT_EQ(s.ambiance(), kRainAmbiance);

        // Once the meadow's trigon is won the quiet forest is heard instead.
        s.stats()->addTriangle("mountainmeadow", "gold");
        s.enter("cabin");
        EXPECT_TRUE(s.called("startStorm()"));
        EXPECT_EQ(s.ambiance(), kQuietForest);
    });
}

// Turning back between the pass and the ridge: the music plays only where the
// token is, and the token goes on.
TEST(ReturnMegatomeTest, ThePostMegatombMusicPlaysOnlyWhereItsTokenIsAndPassesItOn) {
    struct Step {
        const char* scene;
        bool plays;
        const char* tokenAfter;
    };
    const Step steps[] = {
        {"lowridgelineback", true, "mountainpass"}, {"lowridgelineback", false, "mountainpass"},
        {"mountainpass", true, "lowridgeline"},     {"mountainpassback", false, "lowridgeline"},
        {"lowridgeline", true, "mountainpassback"}, {"mountainpass", false, "mountainpassback"},
        {"mountainpassback", true, "mountainpass"}, {"mountainpass", true, "lowridgeline"},
    };
    QuestScenario s;
    takeMegatome(s);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scene);
        s.enter(step.scene);
        EXPECT_EQ(s.called("startPostMegatombMusic()"), step.plays);
        EXPECT_FALSE(s.called("startPreMegatombMusic()"));
        EXPECT_FALSE(s.called("startCaveGlow()"));
        EXPECT_EQ(field(s, "musicScene"), zorv::Value(step.tokenAfter));
    }
}

TEST(ReturnMegatomeTest, TheGhoulChasesHomeWithItsOwnCaptureAndTheSceneTheme) {
    struct Case {
        const char* scene;
        const char* call;
    };
    QuestScenario s;
    takeMegatome(s);
    for (const Case c : {Case{"lowridgeline", "startChasingGhoul(false, false)"},
                         Case{"summittemple1", "startChasingGhoul(false, false)"},
                         Case{"summittemple5", "startChasingGhoul(false, true)"}}) {
        SCOPED_TRACE(c.scene);
        s.enter(c.scene);
        EXPECT_TRUE(s.called(c.call));
        EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
    }
}

TEST(ReturnMegatomeTest, ACaptureOnTheWaySendsHerBackForTheMegatomeAndHimBackToTheStoneHead) {
    forEachSlotOrder([](QuestScenario& s) {
        afterTheTour(s);
        takeMegatome(s);
        s.enter("upslopewoods4");
        s.raise("startMegatomeDedaruva", "onDedaruvaExit");
        s.enter("upslopewoods3");
        s.raise("startOncomingStorm", "onRain");
        s.frames(1);
        s.enter("upslopewoods4");
        s.engine().persistence().common().set("enterNode", 53);  // in from the ridge's back
        s.enter("lowridgeline");
        EXPECT_TRUE(s.called("startChasingGhoul(false, false)"));
        // The ghoul chases without the kill callback: its own capture takes the
        // quest with its data and ends in the megatomb.
        ASSERT_TRUE(s.runUntilScene("megatomb", 40));
        EXPECT_TRUE(s.data(lyrecast::kReturnMegatomeQuest).get("hasRain").isNil());

        // The megatomb hands the megatome over at once, adds the quest anew and counts it once.
        EXPECT_EQ(s.starters(), (Calls{"startMegaTome(true)", "startGrabMegatomeRezuze()"}));
        EXPECT_EQ(s.sceneLog("log", "new mission: "), (std::vector<std::string>{"new mission: ReturnMegatome"}));
        EXPECT_TRUE(s.manager().hasQuest(lyrecast::kReturnMegatomeQuest));
        EXPECT_EQ(s.data("ChaseOldBones").get("gotMegatomeCount"), zorv::Value(2));
        const auto unlocked = s.achievements();
        EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), "GOT_MEGATOME"), 1);

        // Everything of the way home starts again: he waits at the stone head.
        s.enter("upslopewoods4");
        EXPECT_TRUE(s.called("startMegatomeDedaruva()"));
        EXPECT_FALSE(s.called("startClosedMouth()"));
        EXPECT_EQ(field(s, "hasRain"), zorv::Value(false));
        EXPECT_EQ(field(s, "musicScene"), zorv::Value("lowridgelineback"));
    });
}

TEST(ReturnMegatomeTest, TheEstatesExitSetPieceThenTheOutroEndTheChapter) {
    ScenarioOptions options;
    options.standIns = {"GourdIntro"};  // the next chapter's quest, looked at only in the list
    forEachSlotOrder([](QuestScenario& s) {
        afterTheTour(s);
        takeMegatome(s);
        // The walk home done but for the cabin (the quest's record is first
        // written by its first collection, so it is the save's here).
        s.common().get(lyrecast::kQuestDataKey)
            .set(lyrecast::kReturnMegatomeQuest,
                 record({{"dedaruvaScene", "cabin"}, {"upslope1State", 3}, {"hasRain", true}, {"hasStorm", true}}));

        s.enter("estate");
        EXPECT_TRUE(s.called("startMegatomeExit()"));
        EXPECT_FALSE(s.called("startCabinMusic()"));
        EXPECT_TRUE(s.called("startLeftSittableChair()"));
        EXPECT_TRUE(s.called("startRightSittableChair()"));
        EXPECT_EQ(field(s, "didMegatomeExit"), zorv::Value(false));
        s.frames(1);
        EXPECT_EQ(field(s, "didMegatomeExit"), zorv::Value(true));
        EXPECT_EQ(field(s, "dedaruvaScene"), zorv::Value("estate"));

        s.enter("archetype");
        EXPECT_EQ(s.starters(), (Calls{"startMegatomeOutro()"}));
        EXPECT_EQ(field(s, "done"), zorv::Value(true));
        EXPECT_TRUE(s.manager().hasQuest("GourdIntro"));
        EXPECT_TRUE(s.manager().hasQuest(lyrecast::kReturnMegatomeQuest));  // it never removes itself

        s.resume("estate");
        EXPECT_FALSE(s.called("startMegatomeExit()"));
        EXPECT_TRUE(s.called("startCabinMusic()"));
        EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
    }, options);
}

TEST(ReturnMegatomeTest, ALaterQuestHoldingTheEstatesMegatomeSlotKeepsTheSetPieceOut) {
    QuestScenario s;
    s.registry().addQuest("LaterQuest", lyrecast::Quest([](const std::string&, lyrecast::SetupSlots& slots,
                                                           lyrecast::QuestManager&) { slots["megatome"] = [] {}; }));
    setQuestList(s, {"Base", "MeetDedaruva", "ReturnMegatome", "LaterQuest"});
    s.enter("estate");
    EXPECT_FALSE(s.called("startMegatomeExit()"));
    EXPECT_FALSE(s.called("startCabinMusic()"));  // still no cabin music while the exit is to come
    s.frames(1);
    EXPECT_EQ(field(s, "didMegatomeExit"), zorv::Value(false));
}

// An older save's record is upgraded in place; the test value places the
// woodcutter only where the record names no scene.
TEST(ReturnMegatomeTest, MissingFieldsGetTheirDefaultsAndTheTestValueOnlyFillsAnAbsentScene) {
    struct Case {
        bool questTest;
        zorv::Value savedScene;
        const char* scene;
        const char* call;
    };
    for (const Case& c : {Case{true, zorv::Value(), "upslopewoods1", "startMegatomeDedaruva(1)"},
                          Case{true, zorv::Value("upslopewoods2"), "upslopewoods2", "startMegatomeDedaruva()"},
                          Case{false, zorv::Value(), "upslopewoods4", "startMegatomeDedaruva()"}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.questTest ? " with test values" : ""));
        ScenarioOptions options;
        options.questTest = c.questTest;
        QuestScenario s(options);
        setQuestList(s, {"Base", "ReturnMegatome"});
        zorv::Value data = zorv::Value::table();
        data.set("ReturnMegatome", record({{"dedaruvaScene", c.savedScene}, {"hasStorm", true}}));
        s.common().set(lyrecast::kQuestDataKey, data);
        s.enter(c.scene);
        EXPECT_TRUE(s.called(c.call));
        EXPECT_EQ(field(s, "hasStorm"), zorv::Value(true));
        EXPECT_EQ(field(s, "hasRain"), zorv::Value(false));
        EXPECT_EQ(field(s, "musicScene"), zorv::Value("lowridgelineback"));
        EXPECT_EQ(field(s, "upslope1State"), zorv::Value(1));
        EXPECT_EQ(field(s, "done"), zorv::Value(false));
    }
}

TEST(ReturnMegatomeTest, TheGloomThemeIsClaimedOutsideSideBOnly) {
    struct Case {
        const char* scene;
        bool claims;
    };
    QuestScenario s;
    takeMegatome(s);
    for (const Case c : {Case{"mountaintop", false}, Case{"homecoming", false}, Case{"summittemple2", true},
                         Case{"lowridgeline", true}}) {
        SCOPED_TRACE(c.scene);
        lyrecast::SetupSlots slots;
        lyrecast::Quest_ReturnMegatome(c.scene, slots, s.manager());
        EXPECT_EQ(slots.count("theme") == 1, c.claims);
    }
}

}  // namespace
}  // namespace questtest
