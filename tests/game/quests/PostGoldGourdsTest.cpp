// After the yellow trigon (PostGoldGourds) over the scenario runner: the
// haunting of the quiet scenes, the graves and their haunted follow-ups, the
// guiding dog's road, the cabin talks, the narrator's moon entry on a resume
// and the estate's dream chairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LateGameKit.h"
#include "QuestScenario.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerVododAzuz.h"

namespace questtest {
namespace {

// The quests standing after the yellow trigon, the others of the list left
// out.
const std::vector<std::string> kAfterYellow = {"Base", "ChaseTheBoor", "DefeatTheBoor", "PostGoldGourds"};

ScenarioOptions afterYellow() {
    ScenarioOptions o;
    // The grotto door of the third wood, the meadow's gate, and the woodcutter
    // a right dream chair's row asks for even without its conversation.
    o.sceneObjects = {"Door", "Gate", "Dedaruva"};
    return o;
}

int entries(QuestScenario& s, const std::string& book, const std::string& id) {
    const auto all = s.logbook(book);
    return static_cast<int>(std::count(all.begin(), all.end(), id));
}

void begin(QuestScenario& s, const std::string& scene = "cabin") {
    useQuests(s, kAfterYellow);
    s.enter(scene);
}

const std::vector<std::string> kQuietScenes = {
    "upslopewoods2", "upslopewoods3",  "mountaintop", "mountainside", "secret1_footofmountain",
    "secret2_stoneshelter", "mountainlakeshore", "lakeshorebunnystraightaway", "lakeshorelake",
    "brisklywalking", "waterfalls", "hugetree", "summittemple7", "homecoming"};

bool haunted(QuestScenario& s, const std::string& scene) {
    s.enter(scene);
    return s.called("startGhoulHaunting()");
}

TEST(AfterTheYellowTrigonTest, TheQuietScenesAreHauntedButNotTheBrightShelterNorFromTheThirdTrigonToTheLastChapter) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            begin(s);
            EXPECT_FALSE(s.called("startGhoulHaunting()"));  // not a quiet scene
            for (int moon : {0, 2}) {
                for (const auto& scene : kQuietScenes) {
                    s.setMoon(moon);
                    SCOPED_TRACE(scene + " under moon " + std::to_string(moon));
                    EXPECT_EQ(haunted(s, scene), moon == 0 || scene != "secret2_stoneshelter");
                }
            }
            winAllTrigons(s);
            for (const auto& scene : kQuietScenes) {
                s.setMoon(0);
                EXPECT_FALSE(haunted(s, scene)) << scene;
            }
            // The last chapter haunts them again.
            s.common().get(lyrecast::kQuestListKey).asTable().push("DefeatTheGhoul");
            s.setMoon(0);
            EXPECT_TRUE(haunted(s, "upslopewoods3"));
        },
        afterYellow());
}

TEST(AfterTheYellowTrigonTest, TheGravesTalkAndTheHauntedGraveAndDoorComeOnlyInAHauntedStart) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            begin(s);
            lightPedestal(s, "gold");
            s.enter("upslopewoods2");
            EXPECT_TRUE(s.called("startGraveGhost()"));
            EXPECT_TRUE(s.called("startHauntedGrave()"));
            s.raise("startGraveGhost", "onTalkedToGrave");
            s.enter("upslopewoods3");
            EXPECT_TRUE(s.called("startHauntedDoor()"));
            s.enter("upslopewoods4");
            EXPECT_TRUE(s.called("startHauntedGrave()"));  // the chasm's false scare, haunted or not
            s.raise("startGraveGhost", "onTalkedToGrave");
            EXPECT_EQ(entries(s, "GIRL", "GIRL_SUPERMOTHERTREE"), 0);
            s.enter("summittowercaves");
            s.raise("startGraveGhost", "onTalkedToGrave");
            EXPECT_EQ(entries(s, "GIRL", "GIRL_SUPERMOTHERTREE"), 1);
            s.enter("summittowercaves");
            s.raise("startGraveGhost", "onTalkedToGrave");  // again: kept once
            EXPECT_EQ(entries(s, "GIRL", "GIRL_SUPERMOTHERTREE"), 1);
            // A talked grave keeps no haunted follow-up.
            s.enter("upslopewoods2");
            EXPECT_FALSE(s.called("startHauntedGrave()"));
            s.enter("upslopewoods4");
            EXPECT_FALSE(s.called("startHauntedGrave()"));
        },
        afterYellow());
}

