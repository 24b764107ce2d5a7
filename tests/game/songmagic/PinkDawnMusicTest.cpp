// The dawn music across the fixture scenes: "fixturetalk", "fixturedawna" and
// "fixturedawnb" play "pinkDawn", "fixturedawnc" plays "pinkDawn2Lakeshore";
// "emptytest" has no dawn music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

using lyrecast::PinkDawnMusic;

// Loads the fixture scenes in turn, lets game time pass and compares the moments at which the dawn
// cue begins with the moment of entry or the start of the silence. The saved last cue selects the
// rule: a cue that differs from it starts 7 s after entry, while the same cue waits until silence
// has lasted 180 s. That spell of silence runs on across scene changes. Tests therefore set the
// last cue before loading.
struct DawnMusic : TalkRig {
    // The game times at which the cue began.
    std::vector<double> begun(const std::string& cue = "pinkDawn") { return logTimes("music", "begin " + cue); }
    zorv::Value common() { return engine->persistence().common(); }
    void lastCue(const std::string& cue) { common().set(PinkDawnMusic::kLastCueKey, cue); }
    // Runs until the cue begins (at most the seconds given); returns the time it began, or -1.
    double runUntilBegun(double seconds, const std::string& cue = "pinkDawn") {
        // Compares counts, so a cue that began earlier in the test does not end the wait.
        const std::size_t before = begun(cue).size();
        for (int i = 0; i < seconds * kFps && begun(cue).size() == before; ++i) frames(1);
        return begun(cue).size() > before ? begun(cue).back() : -1;
    }
};

TEST_F(DawnMusic, ANewCueInSilencePlaysSevenSecondsAfterEntry) {
    struct Case {
        const char* scene;
        const char* cue;
        const char* last;  // "" : none saved
    };
    const Case cases[] = {{"fixturedawna", "pinkDawn", ""},
                          {"fixturedawnc", "pinkDawn2Lakeshore", "pinkDawn"},
                          {"fixturetalk", "pinkDawn", "pinkDawn3Forest"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Silences the cue that the case before has started; with it still playing, the 7 s rule
        // would not apply.
        engine->audio().stopMusic();
        if (*c.last)
            lastCue(c.last);
        else
            common().set(PinkDawnMusic::kLastCueKey, zorv::Value());
        load(c.scene);
        const double entry = engine->time().getRunningTimeInSeconds();
        EXPECT_NEAR(runUntilBegun(10, c.cue) - entry, 7, 0.05);
        EXPECT_EQ(common().get(PinkDawnMusic::kLastCueKey).asString(), c.cue);
        EXPECT_NEAR(engine->audio().getMusicVolume(), 1, 1e-9);
    }
}

TEST_F(DawnMusic, WalkingOnInSilencePlaysItWhenTheSpellHasLastedThreeMinutes) {
    lastCue("pinkDawn");
    load("fixturedawna");
    const double spell = engine->time().getRunningTimeInSeconds();
    // Two scenes use up 60 + 60 = 120 s of the spell, so the cue is due 60 s into the third,
    // within the 70 s allowed.
    run(60);
    load("fixturedawnb");
    run(60);
    load("fixturetalk");
    EXPECT_NEAR(runUntilBegun(70) - spell, 180, 0.05);
}

TEST_F(DawnMusic, ASceneEnteredLateInTheSpellPlaysItOnTheNextFrame) {
    lastCue("pinkDawn");
    load("fixturedawna");
    // 100 + 100 = 200 s of silence pass the 180 s mark inside "emptytest", which has no dawn
    // music, so the cue is overdue on entering the next scene.
    run(100);
    load("emptytest");
    run(100);
    load("fixturedawnb");
    const double entry = engine->time().getRunningTimeInSeconds();
    EXPECT_NEAR(runUntilBegun(1) - entry, 1 / kFps, 0.01);
}

TEST_F(DawnMusic, MusicPlayingHoldsItUntilSilencePlusThreeMinutes) {
    lastCue("pinkDawn");
    load("emptytest");
    engine->audio().beginMusicCue("FixtureMarch");  // 8 s, does not loop
    const double march = engine->time().getRunningTimeInSeconds();
    load("fixturedawna");
    run(100);
    EXPECT_TRUE(begun().empty());
    // The poll finds the silence within 5 s of the march's end; 180 s later the cue begins.
    const double at = runUntilBegun(120) - march;
    // The march ends at 8 s, so the cue comes at 188 s at the earliest and, with a full 5 s until
    // the silence is noticed, at 193 s at the latest.
    EXPECT_GE(at, 8 + 180);
    EXPECT_LE(at, 8 + 5 + 180 + 0.05);
}

TEST_F(DawnMusic, MusicBegunWithinTheSevenSecondsKeepsTheDawnCueOff) {
    load("fixturedawna");
    // The march begins 3 s after entry and lasts until 11 s, across the attempt at 7 s. That
    // attempt is not repeated when the march ends; the three-minute rule takes over.
    run(3);
    engine->audio().beginMusicCue("FixtureMarch");
    const double march = engine->time().getRunningTimeInSeconds();
    run(10);
    EXPECT_TRUE(begun().empty());  // the 7 s try found music playing
    const double at = runUntilBegun(200) - march;
    EXPECT_GE(at, 8 + 180);
    EXPECT_LE(at, 8 + 5 + 180 + 0.05);
}

TEST_F(DawnMusic, UnsettingTheLastCueMakesTheNextSceneANewCue) {
    lastCue("pinkDawn");
    load("fixturedawna");
    // The scene already loaded had a known cue; the effect shows in the next one, which starts
    // after 7 s.
    lyrecast::PinkDawnMusic_unsetLastCue(rt());
    EXPECT_TRUE(common().get(PinkDawnMusic::kLastCueKey).isNil());
    load("fixturedawnb");
    const double entry = engine->time().getRunningTimeInSeconds();
    EXPECT_NEAR(runUntilBegun(10) - entry, 7, 0.05);
}

TEST_F(DawnMusic, ANewLaunchKeepsTheLastCueButNotTheSpell) {
    lastCue("pinkDawn");
    load("fixturedawna");
    // Had the spell survived the relaunch, the cue would come 60 s after entry; had the last cue
    // been lost, after 7 s. 180 s shows that neither happened.
    run(120);
    engine->persistence().relaunch();
    EXPECT_EQ(common().get(PinkDawnMusic::kLastCueKey).asString(), "pinkDawn");
    load("fixturedawnb");
    const double entry = engine->time().getRunningTimeInSeconds();
    EXPECT_NEAR(runUntilBegun(200) - entry, 180, 0.05);
}

}  // namespace
}  // namespace talktest
