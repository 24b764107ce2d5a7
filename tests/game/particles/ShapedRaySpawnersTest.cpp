// Re-armed, weighted and centred ray spawners: schedules, the weight along the
// line, the speed-driven count, the intensity setter and the gravity switch.
#include "game/particles/ShapedRaySpawners.h"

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


// The times (game clock after the frame) at which any particle was born.
std::vector<double> birthTimes(Rig& rig, double seconds) {
    std::vector<double> out;
    // Adding 0.5 rounds to the nearest whole frame, so a quotient that lands just under an integer
    // does not lose one.
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    // A frame with several births adds a single time, so the list holds ticks, not particles.
    for (int i = 0; i < frames; ++i)
        if (!rig.frame(kDt).empty()) out.push_back(rig.now());
    return out;
}

// When a member first emits, how far apart its later ticks are and how many particles one tick
// makes. Equal gap limits mean a fixed period, different ones a delay drawn anew for each tick.
struct ScheduleCase {
    const char* name;
    std::vector<EmitterArg> args;
    double first;            // first emission after start (s)
    double gapLo, gapHi;     // gaps between later emissions
    std::size_t perTick;
};

TEST(ShapedRaySpawners, FirstDelayAndGapsPerMember) {
    // A first delay of kDt means the first frame already emits. For SmokeGhoul and
    // WellPedestalBubbles the number passed as third argument is also the first delay expected.
    const std::vector<ScheduleCase> cases = {
        {"Smoke", {kAt}, 0.3, 0.2, 0.6, 1},
        {"SmokeMaw", {kAt}, 0.3, 0.2, 0.6, 2},
        {"SmokeGhoul", {kAt, Vector3(5, 0, 0), 0.1}, 0.1, 0.2, 0.6, 2},
        {"WaterDrip", {kAt}, kDt, 1, 2, 1},
        {"WellPedestalBubbles", {kAt, Vector3(70, 0, 0), 0.05}, 0.05, 1, 2, 10},
        {"BoneUpward", {kAt, Vector3(40, 0, 0), Colour(255, 175, 165, 155), 0.4}, 0.25, 0.25, 0.25, 2},
        {"EvilBits", {kAt, Vector3(40, 0, 0), 0.25}, 0.1, 0.1, 0.1, 1},
        {"EvilBitsWell", {kAt, Vector3(40, 0, 0), 1.0}, 1, 1, 1, 1},
        {"bubbles", {kAt}, 0.9, 0.9, 0.9, 1},
        {"trigonSpumeUpGrave", {kAt}, 0.3, 0.3, 0.3, 1},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // setup makes and starts in one call. The returned pointer may be dropped because a
        // running emitter goes on without an owner.
        rig.emitters.setup(c.name, c.args);
        std::vector<double> times;
        std::size_t firstCount = 0;
        // Eight seconds leave room for three ticks even in the rows whose gaps reach 2 s.
        const int frames = static_cast<int>(8 / kDt);
        for (int i = 0; i < frames; ++i) {
            const auto born = rig.frame(kDt);
            if (born.empty()) continue;
            // Has to come before the push below, since an empty list is what marks the first tick.
            if (times.empty()) firstCount = born.size();
            times.push_back(rig.now());
        }
        ASSERT_GE(times.size(), 3u);
        // A tick shows only at the end of the frame in which it falls due, so it may appear up to
        // one frame late.
        EXPECT_NEAR(times[0], c.first, kDt + 1e-9);
        EXPECT_EQ(firstCount, c.perTick);
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            // Either end of a gap can be late by up to a frame, so the measured gap may be shorter
            // or longer than the real delay by that much.
            EXPECT_GE(gap, c.gapLo - kDt - 1e-9);
            EXPECT_LE(gap, c.gapHi + kDt + 1e-9);
        }
    }
}

