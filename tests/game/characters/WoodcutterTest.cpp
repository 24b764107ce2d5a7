// The woodcutter of the companions fixture: his selection walk, chopping with
// the notice around a chop, the door walk, the talks that kneel and sit him
// down, his speed scale, waiting to leave, and the backpack's animations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Input.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/InterestLine.h"
#include "game/runtime/Callbacks.h"
#include "game/story/Storyteller.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::TravellerDedaruva;
using zorv::Value;

// A "setState" item of an instruction list.
Value setStateItem(const std::string& key, Value args) {
    // The marker is the one positional entry, with name and args as keyed fields beside it. Put
    // after a node in a travel list, such as 13 followed by a "DoorState" item, it makes him enter
    // that state when he gets there.
    Value v = list({Value("setState")});
    v.set("name", key);
    v.set("args", std::move(args));
    return v;
}

// Gives the tests short access to the woodcutter, his walker and his thread, and ways to watch
// them over time: counters hooked into his slots, a log of the actions he starts, and a check of
// where the hero's interest line points.
struct Woodcutter : CompanionsRig {
    TravellerDedaruva& w() { return *cast().woodcutter; }
    zorv::Walker& body() { return walker(TravellerDedaruva::kEntity); }
    zorv::CutsceneThread& thread() { return w().getThread(); }
    // Hooks a new count into the slot and returns its index for count(). The number lives behind a
    // shared pointer held by both the hook and the list, so it stays valid when the list grows.
    int counter(zorv::Slot<void()> TravellerDedaruva::*slot) {
        counts_.push_back(std::make_shared<int>(0));
        auto c = counts_.back();
        lyrecast::hookFunction(&w(), slot, zorv::Fn<void()>([c] { ++*c; }));
        return static_cast<int>(counts_.size() - 1);
    }
    // Takes an index returned by counter(); there is no range check.
    int count(int c) const { return *counts_[static_cast<std::size_t>(c)]; }
    // The actions his thread starts, in order, while running.
    std::vector<std::string> runNotingActions(double seconds) {
        std::vector<std::string> seen;
        // Begins with what is playing now, so an action already under way isn't noted as started.
        std::vector<std::string> last = thread().playing();
        // Adding 0.5 before the cut rounds to the nearest whole number of frames.
        for (int i = 0; i < static_cast<int>(seconds * kFps + 0.5); ++i) {
            engine->frame();
            const std::vector<std::string> now = thread().playing();
            // Notes an action when the list differs from the frame before. A pause is remembered
            // but not noted, so the same action after a pause counts again, while one repeated
            // without an empty frame between doesn't.
            if (now != last && !now.empty()) seen.push_back(now.front());
            last = now;
        }
        return seen;
    }
    // Whether her interest line was last aimed at him, with his line settings.
    bool lineOnHim() {
        const zorv::Vector3 point = scene().get(lyrecast::TravellerRezuze_Line::kPoint).getPosition();
        const zorv::Vector3 mark = body().getPosition() + w().lineSettings.offset;
        // Compares each axis with a tiny tolerance, since both points come from floating-point
        // sums.
        return std::abs(point.x - mark.x) < 1e-9 && std::abs(point.y - mark.y) < 1e-9 && std::abs(point.z - mark.z) < 1e-9;
    }
    std::size_t notices() { return logTexts("sound", "play QOV/Dedaruva/notice").size(); }
    // Walks him a little and back, so that he has a recorded speed of 0.
    void walkAndStand() {
        // Goes to 13 and back, so he ends on node 12. A failed ASSERT in here leaves this helper
        // but not the test that called it.
        w().setStateWithName("TravelState", {list({Value(13), Value(12)})});
        ASSERT_TRUE(runUntil([&] { return w().currentNode == 12 && !body().isMoving(); }, 5));
        frames(1);
    }

private:
    std::vector<std::shared_ptr<int>> counts_;
};

