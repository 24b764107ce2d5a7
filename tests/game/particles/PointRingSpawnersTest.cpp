// Point and ring spawners: what each member emits over seconds of frames at a
// fixed seed, and the setters, guards and self-stopping members.
#include "game/particles/PointRingSpawners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;

// The two ends of an allowed interval, both inclusive. Equal ends such as {0.03, 0.03} pin a value
// down to one number.
struct Range {
    double lo, hi;
};
// The bounds are sorted first, so a row may give them in either order. The slack of 1e-9 absorbs
// rounding in sums and products, which lets {0, 0} still mean zero.
bool within(double v, Range r) { return v >= std::min(r.lo, r.hi) - 1e-9 && v <= std::max(r.lo, r.hi) + 1e-9; }

// One row describes a spawner and all that its particles must look like. Rows are filled by
// position, so a field added or moved here shifts the meaning of every later value in
// memberCases().
struct MemberCase {
    const char* name;
    std::vector<EmitterArg> args;
    double seconds;
    Range count;  // particles born over the seconds (frames of 1/8 s)
    // Null stands for a particle without a sheet or animation, and is compared as an empty string.
    const char* sheet;
    const char* animation;
    bool flag;
    std::vector<double> lives;  // the allowed values (rare lives), or {lo, hi} when ranged
    bool rangedLife;
    double fadeIn, fadeOut;
    // Velocity, acceleration and size are checked per axis, x and y only.
    Range vx, vy, ax, ay, sx, sy;
    Colour start, end;
    bool screen;
    double maxDistance;  // of the position from the origin (jitter or ring)
    double ringRadius;   // > 0: exactly this far in the plane
};

// The three coordinates differ, so a swapped axis or a lost z would show up in the position
// checks.
const Vector3 kRingAt(10, 20, 3);
// The alpha of 77 appears in no expected colour: the rows given this colour expect its 10, 200, 30
// with the member's own alphas, 155 at the start and 128 at the end.
const Colour kTrigon(10, 200, 30, 77);

