// The second chapter played from the end of the first: the storm chapter's
// steps (the gourd intro, the warp, the first interior, the tutorials, the
// weather, the lost key, the dream, the lake key, the waking, the wall door).
// Quests of the chapter that are not registered yet stand in, claiming
// nothing; once they are, they play here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LakeKeySteps.h"
#include "QuestListFixture.h"
#include "QuestScenario.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Statistics.h"
#include "scenes/Scenes.h"

namespace questtest {
namespace {

constexpr const char* kGourdIntro = "GourdIntro";

ScenarioOptions chapterTwoOptions() {
    lyrecast::GameRegistry game;
    lyrecast::registerGame(game);
    ScenarioOptions o;
    for (const char* q : {"GoldGourds", "PostGoldGourds", "PinkGourds", "BlueGourds", "ChaseTheBoor"})
        if (!game.hasQuest(q)) o.standIns.push_back(q);
    return o;
}

// The save as the first chapter leaves it: its quests done, the megatome
// outro having added GourdIntro.
void endOfChapterOne(QuestScenario& s) {
    saveQuestList(s, {"Base", "UnwellWell", "ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor", "MeetDedaruva",
                      "ChaseOldBones", "ExtendTongue", "MoonEffects", "UpslopeWoodsTour", "ReturnMegatome",
                      "GourdIntro"});
    zorv::Value data = zorv::Value::table();
    zorv::Value meet = zorv::Value::table();
    meet.set("meadowIntro", false);
    for (const char* f : {"tutorialScene", "logScene", "dogScene"}) meet.set(f, "upslopewoods1");
    meet.set("dogState", 1);
    data.set("MeetDedaruva", meet);
    zorv::Value tour = zorv::Value::table();  // the wall door closed behind her, the wolf gone, the tongue out
    tour.set("done", true);
    tour.set("tourState", 4);
    tour.set("wolfState", 5);
    tour.set("tourState3", 3);
    tour.set("tourState4", 4);
    data.set("UpslopeWoodsTour", tour);
    s.common().set(lyrecast::kQuestDataKey, data);
    s.setMoon(2);
}

bool inList(QuestScenario& s, const char* quest) {
    const auto quests = s.quests();
    return std::find(quests.begin(), quests.end(), quest) != quests.end();
}

bool hasEntry(QuestScenario& s, const char* book, const char* entry) {
    const auto entries = s.logbook(book);
    return std::count(entries.begin(), entries.end(), entry) == 1;
}

TEST(ChapterTwoTest, TheStormChapterFromTheGourdIntroToTheWallDoorOpenedWithTheKey) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            endOfChapterOne(s);
            // The narrator opens the chapter; it ends in the first wood.
            s.enter("archetype");
            EXPECT_TRUE(s.called("startGourdIntro()"));
            s.enter("upslopewoods1");
            EXPECT_TRUE(s.called("startWarpIntro()"));
            EXPECT_TRUE(s.called("startStorm()"));
            EXPECT_EQ(s.theme(), std::optional<std::string>("gloom"));
            EXPECT_EQ(s.ambiance(), (lyrecast::Ambiance{"envStorm", "envRain"}));
            s.enter("cabin");
            EXPECT_TRUE(s.called("startNonInteractiveTadpoles()"));
            s.enter("upslopewoods1");  // the warp only once
            EXPECT_FALSE(s.called("startWarpIntro()"));

            // The first interior: GoldGourds joins, the tutorial begins, the dog sits.
            s.enter("cabin");
            s.enter("estate");
            EXPECT_TRUE(inList(s, "GoldGourds"));
            EXPECT_EQ(field(s, kGourdIntro, "tutorialState"), 1);
            EXPECT_TRUE(s.called("startSittingDog()"));
            EXPECT_TRUE(s.called("startLeftDedaruvaChair(\"DEDARUVA_STORM\")"));

