// The megatome return's companions over scenes of their real names: the
// escort of the middle woods, the wall door of the first wood, the stalking
// wolves, the closing of the stone head's mouth and the end at the cabin.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravelCamera.h"
#include "game/quests/StarterTable.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/FamilyRig.h"
#include "game/story/StoryRig.h"

namespace {

using familytest::FamilyRig;
using lyrecast::QuestManager;
using lyrecast::Runtime;
using lyrecast::TravellerDedaruva;
using lyrecast::TravellerDog;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// Starts the companions of the return walk at quest time and follows them by their current nodes,
// their states, the node locks and the log. startWith wraps a test's own calls in the quest hook
// and loads the scene; a test that wants the callbacks hands the starter's result to keep, which
// makes each slot append its name to `raised`. Walks take simulated time, so positions are read
// after a run. `raised` is not cleared by a load.
struct Escort : FamilyRig {
    CB callbacks;
    std::vector<std::string> raised;

    // Loads the scene; the quest-time calls are the routine's.
    void startWith(const std::string& scene, std::function<void(Runtime&, QuestManager&)> calls) {
        onQuests = [this, calls](Runtime& r, QuestManager& m) {
            r.engine().audio().stopMusic();
            calls(r, m);
        };
        engine->loadScene(scene);
    }
    // Keeps a starter's result and counts the slots it raises.
    void keep(CB cb) {
        callbacks = std::move(cb);
        // Reads the member because `cb` has been moved from and is null by now.
        for (const std::string& slot : callbacks->names())
            callbacks->set(slot, lyrecast::CallbackRoutine([this, slot](const lyrecast::CallbackArgs&) {
                               raised.push_back(slot);
                           }));
    }
    TravellerDedaruva& woodcutter() { return *manager->get<TravellerDedaruva>("Dedaruva"); }
    // Lenient lookup: null when no dog is registered, which the tests of the missing woodcutter
    // and of the stone head check.
    TravellerDog* dog() { return manager->get<TravellerDog>("Duvozidi", true); }
    zorv::Walker& walker(const char* name) { return scene().getAs<zorv::Walker>(name); }
    int lockOf(int node) { return scene().splineMap().lockGroup(node); }
    void tapScreen(const char* entity) {
        // The point is worked out once, so press and release land on the same spot, with a frame
        // between them to let the input see the two separately.
        const zorv::Vector3 at = lyrecast::storytest::screenPointOf(*engine, scene().get(entity));
        engine->input().press(0, at);
        frames(1);
        engine->input().release(0, at);
        frames(1);
    }
};

TEST_F(Escort, TheMiddleWoodsLeadTheHeroDownPairByPair) {
    struct Case {
        const char* scene;
        int woodcutterWalk, dogWalk;
        int heroNode, woodcutterNext, dogNext;  // the first pair of each guide
    };
    for (const Case& c : {Case{"upslopewoods2", 56, 55, 57, 36, 35}, Case{"upslopewoods3", 30, 29, 31, 14, 13}}) {
        SCOPED_TRACE(c.scene);
        startWith(c.scene, [](Runtime& r, QuestManager& m) {
            // The woodcutter goes first: the dog's starter throws without him.
            r.callStarter<void>("startMegatomeDedaruva", m);
            r.callStarter<void>("startMegatomeDuvozidi", m);
        });
        EXPECT_TRUE(woodcutter().selectableWhenStopped);
        run(4);
        EXPECT_EQ(woodcutter().currentNode, c.woodcutterWalk);
        EXPECT_EQ(dog()->currentNode, c.dogWalk);
        // Node 56 in the second wood and 30 in the third must leave the guides standing. The next
        // node up moves them: in the second wood, 57 sends the woodcutter from 56 to 36 and the
        // dog from 55 to 35.
        arrive(c.heroNode - 1);  // not a pair's node
        run(0.5);
        EXPECT_EQ(woodcutter().currentNode, c.woodcutterWalk);
        arrive(c.heroNode);
        run(6);
        EXPECT_EQ(woodcutter().currentNode, c.woodcutterNext);
        EXPECT_EQ(dog()->currentNode, c.dogNext);
    }
}

TEST_F(Escort, TheDogWaitsForTheWoodcutter) {
    for (const char* scene : {"upslopewoods1", "upslopewoods2", "upslopewoods3"}) {
        SCOPED_TRACE(scene);
        startWith(scene, [](Runtime& r, QuestManager& m) {
            EXPECT_THROW(r.callStarter<void>("startMegatomeDuvozidi", m), lyrecast::MissingEntityError);
        });
        // The failed starter must not leave a half-made dog registered.
        EXPECT_EQ(dog(), nullptr);
    }
}

TEST_F(Escort, InTheThirdWoodTheWolfStalksAtTheFirstArrivalAt31) {
    struct Case {
        const char* scene;
        bool wolf;
    };
    for (const Case& c : {Case{"upslopewoods2", false}, Case{"upslopewoods3", true}}) {
        SCOPED_TRACE(c.scene);
        startWith(c.scene, [](Runtime& r, QuestManager& m) { r.callStarter<void>("startMegatomeDedaruva", m); });
        // The second wood has a wolf too, but there the arrival at 31 must leave it at whatever
        // node it held.
        const int before = walker("wolf").currentNode();
        arrive(31);
        run(3);
        EXPECT_EQ(walker("wolf").currentNode(), c.wolf ? 65 : before);
        if (!c.wolf) continue;
        // Takes the wolf off 65 first. If it stayed there, a second stalking would end on the same
        // node and go unnoticed.
        walker("wolf").moveToNode(70);
        run(3);
        arrive(31);  // once per visit
        run(3);
        EXPECT_EQ(walker("wolf").currentNode(), 70);
    }
}

TEST_F(Escort, TheWallDoorClosesBehindTheHeroOnlyWhileTheWoodcutterHoldsIt) {
    struct Case {
        int stage;
        bool closes;  // at her arrival at 12 right after the start
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.stage);
        // Names from the earlier stage would otherwise be compared with this one's.
        raised.clear();
        startWith("upslopewoods1", [this, c](Runtime& r, QuestManager& m) {
            keep(r.callStarter<CB>("startMegatomeDedaruva", m, c.stage));
        });
        EXPECT_EQ(woodcutter().getStateName(), c.stage == 2 ? "Door" : "Travel");
        EXPECT_EQ(lockOf(14), 0);
        // At stage 2 the woodcutter stands in "Door", and this arrival puts node 14 into lock
        // group 2 and raises onDoorClosed. At stage 1 he is in "Travel" and the lock stays 0.
        arrive(12);
        run(6);
        EXPECT_EQ(lockOf(14), c.closes ? 2 : 0);
        EXPECT_EQ(raised, c.closes ? std::vector<std::string>{"onDoorClosed"} : std::vector<std::string>{});
        if (!c.closes) continue;
        // Once the door is shut he walks on to 10 and can be selected there.
        run(4);
        EXPECT_EQ(woodcutter().currentNode, 10);
        EXPECT_TRUE(woodcutter().selectableWhenStopped);
    }
}

