// The dog of the companions fixture: fetching, bursts of barks, leading with
// its every-fifth-arrival check, travel lists, the sit and bark sides,
// wandering, petting, and the tour guide driving it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravellerDirector.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/characters/CompanionsRig.h"

namespace companiontest {
namespace {

using lyrecast::TravellerDog;
using zorv::Value;

struct Dog : CompanionsRig {
    struct Bark {
        double time;
        std::string animation;
    };

    TravellerDog& dog() { return *cast().dog; }
    zorv::Walker& dogWalker() { return walker(TravellerDog::kEntity); }
    // Stands the dog quietly on the node, facing west.
    void quiet(int node) {
        dog().setStateWithName("StandState", {Value(node), Value("W")});
        frames(1);
    }
    // Runs, noting every bark the dog starts (a bark animation begun afresh).
    void runNotingBarks(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps + 0.5); ++i) {
            engine->frame();
            const std::string& a = dogWalker().getAnimation();
            const bool bark = a.rfind("bark", 0) == 0;
            if (bark && (a != lastAnimation_ || dogWalker().animationTime() < lastTime_))
                barks.push_back({now(), a});
            lastAnimation_ = a;
            lastTime_ = dogWalker().animationTime();
        }
    }
    int hooked(zorv::Slot<void()> TravellerDog::*slot) {
        auto count = std::make_shared<int>(0);
        counters_.push_back(count);
        lyrecast::hookFunction(&dog(), slot, zorv::Fn<void()>([count] { ++*count; }));
        return static_cast<int>(counters_.size() - 1);
    }
    int count(int counter) const { return *counters_[static_cast<std::size_t>(counter)]; }

