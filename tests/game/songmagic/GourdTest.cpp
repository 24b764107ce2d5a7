// The gourd and the song gate on the fixture scene "fixturegourd", played the
// way the player plays it: she holds the hero to sing, taps the pieces, taps
// the gourd up to its catch, and holds the gate's trigger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SongRig.h"
#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "game/characters/GhoulHaunter.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/LogbookDatabase.h"

namespace songtest {
namespace {

using namespace lyrecast;

// Plays the gourd and the gate mostly through touch input and reads the outcome from state
// strings, the journal of hooked callbacks, counts of played sounds and positions in the log. In
// GourdRoad, arrive() comes first because it loads the scene; sing() then enters song mode, and
// solve() or catchGourd() taps on from there. BareGourd builds one gourd alone in a bare scene,
// and GateRoad adds the press and release on the gate's trigger. The helpers run game time
// themselves, so a wait in a test adds to the waits inside them.
struct GourdRoad : SongRig {
    // Fetched through the current runtime on each call instead of being stored, so that after a
    // test makes a new engine and loads again the accessors reach the new scene's objects.
    FixtureGourdCast& cast() { return fixtureGourdCast(rt()); }
    Gourd& gourd() { return *cast().gourd; }
    TravellerRezuze& hero() { return *cast().hero; }
    LyrecastMode& mode() { return *LyrecastMode::of(rt()); }