TEST_F(Escort, TheFirstOpeningOfTheWallDoorSendsBothOnAndTheSecondChangesNothing) {
    startWith("upslopewoods1", [this](Runtime& r, QuestManager& m) {
        keep(r.callStarter<CB>("startMegatomeDedaruva", m, 1));
        r.callStarter<void>("startMegatomeDuvozidi", m);
    });
    // Raises the slot directly in place of opening the door by hand; the dog then walks to 9.
    lyrecast::safeCall(woodcutter().onOpenedDoor);
    run(3);
    EXPECT_EQ(dog()->currentNode, 9);
    dog()->setStateWithName("TravelState", {zorv::Value::table()});
    // Moves the dog away through its walker, whose node currentNode reports. Had the second
    // opening sent it on again, it would be back at 9 instead of 20.
    walker("TD_Dog").moveToNode(20);
    run(3);
    lyrecast::safeCall(woodcutter().onOpenedDoor);
    run(3);
    EXPECT_EQ(dog()->currentNode, 20);
}

TEST_F(Escort, TheStalkerWolfShowsOnceAndGivesTheSceneBack) {
    startWith("upslopewoods1", [this](Runtime& r, QuestManager& m) { keep(r.callStarter<CB>("startStalkerWolf", m)); });
    arrive(12);
    EXPECT_EQ(raised, std::vector<std::string>{"onStalkerWolf"});
    EXPECT_FALSE(hero->userControl);
    // Only what follows the arrival counts: within 4 seconds control returns, the wolf reaches 25
    // and songState 3 is the single music line.
    mark();
    run(4);
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(since("music"), std::vector<std::string>{"param songState 3"});
    EXPECT_EQ(walker("wolf").currentNode(), 25);
    arrive(12);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_TRUE(hero->userControl);
}