    std::vector<Bark> barks;

private:
    std::string lastAnimation_;
    double lastTime_ = 0;
    std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(Dog, FetchWithTheHeroAlreadyInsideWaitStopsAtOnceAndBarksOneToTwoSecondsLater) {
    quiet(4);
    standHeroOn(3);  // 100 from the dog: inside "wait" (120), outside "fetch" (50)
    frames(2);
    const double started = now();
    dog().setStateWithName("FetchState");
    frames(1);  // the renotify delivers the entry within the frame
    EXPECT_FALSE(dogWalker().isMoving());
    EXPECT_EQ(dog().getStateName(), "Fetch");
    runNotingBarks(2.5);
    ASSERT_FALSE(barks.empty());
    // The burst begins 1 to 2 s after the entry; its first bark comes 0.3 s into it.
    EXPECT_GE(barks[0].time - started, 1.3 - 0.05);
    EXPECT_LE(barks[0].time - started, 2.3 + 0.05);
    EXPECT_EQ(barks[0].animation, "bark" + dog().direction);
}

TEST_F(Dog, FetchBurstsHoldTwoToFourBarksAndBarkBurstsOneToFour) {
    struct Case {
        const char* state;
        double barkGap;  // seconds between the barks of a burst
        std::size_t fewest, most;
    };
    const std::vector<Case> cases = {{"FetchState", 0.3, 2, 4}, {"BarkState", 0.4, 1, 4}};
    standHeroOn(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        quiet(4);
        frames(2);
        barks.clear();
        dog().setStateWithName(c.state);
        runNotingBarks(240);
        // Bursts are 3 to 15 s apart: a gap above a second starts the next one.
        std::vector<std::size_t> bursts;
        for (std::size_t i = 0; i < barks.size(); ++i) {
            if (i == 0 || barks[i].time - barks[i - 1].time > 1) {
                bursts.push_back(0);
            } else {
                EXPECT_NEAR(barks[i].time - barks[i - 1].time, c.barkGap, 0.05);
            }
            ++bursts.back();
        }
        ASSERT_GE(bursts.size(), 15u);
        bursts.pop_back();  // the last may be cut short by the window
        std::set<std::size_t> seen(bursts.begin(), bursts.end());
        EXPECT_EQ(*seen.begin(), c.fewest);
        EXPECT_EQ(*seen.rbegin(), c.most);
        EXPECT_EQ(seen.size(), c.most - c.fewest + 1);
    }
}

TEST_F(Dog, TheHeroEnteringFetchWhileTheDogStandsSwitchesToLeadTowardLeadDestination) {
    run(3);  // the fixture's fetch: the dog runs toward her and stops inside "wait"
    ASSERT_EQ(dog().getStateName(), "Fetch");
    ASSERT_FALSE(dogWalker().isMoving());
    walkHeroTo(node("dogStart"));
    ASSERT_TRUE(runUntil([&] { return dog().getStateName() == "Lead"; }, 6));
    EXPECT_EQ(dog().leadDestination, node("leadEnd"));
    frames(1);
    EXPECT_TRUE(dogWalker().isMoving());
    EXPECT_EQ(dogWalker().destination(), node("leadEnd"));
}

TEST_F(Dog, LeadChecksTheHeroOnlyOnEveryFifthArrival) {
    standHeroOn(1);
    quiet(2);
    const int done = hooked(&TravellerDog::onDone);
    std::vector<int> arrivals;
    lyrecast::hookFunction(&dog(), &TravellerDog::onNode, zorv::Fn<void(int, int)>([&](int n, int) { arrivals.push_back(n); }));
    dog().setStateWithName("LeadState", {Value(node("leadEnd"))});
    // 3, 4, 5 and 6 pass although she lags far behind; the fifth, 7, halts it.
    ASSERT_TRUE(runUntil([&] { return arrivals.size() == 5; }, 10));
    frames(1);
    EXPECT_EQ(arrivals, (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_FALSE(dogWalker().isMoving());
    EXPECT_EQ(dog().currentNode, 7);
    run(3.9);
    EXPECT_EQ(dog().getStateName(), "Lead");
    run(0.2);  // 4 s after the halt: back to fetch her
    EXPECT_EQ(dog().getStateName(), "Fetch");
    EXPECT_EQ(count(done), 0);
}

TEST_F(Dog, TheHeroCatchingUpWhileItWaitsSendsItOn) {
    quiet(2);
    standHeroOn(1);
    std::vector<int> arrivals;
    lyrecast::hookFunction(&dog(), &TravellerDog::onNode, zorv::Fn<void(int, int)>([&](int n, int) { arrivals.push_back(n); }));
    dog().setStateWithName("LeadState", {Value(node("leadEnd"))});
    ASSERT_TRUE(runUntil([&] { return arrivals.size() == 5; }, 10));
    standHeroOn(6);  // 100 from node 7: inside "wait"
    frames(2);
    EXPECT_TRUE(dogWalker().isMoving());
    run(5);
    EXPECT_EQ(dog().getStateName(), "Lead");  // the fetch was cancelled
}

TEST_F(Dog, AFifthArrivalAtTheDestinationRaisesOnDoneAndNeverFetches) {
    standHeroOn(1);
    quiet(5);
    const int done = hooked(&TravellerDog::onDone);
    dog().setStateWithName("LeadState", {Value(node("leadEnd"))});  // 6, 7, 8, 9, 10
    ASSERT_TRUE(runUntil([&] { return dog().currentNode == node("leadEnd"); }, 10));
    EXPECT_EQ(count(done), 1);
    EXPECT_FALSE(dog().shouldFetch);
    run(6);
    EXPECT_EQ(dog().getStateName(), "Lead");
    EXPECT_EQ(count(done), 1);
}

TEST_F(Dog, ALeadWithoutAnyDestinationIsAnErrorNamingIt) {
    dog().leadDestination.reset();
    try {
        dog().setStateWithName("LeadState");
        FAIL() << "a lead without a destination";
    } catch (const zorv::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("no destination"), std::string::npos) << e.what();
    }
}

TEST_F(Dog, AnEmptyTravelListStandsFacingTheLastTravelDirectionAndRaisesOnDone) {
    // No frame has run: the dog has never walked, so its last direction is "N".
    dog().cancelPathing();  // the fixture's fetch set off toward her
    const int done = hooked(&TravellerDog::onDone);
    dog().setStateWithName("TravelState", {Value::table()});
    EXPECT_EQ(dog().getStateName(), "Stand");
    EXPECT_EQ(count(done), 1);
    frames(1);
    EXPECT_EQ(dogWalker().getAnimation(), "travelStandingN");
}

TEST_F(Dog, ATravelListWalksItsNodesAndEndsInStand) {
    quiet(4);
    const int done = hooked(&TravellerDog::onDone);
    dog().setStateWithName("TravelState", {list({Value(5), Value(6)})});
    ASSERT_TRUE(runUntil([&] { return dog().getStateName() == "Stand"; }, 5));
    EXPECT_EQ(dog().currentNode, 6);
    EXPECT_EQ(count(done), 1);
    EXPECT_EQ(dogWalker().getAnimation(), "travelStandingE");
}

TEST_F(Dog, AStateATravelListSwitchesToKnowsTheNodeItArrivedAt) {
    standHeroOn(1);
    quiet(4);
    Value wander = list({Value("setState")});
    wander.set("name", "BarkWanderState");
    wander.set("args", list({list({Value(5), Value(6)}), Value("W")}));
    dog().setStateWithName("TravelState", {list({Value(5), wander})});
    ASSERT_TRUE(runUntil([&] { return dog().getStateName() == "BarkWander"; }, 3));
    EXPECT_EQ(dog().destinationNode, 6);  // it stands on 5 already: on to 6
}

TEST_F(Dog, SitAndBarkSides) {
    struct Case {
        const char* given;
        const char* sits;
        const char* barks;
    };
    const std::vector<Case> cases = {{"N", "E", "W"},  {"S", "E", "W"},   {"E", "E", "E"},  {"NE", "E", "E"},
                                     {"SE", "E", "E"}, {"W", "W", "W"},   {"SW", "W", "W"}, {"NW", "W", "W"}};
    standHeroOn(1);
    for (const Case& c : cases) {
        quiet(6);
        dog().setStateWithName("SitState", {Value(c.given)});
        EXPECT_EQ(dog().direction, c.sits) << c.given;
        frames(1);
        EXPECT_EQ(dogWalker().getAnimation(), std::string("travelStanding") + c.sits + "toSitting" + c.sits) << c.given;
        dog().setStateWithName("BarkState", {Value(c.given)});
        EXPECT_EQ(dog().direction, c.barks) << c.given;
        frames(1);
        EXPECT_EQ(dogWalker().getAnimation(), std::string("bark") + c.barks) << c.given;
    }
    quiet(6);
    dog().setStateWithName("SitState");  // no direction: west
    EXPECT_EQ(dog().direction, "W");
    dog().direction = "SE";
    dog().setStateWithName("BarkState");  // no direction: its facing
    EXPECT_EQ(dog().direction, "E");
}

TEST_F(Dog, SitSitsDownThenRaisesOnSitAndGetUpRaisesOnStand) {
    standHeroOn(1);
    quiet(6);
    const int sat = hooked(&TravellerDog::onSit);
    const int stood = hooked(&TravellerDog::onStand);
    dog().setStateWithName("SitState", {Value("W")});
    run(1);
    EXPECT_EQ(count(sat), 1);
    EXPECT_EQ(dogWalker().getAnimation(), "SittingW");
    dog().getUp();
    frames(1);
    EXPECT_EQ(dogWalker().getAnimation(), "SittingWtotravelStandingW");
    run(1);
    EXPECT_EQ(count(stood), 1);
    EXPECT_EQ(dog().getStateName(), "Sit");
}

TEST_F(Dog, BarkWanderWalksFromEntryToEntryAndBarksThere) {
    standHeroOn(1);
    quiet(4);
    std::vector<std::pair<double, int>> arrivals;
    lyrecast::hookFunction(&dog(), &TravellerDog::onNode,
                           zorv::Fn<void(int, int)>([&](int n, int) { arrivals.emplace_back(now(), n); }));
    dog().setStateWithName("BarkWanderState", {list({Value(5), list({Value(6), Value("E")})}), Value("W")});
    frames(1);
    EXPECT_EQ(dog().destinationNode, 5);
    runNotingBarks(3.9);  // the default interval: 4 s
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_FALSE(dog().destinationNode.has_value());
    ASSERT_FALSE(barks.empty());
    EXPECT_NEAR(barks[0].time, arrivals[0].first, 0.05);  // the burst begins on arrival
    for (const Bark& b : barks) EXPECT_EQ(b.animation, "barkW");
    runNotingBarks(2);  // the next pass: on to 6, barking east
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[1].second, 6);
    EXPECT_EQ(barks.back().animation, "barkE");
    EXPECT_EQ(dog().direction, "E");
}

TEST_F(Dog, ABarkWanderListNamingOnlyItsOwnNodeWaitsForTheNextPass) {
    standHeroOn(1);
    quiet(4);
    dog().setStateWithName("BarkWanderState", {list({Value(4), list({Value(4), Value("E")})}), Value("W"), Value(1)});
    frames(2);  // the pass ended: the game goes on
    EXPECT_FALSE(dogWalker().isMoving());
    EXPECT_FALSE(dog().destinationNode.has_value());
    dog().snapToNode(5);
    run(1.1);  // the next pass finds node 4 elsewhere now
    EXPECT_EQ(dog().destinationNode, 4);
    EXPECT_TRUE(dogWalker().isMoving());
}

struct Petting : Dog {
    void SetUp() override {
        Dog::SetUp();
        standHeroOn(1);
        quiet(4);
        lyrecast::hookFunction(&hero(), &lyrecast::TravellerRezuze::onPetDog, zorv::Fn<void()>([this] { ++petted; }));
    }
    // A double tap on the dog (the starter adds its cursor offset of -12).
    void tapDog() { doubleTap(at(TravellerDog::kEntity) + zorv::Vector3{0, 12, 0}); }
    int petted = 0;
};

TEST_F(Petting, PettingWithThoughtsTellsThemAfterThePetAndWithoutThoughtsOnlyAnimates) {
    struct Case {
        std::optional<std::string> thoughts;
        int stories;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{"FIXTURE_THOUGHT", 1}}) {
        SCOPED_TRACE(c.thoughts.value_or("(none)"));
        standHeroOn(1);
        const int before = stories("FIXTURE_THOUGHT");
        petted = 0;
        dog().thoughts = c.thoughts;
        quiet(4);  // the offer is built with the thoughts of its moment
        tapDog();
        ASSERT_TRUE(runUntil([&] { return petted == 1; }, 6));
        EXPECT_EQ(hero().currentNode, 4);
        frames(1);
        EXPECT_EQ(dogWalker().getAnimation(), lyrecast::directionHas(dog().direction, 'W') ? "petdogSW" : "petdogSE");
        runUntil([&] { return stories("FIXTURE_THOUGHT") > before; }, 6);
        EXPECT_EQ(stories("FIXTURE_THOUGHT") - before, c.stories);
    }
}

