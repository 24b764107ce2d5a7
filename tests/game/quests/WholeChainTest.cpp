// The whole quest chain from a new game's list, over the scenario runner with
// every quest of the game registered: the first chapter to the megatome
// outro (with a capture on the way), the storm chapter, the meadow's yellow
// trigon, the pink and blue trigons, the concert and its outro. At each link
// the quest list grows by the quest that link adds, in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GourdQuestRig.h"
#include "LakeKeySteps.h"
#include "QuestScenario.h"
#include "engine/Persistence.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Statistics.h"

namespace questtest {
namespace {

using Names = std::vector<std::string>;

// The order counts, since quests() is compared with this list element by element. Every list
// expectation in the chain starts with these nine names, so a change to the new game's list has to
// be made here and in the literal at the end of the test.
const Names kNewGame = {"Base",          "UnwellWell",   "ChaseTheBoor",  "VisitHomecoming", "DefeatTheBoor",
                        "MeetDedaruva",  "ChaseOldBones", "ExtendTongue", "MoonEffects"};

// Takes the list by value, so kNewGame itself stays as it is from one check to the next. It can
// append but not insert: a quest that lands in the middle needs the whole tail spelled out in
// order.
Names with(Names list, std::initializer_list<const char*> more) {
    for (const char* q : more) list.push_back(q);
    return list;
}

// Writes the gourds straight into the statistics without playing for them, one per scene name, all
// of one colour. The quests then see the new count at whatever scene is entered next.
void addGourds(QuestScenario& s, std::initializer_list<const char*> scenes, const char* colour) {
    for (const char* scene : scenes) s.stats()->addGourd(scene, colour);
}

// From the narrator's stage to the megatome outro.
void chapterOne(QuestScenario& s) {
    SCOPED_TRACE("chapter one");
    s.enter("archetype");
    EXPECT_EQ(s.quests(), kNewGame);
    EXPECT_TRUE(s.called("startGameIntro()"));
    s.enter("mountainmeadow");
    s.enter("cabin");
    // With this event raised in the cabin, the tour quest is expected behind the nine starting
    // ones.
    s.raiseEvent("Dedaruva", "onGetReady");
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour"}));

    s.enter("estate");
    s.enter("upslopewoods1");
    s.frames(1);
    s.enter("cabin");
    // The woods are entered a second time, after a stop in the cabin, before the tour intro's two
    // door callbacks are raised: opened first, then closed, which leaves tourState at 4.
    s.enter("upslopewoods1");
    s.raise("startTourIntro", "onDoorOpened");
    s.raise("startTourIntro", "onDoorClosed");
    EXPECT_EQ(field(s, "UpslopeWoodsTour", "tourState"), 4);

    s.enter("upslopewoods2");
    s.raise("startWolfEncounter", "onMoveToAmbush");
    // Leaving for upslopewoods1 and coming back is what separates the first wolf encounter from
    // the ambush: onMoveToAmbush belongs to the first visit, onBattle to the second.
    s.enter("upslopewoods1");
    s.enter("upslopewoods2");
    s.raise("startAmbushWolfEncounter", "onBattle");
    // The battle itself is not played. The hearts are set first and the scene is resumed, not
    // entered, so upslopewoods2 carries on with four hearts as it would after a fight, and the
    // post-wolf callback can then bring wolfState to 5.
    s.setHearts(4);
    s.resume("upslopewoods2");
    s.raise("startPostWolfEncounter", "onResumeTour");
    EXPECT_EQ(field(s, "UpslopeWoodsTour", "wolfState"), 5);

    s.enter("upslopewoods3");
    s.frames(1);
    s.enter("upslopewoods2");
    s.enter("upslopewoods3");
    s.raise("startWaitingTourDedaruva", "onExit");
    s.enter("upslopewoods4");
    s.frames(1);
    s.raise("setupTourCamera", "onTour");
    s.raise("startExtendableTongue", "onTongueExtended");
    EXPECT_TRUE(s.data("UpslopeWoodsTour").get("done").truthy());
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour"})) << "the tongue's ChaseOldBones is in the list already";

    for (const char* scene : {"mountainpassback", "lowridgeline", "lowridgelineback", "megatomb"}) s.enter(scene);
    s.raise("startMegaTome", "onGotMegatome");
    s.frames(1);
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome"}));
    for (const char* scene : {"lowridgelineback", "mountainpass", "upslopewoods4"}) s.enter(scene);
    s.raise("startMegatomeDedaruva", "onDedaruvaExit");

    // Caught on the way: the ghoul takes ReturnMegatome, the megatomb gives it back, last again.
    s.enter("mountainpass");
    // Has to be set before lowridgeline is entered, because it tells that scene where the hero
    // comes in, and the capture below starts from there.
    s.engine().persistence().common().set("enterNode", 53);  // in from the ridge's back
    s.enter("lowridgeline");
    // ASSERT_TRUE leaves chapterOne alone, not the whole test: the later chapters still run, so a
    // capture that does not end in the megatomb is followed by further failures that are merely
    // its consequences.
    ASSERT_TRUE(s.runUntilScene("megatomb", 40));
    // The log entry is the real proof here. A quest taken and given back ends up last again, so
    // the list below looks the same as if ReturnMegatome had never left it.
    EXPECT_EQ(s.sceneLog("log", "new mission: ReturnMegatome").size(), 1u);
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome"}));
    for (const char* scene : {"lowridgelineback", "mountainpass", "upslopewoods4"}) s.enter(scene);
    s.raise("startMegatomeDedaruva", "onDedaruvaExit");

    // The walk home through the storm.
    s.enter("upslopewoods3");
    // The storm builds over three scenes on the way down: rain in upslopewoods3, storm in
    // upslopewoods2, and in upslopewoods1 the door that closes behind Dedaruva, after which the
    // quest places her in the cabin.
    s.raise("startOncomingStorm", "onRain");
    s.frames(1);
    s.enter("upslopewoods2");
    s.raise("startOncomingStorm", "onStorm");
    s.frames(1);
    s.enter("upslopewoods1");
    s.raise("startMegatomeDedaruva", "onDoorClosed");
    s.frames(1);
    EXPECT_EQ(s.data("ReturnMegatome").get("dedaruvaScene").stringOr(""), "cabin");
    s.enter("cabin");
    s.enter("estate");
    s.frames(1);
    EXPECT_TRUE(s.data("ReturnMegatome").get("didMegatomeExit").truthy());
    s.enter("archetype");
    EXPECT_TRUE(s.called("startMegatomeOutro()"));
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome", "GourdIntro"}));
}

// From the gourd intro to the wall door opened with the lake key, the gold
// gourds collected.
void chapterTwo(QuestScenario& s) {
    SCOPED_TRACE("chapter two");
    // The same scene as at the end of chapter one, but what it starts depends on progress: the
    // game intro first, then the megatome outro, and now the gourd intro.
    s.enter("archetype");
    EXPECT_TRUE(s.called("startGourdIntro()"));
    s.enter("upslopewoods1");
    EXPECT_TRUE(s.called("startWarpIntro()"));
    s.enter("cabin");
    s.enter("upslopewoods1");
    s.enter("cabin");
    s.enter("estate");
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome", "GourdIntro", "GoldGourds"}));
    EXPECT_EQ(field(s, "GourdIntro", "tutorialState"), 1);

    s.enter("cabin");
    EXPECT_TRUE(s.called("startLyrecastTutorial()"));
    // The gourd is counted before onOpenMegatome is raised, so the tutorial already finds it when
    // the megatome opens and tutorialState goes from 1 to 3.
    s.stats()->addGourd("cabin", "gold");
    s.raise("startLyrecastTutorial", "onOpenMegatome");
    EXPECT_EQ(field(s, "GourdIntro", "tutorialState"), 3);
    s.enter("mountainmeadow");
    addGourds(s, {"mountainmeadow", "upslopewoods1"}, "gold");
    s.enter("cabin");
    s.enter("estate");
    EXPECT_TRUE(s.called("startLostKeyDedaruva(\"DEDARUVA_LOSTKEY\")"));
    // Dedaruva is looked up again on each pass and her current onStoryDone is called, so a
    // callback that swaps the listener or the character is followed correctly. safeCall makes an
    // empty slot a no-op.
    for (int i = 0; i < 2; ++i)
        lyrecast::safeCall(s.manager().get<lyrecast::TravellerDedaruva>("Dedaruva")->onStoryDone);
    s.enter("cabin");

    // The first dream: the moon gourds join.
    s.enter("estate");
    s.raise("startRightSittableDreamChair", "onDream");
    EXPECT_EQ(field(s, "GourdIntro", "dreamState"), 1);
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome", "GourdIntro", "GoldGourds",
                                          "PinkGourds", "BlueGourds"}));
    s.enter("mountaintop");
    s.enter("homecoming");
    s.enter("estate");
    EXPECT_TRUE(s.called("startDreamCutscene(\"estate\")"));
    s.frames(1);
    s.enter("estate");
    EXPECT_EQ(field(s, "GourdIntro", "dreamState"), 3);

    fetchLakeKey(s);
    EXPECT_TRUE(s.called("startWakingRezuze(true, true, true, false)"));
    s.enter("cabin");
    s.enter("upslopewoods1");
    // The hero's own callback is called directly here, and the scene is entered again before
    // doorOpened is read from the quest's data.
    lyrecast::safeCall(s.manager().getRezuze()->onOpenDoor);
    s.enter("upslopewoods1");
    EXPECT_TRUE(s.data("GourdIntro").get("doorOpened").truthy());
    // These two complete the five gold gourds: cabin makes one, mountainmeadow and upslopewoods1
    // make three, and upslopewoods2 and upslopewoods4 make five, which is what the sky scene in
    // the cabin waits for.
    addGourds(s, {"upslopewoods2", "upslopewoods4"}, "gold");
    s.enter("cabin");
    EXPECT_TRUE(s.called("startFiveGourdSky()"));
}

