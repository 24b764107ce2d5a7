// The hero's song-mode entry by holding her, the song-mode input (the puzzle
// handshake, the bubble's answers, the stop hint) and leaving the mode, on the
// seat fixture with the real travel camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RestRig.h"
#include "HeroDoubles.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "engine/Walker.h"
#include "game/hero/LyrecastBubble.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/LyrecastMode.h"

using namespace lyrecast;

namespace {

// Keeps the ids in the order they were told, so a test can check both which story began and that
// none began too early. The test owns the recorder and lends the song object its address.
struct RecordingStories : SongStories {
    void startStory(const std::string& id) override { started.push_back(id); }
    std::vector<std::string> started;
};

// The camera and song pointers are filled by the start hook, so they are null until a test calls
// load(), and each further load() points them at the new scene's objects. Anything set on them or
// on the hero must therefore come after load().
struct SongModeTest : herotest::RestRig {
    TravelCamera* camera = nullptr;
    TravellerRezuze_Lyrecast* song = nullptr;
    // Read when the stone is pressed, not when the scene is built, so a test can change it between
    // two presses without loading again.
    bool pieceTakesTap = true;

    void SetUp() override {
        RestRig::SetUp();
        registerTravelCamera(registry);
        // The camera has to be set up first, because its pointer is passed on when the song object
        // is loaded.
        onStart = [this](Runtime& r, TravellerRezuze& h) {
            camera = setupTravelCamera(r, r.scene().getAs<zorv::Camera>("Camera"), &h).get();
            song = r.loadObject<TravellerRezuze_Lyrecast>(TravellerRezuze_Lyrecast::kPackage, &h, camera).get();
            // A puzzle piece: its own press handler marks the tap as taken.
            r.scene().get("Stone").onClick = zorv::Fn<void()>([this, &h] {
                if (pieceTakesTap) h.lyrecastMode().tappedPuzzle = true;
            });
        };
    }
    // Writes the unlock into the common save data, which the tests do before load(). Passing false
    // stores an explicit locked state.
    void unlock(bool on = true) { engine->persistence().common().set(LyrecastMode::kUnlockedKey, on); }

    zorv::InputDriver& in() { return engine->input(); }
    // Worked out anew on each call, since the camera's zoom in song mode shifts her point on the
    // screen. The 40 units lift the touch above her origin.
    zorv::Vector3 onHer() { return in().worldToScreen(hero->getEntity().worldPosition() + zorv::Vector3{0, 40, 0}); }
    zorv::Vector3 onStone() { return in().worldToScreen(scene().get("Stone").worldPosition()); }
    zorv::Vector3 onNothing() { return in().worldToScreen({-200, 250, 0}); }
    // Press and release each get a frame of their own, so the engine sees them as two separate
    // events.
    void tap(const zorv::Vector3& at) {
        in().press(0, at);
        engine->frame();
        in().release(0, at);
        engine->frame();
    }
    // Holds her until the bubble has shrunk, then lets go.
    void enter() {
        // Needs unlock() and load() beforehand. The ASSERT at the end returns only from this
        // helper, so on a failure the calling test still carries on.
        in().press(0, onHer());
        // The mode is still off after 0.6 s of holding and on after about 1.6 s, as the first test
        // checks, so 1.7 s lies just past the start.
        run(1.7);
        in().release(0, onHer());
        engine->frame();
        ASSERT_TRUE(hero->inLyrecastMode);
    }
    void doubleTapHer() {
        tap(onHer());
        in().press(0, onHer());
        engine->frame();
        in().release(0, onHer());
        engine->frame();
    }
    std::size_t playing(const char* path) { return engine->audio().playingEvents(path).size(); }
    zorv::Entity::Pulse pulse() { return scene().get(TravellerRezuze_Lyrecast::kHalo).pulse(); }
};

}  // namespace

TEST_F(SongModeTest, HoldingHerUntilTheBubbleHasShrunkStartsTheModeAndADoubleTapLeavesIt) {
    unlock();
    load();
    in().press(0, onHer());
    engine->frame();
    ASSERT_TRUE(song->hasBubble());
    EXPECT_TRUE(song->bubble().gathering());
    run(0.6);
    // The flip begins at 0.5 s, so it is already sounding here while the mode itself has yet to
    // start.
    EXPECT_EQ(playing(LyrecastBubble::kFlipSound), 1u);
    EXPECT_FALSE(hero->inLyrecastMode);
    run(1.0);
    EXPECT_TRUE(hero->inLyrecastMode);
    EXPECT_TRUE(hero->lyrecastMode().active());
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);
    EXPECT_FALSE(hero->userControl);
    EXPECT_TRUE(emitterAs<SpawnerEmitter>(song->songParticles()).active());
    EXPECT_EQ(playing(LyrecastBubble::kLoopSound), 1u);
    EXPECT_TRUE(song->hintWaiting());
    // Her release after the start does nothing.
    in().release(0, onHer());
    engine->frame();
    EXPECT_TRUE(hero->inLyrecastMode);
    // The same release during the shrink would have popped the bubble; once the mode runs it must
    // leave it whole.
    EXPECT_FALSE(song->bubble().popped);

    doubleTapHer();
    EXPECT_FALSE(hero->inLyrecastMode);
    EXPECT_FALSE(hero->lyrecastMode().active());
    EXPECT_EQ(playing(LyrecastBubble::kLoopSound), 0u);
    EXPECT_FALSE(emitterAs<SpawnerEmitter>(song->songParticles()).active());
    // Leaving by her own double tap stores false in the save and clears the hero's flag, so later
    // entries no longer wait to show the hint.
    EXPECT_EQ(engine->persistence().common().get(TravellerRezuze::kStopHintKey), zorv::Value(false));
    EXPECT_FALSE(hero->doStopLyrecastHint);
    EXPECT_FALSE(song->hintWaiting());
    // The mode flag, the loop sound and the particles end at once, but activity, control and the
    // user camera are checked only after this rise.
    run(1.2);  // the rise out of the mode
    EXPECT_TRUE(hero->isActive);
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::User);
    // Her own handlers are back: a press on her starts a new shrink.
    in().press(0, onHer());
    engine->frame();
    EXPECT_FALSE(song->bubble().popped);
    EXPECT_TRUE(song->bubble().startTime.has_value());
}

