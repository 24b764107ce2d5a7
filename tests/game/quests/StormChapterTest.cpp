// GourdIntro, the storm chapter, over the scenario runner: the narrator's
// frames, the weather of the home region, the tutorials, the cabin interior
// with its chairs and its waking, the lake key and the wall door.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "QuestListFixture.h"
#include "QuestScenario.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Statistics.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;
using Entries = std::vector<std::string>;
using lyrecast::Ambiance;

constexpr const char* kQuest = "GourdIntro";

// The chapter's quest alone, with the quests it adds standing in.
void chapter(QuestScenario& s) {
    // Each test calls this before its first enter, so the quest list and the moon are in place
    // when the first scene chooses its starters. Moon 0 also keeps startPinkDawnMusic out of the
    // exact starter sets expected at the lake.
    saveQuestList(s, {"Base", "GourdIntro"});
    standInQuests(s, {"GoldGourds", "PinkGourds", "BlueGourds"});
    s.setMoon(0);
}

// The book's entries of the lost key (the books' opening entries left out).
Entries keyEntries(QuestScenario& s, const char* book) {
    // A plain substring match, so the lost-key thoughts, the clue and the found-key thoughts all
    // pass, and an unexpected one of them makes the comparison fail.
    Entries out;  // newest first
    for (const auto& e : s.logbook(book))
        if (e.find("KEY") != std::string::npos) out.push_back(e);
    return out;
}

bool hasQuest(QuestScenario& s, const char* quest) {
    // Kept in a local so that begin and end belong to the same container.
    const auto quests = s.quests();
    return std::find(quests.begin(), quests.end(), quest) != quests.end();
}

// Writes into the quest's own record. The record has to exist already, which is why tests enter a
// scene, often "archetype", before they call this. The assertion only leaves this helper; the
// calling test goes on after a failure.
void setField(QuestScenario& s, const char* name, const zorv::Value& value) {
    zorv::Value data = s.common().get(lyrecast::kQuestDataKey).get(kQuest);
    ASSERT_TRUE(data.isTable()) << "no GourdIntro record yet";
    // Nothing is written back: the change reaches the game because this value still refers to the
    // stored table.
    data.set(name, value);
}

// The order of the values matters, since collect compares them with >= and each stage includes the
// ones before it. Traces print them as integers, so Gold::Three shows as 2.
enum class Gold { None, Cabin, Three, Five, Trigon };

// The gold progress: the cabin's gourd; the meadow, cabin and first wood
// gourds; all five; all five and the meadow's trigon.
void collect(QuestScenario& s, Gold upTo) {
    // The steps add up: Cabin gives one gourd, Three two more, Five another two, and Trigon the
    // triangle on top of all five. None adds nothing.
    auto stats = s.stats();
    if (upTo >= Gold::Cabin) stats->addGourd("cabin", "gold");
    if (upTo >= Gold::Three) {
        stats->addGourd("mountainmeadow", "gold");
        stats->addGourd("upslopewoods1", "gold");
    }
    if (upTo >= Gold::Five) {
        stats->addGourd("upslopewoods2", "gold");
        stats->addGourd("upslopewoods4", "gold");
    }
    if (upTo >= Gold::Trigon) stats->addTriangle("mountainmeadow", "gold");
}

// The three frames need three separate visits; even with the trigon won, the outro and the next
// intro don't share one. archetypeState is 1 after the first frame and 3 after the last, and from
// then on the stage starts nothing.
TEST(StormChapterTest, TheNarratorsStagePlaysTheChapterFramesInTurn) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("archetype");
        EXPECT_EQ(s.starters(), (Calls{"startGourdIntro()"}));
        EXPECT_EQ(field(s, kQuest, "archetypeState"), 1);
        s.enter("archetype");  // the outro waits for the meadow's trigon
        EXPECT_TRUE(s.starters().empty());
        EXPECT_EQ(field(s, kQuest, "archetypeState"), 1);
        // Only the gold progress changes between this visit and the one before, so the outro's
        // appearance can be put down to it.
        collect(s, Gold::Trigon);
        s.enter("archetype");
        EXPECT_EQ(s.starters(), (Calls{"startGourdOutro()"}));
        s.enter("archetype");
        EXPECT_EQ(s.starters(), (Calls{"startTrifectaIntro()"}));
        s.enter("archetype");
        EXPECT_TRUE(s.starters().empty());
        EXPECT_EQ(field(s, kQuest, "archetypeState"), 3);
    });
}