TEST_F(Petting, WithIsPettableFalseADoubleTapNearTheDogIsAnOrdinaryWalk) {
    dog().isPettable = false;
    quiet(4);
    tapDog();
    run(4);
    EXPECT_EQ(petted, 0);
    EXPECT_EQ(hero().currentNode, 4);  // walked to the node nearest the touch
    EXPECT_EQ(stories("FIXTURE_THOUGHT"), 0);
}

TEST_F(Petting, AnOfferEndsWithItsStateEvenWhenIsPettableWasClearedMeanwhile) {
    // The tour guide clears isPettable while a pettable state runs (the
    // fixture's Stand on node 4); the walk that follows offers no petting.
    dog().isPettable = false;
    dog().setStateWithName("TravelState", {list({Value(5)})});
    ASSERT_TRUE(runUntil([&] { return dog().getStateName() == "Stand"; }, 3));
    tapDog();
    run(4);
    EXPECT_EQ(petted, 0);
    EXPECT_EQ(hero().currentNode, 5);  // an ordinary walk to the node by the touch
}

TEST_F(Petting, TheFetchOfferWalksToTheNodeTheDogStoodOnWhenItWasBuilt) {
    dog().thoughts.reset();
    dog().setStateWithName("FetchState");  // built on node 4; it runs to her at node 1
    ASSERT_TRUE(runUntil([&] { return !dogWalker().isMoving() && dog().currentNode != 4; }, 4));
    standHeroOn(5);  // 280 from the dog, outside "wait"
    tapDog();
    ASSERT_TRUE(runUntil([&] { return petted == 1; }, 8));
    EXPECT_EQ(hero().currentNode, 4);
}

