// The second upslope wood: the wolf at the log bridge (first meeting, the
// wolf waiting, the return from the battle, the resumed tour) and the
// tree-trunk gourd puzzle with its loops, hints and help caption.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../upslopewoods1/WoodsRig.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/runtime/LyrecastMode.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/upslopewoods2/UpslopeWoods2.h"

namespace {

using lyrecast::kUpslopeWoods2Scene;
using woodsrig::Callbacks;

// Puts a test into the middle of the wolf's story by calling the callbacks of the dog, the
// woodcutter and the sword by hand, so that nobody has to walk there first. load() has to run
// before the accessors, which dereference whatever the manager finds for the loaded scene. wolf
// keeps the callbacks the starter gave back, and the slots named to load() show up in raised when
// the scene raises them.
struct Woods2 : woodsrig::Woods {
    Callbacks wolf;
    // The visit is set before loadScene because the starter is called from it during the load.
    // Clearing raised first makes the later counts cover this load alone.
    void load(const char* starter, std::initializer_list<const char*> slots) {
        raised.clear();
        visit = [this, starter, slots](lyrecast::QuestManager&) { wolf = callRecorded(starter, slots); };
        engine->loadScene(kUpslopeWoods2Scene);
        run(0.5);
    }
    lyrecast::TravellerDedaruva& woodcutter() { return *manager->get<lyrecast::TravellerDedaruva>("Dedaruva"); }
    lyrecast::TravellerWolf& theWolf() { return *manager->get<lyrecast::TravellerWolf>("Wolf"); }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    int walkerNode(const char* name) { return scene().getAs<zorv::Walker>(name).currentNode(); }
    // Reports an arrival without moving her: nothing here sets currentNode, so a test that needs
    // the field as well sets it itself.
    void woodcutterArrives(int n) { lyrecast::safeCall(woodcutter().onNode, n, 20); }
    void dogArrives(int n) {
        auto* dog = manager->get<lyrecast::TravellerDog>("Duvozidi");
        lyrecast::safeCall(dog->onNode, n, 2);
    }
    // The first meeting brought to the chase (stage 3).
    void toTheChase() {
        // Loads the scene afresh, so whatever a test did before this call belongs to an earlier
        // visit. The closing 8 s let the whole wolfTour play out, the same 2 + 6 s after which the
        // test below finds its thread gone.
        load("startWolfEncounter", {"onMoveToAmbush", "onBattle"});
        dogArrives(14);
        arrive(20);
        woodcutter().currentNode = 22;
        woodcutterArrives(22);
        run(8);
    }
};

// The wolf tour waits for the woodcutter at node 22, whoever comes first.
TEST_F(Woods2, TheWolfTourStartsWhenTheHeroStopsAndTheWoodcutterStandsAt22) {
    struct Case {
        const char* name;
        bool woodcutterFirst;
    };
    // The two cases reach the start by different roads. With the woodcutter first, only her
    // currentNode says 22 and the hero's arrival at 20 starts the tour. With the hero first, that
    // arrival finds the woodcutter at 5, and the tour waits for her onNode call.
    for (const Case c : {Case{"he is there first", true}, Case{"she is there first", false}}) {
        SCOPED_TRACE(c.name);
        load("startWolfEncounter", {"onMoveToAmbush", "onBattle"});
        dogArrives(14);
        if (c.woodcutterFirst) woodcutter().currentNode = 22;
        else woodcutter().currentNode = 5;
        arrive(20);
        EXPECT_FALSE(hero().userControl) << "the hero stops at 20";
        EXPECT_EQ(playing("wolfTour").empty(), !c.woodcutterFirst);
        if (!c.woodcutterFirst) {
            // The node passed to the callback is enough here; her currentNode was set to 5 above
            // and the test does not change it.
            woodcutterArrives(22);
            EXPECT_EQ(playing("wolfTour"), std::vector<std::string>{"lookAtWolf"});
        }
        // The ambush slot must have been raised and node 33 put into lock group 2 within these 2
        // s, while the tour is still playing.
        run(2);
        EXPECT_EQ(raised, std::vector<std::string>{"onMoveToAmbush"}) << "the point wolfWalk sends the wolf";
        EXPECT_EQ(lockGroup(33), 2);
        run(6);
        EXPECT_EQ(scene().cutscenes().thread("wolfTour"), nullptr) << "gone once lookAtRezuze has played out";
        EXPECT_TRUE(hero().userControl);
    }
}

TEST_F(Woods2, OnlyADrawOnTheBattleNodeInTheChaseLeadsIntoTheBattle) {
    load("startWolfEncounter", {"onMoveToAmbush", "onBattle"});
    hero().snapToNode(32);
    run(0.2);
    // Makes the two calls of a complete draw on the right node but at the wrong stage. The 3 s
    // wait gives a battle that started late the time to show.
    lyrecast::safeCall(sword().callback, true);  // before the chase
    lyrecast::safeCall(sword().onRezuzeReady);
    run(3);
    EXPECT_TRUE(playing("intoCombat").empty());
    // This reloads the scene, so the draw tried above cannot count towards the chase.
    toTheChase();
    // Node 31 is refused here although the waiting wolf accepts it in a later test: in the chase
    // the draw has to happen on 32.
    hero().snapToNode(31);
    run(0.2);
    lyrecast::safeCall(sword().callback, true);  // off node 32
    lyrecast::safeCall(sword().onRezuzeReady);
    EXPECT_TRUE(playing("intoCombat").empty());
    hero().snapToNode(32);
    run(0.2);
    // A draw has two steps, and the scene answers each of them. The callback with true starts the
    // unsheathing cutscene, and onRezuzeReady then starts intoCombat; the expectations between the
    // calls hold that order.
    lyrecast::safeCall(sword().callback, true);
    EXPECT_EQ(playing("unsheathThread"), std::vector<std::string>{"unsheathOut"});
    lyrecast::safeCall(sword().onRezuzeReady);
    EXPECT_EQ(playing("intoCombat"), std::vector<std::string>{"intoCombat"});
    // buttonsDisabled may be unset, which counts as not disabled, so it must hold true for this to
    // pass.
    EXPECT_TRUE(sword().buttonsDisabled.value_or(false));
    // onBattle comes during the cutscene and the scene change follows it: the slot is checked
    // after 1.5 s, the new scene's name 3 s later.
    run(1.5);
    EXPECT_EQ(raisedCount("onBattle"), 1);
    run(3);
    EXPECT_EQ(scene().name(), "combatwolfupslope");
}

TEST_F(Woods2, TheThreateningWolfGrowlsAtTheBridgeNodesAndIdlesElsewhere) {
    load("startAmbushWolfEncounter", {"onBattle"});
    run(1);
    ASSERT_NE(theWolf().threatenState(), nullptr);
    struct Case {
        int node;
        bool growl;
    };
    // Growling and quiet nodes alternate, so the wolf has to change its action at every arrival. A
    // wolf stuck in either action would fail at the next case.
    for (const Case c : {Case{62, true}, Case{20, false}, Case{31, true}, Case{14, false}, Case{32, true}, Case{3, false}}) {
        SCOPED_TRACE(c.node);
        arrive(c.node);
        const std::vector<std::string> anim = playing(("TW_anim" + std::string("wolf")).c_str());
        // An empty list has no front(), so the test stops here instead of reading one.
        ASSERT_FALSE(anim.empty());
        EXPECT_EQ(anim.front() == lyrecast::TravellerWolf::kGrowlAction, c.growl);
    }
}

TEST_F(Woods2, TheWaitingWolfFightsOnADrawAt31Or32Only) {
    struct Case {
        int node;
        bool opened;
        bool battle;
    };
    // Node 32 stands here twice. With opened false the sword still reports ready, but no battle
    // starts, which shows that onRezuzeReady alone is not enough. Node 20 shows the reverse, a
    // full draw in the wrong place.
    for (const Case c : {Case{31, true, true}, Case{32, true, true}, Case{20, true, false}, Case{32, false, false}}) {
        SCOPED_TRACE(c.node);
        load("startAmbushWolfEncounter", {"onBattle"});
        hero().snapToNode(c.node);
        run(0.2);
        lyrecast::safeCall(sword().callback, c.opened);
        lyrecast::safeCall(sword().onRezuzeReady);
        EXPECT_EQ(!playing("intoCombat").empty(), c.battle);
    }
}

// The return reads the battle's own outcome; the hearts count only without one.
TEST_F(Woods2, TheReturnFromTheBattleGoesByItsOutcome) {
    struct Case {
        std::optional<const char*> result;
        int hearts;
        bool survived;
    };
    // The pairs set the outcome against the hearts: "leave" with 0 hearts still counts as
    // survived, and "won" with 5 does not. In the last two cases no outcome is stored, so 0 hearts
    // means unconscious and 3 means she is up.
    for (const Case c : {Case{"leave", 0, true}, Case{"murdered", 5, true}, Case{"won", 5, false},
                         Case{std::nullopt, 0, false}, Case{std::nullopt, 3, true}}) {
        SCOPED_TRACE(std::string(c.result.value_or("none")) + " " + std::to_string(c.hearts));
        zorv::Value branch = engine->persistence().setScene("combatwolfupslope");
        // The persistence outlives the reload between cases, so a case without a result writes an
        // empty value over the one left by the case before.
        branch.set("battleResult", c.result ? zorv::Value(*c.result) : zorv::Value());
        // The hearts are set inside the visit, ahead of the starter, so that the starter already
        // sees them when it picks the way the return goes.
        visit = [this, c](lyrecast::QuestManager&) {
            hero().health->setHealth(c.hearts);
            wolf = callRecorded("startPostWolfEncounter", {"onResumeTour"});
        };
        raised.clear();
        engine->loadScene(kUpslopeWoods2Scene);
        frames(2);
        EXPECT_EQ(!playing("outOfCombat").empty(), c.survived);
        EXPECT_EQ(hero().unconscious, !c.survived);
        EXPECT_EQ(hero().currentNode, 32);
        run(2);
        if (c.survived) {
            EXPECT_TRUE(sword().drawn) << "drawn at once after the cutscene";
        }
        // The same wait serves both outcomes, about 16 s from the load in all, by which time the
        // woodcutter must stand at 36 and the dog at 35.
        run(14);
        EXPECT_EQ(walkerNode("DedAruva_fella"), 36) << "the companions walk on either way";
        EXPECT_EQ(walkerNode("TD_Dog"), 35);
    }
}

TEST_F(Woods2, TheTourResumesOnceAVisitAtNode35) {
    for (const char* starter : {"startPostWolfEncounter", "startResumableTour"}) {
        SCOPED_TRACE(starter);
        raised.clear();
        // startResumableTour is called without callbacks, so for it the count of onResumeTour
        // stays 0 and the woodcutter's state is what shows that the tour goes on.
        const bool withCallbacks = std::string(starter) == "startPostWolfEncounter";
        visit = [this, starter, withCallbacks](lyrecast::QuestManager&) {
            if (withCallbacks)
                wolf = callRecorded(starter, {"onResumeTour"});
            else
                call(starter);
        };
        engine->loadScene(kUpslopeWoods2Scene);
        run(0.5);
        arrive(35);
        // The second arrival at 35 in the same visit must not raise the slot again, hence the
        // expected count of 1.
        arrive(35);
        EXPECT_EQ(raisedCount("onResumeTour"), withCallbacks ? 1 : 0);
        EXPECT_EQ(woodcutter().getStateName().value_or(""), "Travel");
    }
}

// ------------------------------------------------------------ the trunks

struct Trunks : woodsrig::Woods {
    void SetUp() override {
        Woods::SetUp();
        visit = [this](lyrecast::QuestManager&) { call("startHidingGourd"); };
        // The unlock is written before the load, so the scene finds it when it is built.
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
        engine->loadScene(kUpslopeWoods2Scene);
        run(0.5);
    }
    void sing(bool on) { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(on); }
    void tapTrunk(int i) { lyrecast::safeCall(scene().get("treeTrunk" + std::to_string(i)).onClick); }
    // Gives one volume for each playing instance of the loop. Comparing with a list of one
    // therefore checks the loudness and also that the loop was not started twice; an empty list
    // means silence.
    std::vector<double> loopVolumes(int sound) {
        std::vector<double> out;
        for (int h : engine->audio().playingEvents("QOV/Lyrecast/LyrecastTreeSequence" + std::to_string(sound)))
            out.push_back(engine->audio().eventVolume(h));
        return out;
    }
};

TEST_F(Trunks, EachPairHumsAtSixTenthsThenFullAndAFailureStopsThemAll) {
    sing(true);
    tapTrunk(6);
    EXPECT_EQ(loopVolumes(1), std::vector<double>{0.6});
    EXPECT_EQ(sounds("QOV/Lyrecast/TreeSelected1"), 1);
    tapTrunk(8);
    EXPECT_EQ(loopVolumes(1), std::vector<double>{1.0});
    tapTrunk(5);
    EXPECT_EQ(loopVolumes(2), std::vector<double>{0.6});
    EXPECT_EQ(loopVolumes(1), std::vector<double>{1.0}) << "a finished pair keeps humming";
    // A finished pair's trunk is neither progress nor failure.
    tapTrunk(6);
    EXPECT_EQ(sounds("QOV/Lyrecast/TreeSelected1"), 2) << "the repeat plays nothing";
    EXPECT_EQ(loopVolumes(2), std::vector<double>{0.6});
    // Trunk 5 was waiting for its partner, so this tap breaks an open pair. The finished pair
    // falls silent too, not just the open one.
    tapTrunk(1);  // not 5's partner: the puzzle fails
    EXPECT_TRUE(loopVolumes(1).empty());
    EXPECT_TRUE(loopVolumes(2).empty());
    tapTrunk(1);
    EXPECT_EQ(loopVolumes(4), std::vector<double>{0.6}) << "a new loop for the next first tap";
}

TEST_F(Trunks, TheFourthPairBringsTheGourdOut) {
    sing(true);
    // The taps come in twos, 2-4, 1-3, 5-7 and 6-8, so no tap breaks an open pair and the last one
    // completes the fourth.
    for (int t : {2, 4, 1, 3, 5, 7, 6, 8}) tapTrunk(t);
    EXPECT_EQ(playing("gourdAppear"), std::vector<std::string>{"gourdAppear"});
    // Song mode is held on while the gourd appears and can be left again once the 1.5 + 3 s below
    // have passed.
    EXPECT_FALSE(hero().canStopLyrecastMode);
    run(1.5);
    EXPECT_TRUE(loopVolumes(1).empty()) << "the loops stop at stopPuzzle";
    run(3);
    EXPECT_TRUE(hero().canStopLyrecastMode);
    EXPECT_DOUBLE_EQ(hero().preLyrecastMusicVolume, 0.05);
}

TEST_F(Trunks, TheHelpCaptionComesInAfterFiveSecondsOfSongMode) {
    sing(true);
    run(4);
    sing(false);  // left within 5 s: no caption comes
    // 4 + 1.2 s makes 5.2 s since song mode began, so a timer that had outlived the mode would
    // have shown the caption by now.
    run(1.2);
    EXPECT_EQ(playing("cameraMoveText"), std::vector<std::string>{});
    sing(true);
    run(5.2);
    EXPECT_EQ(playing("cameraMoveText"), std::vector<std::string>{"cameraTextIn"});
    lyrecast::safeCall(camera().onCameraMoveMode);
    EXPECT_EQ(playing("cameraMoveText"), std::vector<std::string>{"cameraTextOut"});
    // The caption has to finish fading out before the next drag, or cameraTextOut would still be
    // listed as playing.
    run(1);
    lyrecast::safeCall(camera().onCameraMoveMode);
    EXPECT_EQ(playing("cameraMoveText"), std::vector<std::string>{}) << "dragging while hidden changes nothing";
}

TEST_F(Trunks, TheTreeHintIsAddedAtNode16AndWhenSongModeEndsUntilThePuzzleIsDone) {
    // Walks the logbook's entries from 1, as the table counts them, up to and including its size.
    const auto hinted = [this] {
        const zorv::Value entries = lyrecast::getLogbook(*engine).get("ARCHETYPE").get("entries");
        for (std::size_t i = 1; i <= entries.asTable().list.size(); ++i)
            if (entries.get(i) == zorv::Value("ARCHETYPE_TREEHINT")) return true;
        return false;
    };
    struct Case {
        const char* name;
        bool solved;
        bool viaNode;
        bool hint;
    };
    for (const Case c : {Case{"node 16", false, true, true}, Case{"song mode ends", false, false, true},
                         Case{"node 16, solved", true, true, false}, Case{"song mode ends, solved", true, false, false}}) {
        SCOPED_TRACE(c.name);
        // The logbook is kept across loads. Without this reset the hint added by the first case
        // would still be there and the check before the action would stop the test.
        engine->persistence().common().set(lyrecast::kLogbookKey, zorv::Value());
        engine->loadScene(kUpslopeWoods2Scene);
        run(0.5);
        ASSERT_FALSE(hinted());
        sing(true);
        if (c.solved)
            for (int t : {2, 4, 1, 3, 5, 7, 6, 8}) tapTrunk(t);
        // The two triggers are kept apart: at node 16 song mode is still on when the hint is
        // checked, and in the other cases the hero is not sent to 16.
        if (c.viaNode)
            arrive(16);
        else
            sing(false);
        EXPECT_EQ(hinted(), c.hint);
    }
}

}  // namespace