TEST(AfterTheYellowTrigonTest, AnUnhauntedStartSetsUpNeitherTheHauntedGraveNorTheDoor) {
    QuestScenario s(afterYellow());
    begin(s);
    // Gold not lit: neither, though haunted.
    s.enter("upslopewoods2");
    EXPECT_TRUE(s.called("startGhoulHaunting()"));
    EXPECT_FALSE(s.called("startHauntedGrave()"));
    s.enter("upslopewoods3");
    EXPECT_FALSE(s.called("startHauntedDoor()"));
    // Gold lit, all trigons won: not haunted, so neither.
    lightPedestal(s, "gold");
    winAllTrigons(s);
    s.enter("upslopewoods2");
    EXPECT_FALSE(s.called("startGhoulHaunting()"));
    EXPECT_FALSE(s.called("startHauntedGrave()"));
    s.enter("upslopewoods3");
    EXPECT_FALSE(s.called("startHauntedDoor()"));
}

TEST(AfterTheYellowTrigonTest, TheGrottoSendsTheGhoulToItsExitOnceAndAnUnhauntedEntryDropsIt) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            begin(s);
            s.enter("mountainmeadowback");
            EXPECT_EQ(s.data("PostGoldGourds").get("discoveredGrotto"), zorv::Value(true));
            s.enter("upslopewoods3");
            EXPECT_TRUE(s.called("startGrottoExitHaunting()"));
            s.enter("upslopewoods3");
            EXPECT_FALSE(s.called("startGrottoExitHaunting()"));
            s.enter("mountainmeadowback");
            winAllTrigons(s);
            s.enter("upslopewoods3");
            EXPECT_FALSE(s.called("startGrottoExitHaunting()"));
            EXPECT_EQ(s.data("PostGoldGourds").get("shouldGrottoHaunting"), zorv::Value(false));
        },
        afterYellow());
}

// The quests of this list leave the meadow's gate out (the gold gourds build
// it in the game), and the real meadow's gate dog reads it as a gate: the
// meadow plays as the fixture template here, its rows faked.
ScenarioOptions guidingDogScenario() {
    ScenarioOptions o = afterYellow();
    o.fakeScenes.insert("mountainmeadow");
    return o;
}

TEST(AfterTheYellowTrigonTest, TheGuidingDogLeadsFromTheCabinToTheGroveAndAgainWhileAWonTrigonWaits) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            begin(s);
            const auto dog = [&s] { return intOf(s.data("PostGoldGourds"), "dogState"); };
            EXPECT_TRUE(s.called("startLeadGateDog(0)"));
            EXPECT_EQ(dog(), 1);
            s.enter("mountainmeadow");
            EXPECT_TRUE(s.called("startCuriousGateDog(4)"));
            EXPECT_EQ(dog(), 0);
            s.enter("summittemple2");
            EXPECT_TRUE(s.called("startLeadingDog()"));
            EXPECT_EQ(dog(), 4);
            s.enter("summittowercaves");
            EXPECT_TRUE(s.called("startLeadingDog(0)"));
            EXPECT_EQ(dog(), 5);
            s.raise("startLeadingDog", "onStateChanged", {2});
            s.enter("summittowercaves");
            EXPECT_TRUE(s.called("startLeadingDog(2)"));  // the grove dog goes on where it was
            // The grove found and no trigon waiting: no dog at the cabin.
            s.enter("cabin");
            for (const auto& call : s.starters()) EXPECT_EQ(call.rfind("startLeadGateDog", 0), std::string::npos);
            EXPECT_EQ(dog(), 5);
            // A pink trigon waits: the dog comes again from the left, the grove dog from the start.
            winTrigon(s, "pink");
            s.enter("cabin");
            EXPECT_TRUE(s.called("startLeadGateDog(0)"));
            EXPECT_EQ(intOf(s.data("PostGoldGourds"), "groveDogState"), 0);
            s.enter("estate");
            EXPECT_EQ(dog(), 2);
            s.enter("cabin");
            EXPECT_TRUE(s.called("startLeadGateDog(2)"));
            s.enter("upslopewoods1");
            EXPECT_EQ(dog(), 3);
            s.enter("cabin");
            EXPECT_TRUE(s.called("startLeadGateDog(1)"));
            // Lit, the pink pedestal no longer calls for the dog.
            lightPedestal(s, "pink");
            s.enter("cabin");
            for (const auto& call : s.starters()) EXPECT_EQ(call.rfind("startLeadGateDog", 0), std::string::npos);
        },
        guidingDogScenario());
}

