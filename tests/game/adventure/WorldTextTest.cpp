// Texts in the world and the interstitial screens on the props fixture: the
// text echo in each show mode across visits and launches, the inscription's
// kneeling protocol, the hint caption, the side transition's stages and the
// trigon-collected screen's three endings.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../hero/PropRig.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "game/adventure/CollectTriangleScreen.h"
#include "game/adventure/CrossText.h"
#include "game/adventure/SideTransitionScreen.h"
#include "game/adventure/TextEcho.h"
#include "game/adventure/TutorialText.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/StoryOverlay.h"

using namespace lyrecast;
using proptest::PropScene;

namespace {

// World texts and screens are built on the props scene through the runtime, then driven by the
// hero's walking, double taps, explicit steps or rhythm events while the test runs time forward.
// Results are read from entity alpha, text and animation, from the names playing on a cutscene
// thread, and from callback counters. Objects made with setupObject are used at once; the side
// transitions are made with loadObject so that callbacks can be attached before start(). Each
// load() gives a new scene, so entities, threads and screens have to be fetched or built again
// after it.
struct EchoFixture : PropScene {
    std::shared_ptr<TextEcho> echo;
    // Read by visit() when it builds the echo, so a test sets it beforehand; a change has no
    // effect on an echo already built.
    int mode = 0;
    // Visits the scene and walks her through the trigger node; true when the echo showed.
    bool visit() {
        // The old echo was built on the text entity of the scene that load() is about to replace,
        // so it is released first.
        echo.reset();
        load();
        echo = rt->setupObject<TextEcho>(TextEcho::kPackage, &scene().get("EchoText"), hero, 2, mode,
                                         std::optional<std::string>("QOV/other/echo/trespass"));
        hero->moveToNode(3);  // passes through node 2 on the way
        // The time has to cover the walk to node 2 and the start of the fade, as the checks below
        // want an alpha above 0.
        run(2.5);
        const bool shown = echo->triggered();
        if (shown) {
            // The sound and the visible text must agree with triggered(), so a visit that reports
            // true without showing anything fails here and not in the calling test.
            EXPECT_FALSE(engine->audio().playingEvents("QOV/other/echo/trespass").empty());
            EXPECT_GT(scene().get("EchoText").getAlpha(), 0);
        } else {
            EXPECT_DOUBLE_EQ(scene().get("EchoText").getAlpha(), 0);
        }
        return shown;
    }
};

}  // namespace