TEST_F(Dog, TheTourGuideSendsTheDogOnAndMakesItUnpettableMeanwhile) {
    quiet(4);
    auto tour = rt().loadObject<lyrecast::TourGuide>(lyrecast::TourGuide::kPackage,
                                                     static_cast<lyrecast::TourGuideCharacter*>(&dog()), &hero(),
                                                     std::vector<std::pair<int, int>>{{2, 6}});
    tour->start();
    EXPECT_FALSE(dog().isPettable);
    standHeroOn(1);
    walkHeroTo(2);
    ASSERT_TRUE(runUntil([&] { return dog().getStateName() == "Travel"; }, 3));
    ASSERT_TRUE(runUntil([&] { return dog().currentNode == 6; }, 5));
    tour->stop();
    EXPECT_TRUE(dog().isPettable);
}

TEST_F(Dog, ItsSpeedIsRecordedAndTheFootstepsFollowIt) {
    quiet(4);
    const std::size_t before = logTexts("sound", "play QOV/Dog/travelling").size();
    dog().moveToNode(6);
    frames(2);
    EXPECT_EQ(lyrecast::recordedSpeed(dogWalker()), 200);
    ASSERT_TRUE(dog().walkSound.handle.has_value());
    EXPECT_TRUE(engine->audio().isValidEvent(*dog().walkSound.handle));
    ASSERT_TRUE(runUntil([&] { return !dogWalker().isMoving(); }, 3));
    frames(1);
    EXPECT_EQ(lyrecast::recordedSpeed(dogWalker()), 0);
    EXPECT_FALSE(dog().walkSound.handle.has_value());
    EXPECT_EQ(logTexts("sound", "play QOV/Dog/travelling").size(), before + 1);
}