std::vector<MemberCase> memberCases() {
    return {
        {"DotsRise", {kRingAt}, 4, {4, 4}, "AdventureUI", "spotlight", true, {8, 10}, true, 1, 3, {0, 0}, {8, 10},
         {-0.2, 0.3}, {0, 0.5}, {0.03, 0.03}, {0.03, 0.03}, {195, 225, 255, 185}, {195, 225, 255, 55}, false, 0, 0},
        {"SleepingZ", {kRingAt}, 2, {3, 3}, "AdventureUI", "sleepingZ", false, {6, 8}, true, 3, 3, {-0.5, -0.3}, {4, 4},
         {0.4, 0.8}, {0.5, 1}, {0.03, 0.03}, {0.03, 0.03}, {255, 235, 205, 105}, {255, 225, 205, 155}, false, 0, 0},
        {"CabinSmoke", {kRingAt, 0.5}, 2, {5, 5}, "AdventureUI", "spotlight", false, {19, 22}, true, 2, 5, {0, 0},
         {7.5, 8.5}, {0.2, 0.3}, {0.3, 0.3}, {0.1, 0.1}, {0.2, 0.2}, {78, 89, 87, 255}, {28, 39, 37, 255}, false, 0,
         0},
        {"GroundGhoul", {kRingAt}, 3, {8, 8}, "AdventureUI", "spotlight", true, {7}, false, 0.2, 6, {0, 0}, {0, 0},
         {0, 0}, {0, 0}, {0.5, 0.5}, {0.1, 0.16}, {0, 0, 0, 255}, {0, 0, 0, 158}, false, 0, 0},
        {"RainbowRub", {kRingAt}, 1, {8, 8}, "AdventureUI", "spotlight", true, {3, 4}, true, 0.1, 2, {-20, 20},
         {-20, 20}, {0, 0}, {0, 0}, {0.06, 0.06}, {0.06, 0.06}, {0, 0, 0, 255}, {0, 0, 0, 55}, true, 5 * std::sqrt(2),
         0},
        {"LyrecastTouchSprinkles", {kRingAt}, 1, {8, 8}, "AdventureUI", "spotlight", true, {3, 4}, true, 0.1, 2,
         {-20, 20}, {-20, 20}, {0, 0}, {0, 0}, {0.06, 0.06}, {0.06, 0.06}, {205, 235, 255, 255},
         {205, 245, 255, 55}, true, 5 * std::sqrt(2), 0},  // one per frame
        {"trigonGateOutlineRipple", {kRingAt, kTrigon}, 2, {8, 8}, "triangle", "TriangleInverted", true, {0.4, 0.8},
         false, 0, 0.7, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0.1, 0.1}, {0.1, 0.1}, {10, 200, 30, 155},
         {10, 200, 30, 128}, false, 0, 0},
        {"ImpactSparks", {kRingAt, Vector3(1, 0, 0), 3.0}, 3, {30, 30}, nullptr, nullptr, false, {2, 3}, false, 0, 2,
         {-20, 20}, {0, 20}, {-10, 10}, {-20, -20}, {0.7, 0.7}, {0.7, 0.7}, {225, 235, 255, 255}, {0, 0, 0, 255},
         false, 0, 0},
        {"SmashSparks", {kRingAt, 2.0}, 1, {15, 15}, nullptr, nullptr, false, {0.8, 1.1}, false, 0.1, 1, {-50, 50},
         {-10, 50}, {-10, 10}, {-10, -10}, {1.4, 1.4}, {1.4, 1.4}, {225, 235, 255, 255}, {185, 185, 185, 255},
         false, 0, 0},
        {"SmashSpikes", {kRingAt, 0.5}, 1, {5, 5}, "triangle", "StarCircle", true, {0.28, 0.21}, false, 0, 0.3, {-5, 5},
         {4, 5}, {0, 0}, {0, 0}, {0.15, 0.15}, {0.15, 0.15}, {255, 255, 255, 155}, {255, 255, 215, 155}, false, 0, 0},
        {"ProbeTrails", {kRingAt}, 1, {8, 8}, "AdventureUI", "spotlight", true, {1}, false, 0.07, 0.2, {0, 0}, {0, 0},
         {0, 0}, {0, 0}, {0.2, 0.2}, {0.2, 0.2}, {215, 235, 255, 255}, {205, 245, 255, 64}, false, 0, 0},
        {"trigonSpumeDown", {kRingAt, kTrigon, 0.0}, 1, {8, 8}, "triangle", "Triangle", true, {0.9}, false, 0.2, 0.3,
         {0, 0}, {-2, -1}, {0, 0}, {-50, -50}, {0.02, 0.02}, {0.02, 0.02}, {10, 200, 30, 155}, {10, 200, 30, 128},
         false, 0, 0},
        {"trigonReplicants", {kRingAt, kTrigon, Vector3(3, 4, 0)}, 3, {4, 4}, "triangle", "Triangle", true, {5, 3.3},
         false, 3, 1, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {0.04, 0.04}, {0.04, 0.04}, {10, 200, 30, 155},
         {10, 200, 30, 128}, false, 5, 5},
        {"LyrecastGather", {kRingAt, 0.2, 50.0}, 1, {4, 4}, "AdventureUI", "spotlight", true, {1.2}, false, 0.2, 0.5,
         {-25, 25}, {-25, 25}, {-25, 25}, {-25, 25}, {0.2, 0.2}, {0.2, 0.2}, {181, 240, 255, 196},
         {181, 240, 255, 196}, false, 50, 50},
    };
}

