// The fixture scene's sign: an interesting object over a dialog starter with
// no hero.
#include <gtest/gtest.h>

#include <string>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/LyrecastMode.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Storyteller.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

// Taps on the sign pass through the scene's input to the interesting object, which hands them to
// its dialog starter. A single tap moves the indicator to the touch and plays the blip, while a
// double tap asks for the story. Whether the story is told depends on state the sign shares with
// the rest of the game: the hero's control, her interrupt flag and song mode. When a story ends,
// the owner's callback runs first and control returns after it.
struct Sign : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    lyrecast::InterestingObject& sign() { return *cast().sign; }
    int signStories() { return stories("INFO_FIXTURESIGN"); }
    zorv::CutsceneThread& indicatorThread() {
        return *scene().cutscenes().thread(lyrecast::DialogStarter::kIndicatorThread);
    }
};

TEST_F(Sign, ASingleTapShowsTheBlipEvenWithoutControl) {
    hero().stopUserInteraction();
    // The touch is off the sign's own position by (5, 3), so the test can tell an indicator placed
    // at the touch from one placed at the sign.
    const zorv::Vector3 touch = at("Sign") + zorv::Vector3{5, 3, 0};
    tap(touch);
    const zorv::Entity& indicator = scene().get(lyrecast::DialogStarter::kIndicator);
    EXPECT_NEAR(indicator.getPosition().x, touch.x, 1e-6);
    EXPECT_NEAR(indicator.getPosition().y, touch.y, 1e-6);
    EXPECT_EQ(indicatorThread().playing(), std::vector<std::string>{lyrecast::DialogStarter::kBlip});
    EXPECT_EQ(signStories(), 0);
}

TEST_F(Sign, ADoubleTapIsRefusedWithoutControlInSongModeOrOnInterruptsOnly) {
    struct Case {
        const char* what;
        void (*arrange)(lyrecast::TravellerRezuze&, lyrecast::LyrecastMode&);
    };
    const Case cases[] = {
        {"no control", [](lyrecast::TravellerRezuze& h, lyrecast::LyrecastMode&) { h.stopUserInteraction(); }},
        {"song mode", [](lyrecast::TravellerRezuze&, lyrecast::LyrecastMode& m) { m.setIsInLyrecastMode(true); }},
        {"interrupts only", [](lyrecast::TravellerRezuze& h, lyrecast::LyrecastMode&) { h.onlyInterruptIdle = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        auto& mode = *lyrecast::LyrecastMode::of(rt());
        // The comma operator runs arrange first and reads userControl afterwards, so control holds
        // the state just before the tap, whatever the case did to it.
        const bool control = (c.arrange(hero(), mode), hero().userControl);
        int told = 0;
        sign().onStoryStart = zorv::Fn<void()>([&] { ++told; });
        // Taken after the load and compared after the tap, so stories told earlier cannot affect
        // the result.
        const int before = signStories();
        doubleTap(at("Sign"));
        EXPECT_EQ(signStories(), before);
        EXPECT_EQ(told, 1);  // the owner hears of the attempt all the same
        EXPECT_EQ(hero().userControl, control);
        // The refusal must also leave song mode running, which the other two cases have no reason
        // to check.
        if (std::string(c.what) == "song mode") {
            EXPECT_TRUE(mode.active());
        }
    }
}

TEST_F(Sign, ADoubleTapWhileSheWalksStopsHerAndTellsTheStoryThenControlReturns) {
    hero().doAutowalkToNode(5, nullptr);
    // Half a second gets her under way. Without the assertion that follows, finding her still
    // after the tap would prove nothing.
    run(0.5);
    ASSERT_TRUE(heroWalker().isMoving());
    int done = 0;
    sign().onStoryDone = zorv::Fn<void()>([&] {
        ++done;
        EXPECT_FALSE(hero().userControl);  // the owner runs before control comes back
    });
    doubleTap(at("Sign"));
    EXPECT_EQ(signStories(), 1);
    EXPECT_FALSE(heroWalker().isMoving());
    EXPECT_FALSE(hero().userControl);
    // The end is handled on the next frame, not inside onDone, so done is still 0 right after this
    // call.
    sign().starter().story->onDone();
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(hero().userControl);
}

TEST_F(Sign, ADeletedOrStoppedPropIgnoresTaps) {
    sign().stop();
    doubleTap(at("Sign"));
    EXPECT_EQ(signStories(), 0);
    // Started again so that the deletion below meets a running object and not one already stopped.
    sign().start();
    scene().get("Sign").deleteThis();
    frames(1);
    EXPECT_FALSE(sign().starter().active);
}

}  // namespace
}  // namespace talktest
