// Fixed-interval ray spawners: when each member first emits, how many per tick,
// where along its ray, and the fields of its particles.
#include "game/particles/IntervalRaySpawners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using testing::kAt;
using testing::kDt;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;

// The ray is slanted so that a spawner which ignores one axis or draws x and y separately falls
// off the line.
const Vector3 kRay(40, 8, 0);

// The bounds may come in either order, as in a range written from high to low. NaN fails both
// comparisons, so a point that along finds off the line is rejected here too.
bool between(double v, double a, double b) { return v >= std::min(a, b) - 1e-9 && v <= std::max(a, b) + 1e-9; }

// Where along origin + ray * u the point lies (u), or NaN when off the line.
double along(const Vector3& p, const Vector3& origin, const Vector3& ray) {
    // The point is projected on the ray and the remainder is tested. For ray 40, 8, 0 the squared
    // length is 1664; a point 20, 4, 0 from the origin gives (800 + 32) / 1664 = 0.5 with nothing
    // left over, so it lies halfway.
    const Vector3 d = p - origin;
    const double len2 = ray.x * ray.x + ray.y * ray.y + ray.z * ray.z;
    // A zero ray has no direction and would divide by zero. It counts as a single point: 0 when
    // the particle sits on the origin, NaN elsewhere.
    if (len2 == 0) return d.magnitude() < 1e-9 ? 0 : NAN;
    const double u = (d.x * ray.x + d.y * ray.y + d.z * ray.z) / len2;
    const Vector3 off = d - ray * u;
    return off.magnitude() < 1e-6 ? u : NAN;
}

// One member with its arguments and what its particles must look like. NAN, -1 and -2 are marks
// that switch a check off or change it, not expected values.
struct Case {
    const char* name;
    std::vector<EmitterArg> args;
    double interval;
    int perTick;
    const char* sheet;  // "" for plain
    bool flag;
    bool screen;
    Colour start, end;
    // With rangedLife false the life must equal one of the listed values, as 3.3 or 5 for PellJam;
    // with it true the life may lie anywhere between the two, as 5 to 7 for GlowFlowerBits.
    std::vector<double> lives;  // allowed values; two values and ranged: bounds
    bool rangedLife;
    double threshold;  // -1: unset, -2: the life
    double fadeIn, fadeOut;
    double sx, sy;  // sizes when constant; NAN: drawn
};

// The rows are chosen for their differences: with and without a sheet, one or many particles a
// tick, a zero ray (Rubble), no ray at all (FinaleCyclone) and extra arguments that change the
// size (Waterfall).
std::vector<Case> cases() {
    return {
        {"GlowFall", {kAt, kRay}, 1.3, 10, "AdventureUI", true, true, {255, 245, 215, 255}, {215, 235, 255, 158},
         {13}, false, -1, 6, 6, NAN, NAN},
        {"GlowFlowerBits", {kAt, kRay}, 3, 3, "", false, false, {255, 235, 170, 155}, {255, 245, 170, 155}, {5, 7},
         true, 3, 3, 6, 1, 1},
        {"PellJam", {kAt, kRay}, 0.1, 9, "", false, false, {255, 184, 145, 255}, {255, 184, 145, 128}, {3.3, 5},
         false, -1, 0.1, 0.3, 1, 1},
        {"Rubble", {kAt, Vector3(0, 0, 0)}, 0.1, 2, "AdventureUI", false, false, {255, 205, 145, 255},
         {255, 205, 145, 228}, {3.5}, false, -1, 0.1, 0.9, 0.03, 0.03},
        {"TrigonCyclone", {kAt, kRay}, 0.5, 1, "", false, false, {5, 5, 0, 155}, {5, 5, 0, 155}, {5, 7}, true, -2,
         1, 1, NAN, NAN},
        {"FinaleCyclone", {kAt}, 0.5, 4, "", false, false, {5, 5, 0, 155}, {5, 5, 0, 155}, {5, 7}, true, 0, 1, 1,
         NAN, NAN},
        {"Waterfall", {kAt, kRay, {}, 0.5, 4.0}, 0.025, 1, "", false, false, {180, 184, 145, 155},
         {180, 184, 145, 128}, {3.3, 5}, false, -1, 0.1, 0.3, 0.5, 0.5},
        {"splintersExplodeR", {kAt, kRay}, 0.6, 10, "10hugetree", false, false, {105, 105, 105, 255},
         {55, 55, 55, 255}, {1.3, 1}, false, -1, 0.5, 0.3, -0.5, -0.5},
        {"lightningboltghost", {kAt, kRay}, 5, 13, "", false, false, {205, 235, 255, 255}, {205, 235, 255, 255},
         {4, 3}, false, -1, 0.1, 0.3, 1.2, 1.2},
        {"lonelygourdsFlightUp", {kAt, kRay}, 6, 1, "gourd", true, false, {255, 255, 255, 255},
         {255, 255, 255, 255}, {19}, false, 15, 1, 1, 0.24, 0.25},
        {"gourdsFlightUpForegroundPink", {kAt, kRay}, 1.9, 1, "gourd", true, false, {255, 225, 215, 255},
         {255, 225, 215, 255}, {13}, false, 6, 1, 1, 0.34, 0.35},
        {"trigonSpumeUp", {kAt, kRay}, 0.3, 1, "triangle", true, false, {255, 255, 255, 255}, {255, 255, 255, 54},
         {3, 2}, false, -1, 0.1, 2, 0.02, 0.02},
    };
}

