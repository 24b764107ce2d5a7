/*
 * Drives a one-cue audio driver by hand through play, fade, pause and resume, then reads the event
 * log to check that the time spent paused counted for nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Audio.h"
#include "Log.h"

using namespace zorv;

// Pausing the music holds its clock, its beats and its fade; pausing the
// effects keeps their handles; each change is logged once.
TEST(AudioPause, MusicClockHoldsWhilePausedAndEffectsKeepTheirHandles) {
    EventLog log;
    AudioDriver audio(log, "");
    MusicCue cue;
    cue.name = "Walk";
    cue.tempo = 60;  // one beat a second
    // At one beat a second, four bars last at least four seconds and the clock here ends at 2.5,
    // so only the fade can stop the music below.
    cue.bars = 4;
    audio.addCue(cue);
    std::vector<int> beats;
    audio.onBeat = [&beats](int, int beat) { beats.push_back(beat); };
    audio.beginMusicCue("Walk");
    const int effect = audio.playEvent("QOV/UI/click");

    audio.update(1.0);
    const std::size_t heard = beats.size();
    const double clock = audio.cueTime();
    audio.fadeOutMusic();
    audio.pauseMusic();
    // The second pause in a row must add no line, which the count of one further down checks.
    audio.pauseMusic();
    audio.pauseSfx();
    for (int i = 0; i < 5; ++i) audio.update(1.0);
    EXPECT_EQ(beats.size(), heard);
    EXPECT_DOUBLE_EQ(audio.cueTime(), clock);
    EXPECT_TRUE(audio.isMusicPlaying()) << "the fade holds too";
    EXPECT_TRUE(audio.isValidEvent(effect));

    audio.resumeMusic();
    audio.resumeSfx();
    audio.update(0.5);
    EXPECT_GT(audio.cueTime(), clock);
    // With the 0.5 s above, the fade has now run 1.5 s, past its one second.
    audio.update(1.0);
    EXPECT_FALSE(audio.isMusicPlaying()) << "the fade ends one second of music after it began";
    const auto music = log.texts("music");
    EXPECT_EQ(std::count(music.begin(), music.end(), "pause"), 1);
    EXPECT_EQ(std::count(music.begin(), music.end(), "resume"), 1);
    EXPECT_LT(std::find(music.begin(), music.end(), "pause"), std::find(music.begin(), music.end(), "resume"));
    const auto sound = log.texts("sound");
    EXPECT_EQ(std::count(sound.begin(), sound.end(), "pause effects"), 1);
    EXPECT_EQ(std::count(sound.begin(), sound.end(), "resume effects"), 1);
}