// Fixes the place along the line through the random queue, then checks each value that depends on
// it.
TEST(ShapedRaySpawners, WeightedLineIsBrightTallAndFastOnlyAtItsMiddle) {
    struct Case {
        double u, intensity;
        double alpha, vy, ay, height;
    };
    // The rows fit a weight of w = 1 - |2u - 1|, which is 1 in the middle and 0 at both ends.
    // Alpha is 192w, velocity -8wi, acceleration 150wi and height 1 + 2wi, with i the intensity.
    // At u = 0.25 and i = 1 the weight is 0.5, giving 96, -4, 75 and 2. At u = 0.5 and i = 0.4 the
    // height is 1.8, but alpha stays 192 because intensity does not touch it.
    const std::vector<Case> cases = {
        {0.5, 1, 192, -8, 150, 3},
        {0, 1, 0, 0, 0, 1},
        {1, 1, 0, 0, 0, 1},
        {0.25, 1, 96, -4, 75, 2},
        {0.5, 0.4, 192, -3.2, 60, 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        Rig rig;
        rig.emitters.setup("BoneUpward", {kAt, Vector3(40, 0, 0), Colour(255, 175, 165, 155), c.intensity});
        // The next draw decides the place along the line. It has to be queued before the first
        // tick, which uses it up.
        rig.random.queueFloat(c.u);
        std::vector<Particle> born;
        while (born.empty()) born = rig.frame(kDt);
        // A tick makes two particles, and only the first one has the queued place.
        const Particle& p = born.front();
        EXPECT_NEAR(p.vPosition.x, kAt.x + 40 * c.u, 1e-9);
        EXPECT_NEAR(p.startColour.a, c.alpha, 1e-6);
        EXPECT_EQ(p.startColour.r, 255);
        EXPECT_EQ(p.startColour.g, 175);
        // The end alpha of 16 stays the same whatever the weight.
        EXPECT_EQ(p.endColour, Colour(255, 175, 165, 16));
        EXPECT_NEAR(p.vVelocity.y, c.vy, 1e-6);
        EXPECT_NEAR(p.vAcceleration.y, c.ay, 1e-6);
        EXPECT_NEAR(p.vSize.y, c.height, 1e-6);
        EXPECT_DOUBLE_EQ(p.vSize.x, 0.6);
        EXPECT_DOUBLE_EQ(p.fLife, 1);
    }
    Rig rig;
    // A line with no extent in x is refused when the emitter is made, before anything is emitted.
    EXPECT_THROW(rig.emitters.make("PowerActivated", {kAt, Vector3(0, 30, 0)}), zorv::GameError);
}

// The expected periods are 0.1 s divided by the intensity: 0.05 s at 2 and 0.2 s at 0.5.
TEST(ShapedRaySpawners, SetIntensityChangesTheRunningPeriodFromNowAndWaitsWhenStopped) {
    Rig rig;
    EmitterPtr e = rig.emitters.setup("PowerActivated", {kAt, Vector3(32, 0, 0)});
    auto& power = emitterAs<ShapedRayEmitter>(e);
    rig.run(0.5, kDt);
    power.setIntensity(2);
    const auto times = birthTimes(rig, 1);
    ASSERT_GE(times.size(), 10u);
    const double callAt = 0.5;
    EXPECT_NEAR(times[0] - callAt, 0.05, kDt + 1e-9);
    // 0.05 s does not fit a whole number of frames of 1/64 s. It takes four of them, hence gaps of
    // 0.0625 s.
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.0625, kDt + 1e-9);

    e->stop();
    power.setIntensity(0.5);  // stored only
    // Setting the intensity must not arm the timer of a stopped emitter.
    EXPECT_TRUE(rig.run(1, kDt).empty());
    e->start();
    // 0.61 s is 39 frames, and a period of 0.2 s takes 13 of them, so the third tick falls on the
    // very last frame. A slightly shorter time would find only two.
    const auto later = birthTimes(rig, 0.61);
    ASSERT_EQ(later.size(), 3u);  // every 0.2 s
    EXPECT_THROW(power.setIntensity(0), zorv::GameError);
    // BoneUpward accepts an intensity as an argument when made, but not through this setter.
    EXPECT_THROW(emitterAs<ShapedRayEmitter>(rig.emitters.make("BoneUpward", {kAt})).setIntensity(1), zorv::GameError);
}