TEST_F(Escort, TheStoneHeadClosesItsMouthAndTheWalkDownFollowsTheStory) {
    startWith("upslopewoods4", [this](Runtime& r, QuestManager& m) { keep(r.callStarter<CB>("startMegatomeDedaruva", m)); });
    EXPECT_EQ(woodcutter().currentNode, 14);
    EXPECT_EQ(dog(), nullptr);  // not registered
    EXPECT_EQ(walker("TD_Dog").currentNode(), 38);
    // Nodes 34 and 4 matter later in the walk down, so reaching them early must neither move the
    // woodcutter nor use them up.
    arrive(34);  // before the story: nothing
    arrive(4);
    run(1);
    EXPECT_EQ(woodcutter().currentNode, 14);

    arrive(15);
    // Control is taken and node 17 locked in the arrival itself, before any time runs.
    EXPECT_FALSE(hero->userControl);
    EXPECT_EQ(lockOf(17), 2);
    run(2.5);
    EXPECT_DOUBLE_EQ(scene().get("upslopewoods3HeadMouthClosed").getAlpha(), 1.0);
    EXPECT_EQ(walker("wolf").currentNode(), 45);  // in from 44
    // The story has to start between 2.5 and 4.5 seconds after the arrival at 15, after the mouth
    // has closed.
    mark();
    run(2);
    const auto told = since("log");
    EXPECT_NE(std::find(told.begin(), told.end(), "Starting story: DEDARUVA_DOWNSLOPE"), told.end());
    EXPECT_EQ(walker("TD_Dog").currentNode(), 38);
    // onDedaruvaExit belongs to the end of the story, which the tap on ST_more below brings about.
    EXPECT_TRUE(raised.empty());

    run(3);
    mark();
    tapScreen("ST_more");
    run(3);
    EXPECT_EQ(raised, std::vector<std::string>{"onDedaruvaExit"});
    const auto music = since("music");
    EXPECT_NE(std::find(music.begin(), music.end(), "begin Downslope"), music.end());
    EXPECT_EQ(manager->getCamera()->zoomLevel(), 1);
    run(4);
    EXPECT_EQ(woodcutter().currentNode, 10);
    EXPECT_EQ(walker("TD_Dog").currentNode(), 9);
    arrive(4);  // stage 2 waits for 34
    // Sends the woodcutter on from 10 to 0; after that, the arrival at 4 sets songState 1.
    arrive(34);
    run(4);
    EXPECT_EQ(woodcutter().currentNode, 0);
    mark();
    arrive(4);
    EXPECT_EQ(since("music"), std::vector<std::string>{"param songState 1"});
}

TEST_F(Escort, AtTheCabinTheWoodcutterTalksAndLeavesForTheEstate) {
    startWith("cabin", [](Runtime& r, QuestManager& m) {
        lyrecast::DialogStarterSetup sign;
        sign.dialogId = "SIGN_WALL";
        sign.hero = m.getRezuze();
        auto signStarter = r.setupObject<lyrecast::DialogStarter>(lyrecast::DialogStarter::kPackage, sign);
        // The cabin's starter needs the sign under "CabinSign", so the test builds one and
        // registers it only after this check. Once started, the lesson of the sign is over: its
        // starter is switched off.
        EXPECT_THROW(r.callStarter<void>("startMegatomeDedaruva", m), lyrecast::MissingEntityError);
        m.set("CabinSign", signStarter);
        r.callStarter<void>("startMegatomeDedaruva", m);
        r.callStarter<void>("startMegatomeDuvozidi", m);
        EXPECT_FALSE(signStarter->active);
    });
    run(4);
    EXPECT_EQ(woodcutter().currentNode, 13);
    EXPECT_EQ(woodcutter().getStateName(), "standingTalk");
    EXPECT_EQ(dog()->getStateName(), "Sit");
    mark();
    lyrecast::safeCall(woodcutter().onStoryStart);
    EXPECT_EQ(since("music"), std::vector<std::string>{"begin CabinSad"});
    arrive(50);
    // He does not leave at once: 0.9 seconds after the arrival at 50 he still stands talking, and
    // 3 seconds later he is at 14.
    run(0.9);
    EXPECT_EQ(woodcutter().getStateName(), "standingTalk");
    run(3);
    EXPECT_EQ(woodcutter().currentNode, 14);
}

}  // namespace