// Selecting him aims the line at him, plays his notice sound once and sends the hero to his node.
// All of that must be absent when he walks or the touch is too far away.
TEST_F(Woodcutter, TheSelectionWalkNeedsHimStandingStillAndTheTouchCloserThanForty) {
    struct Case {
        const char* what;
        zorv::Vector3 offset;  // from him
        bool walking;
        bool selects;
    };
    // The limit is strict: 39 selects and 40 doesn't. The offset {24, 24, 300} is about 33.9 away
    // on the plane, which selects; with depth counted it would be over 300.
    const std::vector<Case> cases = {
        {"close by", {0, 39, 0}, false, true},
        {"exactly 40 away", {0, 40, 0}, false, false},
        {"depth ignored", {24, 24, 300}, false, true},
        {"while he walks", {0, 10, 0}, true, false},
    };
    standHeroOn(11);
    // He needs a recorded speed of 0 before he can be selected at all, and that takes a finished
    // walk.
    walkAndStand();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standHeroOn(11);
        // Clears the line, so that a selection from the case before can't pass for one made here.
        hero().interestLine->cancel();
        if (c.walking) {
            w().setStateWithName("TravelState", {list({Value(13)})});
            frames(2);
            // Makes sure he is really moving, otherwise this case would test a standing man.
            ASSERT_NE(lyrecast::recordedSpeed(body()), 0.0);
        }
        // Depth is left out of the touch; for the depth case he is moved instead, after the press.
        const zorv::Vector3 touch = body().getPosition() + zorv::Vector3{c.offset.x, c.offset.y, 0};
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(touch));
        // Checks that the way to the screen and back returns the same point, since 39 and 40 have
        // to be told apart.
        const zorv::Vector3 cursor = in.getCursorInWorldSpace(0);
        ASSERT_NEAR(cursor.x, touch.x, 1e-9);
        ASSERT_NEAR(cursor.y, touch.y, 1e-9);
        // The depth case: he stands deep in the scene, the touch on its plane.
        if (c.offset.z != 0) body().setPosition(body().getPosition() + zorv::Vector3{0, 0, c.offset.z});
        const std::size_t before = notices();
        hero().doAutowalkToCursor(hero().interestLine.get());
        in.release(0, in.worldToScreen(touch));
        EXPECT_EQ(lineOnHim(), c.selects);
        EXPECT_EQ(notices() - before, c.selects ? 1u : 0u);
        if (c.selects) {
            // The walk goes to the node he stands on rather than to the one nearest the cursor.
            EXPECT_EQ(hero().destinationNode, *w().currentNode);
        }
        // Undoes the depth shift, so that the next case measures from his usual place.
        if (c.offset.z != 0) body().setPosition(body().getPosition() - zorv::Vector3{0, 0, c.offset.z});
        hero().cancelMove();
        // Brings him back to node 12 at rest after the walking case.
        if (c.walking) walkAndStand();
    }
}

// No recorded speed isn't the same as a speed of 0: he stands still here, and still isn't
// selected.
TEST_F(Woodcutter, BeforeHisFirstWalkHeHasNoRecordedSpeedAndIsNotSelected) {
    EXPECT_FALSE(lyrecast::recordedSpeed(body()).has_value());
    standHeroOn(11);
    zorv::InputDriver& in = engine->input();
    // Only 5 away and so well within reach, which leaves the missing speed as the reason for no
    // selection.
    in.press(0, in.worldToScreen(body().getPosition() + zorv::Vector3{0, 5, 0}));
    w().setStateWithName("StandState", {Value(12), Value("E")});  // no talk starter claims the walk
    hero().doAutowalkToCursor(hero().interestLine.get());
    EXPECT_FALSE(lineOnHim());
}

// Her coming near doesn't cut a chop short, and her leaving doesn't cut the notice short. What
// comes next is chosen when the running action ends, or at once if nothing is playing.
TEST_F(Woodcutter, HeFinishesTheChopBeforeTheNoticeAndChopsAgainOnceSheLeaves) {
    run(0.5);
    ASSERT_EQ(thread().playing(), std::vector<std::string>{TravellerDedaruva::kChopLoop});
    zorv::Walker& her = heroWalker();
    // One point inside his range and one outside it: 100 and 300 below him.
    const zorv::Vector3 near = body().getPosition() + zorv::Vector3{0, -100, 0};
    const zorv::Vector3 away = body().getPosition() + zorv::Vector3{0, -300, 0};
    // Near during a chop, and staying: the chop ends, the notice, then nothing.
    her.setPosition(near);
    // The chop under way isn't noted because it was playing at the start. After the notice nothing
    // follows while she stays.
    EXPECT_EQ(runNotingActions(4), std::vector<std::string>{TravellerDedaruva::kNotice});
    EXPECT_FALSE(thread().isPlaying());
    her.setPosition(away);
    frames(1);
    EXPECT_EQ(thread().playing(), std::vector<std::string>{TravellerDedaruva::kChopLoop});  // at once
    // Near during a chop, away during the notice: the notice ends, then he chops.
    run(0.3);
    her.setPosition(near);
    // One second covers the rest of the chop and the start of the notice, but not the end of the
    // notice.
    EXPECT_EQ(runNotingActions(1.0), std::vector<std::string>{TravellerDedaruva::kNotice});
    her.setPosition(away);
    EXPECT_TRUE(runNotingActions(0.4).empty());  // the notice goes on
    EXPECT_EQ(runNotingActions(1.5), std::vector<std::string>{TravellerDedaruva::kChopLoop});
    // Away, he chops on and on.
    int chops = 0;
    lyrecast::hookFunction(&thread(), &zorv::CutsceneThread::onActionEnd, zorv::Fn<void(const std::string&)>([&](const std::string& a) {
                               if (a == TravellerDedaruva::kChopLoop) ++chops;
                           }));
    run(3.6);
    // Three chops end within 3.6 seconds and a fourth is playing, so each end leads straight into
    // the next chop.
    EXPECT_EQ(chops, 3);
    EXPECT_EQ(thread().playing(), std::vector<std::string>{TravellerDedaruva::kChopLoop});
}

