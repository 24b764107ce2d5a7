// Battle and magic effects: explosions, the ground sparks' ramp, the moon
// splash, the rainbow slice's walking spawn point, soul suck, exit dots, the
// flare and the triangles.
#include "game/particles/BattleMagicEffects.h"

#include <gtest/gtest.h>

#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;

// Makes each effect by name in a Rig, steps it in fixed frames and checks the particles born.
// make() returns an emitter that emits after start(), whereas setup() has it running already.
// emitterAs gives the concrete type where a test needs its own settings or state. A Rig has its
// own particle pool, so tests and cases do not mix their particles. Where positions or birth
// counts may vary, the checks are bounds or relations between particles instead of fixed values.
TEST(BattleMagicExplosion, RingFlashAndBitsUntilOneSecond) {
    struct Case {
        double speed;
        bool ripple;
    };
    for (const Case c : {Case{0.4, true}, Case{1.0, false}}) {
        SCOPED_TRACE(c.speed);
        Rig rig;
        EmitterPtr e = rig.emitters.make("Explosion", {Vector3(0, 0, 5), c.speed, false, 1.0, c.ripple});
        e->start();
        EXPECT_EQ(rig.pool.liveCount(), c.ripple ? 1u : 0u);
        std::vector<Particle> born = rig.run(2, 0.05);
        int flashes = 0, bits = 0;
        // The growth rate scales with the speed argument: 1.4 for 0.4 and 3.5 for 1.0. It also
        // limits how far out the bits are born, at 14 and 35 units.
        const double g = 3.5 * c.speed;
        for (const Particle& p : born) {
            if (p.animation == "spotlightLyrecast") continue;  // the ring
            // The flash is told from the bits by its exact starting width, so a change to that
            // size in the effect would count it as a bit here.
            if (p.vSize.x == 0.2) {
                ++flashes;
                EXPECT_NEAR(p.vDeltaSize.x, g, 1e-12);
                EXPECT_EQ(p.vPosition.z, 4);
            } else {
                ++bits;
                EXPECT_NEAR(p.vVelocity.magnitude(), 20, 1e-9);
                EXPECT_LE(p.vPosition.magnitude2d(), 10 * g * 1.0 + 1e-9);
            }
        }
        EXPECT_EQ(flashes, 1);
        // Ten emissions of three make 30; 27 allows for one emission lost to the rounding of frame
        // times.
        EXPECT_GE(bits, 27);  // three every 0.1 s until 1 s
        EXPECT_LE(bits, 30);
        EXPECT_FALSE(emitterAs<Explosion>(e).timeStarted == std::nullopt);
    }
}

TEST(BattleMagicGroundEffect, RampDownStopsItselfAndZeroDurationKeepsHeaviness) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("GroundEffect", {Vector3(), Colour(1, 2, 3, 255)});
    auto& g = emitterAs<GroundEffect>(e);
    e->start();
    // Lets the heaviness fall from its starting value to 0 over one second, during which the pull
    // on new sparks weakens.
    g.setHeaviness(0, 1);
    double lastMax = 1e9;
    int pairs = 0;
    // At most 40 frames of 0.05 s, twice the length of the ramp, so an emitter that failed to stop
    // would end the loop and fail the check after it.
    for (int f = 0; f < 40 && e->armed(); ++f) {
        auto born = rig.frame(0.05);
        if (born.empty()) continue;
        ++pairs;
        ASSERT_EQ(born.size(), 2u);
        EXPECT_EQ(born[0].vVelocity.x, -born[1].vVelocity.x);
        EXPECT_LE(born[0].vAcceleration.y, lastMax + 1e-9);  // the upward pull falls
        lastMax = born[0].vAcceleration.y;
    }
    EXPECT_FALSE(e->armed());  // stopped itself once the ramp reached 0
    EXPECT_EQ(lastMax, 0);     // the last pair has no pull and no life
    EXPECT_GE(pairs, 19);
    EXPECT_EQ(g.heaviness(), 0);

    Rig r2;
    EmitterPtr keep = r2.emitters.make("GroundEffect");
    auto& k = emitterAs<GroundEffect>(keep);
    keep->start();
    // A duration of zero is ignored altogether: the target of 0 is not taken over, the heaviness
    // stays at 1 and the emitter goes on.
    k.setHeaviness(0, 0);  // no ramp
    r2.run(1, 0.05);
    EXPECT_TRUE(keep->armed());
    EXPECT_EQ(k.heaviness(), 1);
}

TEST(BattleMagicMoonSplash, TheWellsSplashWidensAndStops) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("MoonSplash", {Vector3(0, 0, 0), 4.0, 0.8});
    auto& m = emitterAs<MoonSplash>(e);
    // Interval, life and sound are plain fields set between make() and start(), since the sound is
    // already played by start().
    m.interval = 0.1;
    m.life = 1.2;
    m.sound = "QOV/theWell/Splash";
    e->start();
    ASSERT_EQ(rig.sounds.size(), 1u);
    EXPECT_EQ(rig.sounds[0].first, "QOV/theWell/Splash");
    std::vector<Particle> born = rig.run(2, 0.05);
    EXPECT_FALSE(e->armed());
    // Eight particles per emission, one every 0.1 s for 0.8 s, gives 64; one emission fewer, 56,
    // is accepted because of frame rounding.
    EXPECT_GE(born.size(), 7u * 8);
    EXPECT_LE(born.size(), 8u * 8);
    // Particles come in pairs, one behind at z -4 and one in front at z 1, with opposite vertical
    // speeds, so the loop advances by two.
    for (std::size_t i = 0; i + 1 < born.size(); i += 2) {
        EXPECT_LE(std::abs(born[i].vPosition.x), 4 + 1e-9);
        EXPECT_EQ(born[i].vPosition.z, -4);
        EXPECT_EQ(born[i + 1].vPosition.z, 1);
        EXPECT_EQ(born[i + 1].vVelocity.y, -born[i].vVelocity.y);
        EXPECT_DOUBLE_EQ(born[i].fLife, 1.2);
    }
}