// Runs each row twice on separate rigs: once to check every particle against the row, once to show
// that the outcome depends on the seed alone.
TEST(PointRingSpawnersMembers, EachMemberEmitsItsParticlesOverSeconds) {
    for (const MemberCase& c : memberCases()) {
        SCOPED_TRACE(c.name);
        // A new rig per row gives an empty pool, a clock at zero and the random sequence from its
        // beginning, so rows can be added or reordered without changing each other.
        Rig rig;
        EmitterPtr e = rig.emitters.make(c.name, c.args);
        e->start();
        // Those made at start itself are reported by the first frame.
        std::vector<Particle> born = rig.run(c.seconds, 0.125);
        EXPECT_TRUE(within(static_cast<double>(born.size()), c.count)) << born.size();
        for (const Particle& p : born) {
            EXPECT_EQ(p.sheet, c.sheet ? c.sheet : "");
            EXPECT_EQ(p.animation, c.animation ? c.animation : "");
            EXPECT_EQ(p.flag, c.flag);
            // A ranged life may fall anywhere between the two values. Otherwise the life must
            // equal one of the listed numbers exactly, so SmashSpikes passes with 0.28 or 0.21 and
            // with nothing between.
            if (c.rangedLife)
                EXPECT_TRUE(within(p.fLife, {c.lives[0], c.lives[1]})) << p.fLife;
            else
                EXPECT_TRUE(std::find(c.lives.begin(), c.lives.end(), p.fLife) != c.lives.end()) << p.fLife;
            EXPECT_EQ(p.fFadeIn, c.fadeIn);
            EXPECT_EQ(p.fFadeOut, c.fadeOut);
            EXPECT_TRUE(within(p.vVelocity.x, c.vx)) << p.vVelocity.x;
            EXPECT_TRUE(within(p.vVelocity.y, c.vy)) << p.vVelocity.y;
            EXPECT_TRUE(within(p.vAcceleration.x, c.ax)) << p.vAcceleration.x;
            EXPECT_TRUE(within(p.vAcceleration.y, c.ay)) << p.vAcceleration.y;
            EXPECT_TRUE(within(p.vSize.x, c.sx)) << p.vSize.x;
            EXPECT_TRUE(within(p.vSize.y, c.sy)) << p.vSize.y;
            EXPECT_EQ(p.startColour, c.start);
            EXPECT_EQ(p.endColour, c.end);
            EXPECT_EQ(p.screenSpace, c.screen);
            // Distance is measured in the plane only, because z is compared on its own and must
            // equal the origin's z exactly.
            const double d = (p.vPosition - kRingAt).magnitude2d();
            EXPECT_EQ(p.vPosition.z, kRingAt.z);
            // A ring needs a two-sided check, as a particle too close to the centre is as wrong as
            // one too far out. For the others only the upper limit counts, and a limit of 0 means
            // born on the origin.
            if (c.ringRadius > 0)
                EXPECT_NEAR(d, c.ringRadius, 1e-9);
            else
                EXPECT_LE(d, c.maxDistance + 1e-9);
        }
        // Two makes of one member with the same seed emit the same particles.
        Rig again;
        EmitterPtr e2 = again.emitters.make(c.name, c.args);
        e2->start();
        std::vector<Particle> born2 = again.run(c.seconds, 0.125);
        // The sizes must agree before the loop below indexes both lists, so this one ends the test
        // on failure.
        ASSERT_EQ(born2.size(), born.size());
        // Exact equality is right here, since the same draws go through the same arithmetic. For
        // members with a fixed velocity, such as GroundGhoul, the comparison adds nothing beyond
        // the count.
        for (std::size_t i = 0; i < born.size(); ++i) EXPECT_EQ(born2[i].vVelocity, born[i].vVelocity);
    }
}

