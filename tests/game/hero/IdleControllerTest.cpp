/*
 * Runs the idle controller on a spawned sprite and checks which animations it shows, in which
 * order and in which state. SetUp() loads the scene, spawns the sprite, creates its thread and
 * hands both to the controller together with links to the fixture's direction, hearts and song
 * flag. Tests change those values or call the controller, let time pass with frames(), and compare
 * the recorded animations through idles(). Random waits and choices are met with generous spans
 * and sets of accepted names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/SceneData.h"
#include "game/hero/HeroTestScene.h"
#include "game/hero/TravellerRezuze_IdleController.h"

using namespace lyrecast;

namespace {

using Idle = TravellerRezuze_IdleController;

// A stand-in for the hero: a sprite whose idle animations last one second
// each, her animation thread, her direction, hearts and song-mode flag.
struct IdleFixture : herotest::HeroScene {
    zorv::Entity* body = nullptr;
    zorv::CutsceneThread* thread = nullptr;
    // The controller holds a pointer to this string and also writes to it, so tests both set it
    // and read it back.
    std::string direction = "SW";
    int hearts = 5;
    bool singing = false;
    std::unique_ptr<Idle> idle;
    // Sampled once after a frame, so an animation replaced within the same frame does not show up
    // here.
    std::vector<std::string> played;  // her animations as they change
    int callbacks = 0;

    void SetUp() override {
        load();
        zorv::EntityData d;
        d.name = "IdleHero";
        d.kind = "sprite";
        d.position = {-300, -100, 0};
        d.sheet = "Rezuze";
        // Both directions facing the viewer get the same 18 animations, 36 in all, under names
        // such as "idleSWpoke1".
        for (const char* dir : {"SW", "SE"})
            for (const char* a : {"looking", "coughing", "DustOff", "bootknock", "hairtoss", "handsonhip",
                                  "armscross1", "armscross2loop", "armscross3", "poke1", "poke2loop", "poke3",
                                  "lookleft1", "lookleft2loop", "lookleft3", "lookright1", "lookright2loop",
                                  "lookright3"})
            {
                const std::string name = std::string("idle") + dir + a;
                d.animations[name] = zorv::AnimationData{name, 1.0, false};
            }
        body = &scene().spawn(d);
        thread = &scene().cutscenes().createThread("TU_animThread", "IdleHero");
        Idle::Hero h;
        h.entity = body;
        h.thread = thread;
        h.currentDirection = &direction;
        // Health and song mode are asked through callbacks, so a test that changes hearts or
        // singing needs no new controller.
        h.health = zorv::Fn<int()>([this] { return hearts; });
        h.inSongMode = zorv::Fn<bool()>([this] { return singing; });
        idle = std::make_unique<Idle>(*rt, h);
    }
    // The controller goes first, while the engine, the scene and the thread it points to still
    // exist.
    void TearDown() override { idle.reset(); }

    void frames(double seconds) {
        // Rounds to the nearest frame at 10 fps, with halves going up: 0.05 s gives 1 frame, 1.05
        // s gives 11 and 7.1 s gives 71.
        for (int i = 0; i < static_cast<int>(seconds * kFps + 0.5); ++i) {
            engine->frame();
            if (played.empty() || played.back() != body->getAnimation()) played.push_back(body->getAnimation());
        }
    }
    // The idles played (animations that begin with "idle"), without repeats in a row.
    std::vector<std::string> idles() const {
        // Repeats were already dropped while recording, so the same idle appears twice if another
        // animation was shown in between.
        std::vector<std::string> out;
        for (const auto& a : played)
            if (a.rfind("idle", 0) == 0) out.push_back(a);
        return out;
    }
    zorv::Fn<void()> countCallback() {
        return zorv::Fn<void()>([this] { ++callbacks; });
    }
};

TEST_F(IdleFixture, TurnsTowardsTheViewerStepByStepBeforeAnyIdle) {
    struct Case {
        std::string from;
        double cameraX;
        std::vector<std::string> steps;
    };
    // The sprite stands at x = -300, so a camera at x = 0 draws her to the south-east and one at x
    // = -1000 to the south-west. From N to SE she passes NE and E, which makes three steps of 45
    // degrees; from SE there is nothing to turn.
    const std::vector<Case> cases = {
        {"N", 0, {"travelstandingNE", "travelstandingE", "travelstandingSE"}},
        {"N", -1000, {"travelstandingNW", "travelstandingW", "travelstandingSW"}},
        {"NE", 0, {"travelstandingE", "travelstandingSE"}},
        {"S", 0, {"travelstandingSE"}},
        {"S", -1000, {"travelstandingSW"}},
        {"W", 0, {"travelstandingSW"}},
        {"SE", 0, {}},
    };
    for (const Case& c : cases) {
        idle->stop();
        played.clear();
        // Without this the last case's final pose would still be showing and would be recorded as
        // a turn, which the case with no steps would fail on.
        body->setAnimation("standS");
        direction = c.from;
        scene().camera()->setPosition({c.cameraX, 0, 0});
        idle->start(*thread);
        EXPECT_EQ(idle->stateName(), "Normal");
        // A step may land a frame late.
        frames(c.steps.size() * (Idle::kTurnStep + 1 / kFps) + 0.05);
        std::vector<std::string> turns;
        for (const auto& a : played)
            if (a.rfind("travelstanding", 0) == 0) turns.push_back(a);
        EXPECT_EQ(turns, c.steps) << "from " << c.from;
        EXPECT_FALSE(idle->turning());
        EXPECT_TRUE(idles().empty()) << "the first idle comes at least 3 s after the turn";
    }
}

TEST_F(IdleFixture, NormalPlaysItsThreeIdlesThenCrossesAndUncrossesHerArms) {
    idle->start(*thread);
    // Long enough for all three idles, yet short of the moment when the crossed arms go into their
    // loop.
    frames(24);
    std::vector<std::string> seen = idles();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "idleSWlooking") << "at full health";
    // The second idle is picked at random, so any of the three will do.
    EXPECT_TRUE(seen[1] == "idleSWbootknock" || seen[1] == "idleSWhairtoss" || seen[1] == "idleSWhandsonhip")
        << seen[1];
    EXPECT_EQ(seen[2], "idleSWarmscross1");
    EXPECT_TRUE(idle->armsCrossed());
    frames(20);
    seen = idles();
    // The history was not cleared, so the three idles from before are still counted and the new
    // ones sit at 3 and 4.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3], "idleSWarmscross2loop");
    EXPECT_EQ(seen[4], "idleSWarmscross3");
    EXPECT_FALSE(idle->armsCrossed());
    frames(30);
    EXPECT_EQ(idles().size(), 5u) << "nothing more until the state starts again";
}

TEST_F(IdleFixture, EachStandAfterAWalkBeginsNormalAfreshWithoutAllocating) {
    idle->start(*thread);
    frames(24);
    ASSERT_TRUE(idle->armsCrossed());
    // She walks off with her arms crossed and stands again: nothing of the
    // first stand goes on (its arms-crossed loop was due 3 to 7 s later).
    idle->onGo();
    EXPECT_EQ(idle->stateName(), "");
    idle->onStopped();
    EXPECT_EQ(idle->stateName(), "Normal");
    EXPECT_FALSE(idle->armsCrossed());
    played.clear();
    frames(8);
    const std::vector<std::string> seen = idles();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "idleSWlooking") << "the new stand's first idle";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "idleSWarmscross2loop"), 0) << "nothing of the first stand";
    // Standing and walking on over and over, short of any idle.
    idle->onGo();
    idle->onStopped();
    frames(1);
    idle->onGo();
    // One short stand has just been run, so anything allocated on first use lies outside the
    // count.
    const auto before = counting::allocations();
    for (int i = 0; i < 20; ++i) {
        idle->onStopped();
        // Frames are run on the engine directly, because frames() adds to the played list and
        // could allocate itself. Ten frames are 1 s of standing, less than the 3 s before a first
        // idle, and five are half a second of walking.
        for (int f = 0; f < 10; ++f) engine->frame();
        idle->onGo();
        for (int f = 0; f < 5; ++f) engine->frame();
    }
    EXPECT_EQ(counting::allocations() - before, 0u);
    idle->onStopped();
    // Drops the earlier stands from the record, so the count below covers this one alone.
    played.clear();
    frames(24);
    EXPECT_EQ(idles().size(), 3u) << "the idles of a stand, as at the first";
}

TEST_F(IdleFixture, FirstIdleDependsOnHealth) {
    std::map<int, std::map<std::string, int>> counts;
    for (int h : {5, 2, 1}) {
        hearts = h;
        // The first idle is drawn at random, so it is sampled 30 times for each health. A fresh
        // start follows stop() each time, and 71 frames are enough for the first idle to have
        // begun.
        for (int run = 0; run < 30; ++run) {
            idle->stop();
            played.clear();
            idle->start(*thread);
            frames(7.1);
            ASSERT_FALSE(idles().empty());
            ++counts[h][idles().front()];
        }
    }
    // The whole map is compared, so a single other idle at full health would fail.
    EXPECT_EQ(counts[5], (std::map<std::string, int>{{"idleSWlooking", 30}}));
    EXPECT_EQ(counts[2].count("idleSWDustOff"), 0u);
    // Two in three of 30 runs is about 20 coughs and 10 looks; the bounds of 12 and 3 leave room
    // for chance.
    EXPECT_GE(counts[2]["idleSWcoughing"], 12) << "about two times in three";
    EXPECT_GE(counts[2]["idleSWlooking"], 3);
    EXPECT_GE(counts[1]["idleSWDustOff"], 3) << "only a wounded hero dusts herself off";
}

TEST_F(IdleFixture, APokeWhileTheArmsAreCrossedUncrossesThemFirst) {
    idle->start(*thread);
    frames(24);
    ASSERT_TRUE(idle->armsCrossed());
    // The click is remembered rather than acted on: the state stays Normal until the one-second
    // uncrossing is over.
    idle->onClick();
    EXPECT_EQ(idle->stateName(), "Normal") << "armscross3 comes first";
    frames(2.5);
    EXPECT_EQ(idle->stateName(), "Poked");
    // idles() builds a new vector at each call, so both searches have to run on this one copy for
    // their iterators to be comparable.
    const auto seen = idles();
    const auto at3 = std::find(seen.begin(), seen.end(), "idleSWarmscross3");
    const auto atPoke = std::find(seen.begin(), seen.end(), "idleSWpoke1");
    ASSERT_NE(at3, seen.end());
    ASSERT_NE(atPoke, seen.end());
    EXPECT_LT(at3, atPoke);
    frames(3);
    EXPECT_EQ(idles().back(), "idleSWpoke2loop") << "the poke loops while she is held";

    idle->onClickUp();
    frames(0.2);
    EXPECT_EQ(idles().back(), "idleSWpoke3") << "the release plays poke3 at once";
    EXPECT_EQ(idle->stateName(), "Poked");
    // Covers the one second of poke3, after which she falls back to Normal by herself.
    frames(1.2);
    EXPECT_EQ(idle->stateName(), "Normal");
}

TEST_F(IdleFixture, ReleasingBeforeSheHasTurnedSkipsPoke3) {
    // Facing north she has to turn before the poke can play. The state is Poked from the click on,
    // though, so a release can arrive while she is still turning.
    direction = "N";
    idle->start(*thread);
    idle->onClick();
    EXPECT_EQ(idle->stateName(), "Poked");
    frames(1.05);
    EXPECT_TRUE(idle->turning());
    idle->onClickUp();
    EXPECT_EQ(idle->stateName(), "Normal");
    // Goes well past the time poke1 would have needed, to show that the cancelled poke does not
    // start late.
    frames(10);
    for (const auto& a : idles()) EXPECT_EQ(a.find("poke"), std::string::npos) << a;
}

TEST_F(IdleFixture, APressInSongModeDoesNotPoke) {
    // Her arms are not crossed here, so a click outside song mode would make the state Poked at
    // once, as the test above shows.
    singing = true;
    idle->start(*thread);
    idle->onClick();
    EXPECT_EQ(idle->stateName(), "Normal");
}

TEST_F(IdleFixture, LookLeftThenBackFacingSouthWest) {
    direction = "SE";
    idle->start(*thread);
    idle->look("left");
    EXPECT_EQ(idle->stateName(), "Look");
    EXPECT_EQ(direction, "SE") << "the look plays facing south-west but leaves her direction";
    // Leaves time for the one second of lookleft1 and for the loop after it, which runs until
    // stopLook().
    frames(3.5);
    auto seen = idles();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "idleSWlookleft1");
    EXPECT_EQ(seen[1], "idleSWlookleft2loop");
    idle->stopLook();
    frames(2.5);
    seen = idles();
    EXPECT_EQ(seen.back(), "idleSWlookleft3");
    EXPECT_EQ(idle->stateName(), "Normal");
    // Her direction takes over the side she looked to once the look has ended, not when it begins.
    EXPECT_EQ(direction, "SW");
}

TEST_F(IdleFixture, ALookThatComesDuringTheTurnBackIsFollowed) {
    idle->start(*thread);
    idle->look("left");
    frames(1.5);
    // Ending the look does not leave the state at once, since lookleft3 has to play first. The new
    // request falls into that gap and must be kept until then.
    idle->stopLook();
    idle->look("right");  // pending while "lookleft3" waits or plays
    frames(3);
    EXPECT_EQ(idle->stateName(), "Look");
    const auto seen = idles();
    // A look to the right uses the south-east poses, as one to the left uses the south-west ones.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "idleSElookright1"), seen.end());
    idle->stopLook();
    idle->stopLook();  // a second interrupt of the same look is ignored
    frames(3);
    EXPECT_EQ(idle->stateName(), "Normal");
    EXPECT_EQ(direction, "SE");
}

TEST_F(IdleFixture, RequestInterruptCallsBackAtOnceInEveryState) {
    idle->start(*thread);
    idle->requestInterrupt(countCallback());
    EXPECT_EQ(callbacks, 1);
    idle->look("right");
    frames(0.5);
    idle->requestInterrupt(countCallback());
    EXPECT_EQ(callbacks, 2) << "in the middle of a look";
    // The request answers the caller but does not cut the look; that happens in onGo() below.
    EXPECT_TRUE(thread->isPlaying());

    idle->onGo();  // the walk that follows
    EXPECT_FALSE(idle->active());
    EXPECT_EQ(idle->stateName(), "");
    EXPECT_FALSE(thread->isPlaying()) << "the animation is cut";
    // Only the number of idles is kept, and 30 s is far beyond any wait a look or a stand could
    // have left behind.
    const auto before = idles().size();
    frames(30);
    EXPECT_EQ(idles().size(), before) << "no late transition after a stop";

    idle->onStopped();
    EXPECT_EQ(idle->stateName(), "Normal");
    idle->onClick();
    EXPECT_EQ(idle->stateName(), "Poked");
    frames(2);
    idle->requestInterrupt(countCallback());
    EXPECT_EQ(callbacks, 3) << "in the middle of a poke";
}

TEST_F(IdleFixture, IdlesWaitForTheRunningActionAndOnlyFaceTheViewer) {
    // An action of someone else plays on her thread: the idle waits for it.
    idle->start(*thread);
    thread->setCurrent("TU_Idle");
    // True means the idle was accepted, even though it cannot show yet because the thread is busy.
    EXPECT_TRUE(idle->playIdle("hairtoss"));
    frames(0.05);
    EXPECT_NE(body->getAnimation(), "idleSWhairtoss");
    EXPECT_TRUE(idle->playIdle("bootknock"));  // overwrites the waiting one's name
    frames(3);
    EXPECT_EQ(idles().back(), "idleSWbootknock");
    EXPECT_EQ(std::count(played.begin(), played.end(), "idleSWhairtoss"), 0);

    direction = "E";
    bool ran = false;
    // Facing east there is no idle to show, so the call returns false and drops the routine
    // instead of keeping it for later.
    EXPECT_FALSE(idle->playIdle("looking", zorv::Fn<void()>([&] { ran = true; })));
    frames(2);
    EXPECT_FALSE(ran) << "nothing plays away from the viewer, and the routine is not run";
    // Shows the standing pose for the current direction, whichever way she faces: "travelstanding"
    // followed by "E".
    idle->setStoppedFrame();
    EXPECT_EQ(body->getAnimation(), "travelstandingE");
}

TEST_F(IdleFixture, LookAnimationNames) {
    EXPECT_EQ(lookAnimationName("left", "2loop"), "lookleft2loop");
    EXPECT_EQ(lookAnimationName("right", "3"), "lookright3");
    try {
        lookAnimationName("left", "4");
        // Reached only if nothing was thrown. A try block is used because the message is checked
        // too: it has to carry the composed name, here "left" and "4" joined to "lookleft4".
        FAIL();
    } catch (const zorv::GameError& e) {
        EXPECT_EQ(std::string(e.what()), "lookleft4 is not a look animation");
    }
}

}  // namespace
