// The haunting family over scenes of their real names: the haunter of each
// row, the graves with and without the gold pedestal (and with and without a
// haunter beside them), the haunted graves, the haunted door and the way
// back from the grotto.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravelCamera.h"
#include "game/quests/StarterTable.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/FamilyRig.h"

namespace {

using familytest::FamilyRig;
using lyrecast::GhoulHaunter;
using lyrecast::GraveGhost;
using lyrecast::QuestManager;
using lyrecast::Runtime;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// Starts the haunting family by name at quest time in real scenes, then drives it with node
// arrivals, direct calls and simulated seconds. startWith installs the quest hook and loads the
// scene; the hook keeps the grave's callbacks and wires two counters, which the tests compare with
// what they expect. The counters belong to the fixture and outlive a load, so a test that loads
// several scenes and counts must clear them itself. The lookups go through the current manager, so
// they mean something only after a load.
struct HauntingStarters : FamilyRig {
    CB grave;
    int talks = 0;
    int appearances = 0;

    // Loads the scene; its quest-time calls are the starters named, in order.
    void startWith(const std::string& scene, const std::vector<std::string>& starters, bool gold = false) {
        // Written before the load, so the starters find it at quest time. Passing false leaves the
        // flag as it stands: it does not clear an earlier true.
        if (gold) engine->persistence().setScene("summittowercaves").set("goldActive", true);
        onQuests = [this, starters](Runtime& r, QuestManager& m) {
            r.engine().audio().stopMusic();
            for (const std::string& s : starters) {
                if (s == "startGraveGhost") {
                    grave = r.callStarter<CB>(s, m);
                    grave->set("onTalkedToGrave", lyrecast::CallbackRoutine([this](const lyrecast::CallbackArgs&) {
                                   ++talks;
                               }));
                } else if (s == "Door") {
                    // "Door" in the list is an entity to register, not a starter to call. It has
                    // to come before "startHauntedDoor", which throws MissingEntityError when no
                    // door is there.
                    m.set("Door", std::make_shared<int>(0));  // any kind of door will do
                } else {
                    r.callStarter<void>(s, m);
                }
            }
            // Done after the whole list has run, because the haunter exists only once
            // startGhoulHaunting has been called. Without that starter nothing is hooked and the
            // count stays put.
            if (GhoulHaunter* h = haunter())
                lyrecast::hookFunction(h, &GhoulHaunter::onAppear, zorv::Fn<void()>([this] { ++appearances; }));
        };
        engine->loadScene(scene);
        run(0.2);  // past the set-up's zero-second timeouts
    }
    // The second argument lets a missing haunter come back as null, which the hook above and the
    // test without a haunting depend on.
    GhoulHaunter* haunter() { return manager->get<GhoulHaunter>(GhoulHaunter::kPackage, true); }
    GraveGhost* theGrave() { return manager->get<GraveGhost>("Grave", true); }
};

TEST_F(HauntingStarters, EachSceneHauntsFromItsOwnEntranceAndOnlyTheThirdWoodFlashesTheBirdHouse) {
    struct Case {
        const char* scene;
        int entrance;
        bool flash;
    };
    for (const Case& c : {Case{"homecoming", 84, false}, Case{"upslopewoods2", 21, false},
                          Case{"upslopewoods3", 19, true}, Case{"mountaintop", 0, false},
                          Case{"mountainside", 27, false}, Case{"mountainlakeshore", 28, false},
                          Case{"waterfalls", 2, false}}) {
        SCOPED_TRACE(c.scene);
        startWith(c.scene, {"startGhoulHaunting"});
        ASSERT_NE(haunter(), nullptr);
        EXPECT_EQ(haunter()->entranceNode(), c.entrance);
        haunter()->appear();
        EXPECT_EQ(appearances, 1);
        run(9.5);
        // Nothing yet at 9.5 seconds after the appearance; by 10.5 the thread must be there in
        // upslopewoods3 and still be absent in the other scenes.
        EXPECT_EQ(scene().cutscenes().thread(lyrecast::haunting::kBirdHouseThread), nullptr);
        run(1);
        zorv::CutsceneThread* flash = scene().cutscenes().thread(lyrecast::haunting::kBirdHouseThread);
        EXPECT_EQ(flash != nullptr, c.flash);
        // The next row expects exactly 1 again; without this reset it would count 2.
        appearances = 0;
    }
}

TEST_F(HauntingStarters, AGraveTalksOnlyUnderTheGoldPedestal) {
    struct Case {
        const char* scene;
        bool gold;
        double scale;
    };
    for (const Case& c : {Case{"upslopewoods2", false, 0}, Case{"upslopewoods2", true, 0.5},
                          Case{"upslopewoods4", false, 0}, Case{"upslopewoods4", true, 0.3}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.gold ? " with gold" : " without"));
        // startWith only ever writes true, so the third row, upslopewoods4 without gold, would
        // otherwise inherit the gold of the second.
        engine->persistence().setScene("summittowercaves").set("goldActive", false);
        talks = 0;
        startWith(c.scene, {"startGraveGhost"}, c.gold);
        ASSERT_NE(theGrave(), nullptr);
        EXPECT_TRUE(theGrave()->active);
        EXPECT_EQ(theGrave()->talkable, c.gold);
        if (!c.gold) {
            // Without gold the grave is active but has no dialog starter, so the row must end
            // here, before the calls through that pointer.
            EXPECT_EQ(theGrave()->dialogStarter(), nullptr);
            continue;
        }
        EXPECT_DOUBLE_EQ(theGrave()->lineSettings.scale, c.scale);
        theGrave()->dialogStarter()->startStory();
        theGrave()->dialogStarter()->startStory();
        EXPECT_EQ(talks, 2);  // every start of the talk
    }
}

