// The trigon of the fixture scene beats from the scene's start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "game/songmagic/TriangleHeartBeat.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

using lyrecast::TriangleHeartBeat;

// Checks the trigon's heartbeat by its traces in the fixture scene: glow colours and positions,
// the actions playing on its cutscene thread, and the logged beat sounds. The set-up loads the
// scene after the base rig is ready, and a case then moves time on with run() before reading the
// log. Beats are selected by their "play" text, either as texts, which also carry the place of the
// sound, or as times.
struct HeartBeat : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    TriangleHeartBeat& beat() { return *cast().heartBeat; }
    std::vector<std::string> beats() { return logTexts("sound", std::string("play ") + TriangleHeartBeat::kBeatSound); }
    std::vector<double> beatTimes() { return logTimes("sound", std::string("play ") + TriangleHeartBeat::kBeatSound); }
};

TEST_F(HeartBeat, TheGlowsTakeTheTrigonsColourAndTheFirstBeatComesAfterOnePeriod) {
    const zorv::Entity& glow = scene().get(TriangleHeartBeat::kGlow);
    const zorv::Entity& ground = scene().get(TriangleHeartBeat::kGroundGlow);
    const zorv::Entity& trigon = scene().get("Trigon");
    EXPECT_EQ(glow.getFollow(), "Trigon");
    EXPECT_EQ(glow.getColour(), trigon.getColour());
    EXPECT_EQ(ground.getColour(), trigon.getColour());
    EXPECT_EQ(ground.getPosition(), trigon.worldPosition() + TriangleHeartBeat::kGroundOffset);
    run(4.3);
    const std::vector<double> times = beatTimes();
    ASSERT_EQ(times.size(), 3u);
    // The period is 1.4 s, so 4.3 s hold the beats at 1.4, 2.8 and 4.2; the next is due at 5.6.
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 1.4 * (i + 1), 0.04);
}

TEST_F(HeartBeat, ItBeatsOnThroughLiftOffAndStopsAtShrink) {
    run(1.5);
    beat().liftOff();
    EXPECT_FALSE(scene().get(TriangleHeartBeat::kGroundGlow).followsAlpha());
    EXPECT_EQ(scene().cutscenes().thread(TriangleHeartBeat::kThread)->playing(),
              std::vector<std::string>{TriangleHeartBeat::kFadeGroundAction});
    // With the 1.5 s before lift-off this makes 4.3 s, the same span that gives three beats
    // undisturbed, so lift-off neither drops nor shifts a beat out of it.
    run(2.8);
    EXPECT_EQ(beats().size(), 3u);
    EXPECT_TRUE(beat().beating());
    beat().shrink();
    EXPECT_FALSE(beat().beating());
    EXPECT_EQ(scene().cutscenes().thread(TriangleHeartBeat::kThread)->playing(),
              std::vector<std::string>{TriangleHeartBeat::kShrinkAction});
    // A fourth beat would fall at 5.6 s, well inside these 3 s, so an unchanged count shows that
    // the beating has ended.
    run(3);
    EXPECT_EQ(beats().size(), 3u);
}

TEST_F(HeartBeat, AMovingTrigonCarriesTheGlowAndTheSoundButNotTheGroundGlow) {
    const zorv::Vector3 groundAt = scene().get(TriangleHeartBeat::kGroundGlow).getPosition();
    scene().get("Trigon").setPosition({100, 200, 0});
    // Just past the first beat at 1.4 s, so exactly one sound is logged, after the move.
    run(1.45);
    ASSERT_EQ(beats().size(), 1u);
    EXPECT_NE(beats()[0].find(" at (100, 200, 0)"), std::string::npos) << beats()[0];
    EXPECT_EQ(scene().get(TriangleHeartBeat::kGlow).worldPosition(), zorv::Vector3(100, 200, 0));
    EXPECT_EQ(scene().get(TriangleHeartBeat::kGroundGlow).getPosition(), groundAt);
}

TEST_F(HeartBeat, TheGlowsFollowTheTrigonsOpacity) {
    scene().get("Trigon").setAlpha(0.5);
    frames(1);
    EXPECT_DOUBLE_EQ(scene().get(TriangleHeartBeat::kGlow).getAlpha(), 0.5);
    // The ground glow scales the trigon's opacity by its own 0.6: at 0.5 it shows 0.3.
    EXPECT_DOUBLE_EQ(scene().get(TriangleHeartBeat::kGroundGlow).getAlpha(), 0.5 * 0.6);
}

}  // namespace
}  // namespace talktest