            // The song-mode tutorial, its gourd, the megatome opened.
            s.enter("cabin");
            EXPECT_TRUE(s.called("startLyrecastTutorial()"));
            EXPECT_TRUE(s.called("startStorm()"));
            s.stats()->addGourd("cabin", "gold");
            s.raise("startLyrecastTutorial", "onOpenMegatome");
            EXPECT_EQ(field(s, kGourdIntro, "tutorialState"), 3);
            s.enter("mountainmeadow");  // the storm is over: rain
            EXPECT_TRUE(s.called("startRain()"));
            EXPECT_FALSE(s.called("startStorm()"));

            // Three gourds: the lost key, once; its clue at the next cabin.
            s.stats()->addGourd("mountainmeadow", "gold");
            s.stats()->addGourd("upslopewoods1", "gold");
            s.enter("cabin");
            s.enter("estate");
            EXPECT_TRUE(s.called("startLostKeyDedaruva(\"DEDARUVA_LOSTKEY\")"));
            for (int i = 0; i < 2; ++i)
                lyrecast::safeCall(s.manager().get<lyrecast::TravellerDedaruva>("Dedaruva")->onStoryDone);
            EXPECT_TRUE(hasEntry(s, "DEDARUVA", "DEDARUVA_LOSTKEYTHOUGHTS"));
            EXPECT_TRUE(hasEntry(s, "ARCHETYPE", "ARCHETYPE_LOSTKEYTHOUGHTS"));
            s.enter("cabin");
            EXPECT_TRUE(hasEntry(s, "ARCHETYPE", "ARCHETYPE_LOSTKEYCLUE"));

            // The right dream chair: into the moon-phase world.
            s.enter("estate");
            s.raise("startRightSittableDreamChair", "onDream");
            EXPECT_EQ(field(s, kGourdIntro, "dreamState"), 1);
            EXPECT_TRUE(inList(s, "PinkGourds"));
            EXPECT_TRUE(inList(s, "BlueGourds"));
            EXPECT_TRUE(s.data("ChaseTheBoor").get("doTopWarp").truthy());

            // Homecoming, then the interior: the dream, then the waking.
            s.enter("mountaintop");
            s.enter("homecoming");
            s.enter("estate");
            EXPECT_TRUE(s.called("startDreamCutscene(\"estate\")"));
            EXPECT_FALSE(s.called("startDreamCutscene(\"titlescreen\")"));
            s.frames(1);
            EXPECT_EQ(field(s, kGourdIntro, "dreamState"), 2);
            s.enter("estate");
            EXPECT_TRUE(s.called("startWakingRezuze(true, false, false, false)"));
            EXPECT_EQ(field(s, kGourdIntro, "dreamState"), 3);

            // The lake key and the seat back; the cheer, once.
            fetchLakeKey(s);
            EXPECT_TRUE(s.called("startWakingRezuze(true, true, true, false)"));
            s.enter("lakeshorelake");
            s.raise("startChair", "onTransitionToA");
            s.enter("estate");
            EXPECT_TRUE(s.called("startWakingRezuze(true, false, false, false)"));

            // The wall door, opened with the key.
            s.enter("cabin");
            s.enter("upslopewoods1");
            EXPECT_TRUE(s.called("startTourDoor()"));
            lyrecast::safeCall(s.manager().getRezuze()->onOpenDoor);
            s.enter("upslopewoods1");
            EXPECT_TRUE(s.called("startOpenDoor()"));
            EXPECT_TRUE(s.data(kGourdIntro).get("doorOpened").truthy());

            // Five gourds: no rain; the meadow's trigon: the day.
            for (const char* scene : {"upslopewoods2", "upslopewoods4"}) s.stats()->addGourd(scene, "gold");
            s.enter("cabin");
            EXPECT_FALSE(s.called("startRain()"));
            EXPECT_TRUE(s.called("startFiveGourdSky()"));
            s.stats()->addTriangle("mountainmeadow", "gold");
            s.enter("upslopewoods1");
            EXPECT_FALSE(s.called("startFiveGourdSky()"));
            EXPECT_EQ(s.theme(), std::optional<std::string>("day"));
        },
        chapterTwoOptions());
}

}  // namespace
}  // namespace questtest