struct WeatherCase {
    Gold gold;
    const char* scene;
    const char* rain;  // the rain slot's starter call, or nullptr
    bool fiveGourdSky;
    Ambiance ambiance;
    const char* theme;
};

TEST(StormChapterTest, TheStormRagesUntilTheCabinGourdTheRainUntilFiveGourdsAndNeitherAfterTheTrigon) {
    const Ambiance storm{"envStorm", "envRain"}, quiet{"env", "envForestQuiet"};
    // The rows follow the gold order, so neighbouring stages show one threshold each. The cabin's
    // gourd turns startStorm into startRain while the ambiance stays stormy; five gourds end the
    // rain and bring the special sky; the trigon ends that sky and turns the theme from gloom to
    // day. upslopewoods4 stays dry and quiet even at the first stage.
    const WeatherCase cases[] = {
        {Gold::None, "cabin", "startStorm()", false, storm, "gloom"},
        {Gold::None, "upslopewoods2", "startStorm(true, false)", false, storm, "gloom"},
        {Gold::None, "upslopewoods4", nullptr, false, quiet, "gloom"},
        {Gold::Cabin, "mountainmeadow", "startRain()", false, storm, "gloom"},
        {Gold::Three, "upslopewoods3", "startRain()", false, storm, "gloom"},
        {Gold::Five, "cabin", nullptr, true, quiet, "gloom"},
        {Gold::Five, "upslopewoods4", nullptr, true, quiet, "gloom"},
        {Gold::Trigon, "upslopewoods1", nullptr, false, quiet, "day"},
        {Gold::Trigon, "mountainmeadow", nullptr, false, quiet, "day"},
    };
    for (const WeatherCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at gold stage " + std::to_string(static_cast<int>(c.gold)));
        QuestScenario s;
        chapter(s);
        // This visit creates the quest's record, without which setField would fail.
        s.enter("archetype");
        collect(s, c.gold);
        // Keeps the one-time arrival at upslopewoods1 out of the row that enters that scene.
        setField(s, "warpedIn", true);
        s.enter(c.scene);
        // All three calls are checked for every row, so a row expecting rain also proves the other
        // two absent. With a null rain the && stops before a std::string is built from the null
        // pointer, which would be undefined behaviour.
        for (const char* weather : {"startStorm()", "startStorm(true, false)", "startRain()"})
            EXPECT_EQ(s.called(weather), c.rain && std::string(c.rain) == weather) << weather;
        EXPECT_EQ(s.called("startFiveGourdSky()"), c.fiveGourdSky);
        EXPECT_EQ(s.ambiance(), c.ambiance);
        EXPECT_EQ(s.theme(), std::optional<std::string>(c.theme));
    }
}

TEST(StormChapterTest, TheDawnMusicPlaysOnTheMoonPhaseSideOutsideTheDarkAndTheBrightMoon) {
    QuestScenario s;
    chapter(s);
    // Each excluded phase is paired with the one after it: 0 and 4 are silent, 1 and 5 play.
    for (int moon : {0, 1, 4, 5}) {
        for (const char* scene : {"mountaintop", "hugetree", "lakeshorelake"}) {
            SCOPED_TRACE(std::string(scene) + " at moon " + std::to_string(moon));
            // Set before the enter, because the starters are chosen when the scene starts.
            s.setMoon(moon);
            s.enter(scene);
            EXPECT_EQ(s.called("startPinkDawnMusic()"), moon != 0 && moon != 4);
            EXPECT_EQ(s.theme(), std::nullopt);  // no gloom on the moon-phase side
            // Leaving for the narrator's stage makes each later pass arrive from the same scene.
            s.enter("archetype");
        }
    }
}

TEST(StormChapterTest, TheWarpIntoTheFirstWoodPlaysOnce) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startWarpIntro()"));
        EXPECT_TRUE(s.called("startUnsettledMood()"));
        // The flag is written during the visit that plays the intro, and it is what keeps both
        // starters away from the next visit.
        EXPECT_TRUE(s.data(kQuest).get("warpedIn").truthy());
        s.enter("upslopewoods1");
        EXPECT_FALSE(s.called("startWarpIntro()"));
        EXPECT_FALSE(s.called("startUnsettledMood()"));
    });
}

