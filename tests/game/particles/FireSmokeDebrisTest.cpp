// Fire, smoke and debris: the ledge's two or three rocks, bubbles that outlive
// stop, drops that follow the finger every frame, plume alphas, ember colours
// and pebbles without dust when the pool runs dry.
#include "game/particles/FireSmokeDebris.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using testing::kAt;
using testing::kDt;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;


TEST(FireSmokeDebris, RockLedgeDropsTwoOrThreeRocksThenFallsSilent) {
    for (long long rocks : {2LL, 3LL}) {
        SCOPED_TRACE(rocks);
        Rig rig;
        // The queued value becomes the next integer drawn. It has to be queued before setup,
        // because setup starts the emitter and the start draws the maximum.
        rig.random.queueInt(rocks);
        EmitterPtr e = rig.emitters.setup("RockLedge", {kAt});
        std::vector<double> times;
        // 3 / kDt is 192 frames, far longer than three rocks need, so a rock too many would be
        // seen.
        for (int i = 0; i < 3 / kDt; ++i)
            for (const Particle& p : rig.frame(kDt)) {
                times.push_back(rig.now());
                EXPECT_EQ(p.vPosition, kAt);
                EXPECT_DOUBLE_EQ(p.fDeltaAngle, 32);
                EXPECT_TRUE(p.startColour == Colour(110, 117, 94, 255) || p.startColour == Colour(69, 82, 71, 255));
            }
        ASSERT_EQ(times.size(), static_cast<std::size_t>(rocks));
        EXPECT_NEAR(times[0], kDt, 1e-9);  // the next timer pass
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-9);
            // A timer fires only on a timer pass, so a delay of 0.2 s can show up as much as one
            // frame late.
            EXPECT_LE(times[i] - times[i - 1], 0.2 + kDt + 1e-9);
        }
        // Reaching the maximum disarms the emitter without a call to stop.
        EXPECT_FALSE(e->armed());
        // Started again: a new maximum, the count kept, so one rock more.
        e->start();
        // This second maximum is not queued and may be 2 or 3. One rock is right for both, since
        // the kept count has already reached 2 or 3 and the rock that falls takes it past or up to
        // the new maximum.
        EXPECT_EQ(rig.run(2, kDt).size(), 1u);
    }
}

TEST(FireSmokeDebris, AirBubblesOfABegunPulseRiseAfterStop) {
    Rig rig;
    EmitterPtr e = rig.emitters.setup("AirBubbles", {PositionFn([] { return Vector3(1, 2, 3); })});
    EXPECT_EQ(rig.pool.liveCount(), 1u);
    // This run takes in the bubble made by setup, which has age 0 until the first pool update, so
    // the list below holds only those born after the stop.
    rig.run(0.1, kDt);
    e->stop();
    std::vector<double> times;
    // Ten seconds also covers the times of the next pulses at 5 and 10 s, which must not come once
    // the emitter is stopped.
    for (int i = 0; i < 10 / kDt; ++i)
        for (const Particle& p : rig.frame(kDt)) {
            times.push_back(rig.now());
            EXPECT_EQ(p.vPosition, Vector3(1, 2, 3));
            EXPECT_EQ(p.animation, "spotlightLyrecast");
            EXPECT_EQ(p.vSize, Vector3(0.025, 0.025, 0));
        }
    ASSERT_EQ(times.size(), 2u);
    // The clock includes the 0.1 s before the stop, so 0.6 and 1.2 are counted from the start of
    // the pulse.
    EXPECT_NEAR(times[0], 0.6, kDt + 1e-9);
    EXPECT_NEAR(times[1], 1.2, kDt + 1e-9);

    // Running, it pulses every 5 s: three bubbles each.
    Rig running;
    running.emitters.setup("AirBubbles", {kAt});
    // Pulses at 0, 5 and 10 s (the last one's later bubbles fall after 10.5 s).
    EXPECT_EQ(running.run(10.5, kDt).size(), 7u);
}

TEST(FireSmokeDebris, WaterTouchBurstsEveryFrameAtTheFinger) {
    Rig rig;
    rig.cursor = Vector3(5, 5, 0);
    // The empty first argument leaves the position out, so the emitter follows the cursor.
    EmitterPtr e = rig.emitters.setup("WaterTouch", {{}, 1.5, 6.0});
    EXPECT_EQ(rig.pool.liveCount(), 8u);
    // This frame's result is dropped because it would also hold the 8 particles from setup; the
    // later frames then show one burst each.
    rig.frame(kDt);
    for (Vector3 finger : {Vector3(10, 0, 0), Vector3(-3, 7, 1)}) {
        rig.cursor = finger;
        const auto born = rig.frame(kDt);
        ASSERT_EQ(born.size(), 8u);
        for (const Particle& p : born) {
            // An exact match is possible because the particles are copied before the pool update
            // moves them.
            EXPECT_EQ(p.vPosition, finger);
            EXPECT_GE(p.vVelocity.x, -8);
            EXPECT_LT(p.vVelocity.x, 8);
            EXPECT_LE(p.vVelocity.y, 0);
            EXPECT_GE(p.vVelocity.y, -48 - 1e-9);
            EXPECT_EQ(p.vSize, Vector3(1.5, 1.5, 0));
            EXPECT_EQ(p.startColour, Colour(161, 202, 241, 128));
        }
    }
    e->stop();
    EXPECT_TRUE(rig.run(0.5, kDt).empty());
}