    // Loads the scene and waits for the entrance walk to give her control.
    void arrive() {
        load();
        run(2.5);
        // A fatal assertion leaves just this helper, not the test that called it; the test goes on
        // and its later checks fail as well.
        ASSERT_TRUE(hero().userControl);
    }
    // Holds pointer 0 on the hero for 1.7 s, aiming 40 units above her position. The screen point
    // is worked out once, before the press, so press and release land on the same spot; she must
    // have control and stand still, hence arrive() first.
    void sing() {
        const zorv::Vector3 onHer = in().worldToScreen(hero().getEntity().worldPosition() + zorv::Vector3{0, 40, 0});
        in().press(0, onHer);
        run(1.7);
        in().release(0, onHer);
        frames(1);
        ASSERT_TRUE(hero().inLyrecastMode);
    }
    // The gesture for leaving song mode. Press and release get a frame apiece, four frames in all,
    // so the input reads as two separate taps and not as one hold.
    void doubleTapHer() {
        const zorv::Vector3 onHer = in().worldToScreen(hero().getEntity().worldPosition() + zorv::Vector3{0, 40, 0});
        for (int i = 0; i < 2; ++i) {
            in().press(0, onHer);
            frames(1);
            in().release(0, onHer);
            frames(1);
        }
    }
    // Taps the pieces in the order 1, 2, 3, which completes the puzzle when song mode is on. It
    // uses up at least 0.9 s of game time, during which the gourd has already begun to appear.
    void solve() {
        for (const char* p : {"GourdPiece1", "GourdPiece2", "GourdPiece3"}) {
            tap(p);
            run(0.3);
        }
    }
    // Solves the puzzle and taps the gourd three times, a tap each time it has
    // arrived; returns once the catch has begun.
    void catchGourd() {
        solve();
        // Long enough for the appear sequence and the flight to the first point; a tap sent sooner
        // could miss the moving gourd.
        run(4);
        ASSERT_EQ(gourd().state, "floating");
        for (int i = 0; i < 3; ++i) {
            tap("Gourd_gourd");
            run(3);
        }
    }
    // Waits for the story's more button and taps it (one page).
    void closeStory() {
        run(2);
        tap("ST_more");
        run(1.5);
    }
    zorv::Value common() { return engine->persistence().common(); }
};

// Follows one catch from the puzzle to the return of control, checking at each stage what has
// happened and also what must not have happened yet.
TEST_F(GourdRoad, SolvingThePuzzleRevealsTheGourdWhichIsTappedCaughtCountedAndTold) {
    arrive();
    // The haunted rooms are seeded with this very scene, so the empty list expected after the
    // catch shows that the catch cleared it and not that it had been empty all along.
    common().set(GhoulHaunterHooks::kRecordKey, zorv::Value::table());
    zorv::Value rooms = zorv::Value::table();
    rooms.asTable().push("fixturegourd");
    common().get(GhoulHaunterHooks::kRecordKey).set(GhoulHaunterHooks::kRoomsKey, rooms);
    // The three hooks write into one journal, so the order across different callbacks can be
    // compared. A note is also found in the log under "test", which later lets it be placed
    // against story lines.
    hookFunction(&gourd(), &Gourd::onCollected, zorv::Fn<void()>([this] { note("collected"); }));
    hookFunction(&gourd(), &Gourd::onMoveToNextPoint, zorv::Fn<void()>([this] { note("move"); }));
    hookFunction(&gourd(), &Gourd::onCollect, zorv::Fn<void()>([this] { note("catch"); }));
    ASSERT_NE(gourd().locationSound(), 0);

    sing();
    solve();
    EXPECT_EQ(played(Gourd::kAppearSound), 1u);
    EXPECT_EQ(played(Gourd::kLocationSound), 1u);
    EXPECT_EQ(gourd().locationSound(), 0);  // the hint is gone with its sound
    // She is held in song mode from the puzzle's completion until the outcome of the catch, where
    // the flag is true again.
    EXPECT_FALSE(hero().canStopLyrecastMode);
    run(1.5);  // the appear sequence has played: it floats, and sets off to its first point
    EXPECT_EQ(gourd().state, "floating");
    EXPECT_TRUE(gourd().entity().appeared());
    // The first move belongs to the appear sequence and needs no tap.
    EXPECT_EQ(journal, std::vector<std::string>{"move"});
    // She cannot leave song mode while the gourd is out.
    doubleTapHer();
    run(0.5);
    EXPECT_TRUE(hero().inLyrecastMode);
    // Gives the gourd time to reach its first point before the first tap.
    run(2);

    // Tap number i raises the count to i and plays the sound whose name ends in i, once. The 3 s
    // wait lets the gourd arrive before the next tap.
    for (int i = 1; i <= 3; ++i) {
        tap("Gourd_gourd");
        run(3);
        EXPECT_EQ(gourd().timesTapped, i);
        EXPECT_EQ(played(std::string(Gourd::kTapSound) + std::to_string(i)), 1u);
    }
    // Three taps give just two further moves: the first move came with the appearance, taps 1 and
    // 2 send the gourd on, and tap 3 begins the catch.
    EXPECT_EQ(journal, (std::vector<std::string>{"move", "move", "move", "catch"}));
    EXPECT_EQ(gourd().state, "disappear");
    run(3);  // pulled up, burst, the outcome
    EXPECT_EQ(played(Gourd::kCollectedSound), 1u);
    EXPECT_FALSE(hero().inLyrecastMode);
    EXPECT_TRUE(hero().canStopLyrecastMode);
    EXPECT_TRUE(getStats(rt())->isGourdCompleted("fixturegourd"));
    // The share is a fraction, not a percentage: one gourd of five gives 1 / 5 = 0.2.
    EXPECT_DOUBLE_EQ(getStats(rt())->getGourdPercentage("pink"), 0.2);
    EXPECT_TRUE(engine->platform().isAchievementUnlocked(Gourd::kPlatformAchievement));
    // The fixture's scene is not one of the progress milestones: the unlock is
    // asked for and refused by name.
    EXPECT_EQ(logTexts("log", "NO SUCH ACHIEVEMENT:\tGOT_GOURD_fixturegourd").size(), 1u);
    EXPECT_TRUE(GhoulHaunter_hauntedRooms(rt()).empty());
    // onCollected before the collect story, which starts 1 s after the outcome.
    const long collected = firstLine("test", "collected");
    ASSERT_GE(collected, 0);
    run(1.5);
    const long story = firstLine("log", std::string("Starting story: ") + kFixtureGourdDialog);
    ASSERT_GE(story, 0);
    EXPECT_LT(collected, story);
    EXPECT_EQ(cast().camera->mode(), TravelCamera::Mode::Cinema);
    zorv::Value girl = getLogbook(*engine).get(kFixtureGourdBook).get("entries");
    bool clue = false;
    for (const zorv::Value& e : girl.asTable().list) clue = clue || e == zorv::Value(kFixtureGourdClue);
    EXPECT_TRUE(clue);
    closeStory();
    EXPECT_EQ(cast().camera->mode(), TravelCamera::Mode::User);
    run(2);
    EXPECT_TRUE(hero().userControl);
}

// Each colour runs on its own engine, so counts, logbook entries and log lines of the first case
// cannot satisfy the second.
TEST_F(GourdRoad, TheFifthGourdOfAColourAddsItsClueAndPinkTellsASecondStory) {
    struct Case {
        std::string colour;
        const char* book;
        const char* clue;
        const char* story;  // nullptr: none
    };
    // The clue for the colour "gold" carries YELLOW in its name, so the clue cannot be derived
    // from the colour string.
    const std::vector<Case> cases = {
        {"pink", "ARCHETYPE", "GCLUE_PINKCOLLECTED", "GOURD_PINKCOLLECTED"},
        {"gold", "GIRL", "GCLUE_YELLOWCOLLECTED", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        makeEngine(LYRECAST_DATA_DIR);
        // Copied so that the scene function kept by the registry does not depend on the loop's
        // variables. The scene has to be replaced before arrive() loads it.
        const std::string colour = c.colour;
        registry.replaceScene(kFixtureGourdScene, [colour](Runtime& r) { startFixtureGourd(r, colour); });
        arrive();
        // Four other scene ids of the same colour are counted first, which makes the coming catch
        // number 4 + 1 = 5.
        for (const char* s : {"a", "b", "c", "d"}) getStats(rt())->addGourd(s, c.colour);
        int post = 0;
        hookFunction(&gourd(), &Gourd::onPostCollectedDialog, zorv::Fn<void()>([&] { ++post; }));
        sing();
        catchGourd();
        run(5);
        ASSERT_GE(firstLine("log", std::string("Starting story: ") + kFixtureGourdDialog), 0);
        closeStory();
        // Raised once when the first story closes; for pink that is before the second story has
        // been closed.
        EXPECT_EQ(post, 1);
        zorv::Value entries = getLogbook(*engine).get(c.book).get("entries");
        bool found = false;
        for (const zorv::Value& e : entries.asTable().list) found = found || e == zorv::Value(c.clue);
        EXPECT_TRUE(found);
        if (c.story) {
            EXPECT_GE(firstLine("log", std::string("Starting story: ") + c.story), 0);
            EXPECT_EQ(cast().camera->mode(), TravelCamera::Mode::Cinema);
            closeStory();
        }
        EXPECT_EQ(cast().camera->mode(), TravelCamera::Mode::User);
        // Both story names begin with GOURD_, so the count proves that no further gourd story
        // started: two for pink, one for gold.
        EXPECT_EQ(logTexts("log", "Starting story: GOURD_").size(), c.story ? 2u : 1u);
    }
}

TEST_F(GourdRoad, TheHiddenGourdHintsItsPlaceAndItsSoundFollowsTheZoom) {
    arrive();
    // The id is kept because locationSound() turns to 0 once the gourd appears, while the last
    // check still has to ask about this sound.
    const int location = gourd().locationSound();
    ASSERT_TRUE(engine->audio().isPlaying(location));
    EXPECT_DOUBLE_EQ(engine->audio().eventVolume(location), 1);  // zoom level 2
    // Goes down, up and down again to test both directions: level 1 gives volume 0.5, level 3
    // gives 1, and level 1 gives 0.5 once more.
    for (int level : {1, 3, 1}) {
        cast().camera->setZoom(level);
        run(1);
        EXPECT_DOUBLE_EQ(engine->audio().eventVolume(location), level > 1 ? 1 : 0.5) << level;
    }
    // A tap on the hidden gourd, in song mode or not, makes the hint react
    // once; taps during the reaction are ignored.
    tap("Gourd_gourd");
    tap("Gourd_gourd");
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 1u);
    run(1.5);
    tap("Gourd_gourd");
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 2u);
    // Outside song mode a tap on a floating gourd does nothing.
    gourd().appear();
    run(2);
    ASSERT_EQ(gourd().state, "floating");
    tap("Gourd_gourd");
    EXPECT_EQ(gourd().timesTapped, 0);
    EXPECT_EQ(played(std::string(Gourd::kTapSound) + "1"), 0u);
    EXPECT_FALSE(engine->audio().isPlaying(location));
}

// After arrival the waits add up to 29 s, below the shortest interval of 30 s; 46 s, past the
// longest of 45 s; and 91 s, past two of the longest. The last 100 s exceed two full intervals, so
// an unchanged count shows that appearing ended the timer.
TEST_F(GourdRoad, TheHintReactsByItselfEveryThirtyToFortyFiveSecondsWhileHidden) {
    arrive();
    run(29);
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 0u);
    run(17);
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 1u);
    run(45);
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 2u);
    gourd().appear();
    run(100);
    EXPECT_EQ(played(Gourd_Hint::kReactSound), 2u);
}

