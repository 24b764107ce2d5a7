// Seats, the unconscious hero, drowning and the defeat routing on the seat
// fixture and the route scenes of the rest rig.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "HeroDoubles.h"
#include "RestRig.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "engine/Walker.h"
#include "game/hero/RezuzeDrowner.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/SitNode.h"
#include "game/hero/UnconsciousController.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"

using namespace lyrecast;
using herotest::Journal;

namespace {

// makeSeat() has to follow load(), because the hooks go on the hero that the scene's start makes
// as well as on the seat. The journal collects the reports of both, so their order across the two
// objects can be checked.
struct SeatTest : herotest::RestRig {
    Journal journal;
    SitNode* seat = nullptr;  // the scene's object: it goes with the scene

    void makeSeat(double interval, bool canSleep) {
        seat = rt->setupObject<SitNode>(SitNode::kPackage, hero, std::string("SW"), node("bench"), interval, canSleep).get();
        // The name is captured by copy: each pair is a copy that ends with its turn of the loop,
        // while the hooks are called much later.
        for (auto [slot, name] : std::vector<std::pair<zorv::Slot<void()>*, std::string>>{
                 {&seat->onSit, "onSit"}, {&seat->onSat, "onSat"}, {&seat->onStand, "onStand"},
                 {&seat->onStood, "onStood"}, {&hero->onSleep, "onSleep"}, {&hero->onWake, "onWake"}}) {
            *slot = hookFunction(*slot, zorv::Fn<void()>([this, name] { journal.add(name); }));
        }
    }
    // A request is not yet a walk: a seated or unconscious hero holds it back until she is up, and
    // one still going down to sit drops it. Tests therefore look at isMoving() or destinationNode
    // afterwards.
    void walkTo(int n) { hero->doAutowalkToNode(n, hero->interestLine.get()); }
};

}  // namespace