TEST_F(SongModeTest, LettingGoBeforeTheShrinkEndsPopsTheBubble) {
    // Held 0.3 s, no flip has begun, so nothing is cut off. At 0.6 s the flip is playing and the
    // release silences it. At 1.0 s the release also plays the stop sound.
    struct Case {
        double held;
        std::size_t flipsStopped, recordStops;
    };
    // The record flip starts at 0.5 s; the stop sound only after 0.75 s.
    const std::vector<Case> cases = {{0.3, 0, 0}, {0.6, 1, 0}, {1.0, 1, 1}};
    unlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        load();
        in().press(0, onHer());
        run(c.held);
        const bool flipped = playing(LyrecastBubble::kFlipSound) == 1;
        in().release(0, onHer());
        engine->frame();
        EXPECT_EQ(flipped ? 1u : 0u, c.flipsStopped);
        EXPECT_EQ(playing(LyrecastBubble::kFlipSound), 0u);
        EXPECT_EQ(playing(LyrecastBubble::kStopsSound), c.recordStops);
        EXPECT_TRUE(song->bubble().popped);
        // Longer than the whole shrink takes, so a shrink that went on after the pop would show up
        // as a started mode.
        run(2);
        EXPECT_FALSE(hero->inLyrecastMode);
        EXPECT_FALSE(hero->lyrecastMode().active());
    }
}