TEST_F(Woodcutter, TalkingToHimWhileHeChopsTellsHisDialog) {
    int started = 0, done = 0;
    // This slot returns a bool; the expression counts the call and always gives true.
    w().onStoryStart = zorv::Fn<bool()>([&] { return ++started > 0; });
    lyrecast::hookFunction(&w(), &TravellerDedaruva::onStoryDone, zorv::Fn<void()>([&] { ++done; }));
    standHeroOn(5);
    hero().doAutowalkToNode(11, nullptr);  // not a talk: only a walk
    run(3);
    EXPECT_EQ(stories(lyrecast::kFixtureWoodcutterDialog), 0);
    // Puts her back on 5, so that the tap has to bring her to him by a new walk.
    standHeroOn(5);
    // The tap lands a little above his position, so that it hits his figure.
    doubleTap(body().getPosition() + zorv::Vector3{0, 12, 0});
    run(4);
    EXPECT_EQ(stories(lyrecast::kFixtureWoodcutterDialog), 1);
    EXPECT_EQ(started, 1);
}

// The second argument of DoorState chooses between opening the door from the front (false) and
// holding it open once he is through (true). Both raise onOpenedDoor, and the closing is asked for
// separately.
TEST_F(Woodcutter, ADoorWalkOpensHoldsAndClosesTheDoor) {
    const int opened = counter(&TravellerDedaruva::onOpenedDoor);
    const int closed = counter(&TravellerDedaruva::onClosedDoor);
    zorv::Entity& door = scene().get("Door");
    // He walks to 13 first; the state item after it is reached on arrival, which is why the test
    // waits for the state "Door".
    w().setStateWithName("TravelState", {list({Value(13), setStateItem("DoorState", list({Value("Door"), Value(false)}))})});
    ASSERT_TRUE(runUntil([&] { return w().getStateName() == "Door"; }, 4));
    EXPECT_EQ(w().currentNode, 13);
    frames(1);
    EXPECT_EQ(body().getAnimation(), "dr_StandingNEtoOpenDoorNE");
    ASSERT_TRUE(runUntil([&] { return count(opened) == 1; }, 3));
    EXPECT_EQ(door.getAnimation(), "DoorOpen");
    // Through the door, then holding it open.
    w().setStateWithName("TravelState", {list({Value(14), setStateItem("DoorState", list({Value("Door"), Value(true)}))})});
    ASSERT_TRUE(runUntil([&] { return w().getStateName() == "Door"; }, 4));
    EXPECT_EQ(door.getAnimation(), "DoorOpenHold");
    // The count goes on from the first opening, so holding the door makes it 2.
    ASSERT_TRUE(runUntil([&] { return count(opened) == 2; }, 3));
    w().closeDoor();
    EXPECT_EQ(door.getAnimation(), "DoorOpentoDoorClose");
    frames(1);
    EXPECT_EQ(body().getAnimation(), "dr_DoorCloseNE");
    ASSERT_TRUE(runUntil([&] { return body().getAnimation() == "dr_standingNEtoOpenDoorNE"; }, 3));
    // The closing has two animations, and onClosedDoor isn't raised until after the second has
    // begun. Code waiting for that slot runs later than the door's own closing animation.
    EXPECT_EQ(count(closed), 0);
    ASSERT_TRUE(runUntil([&] { return count(closed) == 1; }, 3));
}