// tutorialState rises from 0 to 3. The first interior visit makes it 1, it is 2 by the time the
// hero is in the first wood, and onOpenMegatome makes it 3. The steps depend on each other, so the
// scenes can't be reordered without changing what each visit finds.
TEST(StormChapterTest, TheTutorialsRunFromTheFirstInteriorVisitToTheOpenedMegatome) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("cabin");
        EXPECT_TRUE(s.called("startNonInteractiveTadpoles()"));
        EXPECT_FALSE(s.called("startWellDuvozidi()"));  // no dog of this quest before the tutorial
        s.enter("estate");
        EXPECT_EQ(field(s, kQuest, "tutorialState"), 1);
        EXPECT_TRUE(s.called("startSittingDog()"));  // the state the collection found was 0
        EXPECT_TRUE(hasQuest(s, "GoldGourds"));
        s.enter("estate");
        // The first interior visit left the state at 1, so the dog is not offered again.
        EXPECT_FALSE(s.called("startSittingDog()"));

        s.enter("cabin");
        EXPECT_TRUE(s.called("startLyrecastTutorial()"));
        EXPECT_TRUE(s.called("startTutorialDuvozidi()"));
        EXPECT_TRUE(s.called("startStorm()"));
        // Left before the megatome: the cabin's gourd collected, the megatome
        // tutorial waits in the cabin and in the first wood.
        collect(s, Gold::Cabin);
        s.enter("upslopewoods1");
        EXPECT_EQ(field(s, kQuest, "tutorialState"), 2);
        EXPECT_TRUE(s.called("startMegatomeTutorial()"));
        s.enter("cabin");
        EXPECT_TRUE(lyrecast::LyrecastMode::of(s.runtime())->canActivateMode());  // from the start after
        // The tutorial was already offered in the first wood but never completed, so it comes back
        // here. Being shown doesn't end it, only the raised event does.
        EXPECT_TRUE(s.called("startMegatomeTutorial()"));
        EXPECT_TRUE(s.called("startWellDuvozidi()"));
        // The same cabin called startStorm before its gourd was collected.
        EXPECT_TRUE(s.called("startRain()"));
        // The callback changes the state at once, and the next visit then shows neither this
        // tutorial nor the tadpoles.
        s.raise("startMegatomeTutorial", "onOpenMegatome");
        EXPECT_EQ(field(s, kQuest, "tutorialState"), 3);
        s.enter("cabin");
        EXPECT_FALSE(s.called("startMegatomeTutorial()"));
        EXPECT_FALSE(s.called("startNonInteractiveTadpoles()"));
    });
}

TEST(StormChapterTest, TheSongModeTutorialsMegatomeEndsTheTutorialsInTheSameVisit) {
    QuestScenario s;
    chapter(s);
    s.enter("estate");
    s.enter("cabin");
    // The song mode tutorial has its own onOpenMegatome slot, which takes the state to 3 within
    // this visit, without startMegatomeTutorial.
    s.raise("startLyrecastTutorial", "onOpenMegatome");
    EXPECT_EQ(field(s, kQuest, "tutorialState"), 3);
}

struct InteriorCase {
    Gold gold;
    bool key;
    Calls calls;  // the woodcutter, the girl and the right chair
};