// The meadow's yellow trigon: its recovery puts PostGoldGourds right after GoldGourds.
void yellowTrigon(QuestScenario& s) {
    SCOPED_TRACE("the yellow trigon");
    s.enter("mountainmeadow");
    EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
    s.raise("startGoldMasterPuzzle", "onRevealed");
    s.raise("startGoldMasterPuzzle", "onBattle");
    EXPECT_EQ(field(s, "GoldGourds", "triangleState"), 2);
    // The result is stored under the combat scene's name before the meadow is entered again, so
    // that this entry starts the victory and not the puzzle.
    s.setBattleResult("combatyellowgoldmaster", "defeated");
    s.enter("mountainmeadow");
    EXPECT_TRUE(s.called("startGoldMasterVictory()"));
    s.frames(1);
    s.stats()->addTriangle("mountainmeadow", "gold");  // as the victory sequence does
    s.enter("mountainmeadow");
    EXPECT_TRUE(s.called("startGoldMasterRecover()"));
    // PostGoldGourds goes in ahead of the two moon quests that joined earlier, so the expected
    // tail is written out in full.
    EXPECT_EQ(s.quests(), with(kNewGame, {"UpslopeWoodsTour", "ReturnMegatome", "GourdIntro", "GoldGourds",
                                          "PostGoldGourds", "PinkGourds", "BlueGourds"}));
}