// The scene has "Door" but no "Gate". The failed change throws and leaves him in the state he was
// in.
TEST_F(Woodcutter, ADoorTheSceneLacksIsAnErrorNamingIt) {
    EXPECT_THROW(w().setStateWithName("DoorState", {Value("Gate"), Value(false)}), zorv::GameError);
    EXPECT_EQ(w().getStateName(), "Chopping");
}

// The order is kneel, cheer, stand up, sit down. Closing the story starts the standing up, and he
// stays in CheerTalk until that is over.
TEST_F(Woodcutter, CheerTalkKneelsAndCheersForTheStoryThenSitsHimDown) {
    // The list holds the nodes from which she may talk to him; the Sit state takes it over at the
    // end.
    w().setStateWithName("CheerTalkState", {list({Value(11)})});
    EXPECT_FALSE(w().hasBackpack);
    standHeroOn(5);
    doubleTap(body().getPosition() + zorv::Vector3{0, 12, 0});
    ASSERT_TRUE(runUntil([&] { return stories(lyrecast::kFixtureWoodcutterDialog) == 1; }, 5));
    frames(1);
    // He kneels as the story starts, and about a second later the cheer has taken over.
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingEtoKneelingE");
    run(1);
    EXPECT_EQ(body().getAnimation(), "rb_KneelSuspenseCheerKneelingE");
    ASSERT_NE(w().getDialog(), nullptr);
    w().getDialog()->story->onDone();  // the overlay closes
    run(0.2);
    EXPECT_EQ(body().getAnimation(), "nb_KneelingEtoStandingE");
    EXPECT_EQ(w().getStateName(), "CheerTalk");
    run(1);
    EXPECT_EQ(w().getStateName(), "Sit");
    EXPECT_EQ(w().getTalkNodes(), std::vector<int>{11});
    EXPECT_EQ(body().getAnimation(), "si_StandingtoSittingbyFire");  // not yet sitting: he sits down
}

TEST_F(Woodcutter, SitAlreadySittingHoldsThePoseAndReportsHisRangesAgain) {
    heroWalker().setPosition(body().getPosition() + zorv::Vector3{0, -100, 0});
    // Lets her arrival be reported before the handler is set, so the one entry counted below comes
    // from the state change.
    frames(2);  // she is near him
    int entries = 0;
    w().onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>([&](const std::string&, const zorv::Vector3&) { ++entries; });
    // True means that he sits already, so he goes straight to the held pose without sitting down
    // first.
    w().setStateWithName("SitState", {Value(true)});
    EXPECT_EQ(body().getAnimation(), "si_SittingbyFireEHold");
    frames(1);
    EXPECT_EQ(entries, 1);  // the renotify
    EXPECT_EQ(thread().playing(), std::vector<std::string>{TravellerDedaruva::kSitNotice});
    const int stood = counter(&TravellerDedaruva::onStand);
    w().stand();
    run(1.2);
    EXPECT_EQ(count(stood), 1);
    // A second call would raise onStand again if it weren't ignored.
    w().stand();  // he stands already: ignored
    run(1.2);
    EXPECT_EQ(count(stood), 1);
}