TEST(StormChapterTest, TheInteriorsWoodcutterGirlAndRightChairFollowTheGourdsAndTheKey) {
    // At the stage of three gourds the key alone decides: without it the woodcutter has his
    // lost-key starter and the chair is for dreaming, with it he sits and the chair is plain. Five
    // gourds change only his text, and the trigon brings the dream chair back with a different
    // first argument.
    const InteriorCase cases[] = {
        {Gold::None, false,
         {"startLeftDedaruvaChair(\"DEDARUVA_STORM\")", "startRightChairVododAzuz(\"GIRL_STORM\")"}},
        {Gold::Three, false,
         {"startLostKeyDedaruva(\"DEDARUVA_LOSTKEY\")", "startRightSittableDreamChair(false, true)"}},
        // with the key found, a plain seat until the meadow's trigon is won
        {Gold::Three, true, {"startLeftDedaruvaChair(\"DEDARUVA_FOUNDKEY\")", "startRightSittableChair()"}},
        {Gold::Five, true, {"startLeftDedaruvaChair(\"DEDARUVA_CABINSHEEP\")", "startRightSittableChair()"}},
        {Gold::Trigon, true,
         {"startLeftDedaruvaChair(\"DEDARUVA_CABINSHEEP\")", "startRightSittableDreamChair(true, true)"}},
    };
    for (const InteriorCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.gold)) + (c.key ? " with the key" : ""));
        QuestScenario s;
        chapter(s);
        s.enter("archetype");
        collect(s, c.gold);
        setField(s, "pickedUpKey", c.key);
        // State 3 is the one reached after waking. State 1 would play the dream and leave out the
        // woodcutter whose starters are compared here.
        setField(s, "dreamState", 3);
        setField(s, "tutorialState", 3);
        s.enter("estate");
        Calls seen;
        // The interior may call other starters, so only those naming the woodcutter, the girl or a
        // chair are kept. The comparison is still exact within them: an extra chair fails just as
        // a missing one does. The search is case-sensitive, so text keys such as GIRL_STORM don't
        // match.
        for (const auto& call : s.starters())
            if (call.find("Dedaruva") != std::string::npos || call.find("VododAzuz") != std::string::npos ||
                call.find("Chair") != std::string::npos)
                seen.insert(call);
        EXPECT_EQ(seen, c.calls);
    }
}

TEST(StormChapterTest, TheLostKeyStoryLogsOnceAndTheDreamClueFollowsAtTheNextCabinWhileTheKeyIsMissing) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("archetype");
        collect(s, Gold::Three);
        s.enter("estate");
        // The character is looked up again at each call, because the scene is entered anew between
        // calls and an object from an earlier start must not be reused.
        auto story = [&s] {
            lyrecast::safeCall(s.manager().get<lyrecast::TravellerDedaruva>("Dedaruva")->onStoryDone);
        };
        story();
        // The story ends twice in one visit, yet each book may gain only one entry.
        story();
        EXPECT_EQ(keyEntries(s, "DEDARUVA"), (Entries{"DEDARUVA_LOSTKEYTHOUGHTS"}));
        EXPECT_EQ(keyEntries(s, "ARCHETYPE"), (Entries{"ARCHETYPE_LOSTKEYTHOUGHTS"}));
        s.enter("estate");
        // The same holds across visits, so what prevents the second entry has to outlast the
        // scene.
        story();
        EXPECT_EQ(keyEntries(s, "DEDARUVA"), (Entries{"DEDARUVA_LOSTKEYTHOUGHTS"}));
        s.enter("cabin");
        EXPECT_EQ(keyEntries(s, "ARCHETYPE"), (Entries{"ARCHETYPE_LOSTKEYCLUE", "ARCHETYPE_LOSTKEYTHOUGHTS"}));
        // The flag is used up by the visit that logs the clue, so the clue needs a new setup in
        // the interior before it could come again.
        EXPECT_FALSE(s.data(kQuest).get("doDreamClue").truthy());
        EXPECT_TRUE(s.called("startWellVododAzuz(\"GIRL_LOSTKEY\")"));
        EXPECT_TRUE(s.called("startCabinDuvozidi()"));

        // Set up again, then the key found before the next cabin: no clue,
        // the found-key thoughts instead.
        s.enter("estate");
        setField(s, "pickedUpKey", true);
        s.enter("cabin");
        EXPECT_EQ(keyEntries(s, "ARCHETYPE"), (Entries{"ARCHETYPE_LOSTKEYCLUE", "ARCHETYPE_LOSTKEYTHOUGHTS"}));
        EXPECT_EQ(keyEntries(s, "DEDARUVA"), (Entries{"DEDARUVA_FOUNDKEYTHOUGHTS", "DEDARUVA_LOSTKEYTHOUGHTS"}));
    });
}