TEST_F(GourdRoad, StoppingAHiddenGourdStopsItsLocationSound) {
    arrive();
    const int location = gourd().locationSound();
    ASSERT_TRUE(engine->audio().isPlaying(location));
    gourd().stop();
    EXPECT_FALSE(engine->audio().isPlaying(location));
    EXPECT_EQ(scene().get(Gourd::kSpot).getFollow(), "");
}

// A gourd with no camera and a single float point. The pointer does not own it and holds only
// while its scene is loaded; a further load runs the start function again and sets it anew.
struct BareGourd : SongRig {
    Gourd* gourd = nullptr;  // the scene's runtime keeps it
    void make(const std::string& colour, bool updateStats) {
        // Must be set before loadBare(), which runs it. Colour and flag are captured by value
        // because the function stays stored after make() has returned.
        onStart = [this, colour, updateStats](Runtime& r) {
            zorv::Scene& s = r.scene();
            gourd = r.loadObject<Gourd>(Gourd::kPackage, &s.get("Gourd_gourd"), static_cast<TravelCamera*>(nullptr),
                                        &s.get("Gourd_base"), std::vector<zorv::Vector3>{s.position("gourdFloat1")},
                                        colour)
                        .get();
            gourd->updateStats = updateStats;
            gourd->start();
        };
        loadBare();
    }
};

