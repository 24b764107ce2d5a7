// Bursts, splashes and trails: the particles each start makes, the cursor and
// routine positions, the mirrored pairs, refusals and the touch trail spacing.
#include "game/particles/BurstsTrails.h"

#include <gtest/gtest.h>

#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;

// The three cases pin how the sizes are derived. With no tail the size is 0.6, it grows at twice
// that (1.2) and the growth slows by 0.3 of itself (0.36). A scale of 0.5 with speed 6 gives size
// 0.3, growth 0.3 * 6 = 1.8 and slowing 0.54. A squish of 0.14 touches y alone: 0.6 * 0.14 =
// 0.084, so growth 0.168 and slowing 0.0504.
TEST(BurstsTrailsRipple, SizesFollowScaleSquishAndSpeedAndTheRoutineIsReadAtStart) {
    struct Case {
        std::vector<EmitterArg> tail;  // after the position
        Vector3 size, delta, accel;
    };
    const std::vector<Case> cases = {
        {{}, {0.6, 0.6, 1}, {1.2, 1.2, 0}, {-0.36, -0.36, 0}},
        {{0.5, 1.0, Colour(255, 255, 255, 52), 6.0}, {0.3, 0.3, 1}, {1.8, 1.8, 0}, {-0.54, -0.54, 0}},
        {{1.0, 0.14}, {0.6, 0.084, 1}, {1.2, 0.168, 0}, {-0.36, -0.0504, 0}},
    };
    for (const Case& c : cases) {
        Rig rig;
        // The routine returns its own call count as x, so a particle at x = 1 shows both that the
        // position was read and that it came from the first read.
        int calls = 0;
        std::vector<EmitterArg> args = {PositionFn([&calls] {
            ++calls;
            return Vector3(calls, 0, 0);
        })};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        EmitterPtr e = rig.emitters.make("LyrecastRipple", args);
        // Making the emitter must not read the position, or a start much later would use a stale
        // place.
        EXPECT_EQ(calls, 0);
        e->start();
        ASSERT_EQ(rig.pool.liveCount(), 1u);
        const Particle& p = *rig.pool.particles()[0];
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(p.vPosition, Vector3(1, 0, 0));
        EXPECT_NEAR(p.vSize.x, c.size.x, 1e-12);
        EXPECT_NEAR(p.vSize.y, c.size.y, 1e-12);
        EXPECT_EQ(p.vSize.z, 1);
        EXPECT_NEAR(p.vDeltaSize.x, c.delta.x, 1e-12);
        EXPECT_NEAR(p.vDeltaSize.y, c.delta.y, 1e-12);
        EXPECT_NEAR(p.vAccelerationSize.x, c.accel.x, 1e-12);
        EXPECT_NEAR(p.vAccelerationSize.y, c.accel.y, 1e-12);
        EXPECT_DOUBLE_EQ(p.fLife, 0.8);
        EXPECT_EQ(p.fFadeOut, 0.6);
        EXPECT_EQ(p.animation, "spotlightLyrecast");
        EXPECT_TRUE(p.flag);
    }
}