TEST(IntervalRaySpawners, EachMemberFirstEmitsOneIntervalAfterStartAlongItsRay) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Rig rig;
        EmitterPtr e = rig.emitters.setup(c.name, c.args);
        // The expected ray is the second argument when there is one. FinaleCyclone passes none and
        // must then spread over 94 units along x.
        const Vector3 ray = c.args.size() > 1 && std::holds_alternative<Vector3>(c.args[1])
                                ? std::get<Vector3>(c.args[1])
                                : Vector3(94, 0, 0);
        std::vector<Particle> first;
        double bornAt = 0;
        // The limit of one second past the interval ends the loop for an emitter that stays
        // silent, and the count check after it then fails.
        while (first.empty() && rig.now() < c.interval + 1) {
            first = rig.frame(kDt);
            bornAt = rig.now();
        }
        // Due once its interval has run out (a frame at most later), then never earlier.
        EXPECT_GE(bornAt, c.interval - 1e-9);
        // Waterfall shows the rounding: it is due at 0.025 s, but passes come at 0.0156 and 0.0313
        // s, so it emits on the second, inside the bound of 0.0406.
        EXPECT_LT(bornAt, std::max(c.interval, kDt) + kDt + 1e-9);
        ASSERT_EQ(first.size(), static_cast<std::size_t>(c.perTick));
        for (const Particle& p : first) {
            // The copies are taken before the pool moves anything, so this is the place of birth
            // and not a later position.
            const double u = along(p.vPosition, kAt, ray);
            EXPECT_TRUE(between(u, 0, 1)) << "off the ray";
            EXPECT_EQ(p.sheet, c.sheet);
            EXPECT_EQ(p.flag, c.flag);
            EXPECT_EQ(p.screenSpace, c.screen);
            EXPECT_EQ(p.startColour, c.start);
            EXPECT_EQ(p.endColour, c.end);
            if (c.rangedLife) {
                EXPECT_TRUE(between(p.fLife, c.lives[0], c.lives[1]));
            } else {
                bool ok = false;
                for (double l : c.lives) ok = ok || std::abs(p.fLife - l) < 1e-9;
                EXPECT_TRUE(ok) << p.fLife;
            }
            // For -2 the threshold follows the life drawn for this very particle, so it is
            // compared with that and not with a constant. For -1 neither check runs.
            if (c.threshold == -2) {
                EXPECT_DOUBLE_EQ(p.fThreshold, p.fLife);
            }
            if (c.threshold >= 0) {
                EXPECT_DOUBLE_EQ(p.fThreshold, c.threshold);
            }
            EXPECT_DOUBLE_EQ(p.fFadeIn, c.fadeIn);
            EXPECT_DOUBLE_EQ(p.fFadeOut, c.fadeOut);
            // NaN is not equal even to itself, so the mark for a drawn size can only be found with
            // isnan.
            if (!std::isnan(c.sx)) {
                EXPECT_DOUBLE_EQ(p.vSize.x, c.sx);
                EXPECT_DOUBLE_EQ(p.vSize.y, c.sy);
            }
            EXPECT_EQ(p.vSize.z, 0);
            EXPECT_EQ(p.pParallaxEntity, nullptr);
        }
        // The next tick comes one interval later, with the same count.
        std::size_t more = 0;
        // The window is just long enough for one more tick. The loop stops at the first frame that
        // reaches it, which may lie a little past, so a late tick is still caught.
        const double until = bornAt + std::max(c.interval, kDt) + 1e-9;
        while (rig.now() < until - 1e-12) more += rig.frame(kDt).size();
        EXPECT_EQ(more, static_cast<std::size_t>(c.perTick));
    }
}

TEST(IntervalRaySpawners, EveryRowEmitsOnItsSegmentAndDrawsWithinItsBounds) {
    // The count is pinned, so a row added to or dropped from the table has to be changed here as
    // well.
    ASSERT_EQ(intervalRayRows().size(), 33u);
    for (const RayRow& row : intervalRayRows()) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.emitters.setup(row.name, {kAt, kRay});
        // The run covers three intervals, yet only two ticks are required, since each tick may
        // come a frame late and push the third out of the run.
        const auto born = rig.run(row.interval * 3 + 0.05, kDt);
        ASSERT_GE(born.size(), static_cast<std::size_t>(row.perTick * 2));
        for (const Particle& p : born) {
            EXPECT_TRUE(between(along(p.vPosition, kAt, kRay), 0, 1));
            // The bounds come from the row itself, so this shows that the draws keep to the table,
            // not that the table's numbers are right.
            EXPECT_TRUE(between(p.vVelocity.x, row.velocity.x.lo, row.velocity.x.hi));
            EXPECT_TRUE(between(p.vVelocity.y, row.velocity.y.lo, row.velocity.y.hi));
            EXPECT_TRUE(between(p.vAcceleration.x, row.acceleration.x.lo, row.acceleration.x.hi));
            EXPECT_TRUE(between(p.vAcceleration.y, row.acceleration.y.lo, row.acceleration.y.hi));
        }
    }
}