// The count is six times the velocity, rounded up: 0.01 gives 0.06 and so 1, while 0.5 gives 3.
// Only a velocity of exactly zero gives none.
TEST(ShapedRaySpawners, CliffsCountFollowsTheVelocity) {
    const std::vector<std::pair<double, std::size_t>> cases = {{0, 0}, {0.01, 1}, {0.5, 3}, {1, 6}};
    for (const auto& [velocity, count] : cases) {
        SCOPED_TRACE(velocity);
        Rig rig;
        EmitterPtr e = rig.emitters.make("CliffsMove", {kAt, Vector3(-30, 0, 0)});
        e->start();  // one tick at once, with the count of that moment
        EXPECT_EQ(rig.pool.liveCount(), 1u);
        emitterAs<ShapedRayEmitter>(e).setVelocity(velocity);
        // Reports, and so discards, the particle made at start, leaving only later births to be
        // counted.
        rig.frame(kDt);
        const auto born = rig.run(0.2, kDt);
        EXPECT_EQ(born.size(), count);
    }
}

// Passing 1.0 turns gravity off, because a number is not the value true. Callers have to pass a
// real bool or leave the argument out.
TEST(ShapedRaySpawners, GravityOnlyWhenAbsentOrExactlyTrue) {
    const std::vector<std::pair<EmitterArg, bool>> cases = {
        {std::monostate{}, true}, {true, true}, {false, false}, {1.0, false}};
    for (const auto& [gravity, expected] : cases) {
        Rig rig;
        rig.emitters.setup("SmokeGhoul", {kAt, Vector3(0, 0, 0), 0.1, gravity});
        const auto born = rig.run(0.2, kDt);
        ASSERT_FALSE(born.empty());
        EXPECT_EQ(born[0].vAcceleration, expected ? Vector3(0.3, -9, 0) : Vector3()) << expected;
        EXPECT_EQ(born[0].vPosition, kAt);  // no ray: on the origin
        // Above 255, so the value must pass through without being clamped to the usual range of a
        // channel.
        EXPECT_EQ(born[0].endColour.a, 258);
    }
}

TEST(ShapedRaySpawners, CentredLinesSitAroundTheOrigin) {
    Rig rig;
    // The routine holds a reference to this variable, so it must stay alive for as long as the
    // emitter runs.
    double width = 20;
    rig.emitters.setup("TriangleLevitate",
                       {kAt, PositionFn([&width] { return Vector3(width, 0, 0); }), Colour(10, 200, 30, 77)});
    for (const Particle& p : rig.run(1, kDt)) {
        // A width of 20 is split evenly, 10 to each side, where an uncentred line would reach from
        // the origin to 20.
        EXPECT_GE(p.vPosition.x, kAt.x - 10 - 1e-9);
        EXPECT_LE(p.vPosition.x, kAt.x + 10 + 1e-9);
        EXPECT_EQ(p.startColour, Colour(10, 200, 30, 255));
        EXPECT_EQ(p.endColour, Colour(10, 200, 30, 128));
    }
    EXPECT_THROW(rig.emitters.make("TriangleLevitate", {kAt}), zorv::GameError);

    Rig well;
    EmitterPtr e = well.emitters.setup("WellUnderwater", {kAt});
    ASSERT_EQ(well.pool.liveCount(), 1u);  // one at start
    // The births come at 0, 1.5 and 3 s. The extra 0.1 s keeps the last one clear of the edge.
    const auto born = well.run(3.1, kDt);
    EXPECT_EQ(born.size(), 3u);  // and one each 1.5 s (start's own included)
    for (const Particle* p : well.pool.particles()) {
        // These are the live particles, which have drifted since birth, not copies from that
        // moment. The oldest has moved for about 3.1 s, so subtracting 4 s of drift leaves at most
        // the 15 of the line's half-width, plus 1 of slack.
        EXPECT_LE(std::abs(p->vPosition.x - kAt.x) - std::abs(p->vVelocity.x) * 4, 15 + 1);
        EXPECT_EQ(p->vSize, Vector3(0.025, 0.025, 0));
    }
}

}  // namespace
}  // namespace lyrecast