TEST(BurstsTrailsBursts, EachBurstMakesItsParticles) {
    struct Case {
        const char* name;
        std::vector<EmitterArg> args;
        std::size_t count;
        // A plain function pointer takes only lambdas without captures, so the checks repeat the
        // origin 10, 10, 2 as literals and cannot use o. Change both together.
        bool (*check)(const std::vector<const Particle*>&);
    };
    const Vector3 o(10, 10, 2);
    const std::vector<Case> cases = {
        {"BeamImpact", {o, 0.5}, 9,
         [](const std::vector<const Particle*>& ps) {
             // The first particle is the odd one out, with its own size and colour, so the loop
             // over the others begins at 1.
             bool ok = ps[0]->vSize == Vector3(2, 2, 0) && ps[0]->startColour == Colour(255, 255, 192, 192);
             for (std::size_t i = 1; i < ps.size(); ++i)
                 ok = ok && ps[i]->vVelocity.y >= 0 && ps[i]->vPosition.y >= 10 && ps[i]->fLife == 0.8;
             return ok;
         }},
        {"RabbitPop", {o}, 8,
         [](const std::vector<const Particle*>& ps) {
             bool ok = true;
             for (auto* p : ps)
                 ok = ok && p->vVelocity.y >= 18 && p->vVelocity.y <= 24 && p->vAcceleration.y == -14 &&
                      p->startColour == Colour(204, 17, 0, 255) && p->sheet.empty();
             return ok;
         }},
        {"TriangleShatter", {o, Vector3(1, 0, 0), 0.1, Colour(1, 2, 3, 4)}, 5,
         [](const std::vector<const Particle*>& ps) {
             // The colour passed in has alpha 4, yet the particles run from 255 to 32: the three
             // colour channels are taken from the argument and the alpha is not.
             bool ok = ps[0]->vDeltaSize == Vector3(2, 2, 0);
             for (auto* p : ps)
                 ok = ok && p->startColour == Colour(1, 2, 3, 255) && p->endColour == Colour(1, 2, 3, 32);
             for (std::size_t i = 1; i < ps.size(); ++i)
                 ok = ok && ps[i]->vVelocity.x > 0 && ps[i]->animation == "triangle" && !ps[i]->flag &&
                      (ps[i]->vDeltaSize == Vector3(0, -0.1, 0) || ps[i]->vDeltaSize == Vector3(-0.1, 0, 0));
             return ok;
         }},
        {"UnderwaterTouch", {o}, 10,
         [](const std::vector<const Particle*>& ps) {
             bool ok = true;
             for (auto* p : ps)
                 ok = ok && (p->vPosition - Vector3(10, 10, 2)).magnitude() <= 15 + 1e-9 &&
                      p->vAcceleration.y >= 10 && p->vAcceleration.y <= 30 && p->fThreshold == 2;
             return ok;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        EmitterPtr e = rig.emitters.make(c.name, c.args);
        e->start();
        // These are pointers into the pool, not copies, so they are checked before the second
        // burst is made.
        auto ps = rig.pool.particles();
        ASSERT_EQ(ps.size(), c.count);
        EXPECT_TRUE(c.check(ps));
        e->stop();
        // No frame runs between the two starts, so the first burst has not aged and both are
        // counted: 18 for BeamImpact, 9 and 9.
        e->start();  // a new burst with the same values
        EXPECT_EQ(rig.pool.liveCount(), 2 * c.count);
        // A pool with room for one: the first particle only.
        Rig tight(1);
        // setup makes the emitter and starts it in one call, so no start follows here.
        tight.emitters.setup(c.name, c.args);
        EXPECT_EQ(tight.pool.liveCount(), 1u);
    }
}

TEST(BurstsTrailsSplash, PairsMirrorUnderTheFingerAndRefusalSilencesTheSound) {
    Rig rig;
    EmitterPtr splash = rig.emitters.make("Splash");
    // The cursor moves after make and before start, so a position read too early would leave the
    // drops at 0, 0.
    rig.cursor = Vector3(50, 60, 0);
    splash->start();
    auto ps = rig.pool.particles();
    ASSERT_EQ(ps.size(), 18u);
    // The pool lists particles in the order they were made: 18 particles are nine pairs, each a
    // drop at an even index followed by its mirror.
    for (std::size_t i = 0; i < ps.size(); i += 2) {
        const Particle& drop = *ps[i];
        const Particle& mirror = *ps[i + 1];
        EXPECT_NEAR(drop.vPosition.x, 50, 4);
        EXPECT_EQ(drop.vPosition.y, 60);
        EXPECT_GT(drop.vVelocity.y, 0);
        // The mirror repeats the drop's upward speed exactly, downwards, so it must copy the drawn
        // value; a second draw would not match.
        EXPECT_EQ(mirror.vVelocity.y, -drop.vVelocity.y);
        EXPECT_EQ(mirror.vAcceleration.y, 24);
        EXPECT_EQ(mirror.vPosition, drop.vPosition);
        EXPECT_EQ(mirror.startColour, Colour(255, 255, 255, 32));
        EXPECT_EQ(drop.startColour, Colour(255, 255, 255, 128));
    }
    // One sound for the whole burst, not one for each pair.
    ASSERT_EQ(rig.sounds.size(), 1u);
    EXPECT_EQ(rig.sounds[0].first, "QOV/other/fx/waterWalking");
    EXPECT_EQ(rig.sounds[0].second, Vector3(50, 60, 0));
    rig.cursor = Vector3(-5, 0, 0);  // read again at the next start
    splash->start();
    // The last particle in the list belongs to the newest burst; the first burst's are still
    // around x = 50.
    EXPECT_NEAR(rig.pool.particles().back()->vPosition.x, -5, 4);

    Rig three(3);
    // Nine pairs do not fit in a pool of three, so the burst is cut short after the third particle
    // and the sound is left out. The same call with a roomy pool below plays it once.
    three.emitters.setup("UnderwaterSplash", {Vector3(1, 1, 0)});
    EXPECT_EQ(three.pool.liveCount(), 3u);  // one pair and a lone drop
    EXPECT_TRUE(three.sounds.empty());
    Rig well;
    well.emitters.setup("UnderwaterSplash", {Vector3(1, 1, 0)});
    ASSERT_EQ(well.sounds.size(), 1u);
    EXPECT_EQ(well.sounds[0].first, "QOV/theWell/waterSplashing");
}

TEST(BurstsTrailsLeaves, NineLeavesAtTheCursorOfStart) {
    Rig rig;
    EmitterPtr leaves = rig.emitters.make("Leaves");
    rig.cursor = Vector3(100, 200, 0);
    leaves->start();
    auto ps = rig.pool.particles();
    ASSERT_EQ(ps.size(), 9u);
    for (auto* p : ps) {
        // The spread is tested on each axis by itself, so a leaf may lie anywhere in a square 16
        // units wide around the cursor.
        EXPECT_LE(std::abs(p->vPosition.x - 100), 8);
        EXPECT_LE(std::abs(p->vPosition.y - 200), 8);
        // The speed is the length of the drawn x and y velocity, so rounding can take it slightly
        // past 2 or 4.
        EXPECT_GE(p->vVelocity.magnitude2d(), 2 - 1e-9);
        EXPECT_LE(p->vVelocity.magnitude2d(), 4 + 1e-9);
        EXPECT_TRUE(p->startColour == Colour(28, 73, 76, 255) || p->startColour == Colour(46, 60, 61, 255));
        EXPECT_EQ(p->fThreshold, 0.5);
    }
}

TEST(BurstsTrailsTouchTrails, DotsSpacedAlongTheMovedPoint) {
    Rig rig;
    Vector3 at(0, 0, 0);
    EmitterPtr e = rig.emitters.make("LyrecastTouchTrails", {PositionFn([&at] { return at; })});
    // The concrete type is needed to read lastSpawnPosition, which the general emitter handle does
    // not offer.
    auto& t = emitterAs<LyrecastTouchTrails>(e);
    e->start();
    EXPECT_EQ(rig.pool.liveCount(), 1u);  // the first group: one dot at the point
    rig.frame();
    rig.frame();
    EXPECT_EQ(rig.pool.liveCount(), 1u);  // not moved: nothing
    at = Vector3(3, 0, 0);
    EXPECT_TRUE(rig.frame().empty());  // under 4 units: nothing
    // The distance runs from the last place that made dots, still 0, and not from the skipped stop
    // at 3. It is therefore 9 and not 6, which gives two whole steps of at least 4 units,
    // stretched to 4.5 each.
    at = Vector3(9, 0, 0);
    auto dots = rig.frame();
    ASSERT_EQ(dots.size(), 2u);  // 9 units: two dots, 4.5 and 9 units back
    // Dots are laid from the new point backwards: 9 - 4.5 = 4.5, then 9 - 9 = 0. The new point
    // itself gets none.
    EXPECT_NEAR(dots[0].vPosition.x, 4.5, 1e-12);
    EXPECT_NEAR(dots[1].vPosition.x, 0, 1e-12);
    EXPECT_TRUE(dots[0].screenSpace);
    ASSERT_TRUE(t.lastSpawnPosition.has_value());
    EXPECT_EQ(*t.lastSpawnPosition, Vector3(9, 0, 0));
    e->stop();
    // Stopping forgets the point, so the gap between two separate touches is not measured as
    // movement.
    EXPECT_FALSE(t.lastSpawnPosition.has_value());
    EXPECT_TRUE(rig.frame().empty());
}

}  // namespace
}  // namespace lyrecast