TEST(BattleMagicRainbowSlice, SpawnPointWalksAlongTheRay) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("RainbowSlice", {Vector3(0, 0, 0), Vector3(10, 0, 0), Colour(5, 6, 7, 8), 1.0, 0.05});
    e->start();
    std::vector<Particle> born = rig.run(2, 0.05);
    ASSERT_GE(born.size(), 5u);
    for (std::size_t i = 0; i < born.size(); ++i) {
        // The point advances 0.5 per birth, a twentieth of the ray's length of 10, and moves
        // before it emits: the first particle is at 0.5, not at 0.
        EXPECT_NEAR(born[i].vPosition.x, 0.5 * static_cast<double>(i + 1), 1e-9);
        // The colour is taken from the argument but the alpha of 8 is replaced by 255.
        EXPECT_EQ(born[i].startColour, Colour(5, 6, 7, 255));
    }
    EXPECT_FALSE(e->armed());
}

TEST(BattleMagicSoulSuck, MotesPerIntensityTowardAPointBox) {
    Rig rig;
    // The target box has no size, so whatever point is picked in it is (50, 60) and the end
    // position can be checked exactly.
    EmitterPtr e = rig.emitters.make("SoulSuck", {zorv::Rect(0, 0, 10, 10), zorv::Rect(50, 60, 0, 0)});
    auto& s = emitterAs<SoulSuck>(e);
    struct Case {
        double intensity;
        std::size_t motes;
    };
    e->start();
    // The counts are one more than the whole part of the intensity: 0.5 gives 1, 1 gives 2 and 4
    // gives 5.
    for (const Case c : {Case{1, 2}, Case{0.5, 1}, Case{4, 5}}) {
        s.setIntensity(c.intensity);
        std::vector<Particle> born;
        while (born.empty()) born = rig.frame(0.05);
        EXPECT_EQ(born.size(), c.motes);
        for (const Particle& p : born) {
            // The velocity equals the remaining way, so a mote reaches the target after one
            // second.
            const Vector3 end = p.vPosition + p.vVelocity;
            EXPECT_NEAR(end.x, 50, 1e-9);
            EXPECT_NEAR(end.y, 60, 1e-9);
        }
    }
}

TEST(BattleMagicFlareAndTriangles, EmissionsAtStartAndEveryQuarterSecond) {
    Rig rig;
    rig.cursor = Vector3(7, 8, 0);
    EmitterPtr flare = rig.emitters.make("TriangleFlare");
    rig.cursor = Vector3(100, 100, 0);  // taken when made, not at start
    flare->start();
    auto ps = rig.pool.particles();
    ASSERT_EQ(ps.size(), 6u);
    EXPECT_EQ(ps[0]->fAngle, 90);
    for (auto* p : ps) EXPECT_EQ(p->vPosition, Vector3(7, 8, 0));
    for (std::size_t i = 1; i < ps.size(); ++i) EXPECT_NEAR(std::abs(ps[i]->fAngle + ps[i]->fDeltaAngle), 90, 1e-9);

    // A pool with room for a single particle: the emission has to cope with running out, and the
    // triangle must be the one that gets the place.
    Rig tight(1);
    tight.emitters.setup("TrianglesDown", {Vector3()});
    EXPECT_EQ(tight.pool.liveCount(), 1u);  // the triangle only
    tight.pool.clear();
    Rig r3;
    EmitterPtr down = r3.emitters.setup("TrianglesDown", {Vector3(0, 0, 0)});
    auto tri = r3.pool.particles();
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(tri[0]->vPosition, Vector3(0, 96, 0));
    EXPECT_EQ(tri[1]->vPosition, Vector3(-8, 80, -5));
    EXPECT_EQ(tri[2]->vWaveVel, Vector3(0, 0, 3));
    // One second holds four intervals of 0.25 s with three particles each, which makes 15 together
    // with the three from setup.
    EXPECT_EQ(r3.run(1, 0.125).size(), 3u + 4 * 3);  // the first emission plus four more
    down->stop();
    EXPECT_TRUE(r3.run(1, 0.125).empty());

    Rig r4;
    EmitterPtr exit = r4.emitters.setup("EnterExit", {Vector3(10, 0, 0)});
    auto dots = r4.run(3, 0.125);
    ASSERT_FALSE(dots.empty());
    for (const Particle& d : dots) {
        EXPECT_EQ(d.vPosition.z, -10);
        EXPECT_LT(d.vVelocity.x, 0);  // toward the default destination 30 to the left
        EXPECT_EQ(d.vVelocity.y, 0);
    }
}

TEST(BattleMagicSuperNova, AftershockFollowsAQuarterSecondLater) {
    Rig rig;
    EmitterPtr e = rig.emitters.setup("SuperNova", {Vector3(0, 0, 5), Vector3(1, 2, 5)});
    ASSERT_EQ(rig.pool.liveCount(), 2u);
    EXPECT_EQ(rig.pool.particles()[0]->vPosition, Vector3(1, 2, -30));
    e->stop();  // does not cancel the aftershock
    // Half a second covers the quarter second's delay and leaves time for a second aftershock to
    // show, which the count of exactly 1 rules out.
    auto born = rig.run(0.5, 0.125);
    int aftershocks = 0;
    for (const Particle& p : born) aftershocks += p.sheet == "moonbright" ? 1 : 0;
    EXPECT_EQ(aftershocks, 1);
}

}  // namespace
}  // namespace lyrecast
