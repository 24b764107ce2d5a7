// The first upslope wood: the tour intro at the wall door, the door itself,
// the arrivals (welcome notes, warp-in, the girl and her dog), the bird gourd
// puzzle and the wolf in ambush behind the door.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../upslopewoods1/WoodsRig.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/UnlockableDoor.h"
#include "game/runtime/LyrecastMode.h"
#include "game/songmagic/Gourd.h"
#include "game/story/Inventory.h"
#include "scenes/upslopewoods1/UpslopeWoods1.h"

namespace {

using lyrecast::kUpslopeWoods1Scene;
using woodsrig::Callbacks;

struct Woods1 : woodsrig::Woods {
    Callbacks tour;
    void loadTour(int stage) {
        visit = [this, stage](lyrecast::QuestManager&) {
            call("startTourDoor");
            tour = callRecorded("startTourIntro", {"onDoorOpened", "onDoorClosed"}, stage);
        };
        engine->loadScene(kUpslopeWoods1Scene);
        run(0.5);
    }
    lyrecast::TravellerDedaruva& woodcutter() { return *manager->get<lyrecast::TravellerDedaruva>("Dedaruva"); }
    lyrecast::TravellerDog& dog() { return *manager->get<lyrecast::TravellerDog>("Duvozidi"); }
    std::string stateOf(const std::optional<std::string>& name) { return name.value_or("(none)"); }
};

// The door opens once, from a try of the locked door or from the end of the
// woodcutter's talk, and only when he has worked it.
TEST_F(Woods1, TheWallDoorOpensOnceWhicheverTriggerComesFirst) {
    struct Case {
        const char* name;
        bool talk;
    };
    for (const Case c : {Case{"a try of the locked door", false}, Case{"the woodcutter's talk", true}}) {
        SCOPED_TRACE(c.name);
        raised.clear();
        loadTour(2);
        EXPECT_EQ(lockGroup(14), 2);
        if (c.talk)
            lyrecast::safeCall(woodcutter().onStoryDone);
        else
            lyrecast::safeCall(hero().onTryDoor);
        EXPECT_EQ(hero().destinationNode, 72);
        EXPECT_TRUE(raised.empty()) << "nothing opens before he has worked the door";
        EXPECT_EQ(lockGroup(14), 2);
        run(8);
        EXPECT_EQ(raisedCount("onDoorOpened"), 1);
        EXPECT_EQ(lockGroup(14), 0);
        // A second trigger after the opening does nothing.
        lyrecast::safeCall(hero().onTryDoor);
        lyrecast::safeCall(woodcutter().onStoryDone);
        run(4);
        EXPECT_EQ(raisedCount("onDoorOpened"), 1);
    }
}

TEST_F(Woods1, GoingThroughTheOpenDoorClosesTheWayBack) {
    loadTour(2);
    lyrecast::safeCall(hero().onTryDoor);
    run(8);
    ASSERT_EQ(raisedCount("onDoorOpened"), 1);
    EXPECT_TRUE(manager->get<lyrecast::UnlockableDoor>("Door")->opened) << "her walk through it tries it no more";
    hero().destinationNode = 14;
    arrive(14);
    EXPECT_EQ(hero().destinationNode, 15) << "a walk ending on 14 goes on to 15";
    EXPECT_EQ(lockGroup(13), 2);
    EXPECT_EQ(raisedCount("onDoorClosed"), 1);
    EXPECT_EQ(engine->audio().currentCue(), "Lonestar");
    arrive(14);
    EXPECT_EQ(raisedCount("onDoorClosed"), 1) << "the door counts as open no more";
    run(1.5);
    EXPECT_EQ(stateOf(woodcutter().getStateName()), "Travel");
    EXPECT_TRUE(woodcutter().selectableWhenStopped);
}

// Node 12 lies on the way between the wall door and the cabin: walking home
// through the open door she reaches it (the woodcutter closes the door behind
// her, the stalking wolf shows), and coming up from the cabin too (the flute
// begins there and fades at the door's node 13).
TEST_F(Woods1, TheWayBetweenTheWallDoorAndTheCabinPassesNodeTwelve) {
    struct Case {
        const char* name;
        int from, to;
    };
    loadTour(2);
    for (const Case c : {Case{"home through the door", 15, 1}, Case{"from the door's node", 13, 1},
                         Case{"up from the cabin", 1, 13}}) {
        SCOPED_TRACE(c.name);
        const auto path = scene().splineMap().shortestPath(c.from, c.to);
        ASSERT_TRUE(path.has_value());
        EXPECT_NE(std::find(path->nodes.begin(), path->nodes.end(), 12), path->nodes.end());
    }
}

TEST_F(Woods1, EachStageOfTheTourIntroSetsThePartyApart) {
    struct Case {
        int stage;
        const char* woodcutterState;
        const char* dogState;
        int lock14;
        bool doorReset;
    };
    for (const Case c : {Case{1, "Travel", "Travel", 2, true}, Case{2, "standingTalk", "Stand", 2, true},
                         Case{3, "Door", "Stand", 0, false}}) {
        SCOPED_TRACE(c.stage);
        loadTour(c.stage);
        EXPECT_EQ(stateOf(woodcutter().getStateName()), c.woodcutterState);
        EXPECT_EQ(stateOf(dog().getStateName()), c.dogState);
        EXPECT_EQ(lockGroup(14), c.lock14);
        EXPECT_EQ(scene().get("door").getAnimation() == "doorClosed", c.doorReset);
        EXPECT_EQ(manager->get<lyrecast::UnlockableDoor>("Door")->opened, !c.doorReset)
            << "a walk through the door held open tries it no more";
    }
    // At stage 3 he holds the door at 73 and the dog waits behind it on 16.
    EXPECT_EQ(woodcutter().currentNode.value_or(-1), 73);
    EXPECT_EQ(scene().getAs<zorv::Walker>("TD_Dog").currentNode(), 16);
}

// A stage the tour does not know is refused, as the fourth wood's tour
// starters refuse theirs, rather than played as the open door.
TEST_F(Woods1, AnUnknownTourIntroStageIsAnErrorNamingIt) {
    for (int stage : {0, 4, -1}) {
        SCOPED_TRACE(stage);
        try {
            loadTour(stage);
            ADD_FAILURE() << "no error";
        } catch (const zorv::GameError& e) {
            EXPECT_NE(std::string(e.what()).find("startTourIntro: tour state " + std::to_string(stage)), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(Woods1, TheDoorTipShowsOnceAVisitAndFadesWhenTheDoorOpens) {
    loadTour(2);
    zorv::Entity& text = scene().get("TutorialText_text");
    arrive(9);
    run(1);
    EXPECT_EQ(text.getText(), "Tap the question mark to look closer");
    text.setText("");
    arrive(9);
    run(1);
    EXPECT_EQ(text.getText(), "") << "once a visit";
    lyrecast::safeCall(hero().onTryDoor);
    EXPECT_EQ(playing("TutorialText_thread"), std::vector<std::string>{"TutorialText_textOut"});
}

TEST_F(Woods1, TheLockedDoorTellsOfTheMissingKeyAtEveryTry) {
    visit = [this](lyrecast::QuestManager&) {
        call("startTourDoor");
        call("startMissingKey");
        call("startWelcomeNotes");
    };
    engine->loadScene(kUpslopeWoods1Scene);
    run(0.5);
    auto* door = manager->get<lyrecast::UnlockableDoor>("Door");
    EXPECT_FALSE(door->hasKey());
    for (int i = 1; i <= 2; ++i) {
        lyrecast::safeCall(hero().onTryDoor);
        run(0.5);
        EXPECT_EQ(stories("INFO_LOCKEDDOORSTONEWALL"), i);
        arrive(1);
        EXPECT_EQ(sounds("QOV/upslopewoods1/welcomeTheme"), i);
    }
}

TEST_F(Woods1, TheWarpedInHeroWaitsForTheIntroCutscene) {
    visit = [this](lyrecast::QuestManager&) { call("startWarpIntro"); };
    engine->loadScene(kUpslopeWoods1Scene);
    hero().health->setHealth(1);
    frames(1);
    EXPECT_FALSE(hero().isActive);
    EXPECT_EQ(hero().currentNode, 69);
    EXPECT_TRUE(manager->has("Crop"));
    EXPECT_EQ(playing("intro"), std::vector<std::string>{"intro"});
    run(3);
    EXPECT_TRUE(hero().isActive);
    EXPECT_EQ(scene().cutscenes().thread("intro"), nullptr);
}

TEST_F(Woods1, TheGirlWaitsByTheLakeAndTheDogGoesToHer) {
    visit = [this](lyrecast::QuestManager&) {
        call("startLakeVododAzuz", std::string("GIRL_FOUNDKEY"));
        call("startMoveToGirlDuvozidi");
    };
    engine->loadScene(kUpslopeWoods1Scene);
    run(0.5);
    auto* girl = manager->get<lyrecast::TravellerVododAzuz>("Vododazuz");
    EXPECT_EQ(girl->getStateName().value_or(""), "Stand");
    EXPECT_EQ(lockGroup(53), 2);
    run(10);
    EXPECT_EQ(scene().getAs<zorv::Walker>("TD_Dog").currentNode(), 52);
}

// ------------------------------------------------------------- the birds

struct Birds : Woods1 {
    void SetUp() override {
        Woods1::SetUp();
        visit = [this](lyrecast::QuestManager&) { call("startHidingGourd"); };
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
    void load() {
        engine->loadScene(kUpslopeWoods1Scene);
        run(0.5);
    }
    void sing(bool on) { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(on); }
    void tapBird(const char* name) { lyrecast::safeCall(scene().get(name).onClick); }
};

TEST_F(Birds, ATapOutsideSongModeFliesTheBirdToAnotherPerch) {
    load();
    for (int tap = 0; tap < 6; ++tap) {
        SCOPED_TRACE(tap);
        run(1.5);  // the flight before has landed
        const zorv::Vector3 before = at("blueBird");
        tapBird("blueBird");
        EXPECT_EQ(playing("blueBird"), std::vector<std::string>{"birdMove"});
        run(1.5);
        EXPECT_NE(at("blueBird"), before) << "never the perch it sits on";
    }
}

TEST_F(Birds, SongModeTapsSingAndAFailureSetsEveryBirdFlyingAgain) {
    load();
    run(1.5);
    sing(true);
    tapBird("redBird");
    EXPECT_EQ(sounds("QOV/Lyrecast/LyrecastBirdSequence2"), 1);
    tapBird("blueBird");
    EXPECT_TRUE(playing("redBird").empty());
    run(10);
    EXPECT_TRUE(playing("redBird").empty()) << "a glowing bird sits still";
    tapBird("redBird");  // a bird that already sang: the puzzle fails
    run(0.2);
    EXPECT_FALSE(playing("redBird").empty() && playing("blueBird").empty()) << "they fly about again";
    run(10);
    EXPECT_FALSE(logTexts("sound", "play QOV/Lyrecast/Deselect").empty());
}

TEST_F(Birds, TheThirdBirdBringsOutTheGourd) {
    load();
    run(1.5);
    sing(true);
    for (const char* bird : {"yellowBird", "blueBird", "redBird"}) tapBird(bird);
    EXPECT_EQ(sounds("QOV/Lyrecast/LyrecastBirdSequence3"), 1);
    run(1.5);
    EXPECT_EQ(at("blueBird"), scene().position("blueBirdEnd"));
    run(1);
    EXPECT_EQ(playing("BirdHouseFlash"), std::vector<std::string>{"birdHouseFlash"});
    EXPECT_EQ(scene().get("blueBird").getAlpha(), 0);
}

TEST_F(Birds, TheNestBoxTapsBelongToTheBirdHouse) {
    load();
    run(1);
    doubleTap(at("birdHouse"));
    run(6);
    EXPECT_EQ(stories("INFO_NESTBOX"), 0);
}

TEST_F(Birds, TheZoomHintShowsOncePerSave) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        load();
        arrive(5);
        EXPECT_EQ(!playing("HidingGourd").empty(), visit == 1);
        EXPECT_TRUE(engine->persistence().root().get("showedGourdTutorial").truthy());
        run(6);
        EXPECT_TRUE(hero().userControl || visit == 2);
    }
}

// ------------------------------------------------------------- the wolf

struct Ambush : Woods1 {
    Callbacks ambush;
    void load(int stage) {
        raised.clear();
        visit = [this, stage](lyrecast::QuestManager&) {
            ambush = callRecorded("startAmbushWolfEncounter", {"onAmbush", "onBattle"}, stage);
        };
        engine->loadScene(kUpslopeWoods1Scene);
        run(0.5);
    }
};

TEST_F(Ambush, TheStageDecidesWhereTheWolfAndTheHeroAre) {
    struct Case {
        int stage;
        bool wolfThreatens;
        bool unconscious;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.stage);
        load(c.stage);
        EXPECT_EQ(lockGroup(24), c.wolfThreatens ? 2 : 0);
        EXPECT_EQ(scene().getAs<zorv::Walker>("wolf").currentNode() == 25, c.wolfThreatens);
        EXPECT_EQ(hero().unconscious, c.unconscious);
        if (c.unconscious) {
            EXPECT_EQ(hero().currentNode, 22);
            EXPECT_EQ(camera().zoomLevel(), 2);
        }
    }
}

TEST_F(Ambush, TheEncounterBeginsWhenTheBagClosesAfterTheDoorOpened) {
    load(0);
    auto* inventory = manager->get<lyrecast::Inventory>(lyrecast::kInventoryEntity);
    lyrecast::safeCall(hero().onOpenDoor);
    EXPECT_FALSE(inventory->canUseItems());
    EXPECT_TRUE(playing("wolfEncounter").empty()) << "not at the opening";
    engine->audio().setGeneralVolume(0.5);
    lyrecast::safeCall(inventory->callback, false);
    EXPECT_EQ(playing("wolfEncounter"), std::vector<std::string>{"showWolf"});
    EXPECT_EQ(raised, std::vector<std::string>{"onAmbush"});
    EXPECT_EQ(engine->audio().currentCue(), "WolfSuspense");
    EXPECT_EQ(engine->audio().generalVolume(), 0.5) << "the music level, not the general one";
    run(4);
    EXPECT_TRUE(inventory->canUseItems());
    EXPECT_EQ(lockGroup(24), 2);
}

TEST_F(Ambush, ADrawOnTheBattleNodeLeadsIntoTheBattleTwoSecondsLater) {
    load(1);
    hero().snapToNode(23);
    run(0.5);
    auto* sword = manager->get<lyrecast::AdventureSword>("AdvSword");
    lyrecast::safeCall(sword->callback, true);
    run(1.5);
    EXPECT_TRUE(raised.empty());
    run(1);
    EXPECT_EQ(raised, std::vector<std::string>{"onBattle"});
    run(3);
    EXPECT_EQ(scene().name(), "combatwolfupslope1");
}

}  // namespace