// Covers the two directions of ring motion: inward, where speed and life must match the radius,
// and outward, where a burst at start comes before a delayed ring.
TEST(PointRingSpawnersMembers, ConvergingRingsReachTheOriginAndTheOmniRingRadiates) {
    Rig rig;
    EmitterPtr gather = rig.emitters.make("ProbeGather", {kRingAt, 20.0});
    gather->start();
    std::vector<Particle> born = rig.run(0.5, 0.125);
    // One particle for each of the four frames of 0.125 s.
    ASSERT_EQ(born.size(), 4u);
    for (const Particle& p : born) {
        // velocity times the life of 2 s brings it back to the origin
        const Vector3 end = p.vPosition + p.vVelocity * p.fLife;
        // With a radius of 20 and a life of 2 s the inward speed has to be 10, so that 10 * 2
        // covers the whole distance. Changing the life without the speed would make particles stop
        // short or overshoot.
        EXPECT_NEAR(end.x, kRingAt.x, 1e-9);
        EXPECT_NEAR(end.y, kRingAt.y, 1e-9);
        EXPECT_NEAR((p.vPosition - kRingAt).magnitude2d(), 20, 1e-9);
    }

    Rig r2;
    auto omni = r2.emitters.make("LyrecastOmni", {kRingAt, 35.0});
    auto& o = emitterAs<SpawnerEmitter>(omni);
    omni->start();
    // Read before any frame has run, so what is found here was made inside start itself.
    std::vector<Particle> burst = r2.freshCopies();
    ASSERT_EQ(burst.size(), 10u);
    for (const Particle& p : burst) {
        EXPECT_EQ(p.vPosition, kRingAt);
        EXPECT_NEAR(p.vVelocity.magnitude(), 20, 1e-9);
        EXPECT_EQ(p.startColour, Colour(0, 0, 0, 134));
    }
    omni->start();  // active: no second burst
    // Still the same ten, because no frame has passed since the first reading. A second burst
    // would make it twenty.
    EXPECT_EQ(r2.freshCopies().size(), 10u);
    EXPECT_TRUE(o.active());
    // 1.875 s is 15 frames, one short of the ring's first tick at 2 s. The ten returned are the
    // burst, which the first frame reports.
    EXPECT_EQ(r2.run(1.875, 0.125).size(), 10u);  // only the burst: the ring waits 2 s
    // Set before the first ring particle exists, so all eight must carry it, including the alpha
    // of 100.
    o.setColour({181, 240, 255, 100});
    std::vector<Particle> ring = r2.run(1.0, 0.125);
    EXPECT_EQ(ring.size(), 8u);  // then every 0.1 s: one per frame of 1/8 s
    for (const Particle& p : ring) {
        EXPECT_NEAR((p.vPosition - kRingAt).magnitude2d(), 35, 1e-9);
        const Vector3 out = (p.vPosition - kRingAt).normalised();
        // The ring's particles leave along the line from the origin through their birthplace at
        // speed 10, half the speed of the burst.
        EXPECT_NEAR(p.vVelocity.x, out.x * 10, 1e-9);
        EXPECT_EQ(p.startColour, Colour(181, 240, 255, 100));
    }
    omni->stop();
    EXPECT_FALSE(o.active());
    // stop has cleared the active state that blocked the earlier start, so the opening burst is
    // made once more.
    omni->start();
    EXPECT_EQ(r2.freshCopies().size(), 10u);  // a new burst after stop and start
}

// Follows the period through 1 s, 0.5 s boosted and 1 s again, reading it from the numbers of the
// frames that gave birth.
TEST(PointRingSpawnersSetters, GourdSprinklesGuardBoostAndUnboost) {
    Rig rig;
    auto e = rig.emitters.make("GourdSprinkles", {kRingAt});
    auto& g = emitterAs<SpawnerEmitter>(e);
    // Had this call taken effect, the first ticks would come at frame 4 instead of frame 8.
    g.boost();  // before start: nothing
    g.setColour({1, 2, 3, 4});
    e->start();
    e->start();  // active: changes nothing
    // Frame numbers count from the moment of the call, not from start, so each result shows how
    // long the next tick took after a setter. Frames of 1/8 s are exact in binary, which keeps the
    // expected numbers free of rounding.
    auto ticksIn = [&](double seconds) {
        std::vector<int> at;
        const int frames = static_cast<int>(seconds * 8);
        for (int f = 1; f <= frames; ++f)
            if (!rig.frame(0.125).empty()) at.push_back(f);
        return at;
    };
    EXPECT_EQ(ticksIn(2), (std::vector<int>{8, 16}));
    g.boost();  // next tick 0.5 s from now, then every 0.5 s
    EXPECT_EQ(ticksIn(1.5), (std::vector<int>{4, 8, 12}));
    // The last tick fell on the frame just before this call. The countdown begins again with the
    // full second, giving frames 8 and 16.
    g.unboost();
    EXPECT_EQ(ticksIn(2), (std::vector<int>{8, 16}));
    auto parts = rig.pool.particles();
    ASSERT_FALSE(parts.empty());
    // The colour was set before start, so whichever particle this is, it must have it.
    EXPECT_EQ(parts.back()->startColour, Colour(1, 2, 3, 155));  // rgb taken, alpha kept
    e->stop();
    g.boost();  // after stop: nothing
    EXPECT_TRUE(ticksIn(2).empty());
    // Unlike boost on a stopped emitter, which is ignored, this call is an error.
    EXPECT_THROW(g.setScale(2), zorv::GameError);
}