// dreamState drives the chapter here. The chair's onDream makes it 1, the cutscene 2 one frame
// later, waking 3, and leaving the lake with the key puts it back to 2 so that the next interior
// visit wakes the hero again.
TEST(StormChapterTest, TheRightDreamChairSendsTheHeroDreamingAndTheDreamCycleWakesHer) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("archetype");
        collect(s, Gold::Three);
        setField(s, "tutorialState", 3);
        s.enter("estate");
        // One callback reaches beyond this quest: it sets a flag in the record of ChaseTheBoor and
        // adds two gourd quests to the list.
        s.raise("startRightSittableDreamChair", "onDream");
        EXPECT_EQ(field(s, kQuest, "dreamState"), 1);
        EXPECT_TRUE(s.data("ChaseTheBoor").get("doTopWarp").truthy());
        EXPECT_TRUE(hasQuest(s, "PinkGourds"));
        EXPECT_TRUE(hasQuest(s, "BlueGourds"));

        // Homecoming, then the interior: the dream plays, 2 on the next frame.
        s.enter("homecoming");
        EXPECT_EQ(field(s, kQuest, "dreamState"), 1);
        s.enter("estate");
        EXPECT_TRUE(s.called("startDreamCutscene(\"estate\")"));
        EXPECT_EQ(field(s, kQuest, "dreamState"), 1);
        EXPECT_FALSE(s.called("startLostKeyDedaruva(\"DEDARUVA_LOSTKEY\")"));  // no woodcutter while dreaming
        // The state is still 1 right after the enter, since the change waits for a frame; without
        // this step the next visit would not find the dream finished.
        s.frames(1);
        EXPECT_EQ(field(s, kQuest, "dreamState"), 2);
        s.enter("estate");
        EXPECT_TRUE(s.called("startWakingRezuze(true, false, false, false)"));
        EXPECT_EQ(field(s, kQuest, "dreamState"), 3);

        // The lake: the key, then the seat back.
        s.enter("lakeshorelake");
        EXPECT_TRUE(s.called("startKey()"));
        // Picking up the key and leaving the lake are separate events. The first only records the
        // key, the second sets the state that leads to waking.
        s.raise("startKey", "onPickedUpKey");
        EXPECT_TRUE(s.data(kQuest).get("pickedUpKey").truthy());
        s.raise("startKey", "onTransitionToA");
        EXPECT_EQ(field(s, kQuest, "dreamState"), 2);
        s.enter("estate");  // the cheer, once
        EXPECT_TRUE(s.called("startWakingRezuze(true, true, true, false)"));
        EXPECT_EQ(field(s, kQuest, "dogToGirlState"), 1);
        // Put back by hand so that the check at the end of this test can tell whether the second
        // waking sets it again. Left at 1, the field would look the same either way.
        setField(s, "dogToGirlState", 0);
        s.enter("lakeshorelake");  // the seat alone while the gold trigon is not won
        // The set is exact: the key is already taken, so startKey is gone and the seat has a
        // starter of its own.
        EXPECT_EQ(s.starters(), (Calls{"startChair()", "startOwls()"}));
        s.raise("startChair", "onTransitionToA");
        s.enter("estate");
        // The second and third arguments are false again, although the key is still held: the
        // cheer was spent on the earlier waking.
        EXPECT_TRUE(s.called("startWakingRezuze(true, false, false, false)"));
        EXPECT_EQ(field(s, kQuest, "dogToGirlState"), 0);
    });
}

struct DefeatCase {
    int cabinState;  // the defeat router's: 1 in a moon-phase scene, 2 in the first world
    int dreamState;
    const char* call;
};

TEST(StormChapterTest, ADefeatBringsTheHeroToTheInteriorUnconsciousOrWakingAndIsForgotten) {
    // The cabin state chooses the starter and the dream state doesn't. With 2 the hero lies
    // unconscious whether dreamState is 0 or 1; with 1 she wakes, and the last argument is true
    // where an ordinary waking passes false.
    const DefeatCase cases[] = {
        {2, 1, "startUnconsciousRezuze()"},  // even while dreaming
        {2, 0, "startUnconsciousRezuze()"},
        {1, 1, "startWakingRezuze(false, false, false, true)"},
    };
    for (const DefeatCase& c : cases) {
        SCOPED_TRACE(c.call);
        QuestScenario s;
        chapter(s);
        s.enter("archetype");
        setField(s, "dreamState", c.dreamState);
        setField(s, "dedaruvaInCabin", false);
        setField(s, "dreamLeft", true);
        // This lives in the common data, not in the quest's record, so setField can't write it. It
        // has to be there before the interior starts.
        s.common().set(lyrecast::RezuzeKiller::kCabinStateKey, c.cabinState);
        s.enter("estate");
        EXPECT_TRUE(s.called(c.call));
        // With dreamState 1 and no defeat the interior would play this cutscene, so the defeat has
        // to be looked at first.
        EXPECT_FALSE(s.called("startDreamCutscene(\"estate\")"));
        EXPECT_EQ(field(s, kQuest, "dreamState"), 3);
        // The key is removed, not just changed, so a later visit finds no defeat to act on.
        EXPECT_TRUE(s.common().get(lyrecast::RezuzeKiller::kCabinStateKey).isNil());
    }
}