// Mode 0 shows on each of the three visits. Mode 1 skips the second visit but shows again after a
// relaunch, and mode 2 stays silent in both.
TEST_F(EchoFixture, EachShowModeShowsAgainOnlyWhenItShould) {
    struct Case {
        int mode;
        bool secondVisit, afterRelaunch;
    };
    for (const Case c : {Case{0, true, true}, Case{1, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        mode = c.mode;
        // Each mode starts with no flag left by the mode before it, so the first visit must show.
        engine->persistence().reset();
        EXPECT_TRUE(visit());
        EXPECT_EQ(echo->isActive(), true);
        EXPECT_EQ(visit(), c.secondVisit);
        // A relaunch drops the volatile store and keeps the root one, which is the whole
        // difference between modes 1 and 2.
        engine->persistence().relaunch();
        EXPECT_EQ(visit(), c.afterRelaunch);
    }
}

TEST_F(EchoFixture, ItShowsOncePerVisitAndWritesItsFlagInTheRightScope) {
    mode = 1;
    EXPECT_TRUE(visit());
    // The key is built from a fixed prefix and the entity's name. Mode 1 writes it to the volatile
    // scene store and must leave the root untouched, or the echo would stay hidden after a
    // relaunch.
    EXPECT_TRUE(engine->persistence().volatileScene().get("TextEcho_shownEchoText").truthy());
    EXPECT_TRUE(engine->persistence().root().get("TextEcho_shownEchoText").isNil());
    // The first showing has to play out before she walks back, or its own actions would still be
    // on the thread checked below.
    run(5);
    hero->moveToNode(1);  // through node 2 again
    run(3);
    EXPECT_TRUE(rt->scene().cutscenes().thread("TextEcho_EchoText")->playing().empty())
        << "a later arrival does not show it again";
    mode = 2;
    engine->persistence().reset();
    EXPECT_TRUE(visit());
    EXPECT_TRUE(engine->persistence().root().get("TextEcho_shownEchoText").truthy());
}

TEST_F(EchoFixture, AnUnknownModeIsAnError) {
    load();
    // Mode 3 is refused while the object is being made, so no echo exists that could be triggered
    // with it.
    EXPECT_THROW(rt->loadObject<TextEcho>(TextEcho::kPackage, &scene().get("EchoText"), hero, 2, 3,
                                          std::optional<std::string>()),
                 zorv::GameError);
}

// ------------------------------------------------------------ inscription

TEST_F(PropScene, SheKneelsToReadAndStandsBeforeWalkingOn) {
    load();
    // The test makes the thread and hands it over by pointer, so the inscription uses a thread of
    // the scene and not one of its own.
    zorv::CutsceneThread& fades = scene().cutscenes().createThread("CrossFades");
    rt->setupObject<CrossText>(CrossText::kPackage, &scene().get("Inscription"), hero,
                               static_cast<TravelCamera*>(nullptr), std::string("NW"), 7, &fades);
    // A double tap reaches node 7 and kneels her on arrival.
    hero->snapToNode(3, false);
    doubleTap(screenOf(7));
    // Passing node 7 would not do: she must also have stopped, since kneeling starts on arrival.
    ASSERT_TRUE(runUntil([&] { return hero->currentNode == 7 && hero->currentSpeed == 0; }, 3));
    // The cast is made on a pointer, so a default idle gives null and a clear failure where a
    // reference cast would throw.
    auto* cross = dynamic_cast<CrossText_IdleController*>(&hero->currentIdle());
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->state(), "kneeling");
    // Asked to walk while kneeling down: dropped.
    doubleTap(screenOf(3));
    // The request is dropped and not stored; she goes on to "kneel" below without setting off
    // afterwards.
    EXPECT_FALSE(hero->getEntity().isMoving());
    ASSERT_TRUE(runUntil([&] { return cross->state() == "kneel"; }, 2));
    run(1.6);
    EXPECT_DOUBLE_EQ(scene().get("Inscription").getAlpha(), 1);
    // Now a request stands her up first, then she walks; the text fades 2 s later.
    doubleTap(screenOf(3));
    EXPECT_EQ(cross->state(), "standing");
    EXPECT_FALSE(hero->getEntity().isMoving());
    ASSERT_TRUE(runUntil([&] { return hero->getEntity().isMoving(); }, 2));
    // The text is still at full strength as she sets off. The 3.5 s that follow cover the delay of
    // 2 s and leave 1.5 s for the fade.
    EXPECT_DOUBLE_EQ(scene().get("Inscription").getAlpha(), 1);
    run(3.5);
    EXPECT_DOUBLE_EQ(scene().get("Inscription").getAlpha(), 0);
    // The idle is fetched and cast again, because the inscription's controller has been replaced
    // by now and the earlier pointer should not be used.
    EXPECT_EQ(dynamic_cast<CrossText_IdleController*>(&hero->currentIdle()), nullptr) << "the default idles are back";
}

// ------------------------------------------------------------ caption

TEST_F(PropScene, TheCaptionFadesInAtANodeOrAPointAndReplacesItself) {
    load();
    auto caption = rt->setupObject<TutorialText>(TutorialText::kPackage);
    zorv::Entity& text = caption->text();
    caption->fadeIn("TAP_HERE", 3, "left");
    // A node number is turned into the node's position with 5 added to y, while a vector, as used
    // further down, is taken unchanged.
    EXPECT_EQ(text.getPosition(), (scene().splineMap().getPosition(3) + zorv::Vector3{0, 5, 0}));
    EXPECT_EQ(text.getAnchor(), (zorv::Vector3{1.2, 0.5, 0}));
    EXPECT_EQ(text.getText(), "TAP_HERE");
    run(2.2);
    EXPECT_DOUBLE_EQ(text.getAlpha(), 1);
    // A vector position leaves the anchor as it is; the old caption fades out first.
    caption->fadeIn("HOLD_HERE", zorv::Vector3{10, 20, 0}, "right", 1.0);
    // The new words must wait until the old ones have faded out; setting them at once would make
    // the visible caption jump. The position and anchor are therefore checked after the swap.
    EXPECT_EQ(text.getText(), "TAP_HERE");
    ASSERT_TRUE(runUntil([&] { return text.getText() == "HOLD_HERE"; }, 1));
    EXPECT_EQ(text.getPosition(), (zorv::Vector3{10, 20, 0}));
    // "right" was passed, yet the anchor is still the one set by "left", because the side counts
    // for node positions alone.
    EXPECT_EQ(text.getAnchor(), (zorv::Vector3{1.2, 0.5, 0}));
    run(1.2);
    EXPECT_DOUBLE_EQ(text.getAlpha(), 1);
    caption->fadeOut();
    run(0.7);
    EXPECT_DOUBLE_EQ(text.getAlpha(), 0);
}

// ------------------------------------------------------------ screens

namespace {

// Stands in for the story shown by a screen: it counts the calls it gets and ends when the test
// calls finish(), which fires the callback the screen has attached. The test thus picks the exact
// moment of the story's end.
class FakeStory : public StoryOverlay {
public:
    explicit FakeStory(std::string d) : dialog(std::move(d)) {}
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void slideInTweetButton() override { ++tweets; }
    void finish() { safeCall(onDone); }
    std::string dialog;
    int starts = 0, stops = 0, tweets = 0;
};

struct ScreenFixture : PropScene {
    // Shares ownership with the screen, so the counters can still be read after the screen has let
    // its story go.
    std::vector<std::shared_ptr<FakeStory>> stories;
    // The function captures the fixture, so it must not be called after the test. The check on the
    // flag runs when a screen asks for a story, and a screen without one never gets here.
    StoryMaker maker() {
        return StoryMaker([this](const std::string& d, bool noBg) -> std::shared_ptr<StoryOverlay> {
            EXPECT_TRUE(noBg);
            stories.push_back(std::make_shared<FakeStory>(d));
            return stories.back();
        });
    }
};

}  // namespace

TEST_F(ScreenFixture, TheTrigonScreenEndsOnItsStoryItsSongOrItsTimeLimit) {
    struct Case {
        const char* name;
        double songAfterStory;  // seconds after the story ends; negative: before it; nothing: never
        std::optional<double> song;
        // The screen ends at the later of the two ends, or 10 s after the story if the song never
        // ends: a song at -3 gives 0, a song at 4 gives 4, and no song gives 10.
        double doneAfterStory;
    };
    const std::vector<Case> cases = {
        {"song first", 0, -3.0, 0}, {"story first", 0, 4.0, 4}, {"song runs on", 0, std::nullopt, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below would be met at once by the story of the case before.
        stories.clear();
        load();
        int done = 0;
        auto screen = rt->setupObject<CollectTriangleScreen>(CollectTriangleScreen::kPackage,
                                                             std::string("BLUETRIGON_COLLECTED"),
                                                             zorv::Colour(140, 255, 255, 255), maker());
        screen->onDone = zorv::Fn<void()>([&] { ++done; });
        // The tint is taken over but the alpha starts at 0, so the triangle can fade in.
        EXPECT_EQ(scene().get("CTScreen_Triangle").getColour(), zorv::Colour(140, 255, 255, 0));
        ASSERT_TRUE(runUntil([&] { return !stories.empty(); }, 5));
        FakeStory& story = *stories.back();
        EXPECT_EQ(story.dialog, "BLUETRIGON_COLLECTED");
        EXPECT_EQ(story.starts, 1);
        run(2.1);
        EXPECT_EQ(story.tweets, 1);
        if (c.song && *c.song < 0) {
            rt->rhythm().segmentEnd(188);  // another segment means nothing
            rt->rhythm().segmentEnd(236);
            // The song's end alone is remembered and does not finish the screen; the story is
            // still running.
            EXPECT_EQ(done, 0);
            run(-*c.song);
        }
        story.finish();
        const double storyEnded = rt->currentTime();
        EXPECT_TRUE(screen->storyIsDone());
        if (c.song && *c.song >= 0) {
            // Stops 0.05 s short of the song's end to show that the screen is still waiting, then
            // ends the segment. Done thus comes about 3.95 s after the story, within the tolerance
            // of 0.15 s below.
            run(*c.song - 0.05);
            EXPECT_EQ(done, 0);
            rt->rhythm().segmentEnd(236);
        }
        ASSERT_TRUE(runUntil([&] { return done > 0; }, 11));
        EXPECT_NEAR(rt->currentTime() - storyEnded, c.doneAfterStory, 0.15);
        // Whatever comes later changes nothing.
        rt->rhythm().segmentEnd(236);
        // Longer than the limit of 10 s, so a limit left running after the end would raise the
        // count to 2.
        run(11);
        EXPECT_EQ(done, 1);
    }
}

// The stages run in a fixed order, one for each step(): display in, flip, new side's display,
// logo, story, exit. The test steps by hand up to the story, whose end triggers the exit.
TEST_F(ScreenFixture, ASideTransitionForwardWithFlipAndStory) {
    load();
    int storyDone = 0, done = 0;
    auto screen = rt->loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("A"),
                                                       std::optional<std::string>("QUESTCOMPLETE_MEGATOME"),
                                                       &scene().get("Record"), false, true, false, maker());
    screen->onStoryDone = zorv::Fn<void()>([&] { ++storyDone; });
    screen->onDone = zorv::Fn<void()>([&] { ++done; });
    // The thread is there as soon as the screen has been made, so it can be fetched before
    // start().
    zorv::CutsceneThread& thread = *scene().cutscenes().thread("STScreen");
    screen->start();
    EXPECT_EQ(scene().get("STScreen_sideDisplay").getText(), "Side A");
    EXPECT_EQ(scene().get("Record").getAnimation(), "vinyl1sideA");
    EXPECT_EQ(thread.playing(), (std::vector<std::string>{"STScreen_displayContainerIn", "STScreen_displayIn"}));
    run(1);
    screen->step();  // the flip
    EXPECT_FALSE(engine->audio().playingEvents("QOV/UI/recordflip1").empty());
    run(1);
    EXPECT_EQ(scene().get("Record").getAnimation(), "vinyl1sideB");
    EXPECT_EQ(scene().get("STScreen_sideDisplay").getText(), "Side B");
    EXPECT_EQ(scene().get("Record").getScale(), (zorv::Vector3{1, 1, 1})) << "on the interface layer: full size";
    screen->step();
    EXPECT_EQ(thread.playing(), std::vector<std::string>{"STScreen_displayIn"});
    screen->step();
    EXPECT_EQ(thread.playing(), std::vector<std::string>{"STScreen_logoIn"});
    screen->step();
    // The story is made when its stage is reached, and once; the checks below rely on index 0.
    ASSERT_EQ(stories.size(), 1u);
    EXPECT_EQ(stories[0]->starts, 1);
    stories[0]->finish();  // the story's end runs the exit stage by itself
    // The story's callback fires within finish(), while onDone waits for the exit to play out in
    // the following 1.5 s.
    EXPECT_EQ(storyDone, 1);
    EXPECT_EQ(stories[0]->stops, 1);
    run(1.5);
    EXPECT_EQ(done, 1);
    screen->step();  // past the last stage: nothing
    run(1);
    EXPECT_EQ(done, 1);
}

TEST_F(ScreenFixture, ASideTransitionWithoutFlipAndInReverse) {
    load();
    int done = 0;
    auto plain = rt->loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("A"),
                                                      std::optional<std::string>(), &scene().get("Record"), false,
                                                      false, false, StoryMaker());
    plain->onDone = zorv::Fn<void()>([&] { ++done; });
    zorv::CutsceneThread& thread = *scene().cutscenes().thread("STScreen");
    plain->start();
    // Without a flip the display stages are skipped: start() goes straight to the logo and a
    // single step leads to the exit.
    EXPECT_EQ(thread.playing(), std::vector<std::string>{"STScreen_logoIn"});
    plain->step();
    run(1.2);
    EXPECT_EQ(done, 1);

    load();
    done = 0;
    auto back = rt->loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("B"),
                                                     std::optional<std::string>(), &scene().get("Record"), false,
                                                     true, false, StoryMaker());
    back->onDone = zorv::Fn<void()>([&] { ++done; });
    // Fetched anew, because the reference above belongs to the scene that the second load()
    // replaced.
    zorv::CutsceneThread& t2 = *scene().cutscenes().thread("STScreen");
    // In reverse the logo is already visible and the record comes in first. The first step flips B
    // to A, and the fourth ends the screen at once, without any time passing.
    back->start(true);
    EXPECT_DOUBLE_EQ(scene().get("STScreen_Logo").getAlpha(), 1);
    EXPECT_EQ(t2.playing(), std::vector<std::string>{"STScreen_recordIn"});
    back->step();
    EXPECT_FALSE(engine->audio().playingEvents("QOV/UI/recordflip2").empty()) << "side B flips with the second sound";
    run(1);
    EXPECT_EQ(scene().get("Record").getAnimation(), "vinyl1sideA");
    back->step();
    back->step();
    EXPECT_EQ(done, 0);
    back->step();
    EXPECT_EQ(done, 1);

    // A side other than A or B is refused while the screen is being made, before start() could
    // look for its animation.
    EXPECT_THROW(rt->loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("C"),
                                                      std::optional<std::string>(), &scene().get("Record"), false,
                                                      true, false, StoryMaker()),
                 zorv::GameError);
}