TEST_F(SeatTest, WalkedToTheSeatSheSitsDownAndHealsAHeartEveryIntervalUpToFull) {
    load();
    makeSeat(3, false);
    hero->health->setHealth(2);
    walkTo(node("bench"));
    run(1.0);  // 300 units at 300 per second
    ASSERT_EQ(hero->currentNode, node("bench"));
    ASSERT_NE(seat->controller(), nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onSit"}));
    EXPECT_TRUE(hero->sitting);
    EXPECT_TRUE(hero->disableLyrecast);
    // onSit is reported on arrival, onSat when the sit-down is over, which falls within these 1.2
    // seconds. The clock then stands at about 2.2 s.
    run(1.2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onSit", "onSat"}));
    EXPECT_EQ(seat->controller()->sitState, SitNode_IdleController::kSeated);
    // The heal timer started with the sit-down (at about 1 s): its ticks heal
    // one heart each, the later ones find her at full health.
    const std::vector<std::pair<double, int>> expected = {{2.0, 3}, {3.0, 4}, {3.0, 5}, {3.0, 5}};
    // The checks fall at about 4.2, 7.2, 10.2 and 13.2 s, each just after a tick at about 4, 7, 10
    // and 13 s. Health goes from 2 to 3, 4 and 5, and the fourth tick leaves it at 5.
    for (auto [wait, health] : expected) {
        run(wait);
        EXPECT_EQ(hero->health->health, health);
    }
}

TEST_F(SeatTest, ASleepingHeroAskedToWalkWakesStandsUpAndThenWalks) {
    load();
    makeSeat(10, true);
    walkTo(node("bench"));
    // This covers the walk of about 1 s, the sit-down and the wait that ends in sleep. The
    // interval of 10 s keeps healing out of the way.
    run(3.5);
    ASSERT_TRUE(seat->controller()->sleeping);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onSit", "onSat", "onSleep"}));
    journal.lines.clear();

    walkTo(node("far"));
    // Both reports come from inside the walk request, before another frame runs, and onStand comes
    // ahead of onWake although she has to wake before she can stand up.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onStand", "onWake"}));
    EXPECT_FALSE(hero->getEntity().isMoving());
    run(1.0);  // the wake animation (0.8 s) and part of the stand-up
    EXPECT_FALSE(hero->getEntity().isMoving());
    EXPECT_TRUE(hero->sitting);
    run(0.8);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onStand", "onWake", "onStood"}));
    EXPECT_FALSE(hero->sitting);
    // The test makes no second request: the destination given while she slept was kept, and the
    // walk starts by itself after onStood.
    EXPECT_TRUE(hero->getEntity().isMoving());
    run(1.0);
    // Leaving the seat's node gave her the default idle back.
    EXPECT_EQ(seat->controller(), nullptr);
    EXPECT_EQ(hero->idles, nullptr);
    EXPECT_FALSE(hero->disableLyrecast);
    run(2);
    EXPECT_EQ(hero->currentNode, node("far"));
}

TEST_F(SeatTest, AWalkDuringTheSitDownIsLostOneDuringTheStandUpRunsOnceSheIsUp) {
    load();
    makeSeat(10, false);
    walkTo(node("bench"));
    run(1.0);
    ASSERT_EQ(seat->controller()->sitState, SitNode_IdleController::kGoingDown);
    // She is still going down, so this request is dropped and not kept for later. After another
    // 1.5 s she is seated on the bench and standing still.
    walkTo(node("far"));
    run(1.5);
    EXPECT_EQ(hero->currentNode, node("bench"));
    EXPECT_FALSE(hero->getEntity().isMoving());
    EXPECT_EQ(seat->controller()->sitState, SitNode_IdleController::kSeated);

    // From the seated state the same request is kept and starts the stand-up. That takes longer
    // than 0.3 s, so the next request arrives in the middle of it, and less than the 0.9 s run in
    // total.
    walkTo(node("far"));
    run(0.3);
    walkTo(node("entry"));  // the latest request while she stands up wins
    run(0.6);
    EXPECT_TRUE(hero->getEntity().isMoving());
    EXPECT_EQ(hero->destinationNode, node("entry"));
}

TEST_F(SeatTest, AForcedSitIsAsleepAtOnceAndDoesNotHeal) {
    load();
    makeSeat(1, false);
    hero->health->setHealth(2);
    // The hero goes from the entry node to the bench without a walk, and neither onSit nor onSat
    // is reported. She sleeps even though the seat was made with canSleep false.
    seat->forceSit();
    EXPECT_EQ(hero->currentNode, node("bench"));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onSleep"}));
    EXPECT_TRUE(hero->sitting);
    ASSERT_NE(seat->controller(), nullptr);
    EXPECT_TRUE(seat->controller()->sleeping);
    EXPECT_FALSE(seat->controller()->healTimerRunning());
    EXPECT_EQ(hero->getEntity().getAnimation(), "heal_sittingIdleWsleep");
    // At an interval of 1 s a running timer would have ticked about five times here and brought
    // her from 2 hearts to 5, so a steady 2 shows that it stands still.
    run(5);
    EXPECT_EQ(hero->health->health, 2);
    // stand() wakes her and stands her up without a walk.
    seat->stand();
    run(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onSleep", "onStand", "onWake", "onStood"}));
    EXPECT_FALSE(hero->sitting);
}

TEST_F(SeatTest, AWalkPassingThroughTheSeatLeavesHerNotSitting) {
    load();
    makeSeat(10, false);
    walkTo(node("far"));
    run(1.6);  // the bench is passed at about 1 s
    // The seat reports onSit although the walk goes on past it, so code hooked there cannot count
    // on her staying. What the sit-down set, the sitting and disableLyrecast flags, has to be
    // undone when she leaves the node.
    EXPECT_EQ(journal.count("onSit"), 1);
    run(2);
    EXPECT_EQ(hero->currentNode, node("far"));
    EXPECT_EQ(seat->controller(), nullptr);
    EXPECT_FALSE(hero->sitting);
    EXPECT_FALSE(hero->disableLyrecast);
}

TEST_F(SeatTest, ADoubleTapNearTheSeatPointsTheLineAtItAndWalksThere) {
    load();
    makeSeat(10, false);
    seat->lineSettings = SitNode::LineSettings{1.5, {0, 10, 0}, 0.3, std::nullopt};
    zorv::InputDriver& in = engine->input();
    // The input driver takes screen positions, so a point 12 units beside the seat is converted
    // first. It tests a tap near the seat, not one right on it.
    const zorv::Vector3 near = in.worldToScreen(seat->getPosition() + zorv::Vector3{12, 0, 0});
    // Press and release each get a frame of their own, so that two separate taps are seen. At 10
    // frames per second the whole double tap takes 0.4 s.
    for (int i = 0; i < 2; ++i) {
        in.press(0, near);
        engine->frame();
        in.release(0, near);
        engine->frame();
    }
    // The walk has been asked for by the end of the second tap, before any more time is run.
    EXPECT_EQ(hero->destinationNode, node("bench"));
    run(2);
    EXPECT_EQ(hero->currentNode, node("bench"));
    EXPECT_EQ(journal.count("onSit"), 1);
}

// The line's select sound: the one the settings give, or the default
// selection sound when they give none, as every other interactable plays.
TEST_F(SeatTest, TheLineToTheSeatPlaysItsSoundOrTheDefaultSelection) {
    struct Case {
        std::optional<std::string> sound;
        std::string heard;
    };
    for (const Case& c : {Case{std::nullopt, "QOV/other/input/SelectEntity"}, Case{"QOV/UI/bench", "QOV/UI/bench"}}) {
        SCOPED_TRACE(c.heard);
        load();
        // The load of this round replaced the scene that owned the previous seat, so both the seat
        // and its line settings are made anew.
        makeSeat(10, false);
        seat->lineSettings = SitNode::LineSettings{1.5, {0, 10, 0}, 0.3, c.sound};
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 near = in.worldToScreen(seat->getPosition() + zorv::Vector3{12, 0, 0});
        // Counts the log lines that start a given sound. The space after the name keeps a longer
        // event name with the same beginning from being counted.
        const auto plays = [this, &c] {
            const auto texts = engine->log().texts("sound");
            return std::count_if(texts.begin(), texts.end(),
                                 [&c](const std::string& t) { return t.rfind("play " + c.heard + " ", 0) == 0; });
        };
        // The log can already hold such lines, so the test compares counts from before and after.
        // The double tap must add exactly one, not one for each tap.
        const auto before = plays();
        for (int i = 0; i < 2; ++i) {
            in.press(0, near);
            engine->frame();
            in.release(0, near);
            engine->frame();
        }
        EXPECT_EQ(plays(), before + 1);
    }
}

TEST_F(SeatTest, ASeatOnAnUnknownNodeOrWithoutAnIntervalIsRefused) {
    load();
    // The first call leaves the interval at its default, so the node must be what is refused. The
    // second names a real node, so it must be the interval of 0.
    EXPECT_THROW(SitNode(*rt, *hero, "W", 99), zorv::GameError);
    EXPECT_THROW(SitNode(*rt, *hero, "W", node("bench"), 0), zorv::GameError);
}

// ------------------------------------------------------------ unconscious

TEST_F(SeatTest, TheUnconsciousHeroWakesOnceOnAWalkRequestGainsAHeartAndThenWalks) {
    load();
    hero->health->setHealth(1);
    Unconscious_Idle* idle = rt->loadObject<Unconscious_Idle>(UnconsciousController::kPackage, hero).get();
    idle->onGetUp = hookFunction(idle->onGetUp, zorv::Fn<void()>([this] { journal.add("onGetUp"); }));
    idle->onGotUp = hookFunction(idle->onGotUp, zorv::Fn<void()>([this] { journal.add("onGotUp"); }));
    // Loading the object is enough to put her in this state: no start is called, and her idles
    // already point at it.
    EXPECT_TRUE(hero->unconscious);
    EXPECT_TRUE(hero->disableLyrecast);
    EXPECT_EQ(hero->idles.get(), idle);

    walkTo(node("far"));
    // The get-up begins inside the walk request: onGetUp is reported and the heart is added, 1 to
    // 2, before a frame has run.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onGetUp"}));
    EXPECT_EQ(hero->health->health, 2);
    EXPECT_FALSE(hero->health->hideStarsAfterHeal);
    walkTo(node("bench"));  // a second request only replaces the walk carried out
    // A click is another way to ask her to get up. With the get-up already under way it adds
    // neither a report nor a heart, which the journal and the health of 2 confirm at the end.
    idle->onClick();
    run(1.0);
    EXPECT_TRUE(hero->unconscious);
    EXPECT_FALSE(hero->getEntity().isMoving());
    // The get-up takes between 1.0 and 1.6 s. Once it is over the flags are cleared, her own idle
    // is dropped and the walk that was held back begins.
    run(0.6);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"onGetUp", "onGotUp"}));
    EXPECT_FALSE(hero->unconscious);
    EXPECT_FALSE(hero->disableLyrecast);
    EXPECT_EQ(hero->idles, nullptr);
    EXPECT_EQ(hero->health->health, 2);
    EXPECT_EQ(hero->destinationNode, node("bench"));
}