TEST_F(BareGourd, OnlyBluePinkAndGoldGourdsWithUpdateStatsAreCounted) {
    struct Case {
        std::string colour;
        bool updateStats;
        bool counted;
    };
    // The empty colour reads as "white" and fails on colour although the flag is set; pink fails
    // on the flag alone; blue meets both conditions and is counted.
    const std::vector<Case> cases = {{"", true, false}, {"blue", true, true}, {"pink", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour + (c.updateStats ? " counted" : " uncounted"));
        makeEngine(LYRECAST_DATA_DIR);
        make(c.colour, c.updateStats);
        EXPECT_EQ(gourd->getColourType(), c.colour.empty() ? "white" : c.colour);
        int collected = 0, offScreen = 0;
        gourd->onCollected = zorv::Fn<void()>([&] { ++collected; });
        gourd->onOffScreen = zorv::Fn<void()>([&] {
            ++offScreen;
            EXPECT_EQ(collected, 1);  // without the burst the outcome comes first
        });
        gourd->forceFloat(0);
        // Collecting without the burst: the outcome comes before the gourd leaves the screen, and
        // the collected sound stays silent.
        gourd->collect(false);
        run(4);
        EXPECT_EQ(collected, 1);
        EXPECT_EQ(offScreen, 1);
        EXPECT_EQ(played(Gourd::kCollectedSound), 0u);
        // One condition decides the statistics, the platform achievement and the request for the
        // milestone, so the three are checked against the same value.
        EXPECT_EQ(getStats(rt())->isGourdCompleted("fixturegourd"), c.counted);
        EXPECT_EQ(engine->platform().isAchievementUnlocked(Gourd::kPlatformAchievement), c.counted);
        // The progress milestone is asked for only when counted (the fixture's id is none).
        EXPECT_EQ(logTexts("log", "NO SUCH ACHIEVEMENT:\tGOT_GOURD_fixturegourd").size(), c.counted ? 1u : 0u);
        EXPECT_EQ(logTexts("log", "gourd of colour white not counted").size(), c.colour.empty() ? 1u : 0u);
        // The haunting record is made, empty, by every catch.
        EXPECT_TRUE(engine->persistence().common().get(GhoulHaunterHooks::kRecordKey).isTable());
        EXPECT_TRUE(GhoulHaunter_hauntedRooms(rt()).empty());
    }
}