// Each animation's end runs the routine it was played with, once, whether the
// animation before had the same routine (whose end handler is reused), another
// one or none.
TEST_F(Dog, AnAnimationsEndRunsOnceTheRoutineItWasPlayedWithWhateverThePlayBeforeHad) {
    quiet(4);
    std::vector<int> ran(2, 0);
    const std::vector<zorv::Fn<void()>> routines{zorv::Fn<void()>([&ran] { ++ran[0]; }),
                                                 zorv::Fn<void()>([&ran] { ++ran[1]; })};
    struct Step {
        const char* animation;
        int routine;  // -1: none
        std::vector<int> ranAfter;
    };
    const std::vector<Step> steps{
        {"barkW", 0, {1, 0}},  {"barkW", 0, {2, 0}},  {"barkE", 0, {3, 0}}, {"barkW", 1, {3, 1}},
        {"barkW", -1, {3, 1}}, {"barkW", 1, {3, 2}}, {"barkW", 0, {4, 2}},
    };
    zorv::CutsceneThread& thread = dog().getThread();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " " + s.animation);
        dog().playAnimation(s.animation, s.routine < 0 ? zorv::Fn<void()>() : routines[static_cast<std::size_t>(s.routine)]);
        EXPECT_EQ(static_cast<bool>(thread.onDead), s.routine >= 0);
        ASSERT_TRUE(runUntil([&] { return !thread.isPlaying(); }, 3));
        frames(1);
        EXPECT_EQ(ran, s.ranAfter);
        EXPECT_FALSE(static_cast<bool>(thread.onDead));
    }
}

TEST_F(Dog, DarkenTintsTheDogAndItsGlow) {
    dog().darken();
    EXPECT_EQ(dogWalker().getColour(), zorv::Colour(175, 175, 175, 0));
    EXPECT_EQ(scene().get("TD_DogGlow").getColour(), zorv::Colour(175, 175, 175, 0));
    EXPECT_EQ(scene().get("TB_Boor").getColour(), zorv::Colour());
}

}  // namespace
}  // namespace companiontest