TEST(StormChapterTest, TheWallDoorOpensWithTheKeyAndTheDogGoesToTheGirl) {
    forEachSlotOrder([](QuestScenario& s) {
        chapter(s);
        s.enter("archetype");
        // These four fields stand in for the earlier chapter: the arrival has played, the key is
        // held, and the dog's walk is at the first step, the value the cheer leaves behind.
        setField(s, "warpedIn", true);
        setField(s, "tutorialState", 2);
        setField(s, "pickedUpKey", true);
        setField(s, "dogToGirlState", 1);
        s.enter("cabin");
        EXPECT_TRUE(s.called("startUpslope1Duvozidi()"));
        // The dog takes one step per scene: 1 becomes 2 at the cabin and 3 in the first wood.
        // Skipping the cabin visit would leave the walk to the girl unprepared.
        EXPECT_EQ(field(s, kQuest, "dogToGirlState"), 2);
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startTourDoor()"));
        EXPECT_TRUE(s.called("startMissingKey()"));
        EXPECT_TRUE(s.called("startLakeVododAzuz(\"GIRL_FOUNDKEY\")"));
        EXPECT_TRUE(s.called("startMoveToGirlDuvozidi()"));
        EXPECT_EQ(field(s, kQuest, "dogToGirlState"), 3);
        // The callback belongs to the hero of the running scene and not to a starter, so it is
        // called on her directly. It records the opened door, and the next visit then calls
        // startOpenDoor in place of startTourDoor.
        lyrecast::safeCall(s.manager().getRezuze()->onOpenDoor);
        EXPECT_TRUE(s.data(kQuest).get("doorOpened").truthy());
        s.enter("upslopewoods1");
        EXPECT_TRUE(s.called("startOpenDoor()"));
        EXPECT_FALSE(s.called("startTourDoor()"));
        // With the state at 3 the dog has arrived, so the walk is not played a second time.
        EXPECT_TRUE(s.called("startGirlDuvozidi()"));
    });
}

TEST(StormChapterTest, TheCabinMusicKnowsWhenTheHeroComesBackOut) {
    QuestScenario s;
    chapter(s);
    s.enter("cabin");
    EXPECT_TRUE(s.called("startCabinMusic(false)"));
    // The music's own callback notes that the hero went inside. The next cabin visit passes that
    // note on as the argument.
    s.raise("startCabinMusic", "onEnterCabin");
    EXPECT_TRUE(s.data(kQuest).get("inEstate").truthy());
    s.enter("estate");
    s.enter("cabin");
    EXPECT_TRUE(s.called("startCabinMusic(true)"));
    // The note is cleared in the visit that reads it, so it counts for one return only.
    EXPECT_FALSE(s.data(kQuest).get("inEstate").truthy());
    collect(s, Gold::Three);
    s.enter("cabin");
    // Checking the false form is enough: the note is already cleared, so that is the call the
    // cabin would make if three gourds didn't end this music.
    EXPECT_FALSE(s.called("startCabinMusic(false)"));
}

TEST(StormChapterTest, TheMoonGrottoAndTheMountainsideKeyThoughts) {
    QuestScenario s;
    chapter(s);
    s.enter("mountainmeadowback");
    // An exact set, so none of the chapter's weather or gloom starters may appear in the grotto.
    EXPECT_EQ(s.starters(), (Calls{"startSecretMusic()", "startMoonMagic()"}));
    s.enter("mountainside");
    EXPECT_TRUE(s.called("startKeyThoughts()"));
    setField(s, "pickedUpKey", true);
    s.enter("mountainside");
    // Once the key is held there is nothing left to wonder about, so the thoughts stop.
    EXPECT_FALSE(s.called("startKeyThoughts()"));
}

}  // namespace
}  // namespace questtest