TEST(PointRingSpawnersSetters, GourdLocationShapedBeforeStartAndBoostedTo0_8) {
    Rig rig;
    auto e = rig.emitters.make("GourdLocation", {kRingAt});
    auto& g = emitterAs<SpawnerEmitter>(e);
    // Size and colour given before start are kept and shape the first particle already.
    g.setSize(Vector3(0.2, 0.1, 0));
    g.setColour({9, 8, 7, 255});
    e->start();
    std::vector<Particle> born = rig.run(1, 0.125);
    ASSERT_EQ(born.size(), 1u);
    EXPECT_EQ(born[0].vSize, Vector3(0.2, 0.1, 0));
    // The alpha of 255 passed in is dropped: the start keeps 105 and the end 55, while both take
    // the new red, green and blue.
    EXPECT_EQ(born[0].startColour, Colour(9, 8, 7, 105));
    EXPECT_EQ(born[0].endColour, Colour(9, 8, 7, 55));
    g.boost();
    // 0.8 s from now, then every 0.8 s: with frames of 0.1 s at frames 8 and 16
    int count = 0;
    // 0.1 has no exact binary form, so eight frames may add up to slightly less than 0.8 s and
    // push a tick to the next frame. The second tick can then fall past frame 16, which is why one
    // or two are both accepted.
    for (int f = 1; f <= 16; ++f) count += static_cast<int>(rig.frame(0.1).size());
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 2);
    EXPECT_THROW(g.setSize(0.5), zorv::GameError);  // takes a vector only
}

// Three schedules that differ from a plain repeating timer: one that ends by itself, one that
// emits only when started, and lives with a rare second value.
TEST(PointRingSpawnersSchedules, SelfStoppingOnceAndRareLives) {
    Rig rig;
    auto ripple = rig.emitters.make("trigonOutlineRipple", {kRingAt, kTrigon});
    ripple->start();
    std::vector<Particle> born = rig.run(3, 0.125);
    // Every 0.2 s (one tick per frame of 1/8 s at most), stopped after 1 s.
    EXPECT_GE(born.size(), 4u);
    // At frames of 0.125 s an interval of 0.2 s takes two frames, so ticks at 0.25, 0.5, 0.75 and
    // 1 s give four. Five is what 1 / 0.2 would give.
    EXPECT_LE(born.size(), 5u);
    // Nothing has called stop yet, so the emitter must have disarmed itself.
    EXPECT_FALSE(ripple->armed());
    ripple->stop();  // harmless

    auto once = rig.emitters.make("SmashBlood", {kRingAt});
    // The ripple's particles share this pool and would otherwise be counted with the blood.
    rig.pool.clear();
    once->start();
    // No active guard here, unlike LyrecastOmni: every start of a one-shot emits again.
    once->start();
    EXPECT_EQ(rig.pool.liveCount(), 50u);  // two bursts of 25
    once->stop();
    // The first frame reports the fifty made by the two starts, so fifty in total means the
    // following second added none.
    EXPECT_EQ(rig.run(1).size(), 50u);  // nothing beyond the two bursts

    // One life in a hundred takes the rare value.
    Rig big(30000);
    auto blood = big.emitters.make("SmashBlood", {kRingAt});
    // 800 bursts of 25 make 20000 particles, which fit in the pool of 30000, so none is refused.
    // No frame runs in between, so none dies before the count.
    for (int i = 0; i < 800; ++i) blood->start();
    int rare = 0;
    for (const Particle* p : big.pool.particles()) rare += p->fLife == 0.8 ? 1 : 0;
    // With a chance of 1 in 100 the expected number is 200 and the standard deviation about 14.
    // Both limits lie more than seven deviations away, so a changed seed should not break the test
    // while a wrong chance would.
    EXPECT_GT(rare, 100);
    EXPECT_LT(rare, 320);  // about 200 of 20000
}

}  // namespace
}  // namespace lyrecast