// The pink trigon under the bright moon, the blue one under the dark moon.
void moonTrigons(QuestScenario& s) {
    SCOPED_TRACE("the moon trigons");
    s.setMoon(4);
    s.enter("estate");
    addGourds(s, {"mountainlakeshore", "secret2_stoneshelter", "hugetree", "lakeshorebunnystraightaway", "lakeshorelake"},
              "pink");
    s.enter("lakecrosspedestal");
    EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
    s.enter("islandcave");
    s.raise("startGoldMasterPuzzle", "onBattle");
    // Unlike the yellow trigon, no battle result is set: hearts left on returning to the scene
    // stand for the win, two here and three for the blue trigon.
    s.setHearts(2);
    s.enter("islandcave");
    EXPECT_TRUE(s.called("startGoldMasterVictory()"));
    s.enter("brisklywalking");
    EXPECT_TRUE(s.called("startGoldMasterRecover()"));
    s.stats()->addTriangle("islandcave", "pink");  // as the victory sequence does

    s.setMoon(0);
    addGourds(s, {"mountainside", "secret1_footofmountain", "brisklywalking", "waterfalls", "mountaintop"}, "blue");
    s.enter("hugetree");
    EXPECT_TRUE(s.called("startGoldMasterPuzzle()"));
    s.raise("startGoldMasterPuzzle", "onRevealed");
    s.enter("hugetree");
    s.raise("startGoldMasterPuzzle", "onBattle");
    s.setHearts(3);
    s.enter("hugetree");
    EXPECT_TRUE(s.called("startGoldMasterVictory()"));
    EXPECT_EQ(field(s, "BlueGourds", "triangleState"), 4);
    // As the victory sequence does: the trigon counted and, the third, Concert added.
    s.stats()->addTriangle("hugetree", "blue");
    // Needs all three trigons counted: gold in mountainmeadow, pink in islandcave, blue in
    // hugetree. Without them the Concert step below would not match a state the game can reach.
    ASSERT_TRUE(s.stats()->allTrianglesComplete());
    s.manager().addQuest("Concert");
    s.enter("hugetree");
    EXPECT_TRUE(s.called("startGoldMasterRecover()"));
}