TEST(IntervalRaySpawners, StopBeforeTheFirstIntervalEmitsNothingAndRestartKeepsOneTimer) {
    Rig rig;
    EmitterPtr e = rig.emitters.setup("GlowFlowerBits", {kAt, kRay});
    // 2.9 s is just short of the 3 s interval, so the stop comes with a tick almost due.
    rig.run(2.9, kDt);
    e->stop();
    EXPECT_TRUE(rig.run(4, kDt).empty());
    e->start();
    rig.run(1.5, kDt);
    // Half of the interval has passed here. A countdown left running would tick after another 1.5
    // s.
    e->start();  // restarts the countdown, never a second timer
    const auto born = rig.run(6.1, kDt);
    // Two ticks of three particles each. A leftover timer from the first start would add ticks at
    // 1.5 and 4.5 s and make it 12.
    EXPECT_EQ(born.size(), 6u);  // ticks at 3 s and 6 s after the second start
}

TEST(IntervalRaySpawners, ARoutineOriginIsReadForEveryParticleAndRubbleNeedsARay) {
    Rig rig;
    Vector3 moving(0, 0, 0);
    // With a zero ray each particle is born exactly at the origin, so its position can be compared
    // for equality with what the routine returned.
    rig.emitters.setup("MiraclePinkWaterfall", {PositionFn([&moving] { return moving; }), Vector3(0, 0, 0)});
    // The first tick happens at the old place and is dropped; the extra kDt lets the frame that
    // carries it complete.
    rig.run(0.1 + kDt, kDt);
    moving = Vector3(100, 50, 2);
    const auto born = rig.run(0.1 + kDt, kDt);
    ASSERT_FALSE(born.empty());
    for (const Particle& p : born) EXPECT_EQ(p.vPosition, moving);
    EXPECT_THROW(rig.emitters.make("Rubble", {kAt}), zorv::GameError);
    // A zero as the last argument is refused when the emitter is made, not when it first ticks.
    EXPECT_THROW(rig.emitters.make("Waterfall", {kAt, kRay, {}, 1.0, 0.0}), zorv::GameError);
}

// The parallax entity is read again by name for every particle: once it is
// deleted (and gone from the scene) new particles get none, never the pointer
// to the entity that was freed.
TEST(IntervalRaySpawners, ParticlesAfterTheParallaxEntityIsGoneGetNone) {
    ::testutil::TempDir dir;
    dir.write("scenes/sky.json", R"({"entities": [{"name": "Cloud", "kind": "sprite"}]})");
    zorv::EngineOptions options;
    options.dataDir = dir.path().string();
    zorv::Engine engine(options);
    engine.loadScene("sky");
    zorv::Entity* cloud = &engine.scene()->get("Cloud");
    // The rig looks entities up in the engine's scene but keeps its own clock and pool. It is
    // declared after the engine and so is destroyed before it, while the scene pointer is still
    // good.
    Rig rig(4096, 7, engine.scene());
    EmitterPtr e = rig.emitters.make("GlowWyrms", {Vector3(0, 0, 0), Vector3(100, 0, 0), cloud});
    e->start();
    std::vector<Particle> before = rig.run(0.5);
    ASSERT_FALSE(before.empty());
    for (const Particle& p : before) EXPECT_EQ(p.pParallaxEntity, cloud);
    // Deleting takes effect in the scene on an engine frame. rig.run does not advance the engine,
    // so that frame has to be run by hand before the lookup can fail.
    cloud->deleteThis();
    engine.frame();  // the scene lets the deleted entity go
    ASSERT_EQ(engine.scene()->find("Cloud"), nullptr);
    std::vector<Particle> after = rig.run(0.5);
    ASSERT_FALSE(after.empty());
    for (const Particle& p : after) EXPECT_EQ(p.pParallaxEntity, nullptr);
}

TEST(IntervalRaySpawners, OneInAHundredLivesTheRareLife) {
    Rig rig(20000);
    rig.emitters.setup("WaterfallSmall", {kAt});
    // 200 s in steps of 0.2 s are 1000 frames, and the large pool keeps room for all of the
    // particles.
    const auto born = rig.run(200, 0.2);
    std::size_t rare = 0;
    for (const Particle& p : born) {
        // The two lives are constants and not drawn from a range, so exact comparison holds.
        ASSERT_TRUE(p.fLife == 2 || p.fLife == 1.7) << p.fLife;
        rare += p.fLife == 1.7;
    }
    ASSERT_GE(born.size(), 900u);
    EXPECT_GT(rare, 0u);
    // At one in a hundred about 10 of 1000 are expected. The bound of one in thirty allows 32, so
    // the test notices a rate that is far too high without depending on the exact draw.
    EXPECT_LT(rare, born.size() / 30);
}

}  // namespace
}  // namespace lyrecast