TEST_F(HauntingStarters, TheLogBridgeGraveStopsForTheGhoulOnlyWhenAHaunterStands) {
    // With the haunting beside it: the ghoul's coming stops the grave.
    startWith("upslopewoods2", {"startGraveGhost", "startGhoulHaunting"}, true);
    // The grave was started before the haunting here; the next test lists them the other way
    // round, so the link between them must not depend on that order.
    haunter()->appear();
    EXPECT_FALSE(theGrave()->active);

    // The quest withholds the haunting: the scene starts all the same.
    startWith("upslopewoods2", {"startGraveGhost", "startHauntedGrave"}, true);
    EXPECT_EQ(haunter(), nullptr);
    EXPECT_TRUE(theGrave()->active);
    // Raises the end of the talk by hand. With a haunter present, the arrival at 46 after it would
    // bring the ghoul.
    lyrecast::safeCall(theGrave()->onStoryDone);
    arrive(46);
    EXPECT_TRUE(theGrave()->active);
    EXPECT_EQ(scene().cutscenes().thread(GhoulHaunter::kThread), nullptr);  // no ghoul comes
}

TEST_F(HauntingStarters, TheLogBridgeGraveCallsTheGhoulAtNode46OnceAfterItsTalk) {
    struct Case {
        bool talked;
        int appearances;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.talked);
        appearances = 0;
        startWith("upslopewoods2", {"startGhoulHaunting", "startGraveGhost", "startHauntedGrave"}, true);
        EXPECT_TRUE(haunter()->shouldHaunt);
        if (c.talked) lyrecast::safeCall(theGrave()->onStoryDone);
        EXPECT_EQ(haunter()->shouldHaunt, !c.talked);  // no timed haunting after the talk
        // Node 45 is no trigger, and the second arrival at 46 must add nothing: the talked row
        // ends at 1, not 2, and the other at 0.
        arrive(45);
        arrive(46);
        arrive(46);
        EXPECT_EQ(appearances, c.appearances);
    }
}