// The concert road and the outro, which adds the last chapter.
void concert(QuestScenario& s) {
    SCOPED_TRACE("the concert");
    // Set to something other than 0 on purpose, so that the segment 0 read after entering
    // homecoming shows the quest overriding the moon and not a leftover from the blue trigon.
    s.setMoon(2);
    s.enter("homecoming");
    EXPECT_EQ(s.engine().moonSegment(), 0) << "the dark moon is held";
    EXPECT_TRUE(s.called("startInviterBoor(0)"));
    s.raise("startInviterBoor", "onBoorMoved");
    s.enter("hugetree");
    EXPECT_TRUE(s.called("startInviterBoor()"));
    s.enter("summittemple7");
    EXPECT_TRUE(s.called("startLeadingBoor()"));
    s.enter("amphitheatre");
    EXPECT_TRUE(s.called("startConcertIntro()"));
    s.enter("archetype");
    EXPECT_TRUE(s.called("startTrifectaOutro()"));
    // Entering archetype twice in a row gives two different scenes: the trifecta outro first, then
    // the ghoul's intro.
    s.enter("archetype");
    EXPECT_TRUE(s.called("startGhoulIntro()"));
}

// The chapters share one scenario and each starts where the one before stopped, so their order is
// fixed. The chain is repeated for each slot order, and each run needs a scenario in its new-game
// state, since chapterOne first checks for the nine starting quests. The links add nine more,
// which gives eighteen.
TEST(WholeChainTest, ANewGamesQuestListGrowsLinkByLinkToTheEighteenStoryQuests) {
    forEachSlotOrder([](QuestScenario& s) {
        chapterOne(s);
        chapterTwo(s);
        yellowTrigon(s);
        moonTrigons(s);
        concert(s);
        EXPECT_EQ(s.quests(), (Names{"Base", "UnwellWell", "ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor",
                                     "MeetDedaruva", "ChaseOldBones", "ExtendTongue", "MoonEffects",
                                     "UpslopeWoodsTour", "ReturnMegatome", "GourdIntro", "GoldGourds",
                                     "PostGoldGourds", "PinkGourds", "BlueGourds", "Concert", "DefeatTheGhoul"}));
    });
}

}  // namespace
}  // namespace questtest