TEST_F(BareGourd, SongModeTapsCountAndSoundUpToTheFourthAndATapDuringTheTapInContinuesOnce) {
    onStart = [this](Runtime& r) {
        zorv::Scene& s = r.scene();
        // Seven points at one position keep the gourd in place for quick taps and suffice for the
        // seven moves expected below.
        std::vector<zorv::Vector3> points(7, s.position("gourdFloat1"));
        gourd = r.loadObject<Gourd>(Gourd::kPackage, &s.get("Gourd_gourd"), static_cast<TravelCamera*>(nullptr),
                                    &s.get("Gourd_base"), points, std::string("gold"))
                    .get();
        gourd->start();
    };
    loadBare();
    int moves = 0;
    gourd->onMoveToNextPoint = zorv::Fn<void()>([&] { ++moves; });
    gourd->forceFloat(0);
    ASSERT_EQ(moves, 1);
    LyrecastMode::of(rt())->setIsInLyrecastMode(true);
    for (int i = 0; i < 5; ++i) {
        tap("Gourd_gourd");
        run(0.5);
    }
    // forceFloat() made the first move and five taps add five. Taps 4 and 5 share sound 4, hence
    // two plays of it and none of a fifth.
    EXPECT_EQ(moves, 6);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(played(std::string(Gourd::kTapSound) + std::to_string(n)), 1u) << n;
    EXPECT_EQ(played(std::string(Gourd::kTapSound) + "4"), 2u);
    EXPECT_EQ(played(std::string(Gourd::kTapSound) + "5"), 0u);
    // Two taps while the tap-in plays: both count and sound, one move follows.
    tap("Gourd_gourd");
    tap("Gourd_gourd");
    run(0.5);
    // Both quick taps count, 5 + 2 = 7, but they lead to one shared move, 6 + 1 = 7.
    EXPECT_EQ(gourd->timesTapped, 7);
    EXPECT_EQ(moves, 7);
}

TEST_F(BareGourd, TheHauntingResetHookDoesNothingUntilAHaunterPutsItsOwnInPlace) {
    make("gold", false);
    GhoulHaunter_resetTimer(rt());  // no haunter: nothing happens
    int resets = 0;
    // Stands in for a haunter by replacing the hook; the catch must then call it exactly once.
    GhoulHaunterHooks::of(rt())->resetHook.replace(zorv::Fn<void()>([&] { ++resets; }));
    gourd->forceFloat(0);
    gourd->collect(true);
    EXPECT_EQ(resets, 1);
    // A broken record is refused by name and left as it was.
    engine->persistence().common().set(GhoulHaunterHooks::kRecordKey, "broken");
    // The record's type has to be checked before anything is written, otherwise the unusable value
    // would be lost along with the error.
    EXPECT_THROW(GhoulHaunter_clearHauntedRooms(rt()), zorv::DataError);
    EXPECT_EQ(engine->persistence().common().get(GhoulHaunterHooks::kRecordKey), zorv::Value("broken"));
    // The hook goes with the scene.
    loadBare();
    GhoulHaunter_resetTimer(rt());
    EXPECT_EQ(resets, 1);
}

// ---- the song gate

struct GateRoad : GourdRoad {
    SimpleLyrecastGate& gate() { return *cast().gate; }
    zorv::Entity& bars() { return scene().get("Gate_bars"); }
    // Presses and leaves pointer 0 down, so a test decides how long the hold lasts. Taps and
    // sing() need the pointer released by letGo() first.
    void hold() { in().press(0, screenOf("Gate_trigger")); }
    void letGo() { in().release(0, screenOf("Gate_trigger")); }
};

// The gate ends song mode by itself while the trigger is still held: the pointer is let go only
// after those checks.
TEST_F(GateRoad, HeldThroughTheRiseTheGateUnlocksAndSongModeEnds) {
    arrive();
    hookFunction(&gate(), &SimpleLyrecastGate::onOpened, zorv::Fn<void()>([this] { note("opened"); }));
    hookFunction(&gate(), &SimpleLyrecastGate::onUnlocked, zorv::Fn<void()>([this] { note("unlocked"); }));
    // Outside song mode a press does nothing.
    hold();
    frames(2);
    EXPECT_EQ(gate().state, "idle");
    letGo();
    frames(1);
    sing();
    hold();
    frames(1);
    EXPECT_EQ(gate().state, "lift");
    EXPECT_EQ(cast().camera->getEntity().getShakeSpeed(), SimpleLyrecastGate::kShakeSpeed);
    EXPECT_EQ(played(SimpleLyrecastGate::kBeamSound), 1u);
    EXPECT_TRUE(engine->audio().isPlaying(gate().openingSound()));
    // Outlasts the rise, at whose end the bars stand 50 units above their down position.
    run(4.5);
    EXPECT_EQ(gate().state, "unlocked");
    EXPECT_EQ(journal, (std::vector<std::string>{"opened", "unlocked"}));
    EXPECT_EQ(bars().getPosition(), gate().downPosition + zorv::Vector3(0, 50, 0));
    EXPECT_LT(firstLine("test", "unlocked"), firstLine("sound", std::string("play ") + SimpleLyrecastGate::kMiracleSound));
    EXPECT_FALSE(hero().inLyrecastMode);
    EXPECT_EQ(played(TravellerRezuze_Lyrecast::kStopSound), 1u);
    EXPECT_EQ(gate().openingSound(), 0);
    ASSERT_NE(gate().guide(), nullptr);
    EXPECT_TRUE(cast().gateExit->active());
    letGo();
    frames(1);
    // A second unlock changes nothing.
    gate().unlock();
    EXPECT_EQ(journal, (std::vector<std::string>{"opened", "unlocked"}));
}