// --------------------------------------------------------------- drowning

TEST_F(SeatTest, DrowningSendsHerToTheCabinOnceEvenWhenAskedTwice) {
    std::vector<std::string> started;
    // Set before the load, so that the first scene is recorded too. The list later proves that the
    // cabin was entered once.
    onStart = [&](Runtime& r, TravellerRezuze&) { started.push_back(r.scene().name()); };
    load("upslopewoods1");
    // Plain pointers: the objects go with the scene at the switch.
    QuestManager* quests = rt->keep(std::make_shared<QuestManager>(*rt)).get();
    RezuzeDrowner* drowner = rt->loadObject<RezuzeDrowner>(RezuzeDrowner::kPackage, hero, quests).get();
    // Both settings are moved away from what drown() needs, so the checks below show that it sets
    // them itself: time scale 1 and auto-save on.
    engine->time().setTimeScale(0.5);
    engine->persistence().setAutoSave(false);

    drowner->drown();  // not started: nothing
    EXPECT_FALSE(drowner->drowning());
    drowner->start();
    drowner->drown();
    EXPECT_TRUE(drowner->drowning());
    EXPECT_FALSE(hero->isActive);
    EXPECT_TRUE(engine->persistence().autoSave());
    EXPECT_DOUBLE_EQ(engine->time().getTimeScale(), 1);
    EXPECT_EQ(hero->getEntity().getAnimation(), "mf_state_twinkletoesW");
    EXPECT_EQ(engine->audio().playingEvents(RezuzeDrowner::kClaimedSound).size(), 1u);
    run(2);
    drowner->drown();  // under way: the wait is not pushed back
    // Together with the 2 s before, this makes 3.1 s since the first drown(), but just 1.1 s since
    // the repeated one.
    run(1.1);
    const zorv::Value record =
        engine->persistence().common().get(kQuestDataKey).get(RezuzeDrowner::kQuest);
    EXPECT_EQ(record.get(RezuzeDrowner::kQuestField), zorv::Value(false));
    ASSERT_TRUE(runUntilScene("estate"));
    EXPECT_EQ(started, (std::vector<std::string>{"upslopewoods1", "estate"}));
    // This is the value a capture in upslopewoods1 also leaves, so the cabin treats both arrivals
    // alike.
    EXPECT_EQ(engine->persistence().common().get(RezuzeKiller::kCabinStateKey), zorv::Value(2));
}