// The cabin's talk by what the game holds: {trigons won, key picked up,
// graves talked, gold lit, moon} -> the woodcutter's first and later talks
// and the girl's first.
struct TalkCase {
    const char* name;
    std::vector<const char*> trigons;
    bool key;
    bool graves;
    bool gold;
    int moon;
    const char* first;
    const char* then;
    const char* girl;
};

TEST(AfterTheYellowTrigonTest, TheCabinTalksGiveTheTrigonsTalkOnceThenTheRegularOne) {
    const std::vector<TalkCase> cases = {
        {"before the beam", {}, false, false, false, 0, "DEDARUVA_BEFOREYELLOWBEAM", "DEDARUVA_BEFOREYELLOWBEAM",
         "GIRL_YELLOWTRIGONCOLLECTED"},
        {"after the beam", {}, false, false, true, 0, "DEDARUVA_AFTERYELLOWBEAM", "DEDARUVA_AFTERYELLOWBEAM",
         "GIRL_AFTERYELLOWBEAM"},
        {"blue alone", {"blue"}, false, false, true, 0, "DEDARUVA_DARKMOONTRIGONCOLLECTED",
         "DEDARUVA_AFTERYELLOWBEAM", "GIRL_DARKMOONTRIGONCOLLECTED"},
        {"pink alone", {"pink"}, false, false, false, 0, "DEDARUVA_BRIGHTMOONTRIGONCOLLECTED",
         "DEDARUVA_BEFOREYELLOWBEAM", "GIRL_BRIGHTMOONTRIGONCOLLECTED"},
        {"all three", {"gold", "pink", "blue"}, false, true, true, 3, "DEDARUVA_SEEKTRIGONTRIFECTA",
         "DEDARUVA_ALMOSTWAX", "GIRL_SEEKTRIGONTRIFECTA"},
        {"the key before the grotto", {}, true, true, true, 2, "DEDARUVA_FOUNDBOORKEY", "DEDARUVA_FOUNDBOORKEY",
         "GIRL_FOUNDBOORKEY"},
        {"the moon after the graves", {"pink", "blue"}, false, true, true, 6, "DEDARUVA_HALFWANE",
         "DEDARUVA_HALFWANE", "GIRL_HALFWANE"},
    };
    for (const TalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuestScenario s(afterYellow());
        begin(s, "estate");
        for (const char* t : c.trigons) winTrigon(s, t);
        if (c.gold) lightPedestal(s, "gold");
        if (c.key) s.data("DefeatTheBoor").set("pickedUpKey", true);
        if (c.graves)
            for (std::size_t i = 1; i <= 3; ++i) s.data("PostGoldGourds").get("talkedToGrave").asTable().list[i - 1] = true;
        s.setMoon(c.moon);
        s.enter("cabin");
        EXPECT_TRUE(s.called("startChoppingDedaruva(\"" + std::string(c.first) + "\", false, true)"));
        EXPECT_TRUE(s.called("startRockVododAzuz(\"" + std::string(c.girl) + "\", true)"));
        s.raiseEvent("Dedaruva", "onStoryDone");
        EXPECT_EQ(s.manager().get<lyrecast::TravellerDedaruva>("Dedaruva")->dialog(), std::optional<std::string>(c.then));
    }
}