// Two ways to break off the same rise must lead to the same fall. When song mode ends, the pointer
// stays down, so the drop cannot come from a release.
TEST_F(GateRoad, LettingGoHalfwayOrLeavingSongModeDropsTheBars) {
    struct Case {
        std::string name;
        bool byModeEnd;
    };
    for (const Case& c : std::vector<Case>{{"let go", false}, {"song mode ends", true}}) {
        SCOPED_TRACE(c.name);
        makeEngine(LYRECAST_DATA_DIR);
        arrive();
        sing();
        hold();
        run(2);
        // After 2 s the bars are somewhere between 10 and 40 of their 50 units; the wide band
        // leaves the exact course of the rise open.
        const double halfway = bars().getPosition().y;
        EXPECT_GT(halfway, gate().downPosition.y + 10);
        EXPECT_LT(halfway, gate().downPosition.y + 40);
        if (c.byModeEnd) {
            TravellerRezuze_Lyrecast::of(rt(), hero(), cast().camera.get())->stopLyrecastMode();
            frames(1);
        } else {
            letGo();
            frames(1);
        }
        EXPECT_EQ(gate().state, "fall");
        // Allows one unit of rise during the frame that ran, yet requires the bars to be above the
        // ground, so the fall is caught under way.
        EXPECT_LT(bars().getPosition().y, halfway + 1);
        EXPECT_GT(bars().getPosition().y, gate().downPosition.y);
        if (!c.byModeEnd) {
            hold();  // a press during the fall does nothing
            frames(1);
            EXPECT_EQ(gate().state, "fall");
            letGo();
        }
        // The opening sound lasts through the fall and ends on landing, so its id is taken now for
        // the check after the landing.
        const int rumble = gate().openingSound();
        EXPECT_TRUE(engine->audio().isPlaying(rumble));
        run(1.2);
        EXPECT_EQ(gate().state, "idle");
        EXPECT_EQ(bars().getPosition(), gate().downPosition);
        EXPECT_FALSE(engine->audio().isPlaying(rumble));
        EXPECT_EQ(played(SimpleLyrecastGate::kLockedSound), 1u);
        EXPECT_EQ(cast().camera->getEntity().increasedShakeIntensity(), SimpleLyrecastGate::kJoltIntensity);
    }
}

TEST_F(GateRoad, UnlockOnAStartedGateRaisesBothEventsAndPlacesTheBarsUp) {
    arrive();
    gate().stop();
    // Changed between stop() and start(), so the gate starts with 90 in place of the 50 units seen
    // in the rise test.
    gate().distance = 90;
    gate().start();
    hookFunction(&gate(), &SimpleLyrecastGate::onOpened, zorv::Fn<void()>([this] { note("opened"); }));
    hookFunction(&gate(), &SimpleLyrecastGate::onUnlocked, zorv::Fn<void()>([this] { note("unlocked"); }));
    // Opens the gate without a rise: the bars are at full height at once, both events come in the
    // usual order, and the miracle sound of a sung unlock is left out.
    gate().unlock();
    EXPECT_EQ(journal, (std::vector<std::string>{"opened", "unlocked"}));
    EXPECT_EQ(bars().getPosition(), gate().downPosition + zorv::Vector3(0, 90, 0));
    EXPECT_EQ(played(SimpleLyrecastGate::kMiracleSound), 0u);
}

}  // namespace
}  // namespace songtest