// ---------------------------------------------------------- defeat routing

namespace {

// Capture, battle and cabin are separate scenes, each with its own RezuzeKiller, so the saved keys
// are what carries the route from one to the next. The tests read them through saved(), which
// gives nil for an absent key.
struct DefeatTest : herotest::RestRig {
    RezuzeKiller killer() { return RezuzeKiller(*rt); }
    zorv::Value saved(const char* key) { return engine->persistence().common().get(key); }
};

}  // namespace

TEST_F(DefeatTest, ACaptureSetsTheCabinStateByTheSceneSheWasCaughtIn) {
    struct Case {
        std::string scene;
        zorv::Value state;
    };
    const std::vector<Case> cases = {{"mountaintop", 1}, {"upslopewoods1", 2}, {"lowridgelineback", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Saved keys outlive a scene load. Without the reset the 1 left by the mountaintop would
        // still be there when the next case expects 0 before its capture.
        engine->persistence().reset();
        load(c.scene);
        auto k = rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
        EXPECT_EQ(saved(RezuzeKiller::kCabinStateKey), zorv::Value(0));
        k->fadeToSkeleton(node("bench"));
        EXPECT_EQ(saved(RezuzeKiller::kCabinStateKey), c.state);
        EXPECT_EQ(saved(RezuzeKiller::kAdventureSceneKey), zorv::Value(c.scene));
        EXPECT_EQ(saved(RezuzeKiller::kNodeKey), zorv::Value(node("bench")));
        ASSERT_TRUE(runUntilScene("bonesoldierbattle1"));
        EXPECT_EQ(saved(kTransitionColourKey), zorv::Value("Black"));
    }
}

TEST_F(DefeatTest, TheRouteThroughTheBattleAndBackReadsTheKeysInEachScene) {
    load("mountaintop");
    rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->fadeToSkeleton(node("far"));
    ASSERT_TRUE(runUntilScene("bonesoldierbattle1"));

    // Won: back to the scene she was caught in, on her node.
    auto inBattle = rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
    EXPECT_TRUE(inBattle->shouldFadeToCabin());
    inBattle->fadeToAdventure();
    ASSERT_TRUE(runUntilScene("mountaintop"));
    auto back = rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
    EXPECT_EQ(back->getRezuzeAdventureNode(), node("far"));
    EXPECT_TRUE(back->shouldWakeUp());
    // The keys are removed, not set back to 0, so afterwards the remembered node is an empty
    // optional and not some node number.
    back->reset();
    for (const char* key : {RezuzeKiller::kCabinStateKey, RezuzeKiller::kAdventureSceneKey, RezuzeKiller::kNodeKey})
        EXPECT_TRUE(saved(key).isNil()) << key;
    EXPECT_FALSE(back->getRezuzeAdventureNode().has_value());

    // Caught again without the sword, in a plain scene: the cabin, unconscious.
    load("upslopewoods1");
    rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->fadeToCabin();
    ASSERT_TRUE(runUntilScene("estate"));
    auto cabin = rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
    // A capture on the mountaintop let her wake up on her return; this defeat in upslopewoods1
    // makes the other answer true, and the two do not hold together.
    EXPECT_TRUE(cabin->shouldUnconscious());
    EXPECT_FALSE(cabin->shouldWakeUp());
}

TEST_F(DefeatTest, ABattleLostAfterACaptureOnTheLowRidgeReturnsThereInsteadOfTheCabin) {
    load("upslopewoods1");
    rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->fadeToSkeleton(node("entry"));
    ASSERT_TRUE(runUntilScene("bonesoldierbattle1"));
    // The scene is loaded directly, without returning from the battle first, so the keys of the
    // first capture are still in place for the second.
    load("lowridgelineback");
    rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->fadeToSkeleton(node("bench"));
    // The update looked at the earlier capture's scene, then the low ridge was remembered.
    EXPECT_EQ(saved(RezuzeKiller::kCabinStateKey), zorv::Value(2));
    ASSERT_TRUE(runUntilScene("bonesoldierbattle1"));
    auto battle = rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
    EXPECT_FALSE(battle->shouldFadeToCabin());
    battle->fadeToCabin();  // the cabin state is not touched from the battle
    EXPECT_EQ(saved(RezuzeKiller::kCabinStateKey), zorv::Value(2));
    // Both fades are asked for without a frame between them, and the route still ends on the low
    // ridge.
    battle->fadeToAdventure();
    ASSERT_TRUE(runUntilScene("lowridgelineback"));
}

// A battle opened by name has no capture to go back to: a won battle goes
// where a lost one does, and says why.
TEST_F(DefeatTest, AWonBattleWithNothingRememberedGoesToTheCabin) {
    load("bonesoldierbattle1");
    rt->setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->fadeToAdventure();
    // No frame has run since the call, so the choice of the cabin is made and logged in
    // fadeToAdventure itself, not at the scene switch.
    EXPECT_TRUE(engine->log().contains(
        "log", "RezuzeKiller.fadeToAdventure: no adventure scene remembered (save key "
               "persistence.common.RezuzeKiller_adventureScene is absent): to estate"));
    ASSERT_TRUE(runUntilScene("estate"));
}

TEST_F(DefeatTest, FadeToAdventureOutsideTheBattleAndBrokenKeysAreErrors) {
    load("upslopewoods1");
    RezuzeKiller k(*rt);
    EXPECT_THROW(k.fadeToAdventure(), zorv::AssertionFailure);
    load("bonesoldierbattle1");
    // Built directly, so that the test decides when start() runs and can put the broken value in
    // place beforehand.
    RezuzeKiller inBattle(*rt);

    zorv::Value common = engine->persistence().common();
    common.set(RezuzeKiller::kCabinStateKey, 7);
    try {
        inBattle.start();
        FAIL() << "a cabin state of 7 was accepted";
    } catch (const zorv::DataError& e) {
        // The message has to name the save key, so that a broken save can be traced to its entry.
        EXPECT_NE(std::string(e.what()).find(RezuzeKiller::kCabinStateKey), std::string::npos);
    }
    EXPECT_EQ(common.get(RezuzeKiller::kCabinStateKey), zorv::Value(7));  // the save is left as it was
    // The cabin state is made valid again, so that the next error can come from the node key,
    // which must hold a number.
    common.set(RezuzeKiller::kCabinStateKey, 1);
    common.set(RezuzeKiller::kNodeKey, "three");
    EXPECT_THROW(inBattle.getRezuzeAdventureNode(), zorv::DataError);
    common.set(RezuzeKiller::kAdventureSceneKey, 4);
    EXPECT_THROW(inBattle.shouldFadeToCabin(), zorv::DataError);
}