TEST(AfterTheYellowTrigonTest, TheGirlsTrigonTalkGivesWayToHerRegularOne) {
    QuestScenario s(afterYellow());
    begin(s, "estate");
    winTrigon(s, "blue");
    s.enter("cabin");
    s.raiseEvent("VododAzuz", "onStoryDone");
    EXPECT_EQ(s.manager().get<lyrecast::TravellerVododAzuz>("VododAzuz")->dialog(),
              std::optional<std::string>("GIRL_YELLOWTRIGONCOLLECTED"));
    // The meadow thoughts come with the first cabin visit only.
    EXPECT_EQ(entries(s, "DEDARUVA", "DEDARUVA_REZUZEMEADOWTHOUGHTS"), 1);
    EXPECT_EQ(s.data("PostGoldGourds").get("didMeadowThoughts"), zorv::Value(true));
    EXPECT_EQ(entries(s, "GIRL", "GIRL_REZUZEMEADOWTHOUGHTS"), 1);
}

TEST(AfterTheYellowTrigonTest, AResumeFromTheTitleWithAllGravesTalkedAddsTheNarratorsMoonEntry) {
    QuestScenario s(afterYellow());
    begin(s, "estate");
    // Not yet all graves: nothing.
    s.resume("titlescreen");
    s.enter("cabin");
    const auto moonEntries = [&s] {
        int n = 0;
        for (const auto& id : s.logbook("ARCHETYPE")) n += id == "ARCHETYPE_HALFWAX" || id == "ARCHETYPE_DARKMOON";
        return n;
    };
    EXPECT_EQ(moonEntries(), 0);
    for (std::size_t i = 1; i <= 3; ++i) s.data("PostGoldGourds").get("talkedToGrave").asTable().list[i - 1] = true;
    s.enter("estate");  // not from the title
    EXPECT_EQ(moonEntries(), 0);
    s.resume("titlescreen");
    s.setMoon(2);
    s.enter("cabin");
    EXPECT_EQ(entries(s, "ARCHETYPE", "ARCHETYPE_HALFWAX"), 1);
    s.resume("titlescreen");
    s.setMoon(2);
    s.enter("estate");
    EXPECT_EQ(moonEntries(), 1);  // once per segment
}

TEST(AfterTheYellowTrigonTest, TheDreamChairsOfTheEstateLeadToTheMoonSide) {
    forEachSlotOrder(
        [](QuestScenario& s) {
            begin(s);
            s.setMoon(2);
            s.manager().getData("GourdIntro").set("dreamState", 1);
            s.enter("estate");  // dreamt already, not woken: plain chairs, no cabin music
            EXPECT_FALSE(s.called("startLeftSittableDreamChair()"));
            EXPECT_FALSE(s.called("startCabinMusic()"));
            s.common().set("RezuzeKiller_cabinState", 1);  // beaten on the moon side: she wakes here
            s.enter("estate");
            EXPECT_TRUE(s.called("startLeftSittableDreamChair()"));
            EXPECT_TRUE(s.called("startRightSittableDreamChair(false, false)"));
            s.manager().getData("PinkGourds").set("believeStage", 2);
            s.manager().getData("ChaseTheBoor").set("doTopWarp", false);
            s.raise("startRightSittableDreamChair", "onDream");
            const zorv::Value intro = s.data("GourdIntro");
            EXPECT_EQ(intro.get("dreamLeft"), zorv::Value(false));
            EXPECT_EQ(intOf(intro, "dreamState"), 1);
            EXPECT_EQ(intro.get("dedaruvaInCabin"), zorv::Value(false));
            EXPECT_EQ(s.data("ChaseTheBoor").get("doTopWarp"), zorv::Value(true));
            EXPECT_EQ(intOf(s.data("PinkGourds"), "believeStage"), 0);
            s.raise("startLeftSittableDreamChair", "onDream");
            EXPECT_EQ(s.data("GourdIntro").get("dreamLeft"), zorv::Value(true));
            // Woken up, with the dream pending again: chairs and music.
            s.common().set("RezuzeKiller_cabinState", 0);
            s.manager().getData("GourdIntro").set("dreamState", 2);
            s.enter("estate");
            EXPECT_TRUE(s.called("startLeftSittableDreamChair()"));
            EXPECT_TRUE(s.called("startCabinMusic()"));
            EXPECT_EQ(intOf(s.data("PostGoldGourds"), "dogState"), 2);
        },
        afterYellow());
}

}  // namespace
}  // namespace questtest