TEST_F(SongModeTest, APressOnHerShowsNoBubbleWhenTheModeCannotStart) {
    struct Case {
        std::string name;
        bool unlocked;
        std::string scene;
        std::function<void(TravellerRezuze&)> set;
    };
    // Declared ahead of the cases because one of them captures the inventory by reference and
    // hands its address to the hero.
    herotest::Journal journal;
    herotest::FakeInventory inventory(journal);
    inventory.open = true;
    const std::vector<Case> cases = {
        {"locked", false, "fixtureseat", [](TravellerRezuze&) {}},
        {"disabled", true, "fixtureseat", [](TravellerRezuze& h) { h.disableLyrecast = true; }},
        {"inventory open", true, "fixtureseat", [&](TravellerRezuze& h) { h.inventory = &inventory; }},
        {"battle node", true, "fixtureseat", [](TravellerRezuze& h) { h.onBattleNode = true; }},
        {"estate", true, "estate", [](TravellerRezuze&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case saved, so each case starts from its own unlock state
        // alone.
        engine->persistence().reset();
        unlock(c.unlocked);
        load(c.scene);
        // Applied after load(), which brings a new hero; a change made earlier would be lost with
        // the old one.
        c.set(*hero);
        EXPECT_FALSE(song->canActivateLyrecast());
        in().press(0, onHer());
        run(2);
        EXPECT_FALSE(song->hasBubble());
        EXPECT_FALSE(hero->inLyrecastMode);
        in().release(0, onHer());
        engine->frame();
        // The fake inventory is local to this test, so the hero must not keep its address after
        // the test ends.
        hero->inventory = nullptr;
    }
}

TEST_F(SongModeTest, APuzzlePieceMarksItsTapBeforeTheHeroSeesTheSamePress) {
    unlock();
    load();
    enter();
    struct Case {
        std::string name;
        std::function<zorv::Vector3()> where;
        bool pieceTakes;
        double low, high;
    };
    // The first two cases press the same stone and differ only in whether its handler takes the
    // tap. The third range, 0.5 to 0.7, equals the resting pulse.
    const std::vector<Case> cases = {
        {"puzzle piece", [this] { return onStone(); }, true, 0.7, 0.8},
        {"other entity", [this] { return onStone(); }, false, 0.3, 0.5},
        {"no entity", [this] { return onNothing(); }, false, 0.5, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pieceTakesTap = c.pieceTakes;
        in().press(0, c.where());
        // No frame runs between the press and these checks, so both handlers act inside press():
        // the stone sets the mark, then the hero reads it, picks the pulse and clears it.
        EXPECT_FALSE(hero->lyrecastMode().tappedPuzzle);  // cleared in the same press
        EXPECT_DOUBLE_EQ(pulse().low, c.low);
        EXPECT_DOUBLE_EQ(pulse().high, c.high);
        engine->frame();
        in().release(0, c.where());
        run(0.6);
        EXPECT_DOUBLE_EQ(pulse().low, 0.5);  // back to the resting pulse
        EXPECT_DOUBLE_EQ(pulse().high, 0.7);
        EXPECT_DOUBLE_EQ(song->bubble().pulseAge(), 2);
        EXPECT_TRUE(hero->inLyrecastMode);
    }
}

TEST_F(SongModeTest, CorrectStepsGrowThePulseAndAResetReturnsItToOne) {
    unlock();
    load();
    enter();
    // Reads the scale stored in the pulse action's own data, which the puzzle steps rewrite, and
    // not the size of an entity on screen.
    auto pulse1 = [this] {
        zorv::ActionData& a = scene().cutscenes().action("TU_bubblePulse1");
        return zorv::vectorFromValue(zorv::actionElement(a, "scale").params.get("scale"), "scale").x;
    };
    // Each correct step adds 0.1 to the scale. The reset below returns it to 1.1, one step under
    // the first value here, and not to a scale of 1.
    for (double expected : {1.2, 1.3, 1.4}) {
        hero->lyrecastMode().advancePuzzle();
        EXPECT_NEAR(pulse1(), expected, 1e-9);
        EXPECT_DOUBLE_EQ(pulse().low, 0.7);
        run(0.5);
    }
    hero->lyrecastMode().resetPuzzle();
    EXPECT_NEAR(pulse1(), 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(pulse().low, 0.3);
}

TEST_F(SongModeTest, FiftySecondsWithoutATapShowTheStopHintAndTheNextTapHidesIt) {
    unlock();
    load();
    enter();
    // The wait counts from the start of the mode: nothing after 49 s, and the hint is up by 50.5
    // s.
    run(49);
    EXPECT_FALSE(song->hintShown());
    run(1.5);
    EXPECT_TRUE(song->hintShown());
    EXPECT_EQ(scene().get(TravellerRezuze_Lyrecast::kHelpText).getText(),
              engine->locale().getString(TravellerRezuze_Lyrecast::kHintString));
    tap(onNothing());
    EXPECT_FALSE(song->hintShown());
    // The tap hides the hint and also starts a new wait, so it could appear again.
    EXPECT_TRUE(song->hintWaiting());

    // Never when the player may not leave, nor once the hint is switched off.
    hero->canStopLyrecastMode = false;
    run(51);
    EXPECT_FALSE(song->hintShown());
    doubleTapHer();  // cannot leave
    EXPECT_TRUE(hero->inLyrecastMode);
    hero->canStopLyrecastMode = true;
    doubleTapHer();  // leaves, and the save remembers never to hint again
    ASSERT_FALSE(hero->inLyrecastMode);
    // Lets the rise finish, so that her own press handlers are back before the next hold.
    run(1.2);
    enter();
    EXPECT_FALSE(song->hintWaiting());
    run(51);
    EXPECT_FALSE(song->hintShown());
}

TEST_F(SongModeTest, TheSeventhRabbitEndsTheModeUnlocksTheAchievementAndTellsTheStory) {
    RecordingStories stories;
    unlock();
    load();
    // The song object exists only after load(), so the recorder cannot be attached sooner.
    song->stories = &stories;
    enter();
    hero->lyrecastMode().rabbitKilled(6);
    // Longer than the delay before the story, so a story wrongly set off by the sixth rabbit would
    // have been recorded by now.
    run(3);
    EXPECT_TRUE(hero->inLyrecastMode);
    EXPECT_TRUE(stories.started.empty());
    hero->lyrecastMode().rabbitKilled(7);
    EXPECT_FALSE(hero->inLyrecastMode);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);  // the camera is not restored
    const auto& unlocked = engine->platform().unlockedAchievements();
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), TravellerRezuze_Lyrecast::kBunnyAchievement), unlocked.end());
    // The mode ends at once but the story waits: still untold at 1.5 s, told by 2.2 s.
    run(1.5);
    EXPECT_TRUE(stories.started.empty());
    run(0.7);
    EXPECT_EQ(stories.started, (std::vector<std::string>{"RABBITS_7MURDERS"}));
}

TEST_F(SongModeTest, LeavingWithoutControlGivesControlAndTakesItAgain) {
    unlock();
    load();
    enter();
    // The two volumes differ so that the check below can tell the restored 0.6 from the current
    // 0.8.
    engine->audio().setMusicVolume(0.8);
    hero->preLyrecastMusicVolume = 0.6;
    song->stopLyrecastMode(false, false);
    // Were this call to act, its default arguments could bring back control and the user camera,
    // which the last two checks rule out.
    song->stopLyrecastMode();  // a second call does nothing
    run(1.2);
    EXPECT_DOUBLE_EQ(engine->audio().getMusicVolume(), 0.6);
    EXPECT_TRUE(hero->isActive);
    EXPECT_FALSE(hero->userControl);
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Song);
}
