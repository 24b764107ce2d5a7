/*
 * Checks how music events reach their listeners, using an audio driver without an engine. Events
 * are injected into the driver, pass through the slots that Rhythm binds to it, and end in
 * listeners that write to a list of strings. The slots are bound with the first listener and
 * emptied when Rhythm is destroyed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "game/runtime/Rhythm.h"

using namespace lyrecast;

namespace {

// Members are destroyed in reverse order, so the rhythm lets go of the driver's slots while the
// driver still exists, and the driver goes before its log. The optional lets a test end the rhythm
// early.
struct RhythmFixture : ::testing::Test {
    zorv::EventLog log;
    zorv::AudioDriver audio{log, ""};
    std::optional<Rhythm> rhythm{std::in_place, MusicSlots::of(audio)};
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(RhythmFixture, SlotsAreSetOnTheFirstListenerOnly) {
    EXPECT_TRUE(audio.onBeat.empty());
    audio.injectBeat(1, 1);  // nothing bound yet: nothing happens
    EXPECT_FALSE(rhythm->slotsBound());

    SegmentListener seg([&](int id) { calls.push_back("start " + std::to_string(id)); });
    // One listener for a single event is enough to bind the slots of the other events as well.
    rhythm->addListener(seg, "onSegmentStart");
    EXPECT_TRUE(rhythm->slotsBound());
    EXPECT_FALSE(audio.onBeat.empty());
    EXPECT_FALSE(audio.onSegmentEnd.empty());
    EXPECT_FALSE(audio.onReset.empty());
    audio.injectSegmentStart(3);
    audio.injectSegmentEnd(3);  // no listener of that event
    EXPECT_EQ(calls, (std::vector<std::string>{"start 3"}));

    // Gone with its scene: the driver's slots no longer reach it.
    rhythm.reset();
    EXPECT_TRUE(audio.onSegmentStart.empty());
    audio.injectSegmentStart(4);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RhythmFixture, ListenersAreASetByIdentity) {
    BeatListener beat([&](int bar, int b) { calls.push_back(std::to_string(bar) + "." + std::to_string(b)); });
    rhythm->addListener(beat);
    // Leaving the name out means onBeat for a beat listener, so this adds the same listener to the
    // same event again.
    rhythm->addListener(beat, "onBeat");
    EXPECT_EQ(rhythm->listenerCount("onBeat"), 1u);
    audio.injectBeat(2, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"2.3"})) << "added twice, called once";
    rhythm->removeListener(beat);
    audio.injectBeat(2, 4);
    EXPECT_EQ(calls.size(), 1u) << "removed once, gone";
    rhythm->removeListener(beat);  // not registered: nothing
    rhythm->removeListener(SegmentListener([](int) {}), "onSegmentEnd");

    ResetListener reset([&] { calls.push_back("reset"); });
    rhythm->addListener(reset);
    audio.injectReset();
    EXPECT_EQ(calls.back(), "reset");
}

TEST_F(RhythmFixture, RemovalBeforeItsTurnSkipsTheListener) {
    SegmentListener second([&](int) { calls.push_back("second"); });
    SegmentListener first([&](int) {
        calls.push_back("first");
        rhythm->removeListener(second, "onSegmentStart");
    });
    SegmentListener latecomer([&](int) { calls.push_back("latecomer"); });
    SegmentListener adder([&](int) { rhythm->addListener(latecomer, "onSegmentStart"); });
    rhythm->addListener(first, "onSegmentStart");
    rhythm->addListener(second, "onSegmentStart");
    rhythm->addListener(adder, "onSegmentStart");
    audio.injectSegmentStart(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "a listener added during the dispatch waits";
    calls.clear();
    // The adder registers the latecomer a second time here, yet it is called once, because
    // listeners form a set.
    audio.injectSegmentStart(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "latecomer"}));
}

TEST_F(RhythmFixture, EventNameMustMatchTheListener) {
    EXPECT_THROW(rhythm->addListener(BeatListener([](int, int) {}), "onBeats"), zorv::GameError);
    // The event exists but passes two numbers, bar and beat, while this listener takes one, so a
    // known name alone is not enough.
    EXPECT_THROW(rhythm->addListener(SegmentListener([](int) {}), "onBeat"), zorv::GameError);
    EXPECT_THROW(rhythm->removeListener(ResetListener([] {}), "onSegmentEnd"), zorv::GameError);
}
