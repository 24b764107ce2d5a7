/*
 * Steps an audio driver through exact amounts of time and checks the music events it raises, the
 * levels it reports and the lines it logs. The music tests run on a fixture that turns callbacks
 * into short texts, so the order of beats, segment ends and starts can be compared as plain lists.
 * The sound tests follow integer handles from play to stop and beyond. The music clock moves by
 * the seconds given to update, so expected values can be worked out by hand. The bounds tests feed
 * cues and frames at and past the limits and check refusals and running time.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "Audio.h"
#include "CountingNew.h"
#include "Errors.h"
#include "Log.h"
#include "TempDir.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

const std::string kCues = std::string(LYRECAST_DATA_DIR) + "/music/cues.json";

// A driver on the project's cue file that records every music event it raises.
struct MusicFixture : ::testing::Test {
    // Declared before audio, which is constructed on it: members are made in the order they are
    // declared.
    EventLog log;
    AudioDriver audio{log, kCues};
    std::vector<std::string> events;

    // Assigning a handler replaces the one before, so a test may call this again without getting
    // its events twice. The texts are matched exactly by the tests; "beat 2.3" is the third beat
    // of bar 2, both counted from one.
    void listen() {
        audio.onBeat = [this](int bar, int beat) { events.push_back("beat " + std::to_string(bar) + "." + std::to_string(beat)); };
        audio.onSegmentStart = [this](int id) { events.push_back("start " + std::to_string(id)); };
        audio.onSegmentEnd = [this](int id) { events.push_back("end " + std::to_string(id)); };
        audio.onReset = [this] { events.push_back("reset"); };
    }
    void run(double seconds, double dt) {
        // Adding 0.5 rounds to the nearest whole frame. Plain truncation would drop a frame when
        // the quotient falls a hair short, as 0.3 / 0.1 does in doubles.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) audio.update(dt);
    }
    // Matches by prefix, so "beat " counts the beats of all bars, while "start 7" would also count
    // a segment 70 if a cue had one.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

}  // namespace

// Checks that the frame length changes only when events are noticed, not which ones or how many.
// Ninety steps of 1/30 need not add up to exactly 3.0, yet the beat due at 3.0 must still be
// raised.
TEST_F(MusicFixture, BeatsOfAKnownTempoOverAKnownTimeAtAnyFrameRate) {
    // FixtureMarch: 4/4 at 120 BPM, 4 bars (8 s), segment 1 = bars 1-2, segment 2 = bars 3-4.
    // Beats fall every 0.5 s from 0; the beat at exactly the clock's time is raised.
    for (double dt : {1.0 / 30, 1.0 / 60, 0.1, 0.25}) {
        SCOPED_TRACE(dt);
        events.clear();
        listen();
        audio.beginMusicCue("FixtureMarch");
        run(3.0, dt);
        EXPECT_EQ(count("beat "), 7);  // 0, 0.5, ..., 3.0
        // Stops the test here on an empty list, as front and back on an empty vector are
        // undefined.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "reset");
        EXPECT_EQ(events[1], "start 1");
        EXPECT_EQ(events[2], "beat 1.1");
        // Six beats come before the one at 3.0 s: four fill bar 1 and two open bar 2, so this is
        // beat 3 of bar 2.
        EXPECT_EQ(events.back(), "beat 2.3");
        EXPECT_EQ(count("end "), 0);
        // Without the stop, the next begin would find the cue playing and keep its clock at 3.0
        // instead of starting over.
        audio.stopMusic();
    }
}

// Runs a cue that does not loop to its end in two halves, to check the order of events at the
// inner boundary and then at the end.
TEST_F(MusicFixture, SegmentBoundariesAndTheCueEnd) {
    listen();
    audio.beginMusicCue("FixtureMarch");
    run(4.0, 0.1);
    // At 4.0 s segment 1 ends before segment 2 starts, and both come before the beat of bar 3.
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"end 1", "start 2", "beat 3.1"}));
    EXPECT_TRUE(audio.isCueActive("FixtureMarch"));
    run(4.0, 0.1);  // to 8.0 s: the end of the last bar
    EXPECT_EQ(events.back(), "end 2");
    // Four bars of four beats. The instant 8.0 s belongs to no bar, so no seventeenth beat is
    // raised there.
    EXPECT_EQ(count("beat "), 16);
    EXPECT_FALSE(audio.isCueActive("FixtureMarch"));
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(log.contains("music", "end FixtureMarch"));
    // Frames after the end must leave the list as it is, so its size is enough to compare.
    const auto before = events.size();
    run(2.0, 0.1);
    EXPECT_EQ(events.size(), before);  // nothing after the end
}

TEST_F(MusicFixture, LoopingCueStartsAgainFromBarOne) {
    // FixtureWaltzLoop: 3/4 at 180 BPM (1/3 s a beat), 2 bars = 2 s, one segment over both bars.
    listen();
    audio.beginMusicCue("FixtureWaltzLoop");
    run(2.0, 0.05);
    // At 2.0 s the first pass ends and the second begins in the same frame.
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"end 7", "start 7", "beat 1.1"}));
    // Six beats in the first pass and the first beat of the second.
    EXPECT_EQ(count("beat "), 7);
    // Counts finished passes, not the one under way.
    EXPECT_EQ(audio.cueLoops(), 1);
    run(4.0, 0.05);  // two more passes, to 6.0 s
    // Three full passes of six beats make 18, and the beat at 6.0 s opens the fourth pass. Starts
    // therefore stand at 4 and ends at 3.
    EXPECT_EQ(count("beat "), 19);
    EXPECT_EQ(count("start 7"), 4);
    EXPECT_EQ(count("end 7"), 3);
    // The reset belongs to the begin of the cue; going round the loop does not raise it again.
    EXPECT_EQ(count("reset"), 1);
    EXPECT_TRUE(audio.isCueActive("FixtureWaltzLoop"));
}

// One body serves the three fades through member function pointers, each paired with the constant
// that gives its length.
TEST_F(MusicFixture, FadesEndTheCueAfterTheirTime) {
    const std::vector<std::tuple<const char*, void (AudioDriver::*)(), double>> cases = {
        {"short", &AudioDriver::fadeOutMusic, AudioDriver::kFadeShort},
        {"medium", &AudioDriver::fadeOutMusicMedium, AudioDriver::kFadeMedium},
        {"long", &AudioDriver::fadeOutMusicLong, AudioDriver::kFadeLong},
    };
    for (const auto& [name, fade, seconds] : cases) {
        SCOPED_TRACE(name);
        audio.beginMusicCue("FixtureDrone");
        audio.setMusicVolume(0.8);
        (audio.*fade)();
        run(seconds / 2, 0.1);
        EXPECT_TRUE(audio.isCueActive("FixtureDrone"));
        // The fade is linear and scales the set volume: halfway through, 0.8 * 0.5 = 0.4. The set
        // volume itself stays at 0.8, so a fade leaves the player's setting alone.
        EXPECT_NEAR(audio.musicLevel(), 0.4, 1e-9);
        EXPECT_DOUBLE_EQ(audio.getMusicVolume(), 0.8);
        // Stops one frame short of the end, so that the single update below shows the cue ending
        // in that very frame and not earlier.
        run(seconds / 2 - 0.1, 0.1);
        EXPECT_TRUE(audio.isCueActive("FixtureDrone")) << "ended early";
        audio.update(0.1);
        EXPECT_FALSE(audio.isCueActive("FixtureDrone"));
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_EQ(audio.musicLevel(), 0);
    }
}

// Checks which fade wins when two overlap, what a repeated begin does to a fade, and what happens
// when a handler changes the cue in the middle of an update.
TEST_F(MusicFixture, FadeRulesLaterFadesBeginsAndHandlers) {
    audio.beginMusicCue("FixtureDrone");
    audio.fadeOutMusicLong();
    run(1.0, 0.1);
    audio.fadeOutMusic();  // ends sooner: it takes over, from the level heard now
    // The long fade is a quarter done after 1 s, so the level is 1 - 1/4 = 0.75. The short fade
    // must start from there; starting from 1 would make the sound jump up.
    EXPECT_NEAR(audio.musicLevel(), 0.75, 1e-9);
    // The short fade takes its full second from the moment it was asked for: 0.9 s here and 0.1 s
    // in the update below.
    run(0.9, 0.1);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.update(0.1);
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.beginMusicCue("FixtureDrone");
    audio.fadeOutMusic();
    audio.fadeOutMusicLong();  // ends later: ignored
    // One second is enough only if the short fade was kept; the long one would still be sounding.
    run(1.0, 0.1);
    EXPECT_FALSE(audio.isMusicPlaying());

    // Beginning the playing cue again cancels its fade and keeps its clock.
    audio.beginMusicCue("FixtureDrone");
    // Moves the clock off zero, so that a kept clock can be told from a restarted one.
    run(1.5, 0.1);
    audio.fadeOutMusic();
    audio.beginMusicCue("FixtureDrone");
    EXPECT_NEAR(audio.cueTime(), 1.5, 1e-9);
    // Twice the length of the short fade: had the fade survived the second begin, the music would
    // be over by now.
    run(2.0, 0.1);
    EXPECT_TRUE(audio.isCueActive("FixtureDrone"));
    EXPECT_DOUBLE_EQ(audio.musicLevel(), 1.0);

    // A beat handler that begins another cue ends the old cue's frame there.
    int beats = 0;
    // The drone has beats due in the coming second. The first one switches cues, and the rest of
    // the frame is given to neither cue: one call in all, and the new cue's clock at 0. Carrying
    // on into the march would raise its first beat and call this handler again.
    audio.onBeat = [&](int, int) {
        ++beats;
        audio.beginMusicCue("FixtureMarch");
    };
    audio.update(1.0);
    EXPECT_EQ(beats, 1);
    EXPECT_TRUE(audio.isCueActive("FixtureMarch"));
    EXPECT_EQ(audio.cueTime(), 0);
}

// A failed begin or load must say what was wrong in words that lead to the data, so the tests
// search the error text for the cue, the field or the file.
TEST_F(MusicFixture, UnknownCueAndBadCueFilesAreNamed) {
    try {
        audio.beginMusicCue("NoSuchCue");
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchCue"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("cues.json"), std::string::npos);
    }
    EXPECT_FALSE(audio.isMusicPlaying());

    const std::string dir = ::testing::TempDir();
    // Each pair is a file's text and a piece its error must contain. In C the segment covers bars
    // 2 and 3 of a two-bar cue. E is cut off in the middle, so no cue can be named and the file
    // name is looked for instead.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {R"({"A": {"tempo": 0, "bars": 2}})", "'A'"},
        {R"({"B": {"tempo": 100}})", "'bars'"},
        {R"({"C": {"tempo": 100, "bars": 2, "segments": [{"id": 1, "startBar": 2, "bars": 2}]}})", "segment 1"},
        {R"({"D": {"tempo": 100, "bars": 2, "segments": [{"id": 1, "startBar": 1, "bars": 1}, {"id": 1, "startBar": 2, "bars": 1}]}})", "duplicate"},
        {R"({"E": )", "cues_bad_"},
    };
    for (const auto& [text, needle] : bad) {
        SCOPED_TRACE(text);
        // The process id keeps test runs going on at the same time from writing over each other's
        // file.
        const std::string path = dir + "/cues_bad_" + std::to_string(::getpid()) + ".json";
        {
            // The file must be closed before it is loaded, since fputs may leave the text in a
            // buffer until fclose.
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
        try {
            loadMusicCues(path);
            FAIL() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
        }
    }
}

TEST_F(MusicFixture, ParametersVolumesAndInjectedEvents) {
    // An unset parameter reads 0, so only hasParameter can tell it from one that was set to 0.
    EXPECT_EQ(audio.getParameter("songState"), 0);
    EXPECT_FALSE(audio.hasParameter("songState"));
    audio.setParameter("songState", 2);
    // Both setters write to the same set of music parameters, and getParameter reads either back.
    audio.setMusicParam("themeState", 1);
    audio.beginMusicCue("FixtureMarch");
    audio.stopMusic();
    EXPECT_EQ(audio.getParameter("songState"), 2);  // parameters outlive cues
    EXPECT_EQ(audio.getParameter("themeState"), 1);
    EXPECT_TRUE(log.contains("music", "param songState 2"));

    // Volumes are held to the range 0 to 1: 1.7 becomes 1 here, and -2 becomes 0 below.
    audio.setMusicVolume(1.7);
    EXPECT_EQ(audio.getMusicVolume(), 1);
    audio.setUserVolume(AudioDriver::Category::Ambiance, 0.3);
    audio.setUserVolume(AudioDriver::Category::Effects, -2);
    // Still 1, as setting one category leaves the others as they were.
    EXPECT_EQ(audio.userVolume(AudioDriver::Category::Music), 1);
    EXPECT_EQ(audio.userVolume(AudioDriver::Category::Ambiance), 0.3);
    EXPECT_EQ(audio.userVolume(AudioDriver::Category::Effects), 0);

    // Listening starts only now, so the list holds nothing from the cue begun and stopped above.
    // The injected events reach the handlers although no cue is playing.
    listen();
    audio.injectBeat(3, 2);
    audio.injectSegmentStart(5);
    audio.injectSegmentEnd(5);
    audio.injectReset();
    EXPECT_EQ(events, (std::vector<std::string>{"beat 3.2", "start 5", "end 5", "reset"}));
}

// Follows two sounds through their whole life and then compares the complete log, so a line too
// many fails as surely as one that is missing.
TEST(AudioEvents, HandlesVolumesLocationsAndStops) {
    EventLog log;
    AudioDriver audio(log, "");
    const int a = audio.playEvent("QOV/other/input/inputAnywhereTouch");
    const int b = audio.playEvent("QOV/UI/fight", Vector3{1, 2, 3});
    // Handles are positive, which leaves 0 free to stand for no event.
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.isValidEvent(a));
    EXPECT_TRUE(audio.isPlaying(b));
    EXPECT_FALSE(audio.isValidEvent(0));
    EXPECT_FALSE(audio.isValidEvent(b + 1));
    audio.setVolume(a, 0.4);
    audio.setVolume(b, 3);
    EXPECT_DOUBLE_EQ(audio.eventVolume(a), 0.4);
    EXPECT_DOUBLE_EQ(audio.eventVolume(b), 1);
    audio.setEventLocation(a, {5, 6, 7});
    EXPECT_EQ(audio.eventLocation(a), (Vector3{5, 6, 7}));
    audio.stopEvent(a);
    audio.stopEvent(a);  // second stop: nothing
    audio.setVolume(a, 0.1);  // on a stopped handle: nothing
    EXPECT_FALSE(audio.isValidEvent(a));
    // A stopped event keeps its last values for reading, but no longer takes new ones.
    EXPECT_DOUBLE_EQ(audio.eventVolume(a), 0.4);
    const int c = audio.playEvent("QOV/other/input/inputAnywhereTouch");
    EXPECT_GT(c, b);  // handles are never reused
    EXPECT_EQ(audio.playingEvents(), (std::vector<int>{b, c}));
    audio.loadSounds("QOV/UI");
    // Loading a bank twice lists it once but logs both requests.
    audio.loadSounds("QOV/UI");
    EXPECT_EQ(audio.loadedBanks(), (std::vector<std::string>{"QOV/UI"}));

    const std::string ha = "#" + std::to_string(a), hb = "#" + std::to_string(b);
    // The volume of b is logged as 1, after clamping, not as the 3 asked for. The second stop and
    // the late volume change leave no line.
    const std::vector<std::string> expected = {
        "play QOV/other/input/inputAnywhereTouch " + ha,
        "play QOV/UI/fight " + hb + " at (1, 2, 3)",
        "volume " + ha + " 0.4",
        "volume " + hb + " 1",
        "location " + ha + " (5, 6, 7)",
        "stop " + ha,
        "play QOV/other/input/inputAnywhereTouch #" + std::to_string(c),
        "bank QOV/UI",
        "bank QOV/UI",
    };
    EXPECT_EQ(log.texts("sound"), expected);
    // Called after the comparison, so whatever it logs stays out of the expected list.
    audio.stopAllEvents();
    EXPECT_TRUE(audio.playingEvents().empty());
}

// Fills the memory of stopped events exactly, then adds one more to see the oldest drop out. The
// playing loop, though older than all of them, must not count towards the limit.
TEST(AudioEvents, TheLastStoppedEventsAreRememberedAndOlderOnesReadAsUnknown) {
    EventLog log;
    AudioDriver audio(log, "");
    const int loop = audio.playEvent("QOV/env/envForestQuiet", Vector3{1, 2, 3});
    audio.setVolume(loop, 0.25);
    const int first = audio.playEvent("QOV/UI/fight", Vector3{4, 5, 6});
    audio.setVolume(first, 0.5);
    audio.stopEvent(first);
    std::vector<int> later;
    // Runs kStoppedKept - 1 times; with the first event that makes exactly kStoppedKept stopped
    // ones. Even turns play b and odd turns a, which the path checks below rely on.
    for (std::size_t i = 0; i + 1 < AudioDriver::kStoppedKept; ++i) {
        later.push_back(audio.playEvent(i % 2 ? "QOV/UI/a" : "QOV/UI/b"));
        audio.stopEvent(later.back());
    }
    // The first stopped is the oldest of the kept ones: still read.
    EXPECT_EQ(audio.eventPath(first), "QOV/UI/fight");
    EXPECT_DOUBLE_EQ(audio.eventVolume(first), 0.5);
    EXPECT_EQ(audio.eventLocation(first), (Vector3{4, 5, 6}));
    EXPECT_EQ(audio.eventPath(later.front()), "QOV/UI/b");
    // One more stop: the first gives its place and reads as never played.
    audio.stopEvent(audio.playEvent("QOV/UI/c"));
    EXPECT_EQ(audio.eventPath(first), "");
    EXPECT_DOUBLE_EQ(audio.eventVolume(first), 0);
    // An event that is no longer remembered has no location at all, which differs from a location
    // at the origin.
    EXPECT_EQ(audio.eventLocation(first), std::nullopt);
    EXPECT_EQ(audio.eventPath(later.front()), "QOV/UI/b");
    EXPECT_EQ(audio.eventPath(later[1]), "QOV/UI/a");
    // An event that plays all along is kept whatever stops around it.
    EXPECT_TRUE(audio.isPlaying(loop));
    EXPECT_EQ(audio.eventPath(loop), "QOV/env/envForestQuiet");
    EXPECT_DOUBLE_EQ(audio.eventVolume(loop), 0.25);
    EXPECT_EQ(audio.playingEvents(), (std::vector<int>{loop}));
    audio.setVolume(first, 1);  // unknown now: nothing, no line
    // Handles go up by one, so this is the stop of the extra event above. Being the last line, it
    // shows that the volume change after it logged nothing.
    EXPECT_EQ(log.texts("sound").back(), "stop #" + std::to_string(later.back() + 1));
}

TEST(AudioEvents, EventsOfKnownPathsPlayAndStopWithoutAllocating) {
    EventLog log;
    // Kept log lines would pile up and allocate by themselves, hiding what the driver does.
    log.setKeep(false);
    AudioDriver audio(log, kCues);
    // Built once outside the loop, as making strings this long inside it would be counted too.
    const std::string path = "QOV/Footsteps/rezuzeWalkingOnGrassLoop", cue = "FixtureWaltzLoop";
    audio.beginMusicCue(cue);
    // Enough rounds to fill the memory of stopped events and then replace its entries more than
    // once, so the reuse of places is measured as well as the filling.
    for (int round = 0; round < 2 * static_cast<int>(AudioDriver::kStoppedKept) + 10; ++round) {
        const auto before = counting::allocations();
        const int h = audio.playEvent(path, Vector3{-1234.5678, 98.25, 0.001});
        audio.setEventLocation(h, {round * 1.5, -7, 0});
        audio.setVolume(h, 0.75);
        audio.stopEvent(h);
        audio.setMusicParam("songState", round);
        audio.beginMusicCue(cue);  // already playing
        audio.update(1.0 / 30);
        // Taken before the assertion, so that nothing the test framework allocates is counted.
        const auto made = counting::allocations() - before;
        // The first round may allocate, as the path and the parameter are new to the driver then.
        if (round > 0) {
            ASSERT_EQ(made, 0u) << "round " << round;
        }
    }
}

TEST(AudioEvents, SceneSwitchKeepsAmbianceAndMusicAndDropsTheRest) {
    EventLog log;
    AudioDriver audio(log, kCues);
    const int loop = audio.playEvent("QOV/env/envForestQuiet");
    audio.setVolume(loop, 0.4);
    // Marks the loop as the ambiance, which is what lets it outlive the switch; the unmarked hum
    // is stopped.
    audio.setAmbiance(loop);
    const int hum = audio.playEvent("QOV/other/input/inputAnywhereTouching");
    audio.beginMusicCue("FixtureDrone");
    audio.update(1.0);
    int beats = 0;
    audio.onBeat = [&](int, int) { ++beats; };

    audio.onSceneSwitch();
    EXPECT_TRUE(audio.ambianceIsPlaying());
    EXPECT_EQ(audio.getAmbiance(), loop);
    EXPECT_TRUE(audio.isValidEvent(loop));
    EXPECT_FALSE(audio.isValidEvent(hum));
    EXPECT_TRUE(audio.isCueActive("FixtureDrone"));
    EXPECT_NEAR(audio.cueTime(), 1.0, 1e-12);
    EXPECT_TRUE(audio.onBeat.empty());  // the old scene's listeners are gone
    // The cue plays on through beats here, but the handler set before the switch must hear none of
    // them.
    audio.update(1.0);
    EXPECT_EQ(beats, 0);

    // Stopping the loop clears the ambiance; setAmbiance with a stopped handle clears it too.
    audio.stopEvent(loop);
    EXPECT_FALSE(audio.ambianceIsPlaying());
    EXPECT_EQ(audio.getAmbiance(), 0);
    audio.setAmbiance(hum);
    EXPECT_EQ(audio.getAmbiance(), 0);
}

TEST(MusicCueBounds, CuesOutsideTheBoundsAreRefusedOnLoad) {
    // A null json marks the one case whose text is too long to write out and is built in the loop
    // below. named is the piece the error must contain.
    struct Case {
        const char* label;
        const char* json;
        const char* named;
    };
    // In the segment case, start plus length is far beyond a 32-bit int, so a sum that wrapped
    // round could pass for a small bar number.
    const std::vector<Case> cases = {
        {"a loop shorter than a frame's tolerance", R"({"Fast": {"tempo": 1e12, "bars": 1, "loop": true}})",
         "cue 'Fast': 'tempo' must lie between 1 and 1000"},
        {"tempo below one beat a minute", R"({"Slow": {"tempo": 0.5, "bars": 1}})", "cue 'Slow': 'tempo'"},
        {"bars of 2^31 - 1", R"({"Long": {"tempo": 60, "bars": 2147483647}})", "cue 'Long': 'bars' must lie between 1 and 10000"},
        {"beats per bar of 65", R"({"Wide": {"tempo": 60, "bars": 1, "beatsPerBar": 65}})", "cue 'Wide': 'beatsPerBar'"},
        {"a segment starting at 2^31 - 1", R"({"Seg": {"tempo": 60, "bars": 2, "segments": [{"id": 1, "startBar": 2147483647, "bars": 2147483647}]}})",
         "cue 'Seg': segment 1 (id 1) lies outside the cue's 2 bars"},
        {"more segments than allowed", nullptr, "more than 1000 segments"},
    };
    testutil::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Constructing a string from a null pointer is undefined, hence the choice.
        std::string text = c.json ? c.json : "";
        if (!c.json) {
            text = R"({"Many": {"tempo": 60, "bars": 2000, "segments": [)";
            // Writes 1001 segments, one over the limit. Their ids differ and each fits in bar 1,
            // so the number of segments is the only thing wrong.
            for (int i = 0; i < 1001; ++i) text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "startBar": 1, "bars": 1})";
            text += "]}}";
        }
        const std::string path = dir.write("cues.json", text);
        try {
            loadMusicCues(path);
            FAIL() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // Every cue of the project keeps the bounds.
    EXPECT_FALSE(loadMusicCues(kCues).empty());
}

TEST(MusicCueBounds, TheFastestLoopAndTheLongestCueRunInBoundedTime) {
    // The shortest loop allowed (one beat at 1000 a minute, 0.06 s), a long
    // loop stepped by huge frames and the longest cue (10,000 bars of 64
    // beats, never listed ahead): every update ends.
    struct Case {
        const char* label;
        MusicCue cue;
        double dt;
        int frames;
    };
    // Builds a cue in code, without segments, so that it reaches the driver through addCue instead
    // of a file.
    auto cue = [](const char* name, double tempo, int bars, int beatsPerBar, bool loop) {
        MusicCue c;
        c.name = name;
        c.tempo = tempo;
        c.bars = bars;
        c.beatsPerBar = beatsPerBar;
        c.loop = loop;
        return c;
    };
    // In the long loop a pass is 64,000 beats of 60 s, or 3,840,000 s, so 1e9 s spans about 260
    // passes. For 1e300 s no loop over passes could finish, so an update has to cap them.
    const std::vector<Case> cases = {
        {"fastest loop, normal frames", cue("Fast", 1000, 1, 1, true), 1.0 / 30, 300},
        {"fastest loop, a frame of 1e300 s", cue("Fast", 1000, 1, 1, true), 1e300, 3},
        {"a long loop, a frame of 1e9 s", cue("Long", 1, 1000, 64, true), 1e9, 1},
        {"the longest cue, a few frames", cue("Longest", 1000, 10000, 64, false), 1.0 / 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EventLog log;
        AudioDriver audio(log, "");
        audio.addCue(c.cue);
        long beats = 0;
        audio.onBeat = [&beats](int, int) { ++beats; };
        audio.beginMusicCue(c.cue.name);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < c.frames; ++i) audio.update(c.dt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A wide limit on real time: it is there to catch an update that runs on and on, not to
        // measure speed.
        EXPECT_LT(seconds, 5.0);
        EXPECT_GT(beats, 0);
        // At most the passes one update goes through, each with its beats.
        EXPECT_LE(beats, static_cast<long>(c.frames) * (AudioDriver::kMaxPassesPerUpdate + 1) * c.cue.bars * c.cue.beatsPerBar);
        if (c.cue.loop) {
            EXPECT_TRUE(audio.isMusicPlaying());
            EXPECT_GE(audio.cueTime(), 0);
            // However large the frame, a looping clock must come back inside one pass.
            EXPECT_LT(audio.cueTime(), c.cue.length());
        }
    }
    // Normal frames over the fastest loop: one beat each 0.06 s, none lost.
    EventLog log;
    AudioDriver audio(log, "");
    audio.addCue(cue("Fast", 1000, 1, 1, true));
    int beats = 0;
    audio.onBeat = [&beats](int, int) { ++beats; };
    audio.beginMusicCue("Fast");
    // Two frames of 0.03 s make one pass, so 0.9 s finishes 15 passes and raises the beat that
    // opens the sixteenth.
    for (int i = 0; i < 30; ++i) audio.update(0.03);
    EXPECT_EQ(beats, 16);  // at 0, 0.06, ..., 0.9
    EXPECT_EQ(audio.cueLoops(), 15);
    // A bad cue added from code fails an assertion, while the same fault in a file is a DataError.
    EXPECT_THROW(audio.addCue(cue("Bad", 1e12, 1, 1, true)), AssertionFailure);
}

namespace {

TEST(AudioEventParams, ParametersBelongToTheirEventAndStoppedOrUnknownEventsReportNothing) {
    EventLog log;
    AudioDriver audio{log, ""};
    const int wind = audio.playEvent("QOV/envWind/envWind");
    const int rub = audio.playEvent("QOV/rainbows/rainbowRub1");
    // The result is optional: a playing event gives 0 for a parameter not yet set, while a stopped
    // or unknown event gives no value.
    EXPECT_EQ(audio.getParameter(wind, "intensity"), 0.0) << "a parameter never set reads 0";
    audio.setParam(wind, "intensity", 0.4);
    audio.setParam(rub, "intensity", -1);
    audio.rampParam(wind, "friction", 0.3);
    EXPECT_EQ(audio.getParameter(wind, "intensity"), 0.4);
    EXPECT_EQ(audio.getParameter(rub, "intensity"), -1.0);
    // The ramp's target can be read back at once, with no update in between.
    EXPECT_EQ(audio.getParameter(wind, "friction"), 0.3);
    EXPECT_DOUBLE_EQ(audio.getParameter("intensity"), 0) << "the music's parameters are apart";
    audio.stopEvent(wind);
    audio.setParam(wind, "intensity", 1);
    EXPECT_FALSE(audio.getParameter(wind, "intensity").has_value());
    EXPECT_FALSE(audio.getParameter(999, "intensity").has_value());
    std::vector<std::string> params;
    for (const auto& l : log.lines())
        if (l.channel == "sound" && l.text.rfind("param", 0) == 0) params.push_back(l.text);
    // The first two handles of a new driver are 1 and 2. The ramp and the change made after the
    // stop are absent.
    EXPECT_EQ(params, (std::vector<std::string>{"param #1 intensity 0.4", "param #2 intensity -1"}))
        << "only setParam on a playing event is logged";
}

}  // namespace