TEST_F(Woodcutter, KneelStandIsIgnoredOnceHeStandsOrIsStandingUp) {
    const int stood = counter(&TravellerDedaruva::onStand);
    w().setStateWithName("KneelState", {Value(true)});  // kneel, then cheer at once
    frames(1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingEtoKneelingE");
    run(1);
    EXPECT_EQ(body().getAnimation(), "rb_KneelSuspenseCheerKneelingE");
    run(1.6);  // the cheer ends: he stands up
    EXPECT_EQ(body().getAnimation(), "nb_KneelingEtoStandingE");
    w().stand();  // standing up: ignored
    run(1);
    EXPECT_EQ(count(stood), 1);
    w().stand();
    run(1);
    EXPECT_EQ(count(stood), 1);
}

// Both limits are included: 0.2 gives 20 and 3 gives 300. With 5 and 0.1 the speed stays at 100
// instead of being clamped to a limit.
TEST_F(Woodcutter, ScaleTravelSpeedIgnoresScalesOutsideAFifthToThree) {
    struct Case {
        double scale;
        double speed;
    };
    for (const Case& c : {Case{0.7, 70}, Case{5, 100}, Case{0.1, 100}, Case{3, 300}, Case{0.2, 20}}) {
        // The scale multiplies the current speed, so each case begins again from 100.
        w().setTravelSpeed(100);
        w().scaleTravelSpeed(c.scale);
        EXPECT_NEAR(w().getTravelSpeed(), c.speed, 1e-9) << c.scale;
    }
}

// The first list holds the trigger nodes, the second the way he leaves. With her on 5 he goes at
// once; from 1 he waits until she gets to a trigger.
TEST_F(Woodcutter, WaitAndExitLeavesAtOnceWhenSheAlreadyStandsOnATrigger) {
    struct Case {
        int heroOn;
        bool leavesAtOnce;
    };
    for (const Case& c : {Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.heroOn);
        // The case before ends with him on node 5, so he is put back on 12 first.
        w().setStateWithName("StandState", {Value(12), Value("E")});
        standHeroOn(c.heroOn);
        w().setStateWithName("WaitAndExitState", {list({Value(5), Value(6)}), list({Value(11), Value(5)})});
        EXPECT_EQ(w().getStateName(), c.leavesAtOnce ? "Travel" : "WaitAndExit");
        if (!c.leavesAtOnce) {
            walkHeroTo(6);
            ASSERT_TRUE(runUntil([&] { return w().getStateName() == "Travel"; }, 8));
            // She was sent to 6 but passes 5 on the way, and that is already enough to set him
            // off.
            EXPECT_EQ(hero().currentNode, 5);  // the first trigger she reached
        }
        ASSERT_TRUE(runUntil([&] { return w().currentNode == 5; }, 6));
    }
}

TEST_F(Woodcutter, TheBackpackPicksTheWalkAndStandAnimations) {
    struct Case {
        const char* state;
        zorv::ScriptArgs args;
        bool backpack;
    };
    // Sit, Upset and CheerTalk take the backpack off, StandingTalk puts it on. The order
    // alternates, so from the second row on each state has to change the flag rather than find it
    // right.
    const std::vector<Case> cases = {
        {"SitState", {Value(false)}, false},
        {"StandingTalkState", {Value("FIXTURE_DEDARUVA"), Value(false)}, true},
        {"UpsetState", {}, false},
        {"StandingTalkState", {Value("FIXTURE_DEDARUVA"), Value(false)}, true},
        {"CheerTalkState", {list({Value(11)})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        w().setStateWithName(c.state, c.args);
        EXPECT_EQ(w().hasBackpack, c.backpack);
        EXPECT_EQ(w().walkingAnimationType(), c.backpack ? "travelling" : "nb_travelling");
        EXPECT_EQ(w().standingAnimationType(), c.backpack ? "travelStanding" : "nb_travelStanding");
    }
    // Walking and standing show the set in use.
    w().setHasBackpack(false);
    // The animation name is the set in use plus the direction, such as "nb_travelling" and "E".
    w().setStateWithName("TravelState", {list({Value(13)})});
    frames(2);
    EXPECT_EQ(body().getAnimation(), "nb_travellingE");
    ASSERT_TRUE(runUntil([&] { return !body().isMoving(); }, 3));
    frames(1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingE");
    // The node is nil here; the facing S alone is given, and it shows in the end of the name.
    w().setStateWithName("StandState", {Value(), Value("S")});
    frames(1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingS");
}

// Setting no dialog keeps the current one. Setting a name must reach the talk he is already
// offering, without entering the state again.
TEST_F(Woodcutter, SetDialogReachesTheCurrentStarterAndNoneChangesNothing) {
    // Enters the state before the dialog is changed, so that its starter exists already and has to
    // be updated.
    w().setStateWithName("SitState", {Value(false), list({Value(11)})});
    w().setDialog(std::nullopt);
    EXPECT_EQ(w().dialog(), lyrecast::kFixtureWoodcutterDialog);
    w().setDialog(std::string("DEDARUVA_FOUNDATION"));
    standHeroOn(5);
    run(1.2);
    doubleTap(body().getPosition() + zorv::Vector3{0, 12, 0});
    ASSERT_TRUE(runUntil([&] { return stories("DEDARUVA_FOUNDATION") == 1; }, 5));
    EXPECT_EQ(stories(lyrecast::kFixtureWoodcutterDialog), 0);
}

// He stands plainly at first and looks upset about a second later. When the story starts he kneels
// instead.
TEST_F(Woodcutter, UpsetKneelsToTalkAndLooksUpsetOnlyWhenNotTalking) {
    const int done = counter(&TravellerDedaruva::onStoryDone);
    w().setStateWithName("UpsetState", {list({Value(11)})});
    frames(1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingSE");
    run(1.1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingSEupset");
    standHeroOn(5);
    doubleTap(body().getPosition() + zorv::Vector3{0, 12, 0});
    ASSERT_TRUE(runUntil([&] { return stories(lyrecast::kFixtureWoodcutterDialog) == 1; }, 5));
    frames(1);
    EXPECT_EQ(body().getAnimation(), "nb_travelStandingEtoKneelingE");
    w().setStateWithName("StandState", {Value(), Value("E")});  // leaving ends the offer
    // Leaving the state in the middle of the talk doesn't raise onStoryDone, since the story
    // wasn't finished.
    EXPECT_EQ(count(done), 0);
}

// With a length of 2.0, the end slot is checked at 1.8 seconds (not raised), at 2.2 (raised once)
// and at 6.2 (still once).
TEST_F(Woodcutter, GetReadyAndDropBackpackRaiseTheirSlotsAsTheirAnimationsEnd) {
    struct Case {
        const char* state;
        // Null for a state that raises nothing when it starts.
        zorv::Slot<void()> TravellerDedaruva::*atStart;
        zorv::Slot<void()> TravellerDedaruva::*atEnd;
        double length;
    };
    const std::vector<Case> cases = {
        {"GetReadyState", &TravellerDedaruva::onGetReady, &TravellerDedaruva::onGotReady, 2.0},
        {"DropBackpackState", nullptr, &TravellerDedaruva::onDropPack, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Without a start slot the counter watches onStand instead, which must stay at 0 during
        // the state.
        const int started = counter(c.atStart ? c.atStart : &TravellerDedaruva::onStand);
        const int ended = counter(c.atEnd);
        w().setStateWithName(c.state);
        EXPECT_EQ(count(started), c.atStart ? 1 : 0);
        run(c.length - 0.2);
        EXPECT_EQ(count(ended), 0);
        run(0.4);
        EXPECT_EQ(count(ended), 1);
        run(c.length * 2);
        EXPECT_EQ(count(ended), 1);  // once
    }
}

// Each pair is the hero's node and then his. Walking from 1 to 3 she passes 2, which sends him to
// 11, and at 3 he goes on to 13. Used pairs leave the list, so it ends empty.
TEST_F(Woodcutter, TheTourGuideWalksHimOnAsTheHeroReachesEachPair) {
    auto tour = rt().loadObject<lyrecast::TourGuide>(lyrecast::TourGuide::kPackage,
                                                     static_cast<lyrecast::TourGuideCharacter*>(&w()), &hero(),
                                                     std::vector<std::pair<int, int>>{{2, 11}, {3, 13}});
    tour->start();
    standHeroOn(1);
    walkHeroTo(3);
    ASSERT_TRUE(runUntil([&] { return w().currentNode == 13; }, 8));
    EXPECT_EQ(w().getStateName(), "Travel");
    EXPECT_TRUE(tour->pairs().empty());
}

// The axe is an entity of its own and has to be tinted along with him; the dog keeps the default
// colour.
TEST_F(Woodcutter, DarkenTintsHimAndHisAxe) {
    w().darken();
    EXPECT_EQ(body().getColour(), zorv::Colour(175, 175, 175, 0));
    EXPECT_EQ(scene().get("DedAruva_axe").getColour(), zorv::Colour(175, 175, 175, 0));
    EXPECT_EQ(walker("TD_Dog").getColour(), zorv::Colour());
}

// After the stop his selection lets her walk pass untouched, and after a new start it works again
// without being added anew.
TEST_F(Woodcutter, StopLeavesTheSelectionInHerChainPassingEverythingOn) {
    // Gives him a recorded speed of 0, without which the line would miss him whether he is active
    // or not.
    walkAndStand();
    w().stop();
    EXPECT_FALSE(w().isActive);
    standHeroOn(11);
    zorv::InputDriver& in = engine->input();
    // The touch is held through both requests, so the start between them is what makes the
    // difference.
    in.press(0, in.worldToScreen(body().getPosition() + zorv::Vector3{0, 5, 0}));
    hero().doAutowalkToCursor(hero().interestLine.get());
    EXPECT_FALSE(lineOnHim());
    w().start();
    hero().doAutowalkToCursor(hero().interestLine.get());
    EXPECT_TRUE(lineOnHim());
}

}  // namespace
}  // namespace companiontest
