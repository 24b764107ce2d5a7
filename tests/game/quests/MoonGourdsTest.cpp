// PinkGourds and BlueGourds over the scenario runner: the moon gourds under
// their moons only, the walk on the water, the pink trigon lost (also after a
// resumed game) and won with its recovery and the bright-moon dog's stage, the
// blue trigon's machine from miracle to the split tree, the dark-moon song,
// and the slots the two quests hold empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GourdQuestRig.h"
#include "QuestScenario.h"
#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/quests/BlueGourds.h"
#include "game/quests/PinkGourds.h"
#include "game/runtime/Statistics.h"

namespace questtest {
namespace {

// These names are also the keys of the quests' records in the quest data table: the tests below
// write a record with set(kBlue, ...) or set(kPink, ...) and read its fields back through field().
constexpr const char* kPink = "PinkGourds";
constexpr const char* kBlue = "BlueGourds";
// Moon segments run from 0 to 7 here. Blue belongs to 0 and pink to 4, so the tests use segments
// such as 2, 5 or 6 as a moon of neither colour.
constexpr int kDark = 0;
constexpr int kBright = 4;

// Adding all five scenes completes the colour: the mend tests below expect getGourdPercentage to
// return 1 afterwards. The pink trigon itself is counted for "islandcave", which is not in this
// list.
const std::vector<std::string> kPinkGourdScenes = {"mountainlakeshore", "secret2_stoneshelter", "hugetree",
                                                   "lakeshorebunnystraightaway", "lakeshorelake"};
// The blue trigon is counted for "hugetree", which is a pink gourd scene and not one of these, so
// collecting a colour and winning its trigon happen in different places.
const std::vector<std::string> kBlueGourdScenes = {"mountainside", "secret1_footofmountain", "brisklywalking",
                                                   "waterfalls", "mountaintop"};

// Writes the gourds straight into the statistics, with no visit to their scenes and no onCollected
// event, so a test can begin with a complete colour. The callers do this after startMoonGame and a
// first enter.
void addGourds(QuestScenario& s, const std::vector<std::string>& scenes, const char* colour) {
    for (const std::string& scene : scenes) s.stats()->addGourd(scene, colour);
}

// A moon-world game: both quests in the list, the gourd intro's record given.
void startMoonGame(QuestScenario& s, std::initializer_list<std::pair<const char*, zorv::Value>> intro = {}) {
    startGame(s, {"Base", kPink, kBlue}, intro);
}

int moon(QuestScenario& s) { return s.engine().moonSegment(); }

// Counts the play entries in the sound log, so a test can tell a song started once from one
// started twice.
int darkMoonSongs(QuestScenario& s) {
    return static_cast<int>(s.sceneLog("sound", std::string("play ") + lyrecast::kDarkMoonSongEvent).size());
}

// Sweeps the eight segments twice, first with no gourds and then with both colours complete. A
// hiding gourd needs its moon and a gourd still to find; the trigon music needs the same moon and
// a complete colour.
TEST(MoonGourdsScenario, EachColoursGourdsAndTrigonMusicShowOnlyUnderItsMoon) {
    QuestScenario s;
    startMoonGame(s);
    s.enter("estate");
    for (int segment = 0; segment < 8; ++segment) {
        SCOPED_TRACE(::testing::Message() << "moon " << segment);
        s.setMoon(segment);
        // The modulo moves through the scenes along with the moon, and segments 5 to 7 wrap to the
        // first three. Segment 4 therefore checks the pink gourd in "lakeshorelake" and segment 0
        // the blue one in "mountainside"; the other visits check that no gourd shows.
        s.enter(kPinkGourdScenes[static_cast<std::size_t>(segment) % kPinkGourdScenes.size()]);
        EXPECT_EQ(s.called("startHidingGourd()"), segment == kBright);
        EXPECT_FALSE(s.called("startPinkTrigonAmbiance()")) << "the pink gourds are not complete";
        s.enter(kBlueGourdScenes[static_cast<std::size_t>(segment) % kBlueGourdScenes.size()]);
        EXPECT_EQ(s.called("startHidingGourd()"), segment == kDark);
        EXPECT_FALSE(s.called("startBlueTrigonAmbiance()")) << "the blue gourds are not complete";
    }

    addGourds(s, kPinkGourdScenes, "pink");
    addGourds(s, kBlueGourdScenes, "blue");
    for (int segment = 0; segment < 8; ++segment) {
        SCOPED_TRACE(::testing::Message() << "complete, moon " << segment);
        s.setMoon(segment);
        // Segments 0 and 4 are both even, so the music of both colours is expected at
        // "waterfalls". For pink this is a scene outside its own gourd list.
        s.enter(segment % 2 ? "lakeshorelake" : "waterfalls");
        EXPECT_FALSE(s.called("startHidingGourd()")) << "every gourd is in";
        EXPECT_EQ(s.called("startPinkTrigonAmbiance()"), segment == kBright);
        EXPECT_EQ(s.called("startBlueTrigonAmbiance()"), segment == kDark);
    }
    // A counted trigon must silence its music even under its own moon, so the loop below revisits
    // just the two segments that played it.
    s.stats()->addTriangle("islandcave", "pink");
    s.stats()->addTriangle("hugetree", "blue");
    for (int segment : {kDark, kBright}) {
        s.setMoon(segment);
        s.enter("lakeshorelake");
        EXPECT_FALSE(s.called("startPinkTrigonAmbiance()"));
        EXPECT_FALSE(s.called("startBlueTrigonAmbiance()"));
    }
}

// Follows believeStage: onBelieve on the near shore sets it to 1, and setting up the far shore
// moves it to 2 with no further event. At 2 both shores have their plain exit back.
TEST(MoonGourdsScenario, TheWalkOnTheWaterNeedsTheKeyAndTheYellowTrigonAndPlaysOnce) {
    forEachSlotOrder([](QuestScenario& s) {
        startMoonGame(s, {{"pickedUpKey", true}});
        s.setMoon(2);
        s.enter("lakeshorelake");
        EXPECT_TRUE(s.called("startShoreExit()")) << "the yellow trigon is not collected";
        EXPECT_FALSE(s.called("startBelieve()"));

        s.stats()->addTriangle("mountainmeadow", "gold");
        s.enter("lakeshorelake");
        EXPECT_TRUE(s.called("startBelieve()"));
        EXPECT_FALSE(s.called("startShoreExit()"));
        s.raise("startBelieve", "onBelieve");
        EXPECT_EQ(field(s, kPink, "believeStage"), 1);

        s.enter("brisklywalking");
        // On the near shore startBelieve takes the place of the exit; here, on arrival, both run.
        EXPECT_TRUE(s.called("startBelieve()"));
        EXPECT_TRUE(s.called("startShoreExit()"));
        EXPECT_EQ(field(s, kPink, "believeStage"), 2);

        for (const char* scene : {"lakeshorelake", "brisklywalking"}) {
            s.enter(scene);
            EXPECT_TRUE(s.called("startShoreExit()")) << scene;
            EXPECT_FALSE(s.called("startBelieve()")) << scene;
        }
    });
}

// The reverse of the first step above: the trigon is counted and the key is missing. Together the
// two tests show that neither condition is enough alone.
TEST(MoonGourdsScenario, TheWalkOnTheWaterWaitsForTheKey) {
    QuestScenario s;
    startMoonGame(s, {{"pickedUpKey", false}});
    s.enter("estate");
    s.stats()->addTriangle("mountainmeadow", "gold");
    s.enter("lakeshorelake");
    EXPECT_TRUE(s.called("startShoreExit()"));
    EXPECT_FALSE(s.called("startBelieve()"));
}

// The pink triangleState as followed here: 0 puzzle, 1 battle begun, 2 lost, 3 won, 4 recovered.
// Entering the cave at 1 reads the hearts: none gives 2 and one more loss, some give 3. Raising
// onBattle from the defeat goes back from 2 to 1, which lets the next return count again.
TEST(MoonGourdsScenario, ThePinkTrigonIsShownAgainAfterEveryLossEvenInAResumedGameAndRecoversOnTheFarShore) {
    forEachSlotOrder([](QuestScenario& s) {
        startMoonGame(s);
        s.setMoon(kBright);
        s.enter("estate");
        // The gourds must be in before the pedestal is entered; with the colour incomplete that
        // scene starts startPreGoldMasterPuzzle instead, as the next test checks.
        addGourds(s, kPinkGourdScenes, "pink");

        s.enter("lakecrosspedestal");
        EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
        EXPECT_TRUE(s.called("startGourdExodus()"));
        EXPECT_TRUE(s.called("startPinkTrigonAmbiance()"));
        // This state records that the exodus has flown, and the later visit to the same pedestal
        // relies on it.
        EXPECT_EQ(field(s, kPink, "gourdExodusState"), 1);

        s.enter("islandcave");
        EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
        s.raise("startGoldMasterPuzzle", "onBattle");
        EXPECT_EQ(field(s, kPink, "triangleState"), 1);

        // The first loss, back under another moon: the cave forces the bright one.
        s.setHearts(0);
        s.setMoon(6);
        s.enter("islandcave");
        EXPECT_EQ(moon(s), kBright);
        EXPECT_TRUE(s.called("startGoldMasterDefeat()"));
        EXPECT_EQ(field(s, kPink, "triangleState"), 2);
        EXPECT_EQ(field(s, kPink, "triangleLostCount"), 1);
        EXPECT_TRUE(hasEntry(s, "ARCHETYPE", "ARCHETYPE_BRIGHTTRIGONHINTONE"));

        // Resumed in the cave after the loss: the defeat again, counted once.
        s.resume("islandcave");
        EXPECT_EQ(moon(s), kBright);
        EXPECT_TRUE(s.called("startGoldMasterDefeat()"));
        EXPECT_EQ(field(s, kPink, "triangleState"), 2);
        EXPECT_EQ(field(s, kPink, "triangleLostCount"), 1);
        s.raise("startGoldMasterDefeat", "onBattle");
        EXPECT_EQ(field(s, kPink, "triangleState"), 1);

        // Each pass starts at state 1, left by the onBattle raised before it, and ends by raising
        // it again. The win below therefore also starts from a battle under way.
        for (int loss = 2; loss <= 3; ++loss) {
            SCOPED_TRACE(::testing::Message() << "loss " << loss);
            s.setHearts(0);
            s.enter("islandcave");
            EXPECT_TRUE(s.called("startGoldMasterDefeat()"));
            EXPECT_EQ(field(s, kPink, "triangleLostCount"), loss);
            s.raise("startGoldMasterDefeat", "onBattle");
        }
        // Checked after the third loss, so the test requires both hints by then without fixing
        // which loss brings the second.
        EXPECT_TRUE(hasEntry(s, "ARCHETYPE", "ARCHETYPE_BRIGHTTRIGONHINTTWO"));
        const auto archetype = s.logbook("ARCHETYPE");
        // Three losses and a resume must leave one entry of each hint; a repeated one would make
        // the sum 3 or more.
        EXPECT_EQ(std::count(archetype.begin(), archetype.end(), "ARCHETYPE_BRIGHTTRIGONHINTONE") +
                      std::count(archetype.begin(), archetype.end(), "ARCHETYPE_BRIGHTTRIGONHINTTWO"),
                  2);

        // Won.
        s.setHearts(2);
        s.enter("islandcave");
        EXPECT_TRUE(s.called("startGoldMasterVictory()"));
        EXPECT_FALSE(s.called("startGoldMasterDefeat()"));
        EXPECT_EQ(field(s, kPink, "triangleState"), 3);

        // The recovery on the far shore sets the dog's stage before any slot.
        s.common().set(lyrecast::kBrightDogStageKey, 5);
        s.enter("brisklywalking");
        // The stage was 5 just before this entry, so reading 0 shows a reset and not a field that
        // was never set.
        EXPECT_EQ(lyrecast::intField(s.common(), lyrecast::kBrightDogStageKey), 0);
        EXPECT_TRUE(s.called("startGoldMasterRecover()"));
        EXPECT_EQ(field(s, kPink, "triangleState"), 4);
        s.stats()->addTriangle("islandcave", "pink");  // as the victory sequence does

        s.enter("islandcave");
        // Searches for the shared part of the name, so a puzzle, defeat, victory or recovery
        // starter would each be caught, whatever its arguments.
        for (const std::string& call : s.starters()) EXPECT_EQ(call.find("GoldMaster"), std::string::npos) << call;
        s.enter("lakecrosspedestal");
        EXPECT_TRUE(s.called("startPostGoldMaster()"));
        EXPECT_FALSE(s.called("startGourdExodus()")) << "the exodus flies once";
        s.common().set(lyrecast::kBrightDogStageKey, 3);
        s.enter("cabin");
        // The 3 planted before the entry makes the 6 a change made by entering the cabin after the
        // recovery.
        EXPECT_EQ(lyrecast::intField(s.common(), lyrecast::kBrightDogStageKey), 6);
    });
}

TEST(MoonGourdsScenario, TheLakePedestalWaitsForThePinkGourds) {
    QuestScenario s;
    startMoonGame(s);
    s.setMoon(kBright);
    s.enter("lakecrosspedestal");
    EXPECT_TRUE(s.called("startPreGoldMasterPuzzle()"));
    EXPECT_FALSE(s.called("startGoldMasterPuzzle()"));
    EXPECT_FALSE(s.called("startGourdExodus()"));
}

// The blue machine has one state more than the pink: onRevealed gives 1, onBattle 2, then 3 is
// lost, 4 won and 5 recovered. All of it happens in "hugetree", so the test drives it by entering
// the same scene again and again.
TEST(MoonGourdsScenario, TheBlueTrigonMachineRunsFromMiracleToTheSplitTree) {
    forEachSlotOrder([](QuestScenario& s) {
        // The probe asks for these slots as another quest would. probedSlot is true where the
        // gourd quests left the slot free and false where they held it.
        addSlotProbe(s, {"haunting", "boor"});
        startMoonGame(s);
        s.enter("estate");
        addGourds(s, kBlueGourdScenes, "blue");

        s.setMoon(kBright);
        s.enter("hugetree");
        EXPECT_FALSE(s.called("startGoldMasterPuzzle()")) << "no trigon away from the dark moon";
        EXPECT_FALSE(s.called("startGourdExodus()"));
        EXPECT_TRUE(probedSlot(s, "haunting"));
        // The "boor" slot is held even under the bright moon, when the trigon is absent and the
        // haunting is free.
        EXPECT_FALSE(probedSlot(s, "boor"));

        s.setMoon(kDark);
        s.enter("hugetree");
        EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
        EXPECT_TRUE(s.called("startGourdExodus()"));
        EXPECT_TRUE(s.called("startBlueTrigonAmbiance()"));
        s.raise("startGoldMasterPuzzle", "onRevealed");
        EXPECT_EQ(field(s, kBlue, "triangleState"), 1);

        s.enter("hugetree");
        // At state 1 the puzzle is set up again, so leaving after the reveal does not skip it; it
        // takes onBattle to go on to 2.
        EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
        EXPECT_FALSE(probedSlot(s, "haunting")) << "no haunting while the trigon's story runs";
        s.raise("startGoldMasterPuzzle", "onBattle");
        EXPECT_EQ(field(s, kBlue, "triangleState"), 2);

        const std::vector<std::string> hints = {"ARCHETYPE_DARKTRIGONHINTONE", "ARCHETYPE_DARKTRIGONHINTTWO"};
        for (int loss = 1; loss <= 3; ++loss) {
            SCOPED_TRACE(::testing::Message() << "loss " << loss);
            s.setHearts(0);
            // Segment 5 is set before each return, so reading the dark moon afterwards shows that
            // the entry itself changed it.
            s.setMoon(5);
            s.enter("hugetree");
            EXPECT_EQ(moon(s), kDark);
            EXPECT_TRUE(s.called("startGoldMasterDefeat()"));
            EXPECT_EQ(field(s, kBlue, "triangleState"), 3);
            EXPECT_EQ(field(s, kBlue, "triangleLostCount"), loss);
            // After loss 1 only index 0 is below the count; from loss 2 on both are. Unlike the
            // pink test, this fixes which loss brings which hint.
            for (std::size_t h = 0; h < hints.size(); ++h)
                EXPECT_EQ(hasEntry(s, "ARCHETYPE", hints[h]), static_cast<int>(h) < loss) << hints[h];
            s.raise("startGoldMasterDefeat", "onBattle");
            EXPECT_EQ(field(s, kBlue, "triangleState"), 2);
        }

        s.setHearts(3);
        s.enter("hugetree");
        EXPECT_TRUE(s.called("startGoldMasterVictory()"));
        EXPECT_EQ(field(s, kBlue, "triangleState"), 4);
        s.stats()->addTriangle("hugetree", "blue");  // as the victory sequence does

        s.enter("hugetree");
        // The recovery comes on the next entry to the same tree, where the pink one takes place at
        // "brisklywalking".
        EXPECT_TRUE(s.called("startGoldMasterRecover()"));
        EXPECT_EQ(field(s, kBlue, "triangleState"), 5);

        // Segment 3 stands for a moon other than the dark one: at state 5 the tree no longer
        // depends on the moon.
        for (int segment : {kDark, 3}) {
            s.setMoon(segment);
            s.enter("hugetree");
            EXPECT_TRUE(s.called("startPostGoldMaster()"));
            EXPECT_TRUE(probedSlot(s, "haunting")) << "the haunting is left to others again";
        }
        // The exodus started on the first dark-moon entry; another on a later visit would make
        // this 2.
        EXPECT_EQ(timesCalled(s, "startGourdExodus()"), 1);
    });
}

// The blue trigon's return from its battle: only state 2 reads the hearts; a
// reload at state 3 (she lost, got up with a heart, the game was closed) is
// the defeat again without a second loss; a saved state that is none reads
// as the puzzle, logged once, the gourds and a counted trigon kept.
TEST(MoonGourdsScenario, OnlyTheReturnAtStateTwoReadsTheHeartsAndAStateOfNoTrigonReadsAsThePuzzle) {
    // The state is a Value and not an int so that a row can hold a fraction or a string, as a
    // saved record might.
    struct Case {
        zorv::Value state;
        int hearts;
        const char* starter;
        int stateAfter;
        int lostAfter;  // one loss counted before
    };
    // State 2 with no hearts becomes 3 and the losses go from 1 to 2; state 3 with two hearts
    // stays 3 and the losses stay 1. The last four rows are no states: 7 and -1 lie outside 0 to
    // 5, 2.5 is not whole and "won" is not a number.
    const std::vector<Case> cases = {
        {zorv::Value(2), 0, "startGoldMasterDefeat()", 3, 2},
        {zorv::Value(2), 2, "startGoldMasterVictory()", 4, 1},
        {zorv::Value(3), 0, "startGoldMasterDefeat()", 3, 1},
        {zorv::Value(3), 2, "startGoldMasterDefeat()", 3, 1},
        {zorv::Value(7), 2, "startGoldMasterPuzzle()", 0, 1},
        {zorv::Value(-1), 0, "startGoldMasterPuzzle()", 0, 1},
        {zorv::Value(2.5), 0, "startGoldMasterPuzzle()", 0, 1},
        {zorv::Value("won"), 0, "startGoldMasterPuzzle()", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state.toString() << ", hearts " << c.hearts);
        QuestScenario s;
        startMoonGame(s);
        s.enter("estate");
        addGourds(s, kBlueGourdScenes, "blue");
        // Counted only to check below that mending the blue record leaves another trigon's entry
        // alone.
        s.stats()->addTriangle("mountainmeadow", "gold");
        // The record is replaced after the estate's setup and before the tree's, so the tree is
        // the first scene to be set up with the planted state.
        zorv::Value blue = zorv::Value::table();
        blue.set("triangleState", c.state);
        blue.set("triangleLostCount", 1);
        s.common().get(lyrecast::kQuestDataKey).set(kBlue, blue);
        s.setHearts(c.hearts);
        s.setMoon(kDark);
        s.enter("hugetree");
        EXPECT_TRUE(s.called(c.starter));
        EXPECT_EQ(field(s, kBlue, "triangleState"), c.stateAfter);
        EXPECT_EQ(field(s, kBlue, "triangleLostCount"), c.lostAfter);
        EXPECT_DOUBLE_EQ(s.stats()->getGourdPercentage("blue"), 1) << "the gourds are kept";
        EXPECT_TRUE(s.stats()->isTriangleCompleted("mountainmeadow"));
        // stateAfter is 0 in just the four rows with a bad state, so it also tells where a log
        // line is expected.
        const bool mended = c.stateAfter == 0;
        EXPECT_EQ(s.sceneLog("quest", "BlueGourds: triangleState").size(), mended ? 1u : 0u);
        // An empty log on the second entry shows that the mended 0 was stored, and not merely
        // assumed for one visit.
        s.enter("hugetree");
        EXPECT_TRUE(s.sceneLog("quest", "BlueGourds: triangleState").empty()) << "the mend is logged once";
    }
}

// A saved pink triangleState that is no state of the trigon reads as the
// puzzle, logged once; the gourds, the losses and a counted trigon are kept.
TEST(MoonGourdsScenario, APinkStateOfNoTrigonReadsAsThePuzzleLoggedOnce) {
    struct Case {
        zorv::Value state;
        bool mended;
    };
    // Pink ends at 4, so 5, a good state for blue, is out of range here. The rows 0 and 4 are the
    // two ends of the range and must pass without a log line.
    const std::vector<Case> cases = {{zorv::Value(5), true},    {zorv::Value(-1), true}, {zorv::Value(1.5), true},
                                     {zorv::Value("won"), true}, {zorv::Value(0), false}, {zorv::Value(4), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toString());
        QuestScenario s;
        startMoonGame(s);
        s.enter("estate");
        addGourds(s, kPinkGourdScenes, "pink");
        s.stats()->addTriangle("hugetree", "blue");
        zorv::Value pink = zorv::Value::table();
        pink.set("triangleState", c.state);
        pink.set("triangleLostCount", 2);
        s.common().get(lyrecast::kQuestDataKey).set(kPink, pink);
        // No row starts at 1, the state from which a battle's result is read, so the hearts change
        // nothing and the loss count stays 2.
        s.setHearts(3);
        s.setMoon(kBright);
        s.enter("islandcave");
        // The puzzle is expected for the mended rows and for a true 0; the row with 4 is the one
        // without it, its trigon being recovered already.
        EXPECT_EQ(s.called("startGoldMasterPuzzle()"), c.mended || c.state == zorv::Value(0));
        if (c.mended) {
            EXPECT_EQ(field(s, kPink, "triangleState"), 0);
        }
        EXPECT_EQ(field(s, kPink, "triangleLostCount"), 2);
        EXPECT_DOUBLE_EQ(s.stats()->getGourdPercentage("pink"), 1) << "the gourds are kept";
        EXPECT_TRUE(s.stats()->isTriangleCompleted("hugetree"));
        EXPECT_EQ(s.sceneLog("quest", "PinkGourds: triangleState").size(), c.mended ? 1u : 0u);
        s.enter("islandcave");
        EXPECT_TRUE(s.sceneLog("quest", "PinkGourds: triangleState").empty()) << "the mend is logged once";
    }
}

TEST(MoonGourdsScenario, TheDarkMoonSongPlaysUnderTheDarkMoonButNotWhileABattlesResultIsPending) {
    struct Case {
        int moon;
        int blueState;
        bool song;
    };
    // Among the dark-moon rows only state 2, a battle whose result has not been read, is silent.
    // State 3 plays again because its loss is already counted. "mountaintop" is not the trigon's
    // scene, so entering it does not settle state 2 first.
    for (const Case& c : {Case{kDark, 0, true}, Case{kDark, 1, true}, Case{kDark, 2, false}, Case{kDark, 3, true},
                          Case{kDark, 5, true}, Case{kBright, 0, false}, Case{7, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << "moon " << c.moon << ", blue state " << c.blueState);
        QuestScenario s;
        startMoonGame(s);
        zorv::Value blue = zorv::Value::table();
        blue.set("triangleState", c.blueState);
        s.common().get(lyrecast::kQuestDataKey).set(kBlue, blue);
        s.setMoon(c.moon);
        s.enter("mountaintop");
        EXPECT_EQ(darkMoonSongs(s), c.song ? 1 : 0);
        // The bank must follow the song: a silent row must not leave it loaded either.
        EXPECT_EQ(s.engine().audio().isBankLoaded(lyrecast::kDarkMoonSongBank), c.song);
    }
}

// Three passes over the same scenes change one condition at a time: bright moon with the pedestal
// unlit, then lit, then lit under the dark moon.
TEST(MoonGourdsScenario, TheBrightMoonDogWaitsForTheLitGoldPedestal) {
    const std::vector<std::string> dogScenes = {"brisklywalking", "waterfalls", "hugetree", "secret3_hollowtree",
                                                "homecoming"};
    QuestScenario s;
    // The hollow tree's dog sits by the grave that the boor's quest sets up.
    startGame(s, {"Base", kPink, kBlue, "DefeatTheBoor"});
    s.setMoon(kBright);
    for (const std::string& scene : dogScenes) {
        s.enter(scene);
        EXPECT_FALSE(s.called("startBrightMoonDog()")) << scene;
    }
    // The lit pedestal is kept in the persistent state of its own scene and not in a quest's
    // record, so the flag is set there without a visit.
    s.engine().persistence().setScene("summittowercaves").set("goldActive", true);
    for (const std::string& scene : dogScenes) {
        s.enter(scene);
        EXPECT_TRUE(s.called("startBrightMoonDog()")) << scene;
    }
    s.setMoon(kDark);
    for (const std::string& scene : dogScenes) {
        s.enter(scene);
        EXPECT_FALSE(s.called("startBrightMoonDog()")) << scene;
    }
}

TEST(MoonGourdsScenario, TheStoneSheltersMusicianAndButterfliesWaitForTheBrightMoonGourd) {
    forEachSlotOrder([](QuestScenario& s) {
        addSlotProbe(s, {"pell", "ducks"});
        // The rock the jam musician of the caught gourd sits by, which the
        // boor chase sets up in the game (the probe holds its musician's slot).
        s.registry().addQuest("ShelterSeat", [](const std::string& scene, lyrecast::SetupSlots& slots,
                                                lyrecast::QuestManager& m) {
            if (scene == "secret2_stoneshelter")
                lyrecast::claim(slots, "sit", [mp = &m] { lyrecast::startScene(*mp, "startSittableRock"); });
        });
        // "ShelterSeat" is registered before the game starts with it in the list, and it stands
        // ahead of the two gourd quests.
        startGame(s, {"Base", "ShelterSeat", kPink, kBlue});
        s.setMoon(kBright);
        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startHidingGourd()"));
        EXPECT_TRUE(s.called("startButterflies(false)"));
        EXPECT_FALSE(probedSlot(s, "pell")) << "the musician stays away";
        // Catches the gourd through its own event, unlike addGourds; the effect is looked for on
        // the next entry.
        s.raiseEvent("Gourd", "onCollected");

        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startButterflies(true)"));
        EXPECT_TRUE(probedSlot(s, "pell"));

        // Separates the two results of the catch: startButterflies gets true only with the gourd
        // caught and the bright moon up, while the musician's slot stays free under segment 1 as
        // well.
        s.setMoon(1);
        s.enter("secret2_stoneshelter");
        EXPECT_TRUE(s.called("startButterflies(false)"));
        EXPECT_TRUE(probedSlot(s, "pell"));

        s.enter("mountainlakeshore");
        EXPECT_FALSE(probedSlot(s, "ducks")) << "the lakeshore's ducks are held";
    });
}

}  // namespace
}  // namespace questtest