TEST_F(HauntingStarters, TheChasmGravePlaysTheFakeApparitionOncePerVisitAfterTheTalkStarts) {
    startWith("upslopewoods4", {"startGraveGhost", "startHauntedGrave"}, true);
    // This arrival comes before the talk and must not use up the visit's one showing, since the
    // next arrival at 36 has to play it.
    arrive(36);
    zorv::CutsceneThread* fake = scene().cutscenes().thread(lyrecast::haunting::kFakeThread);
    ASSERT_NE(fake, nullptr);
    EXPECT_FALSE(fake->isPlaying());  // no talk yet
    theGrave()->dialogStarter()->startStory();
    const int zoom = manager->getCamera()->zoomLevel();
    arrive(36);
    EXPECT_EQ(fake->playing(), std::vector<std::string>{lyrecast::haunting::kFakeAction});
    EXPECT_FALSE(hero->userControl);
    // Moves the zoom away while the apparition plays, so that its return can be seen: from 2 it
    // goes to 1 and must be 2 again after the 3.5 seconds.
    manager->getCamera()->setZoom(zoom == 1 ? 2 : 1);
    run(3.5);
    EXPECT_FALSE(fake->isPlaying());
    EXPECT_EQ(manager->getCamera()->zoomLevel(), zoom);
    arrive(36);
    EXPECT_FALSE(fake->isPlaying());  // once per visit
}

TEST_F(HauntingStarters, TheLockedDoorHauntsOnlyAfterATryAndAtNode59) {
    struct Case {
        bool tried;
        int appearances;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.tried);
        appearances = 0;
        startWith("upslopewoods3", {"startGhoulHaunting", "Door", "startHauntedDoor"});
        ASSERT_NE(scene().cutscenes().thread(lyrecast::haunting::kDoorThread), nullptr);
        // An arrival before the try brings no ghoul in either row, and it must not spend the one
        // that the tried row expects later.
        arrive(59);
        EXPECT_EQ(appearances, 0);
        if (c.tried) lyrecast::safeCall(hero->onTryDoor);
        EXPECT_EQ(haunter()->shouldHaunt, !c.tried);
        arrive(59);
        arrive(59);
        EXPECT_EQ(appearances, c.appearances);
    }
}

TEST_F(HauntingStarters, TheHauntedDoorWaitsForADoorOfEitherKind) {
    onQuests = [](Runtime& r, QuestManager& m) {
        r.callStarter<void>("startGhoulHaunting", m);
        // Checked inside the hook because starters run at quest time. The failed call must leave
        // the manager usable, as the same starter has to succeed once the door is set.
        EXPECT_THROW(r.callStarter<void>("startHauntedDoor", m), lyrecast::MissingEntityError);
        m.set("Door", std::make_shared<std::string>("open"));
        EXPECT_NO_THROW(r.callStarter<void>("startHauntedDoor", m));
    };
    engine->loadScene("upslopewoods3");
}

TEST_F(HauntingStarters, BackFromTheGrottoTheGhoulComesAtTheFirstArrivalAt59AndChasesToTheDoorway) {
    startWith("upslopewoods3", {"startGhoulHaunting", "startGrottoExitHaunting"});
    // The starter holds the haunting back until the hero reaches 59; that arrival turns
    // shouldHaunt on again and makes the ghoul appear at once.
    EXPECT_FALSE(haunter()->shouldHaunt);
    EXPECT_EQ(haunter()->getGhoul().chaseToNode, 62);
    arrive(58);
    EXPECT_EQ(appearances, 0);
    arrive(59);
    EXPECT_TRUE(haunter()->shouldHaunt);
    EXPECT_EQ(appearances, 1);
    arrive(59);
    EXPECT_EQ(appearances, 1);
}

TEST_F(HauntingStarters, TheDoorAndTheGrottoExitAskForTheHaunter) {
    onQuests = [](Runtime& r, QuestManager& m) {
        // With the door in place, the only thing left for startHauntedDoor to miss is the haunter.
        m.set("Door", std::make_shared<int>(0));
        EXPECT_THROW(r.callStarter<void>("startHauntedDoor", m), lyrecast::MissingEntityError);
        EXPECT_THROW(r.callStarter<void>("startGrottoExitHaunting", m), lyrecast::MissingEntityError);
    };
    engine->loadScene("upslopewoods3");
}

}  // namespace