TEST(FireSmokeDebris, PlumesKeepTheirDepthAndScaleTheirAlphas) {
    struct Case {
        const char* name;
        double alphaScale;
        Colour start, end;
        double vxLo, vxHi, ax;
    };
    const std::vector<Case> cases = {
        {"BoneSmoke1", 0.5, {5, 0, 10, 27.5}, {60, 35, 32, 127.5}, -10, -10, 3},
        {"BoneSmoke2", 1, {5, 0, 10, 55}, {53, 35, 32, 255}, -1, 1, 0},
        {"BoneSmoke3", 1, {4, 0, 10, 55}, {40, 35, 25, 255}, 10, 10, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.emitters.setup(c.name, {kAt, c.alphaScale});
        const auto born = rig.run(3, kDt);
        // In 3 s, gaps of 0.4 s plus up to a frame of delay leave at least 7 puffs. Gaps of 0.2 s
        // allow 15, and the one on the first pass makes 16.
        ASSERT_GE(born.size(), 7u);   // every 0.2 to 0.4 s from the first pass
        ASSERT_LE(born.size(), 16u);
        for (const Particle& p : born) {
            EXPECT_EQ(p.startColour, c.start);
            EXPECT_EQ(p.endColour, c.end);
            EXPECT_EQ(p.vPosition.z, kAt.z);
            EXPECT_EQ(p.vPosition.y, kAt.y);
            EXPECT_GE(p.vPosition.x, kAt.x);
            EXPECT_LE(p.vPosition.x, kAt.x + 30);
            // Equal bounds mean a fixed velocity. The two outer plumes mirror each other, each
            // with an acceleration against its drift; only the middle one draws its speed.
            EXPECT_GE(p.vVelocity.x, c.vxLo);
            EXPECT_LE(p.vVelocity.x, c.vxHi);
            EXPECT_EQ(p.vAcceleration, Vector3(c.ax, 0, 0));
        }
    }
}

TEST(FireSmokeDebris, EmberColoursAndTheTwoTicks) {
    // Ten minutes of particles need a large pool: a refused particle would be missing from the
    // counts and bend the shares.
    Rig rig(20000);
    rig.emitters.setup("Ember", {kAt});
    std::size_t red = 0, amber = 0, pale = 0, smoke = 0;
    for (const Particle& p : rig.run(600, 0.1)) {
        // Smoke has a sprite and embers have none, which is how the two kinds are told apart in
        // one stream.
        if (p.hasSprite()) {
            ++smoke;
            EXPECT_TRUE(p.fLife >= 8 && p.fLife <= 12);
            continue;
        }
        EXPECT_EQ(p.vWaveVel, Vector3(1, 0, 0));
        EXPECT_NEAR((p.vPosition - kAt).magnitude(), 1, 1e-9);
        red += p.startColour == Colour(255, 130, 70, 255);
        amber += p.startColour == Colour(255, 190, 71, 255);
        pale += p.startColour == Colour(238, 221, 130, 255);
    }
    const double embers = red + amber + pale;
    // Gaps of 0.2 to 2 s average 1.1 s, so 600 s should give somewhat over 500 embers; 400 leaves
    // room for the draw.
    ASSERT_GT(embers, 400);
    // With about 500 embers a share of 0.4 typically strays by 0.02, so 0.06 is a wide margin, and
    // the fixed seed makes the result repeatable.
    EXPECT_NEAR(red / embers, 0.4, 0.06);
    EXPECT_NEAR(amber / embers, 0.3, 0.06);
    EXPECT_NEAR(pale / embers, 0.3, 0.06);
    EXPECT_GT(smoke, embers);  // smoke every 0.2..0.4 s, embers every 0.2..2 s
}

TEST(FireSmokeDebris, PebblesWithoutRoomForDustStillFallAndKeepTheirRhythm) {
    Rig rig(1);
    EmitterPtr e = rig.emitters.setup("Pebbles", {kAt, Vector3(3, 0, 0)});
    const auto first = rig.frame(kDt);
    ASSERT_EQ(first.size(), 1u);  // the pebble; no room for its dust
    EXPECT_FALSE(first[0].hasSprite());
    // The refused dust must not end the emitter: it stays armed for the next pebble.
    EXPECT_TRUE(e->armed());

    Rig roomy;
    roomy.emitters.setup("Pebbles", {kAt, Vector3(3, 0, 0)});
    const auto born = roomy.frame(kDt);
    // One pebble and four dust particles, the pebble first, so its position is the centre the dust
    // is measured from.
    ASSERT_EQ(born.size(), 5u);
    for (std::size_t i = 1; i < born.size(); ++i) {
        EXPECT_EQ(born[i].sheet, "adventureUI");
        EXPECT_FALSE(born[i].flag);
        EXPECT_NEAR((born[i].vPosition - born[0].vPosition).magnitude(), 3, 1e-9);
    }
    // The second argument is required, and leaving it out is refused by make, before anything
    // starts.
    EXPECT_THROW(roomy.emitters.make("Pebbles", {kAt}), zorv::GameError);
}

}  // namespace
}  // namespace lyrecast
