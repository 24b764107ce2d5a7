/*
 * Drives a particle pool of eight slots on a seeded random source. The tests set public fields on
 * the pointer a creation call returns, step the pool with update, and compare the result with
 * closed formulas or with the list of live particles. A creation call hands out a slot, update
 * ages and moves its particle, and the slot is free again once the life is over. Pointers are read
 * again only while their particle lives, so checks after the end of a life go through the pool's
 * counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Particles.h"
#include "Random.h"
#include "SceneData.h"

using namespace zorv;

namespace {

// Compares by component with a tolerance, since many small steps of dt add up rounding errors that
// an exact comparison would reject.
void expectNear(const Vector3& a, const Vector3& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The pool is built from random, so random has to be declared first: members are initialised in
// the order of declaration. GoogleTest makes a new fixture for each test, so no test sees
// another's particles.
struct PoolFixture : ::testing::Test {
    Random random{7};
    ParticleManager pool{random, 8};

    void run(double seconds, double dt) {
        // The added 0.5 rounds to the nearest whole frame. A quotient that falls just below 60
        // through rounding would otherwise be cut to 59 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) pool.update(dt);
    }
};

}  // namespace

TEST_F(PoolFixture, FreshParticleIsStillUntintedOpaqueAndInWorldSpace) {
    Particle* p = pool.createParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vVelocity, Vector3{});
    EXPECT_EQ(p->vAcceleration, Vector3{});
    EXPECT_EQ(p->vDeltaSize, Vector3{});
    EXPECT_EQ(p->fDeltaAngle, 0);
    EXPECT_FALSE(p->screenSpace);
    EXPECT_EQ(p->pParallaxEntity, nullptr);
    EXPECT_FALSE(p->hasSprite());
    EXPECT_EQ(p->tint(), (Colour{255, 255, 255, 255}));
    EXPECT_EQ(p->opacity(), 1);
    EXPECT_EQ(random.draws(), 0u);  // the pool draws nothing of its own
}

TEST_F(PoolFixture, MotionGrowthAndSpinFollowTheFieldsAtAnyFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 60, 0.1}) {
        SCOPED_TRACE(dt);
        // Empties the pool of the pass before, whose particle is only 2 s into its life of 5 and
        // would spoil the live count and the index 0 below.
        pool.clear();
        Particle* p = pool.createParticle();
        ASSERT_NE(p, nullptr);
        p->fLife = 5;
        p->vPosition = {10, 20, -3};
        p->vVelocity = {4, 0, 0};
        p->vAcceleration = {0, -10, 0};
        p->vSize = {1, 2, 0};
        p->vDeltaSize = {0.5, -1, 0};
        p->vAccelerationSize = {0.2, 0, 0};
        p->fAngle = 30;
        p->fDeltaAngle = -90;
        run(2.0, dt);
        ASSERT_EQ(pool.liveCount(), 1u);
        const Particle& q = *pool.particles()[0];
        const double t = 2.0;
        // At t = 2 this expects x = 18 and y = 0 for each dt. Adding only velocity times dt would
        // miss that: with dt = 0.1 the fall would be off by a whole unit, so each step has to
        // include the half-acceleration term.
        expectNear(q.vPosition, {10 + 4 * t, 20 - 5 * t * t, -3});
        expectNear(q.vVelocity, {4, -10 * t, 0});
        // The size grows by the same law as the position: x is 1 + 1 + 0.4 = 2.4 and y is 2 - 2 =
        // 0.
        expectNear(q.vSize, {1 + 0.5 * t + 0.1 * t * t, 2 - t, 0});
        expectNear(q.vDeltaSize, {0.5 + 0.2 * t, -1, 0});
        // The angle ends at -150 and is not wrapped into 0 to 360.
        EXPECT_NEAR(q.fAngle, 30 - 90 * t, 1e-9);
        EXPECT_NEAR(q.age(), t, 1e-9);
    }
}

TEST_F(PoolFixture, WaveAddsASwayOrADrift) {
    Particle* drift = pool.createParticle();
    drift->fLife = 10;
    drift->vWaveVel = {1, 0, 0};  // no frequency: a steady 1 unit/s
    Particle* sway = pool.createParticle();
    sway->fLife = 10;
    // The third component is the angular rate in radians per second, so 2 pi makes one turn in the
    // second that is run. The x part is 0, which is why x has to stay put.
    sway->vWaveVel = {0, 3, 2 * std::numbers::pi};  // one full period a second: back where it began
    run(1.0, 0.001);
    EXPECT_NEAR(drift->vPosition.x, 1.0, 1e-9);
    // The tolerance is wide because the sway is summed in steps of 0.001 and need not close
    // exactly.
    EXPECT_NEAR(sway->vPosition.y, 0.0, 1e-2);
    EXPECT_NEAR(sway->vPosition.x, 0.0, 1e-12);
}

TEST_F(PoolFixture, LifeEndFreesAndTheSlotIsReused) {
    Particle* a = pool.createParticle();
    a->fLife = 1.0;
    Particle* b = pool.createParticle();  // a plain particle whose life was never set
    Particle* c = pool.createParticle();
    c->fLife = 0.35;
    pool.update(0.1);
    // The first update already removes b: a life left at 0 ends at once.
    EXPECT_EQ(pool.particles(), (std::vector<const Particle*>{a, c}));
    // c ends on the way, at the first frame past 0.35 s.
    run(0.8, 0.1);  // 0.9 s
    EXPECT_EQ(pool.particles(), (std::vector<const Particle*>{a}));
    // Ten steps of 0.1 summed as doubles give 0.9999999999999999, a hair below 1. Comparing that
    // bare sum with fLife would keep a for one frame too many.
    pool.update(0.1);  // 1.0 s: the end of a's life
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_EQ(pool.freeCount(), pool.capacity());
    // Freed slots are handed out again, as fresh particles.
    for (int i = 0; i < 8; ++i) {
        Particle* p = pool.createParticle();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->fLife, 0);
        EXPECT_EQ(p->age(), 0);
    }
    (void)b;
}

TEST_F(PoolFixture, FullPoolReturnsNothingUntilParticlesAreFreed) {
    std::vector<Particle*> made;
    for (int i = 0; i < 8; ++i) {
        // Alternates the two ways of creation, so that both are seen to draw on the same eight
        // slots. The life set below replaces any preset one.
        Particle* p = i % 2 ? pool.createParticle() : pool.createParticleWithSprite("gourd", "gourd", true);
        ASSERT_NE(p, nullptr);
        p->fLife = i < 3 ? 0.5 : 5;
        made.push_back(p);
    }
    // With no slot left, each of the three creation calls gives a null pointer, so callers have to
    // test the result before writing fields.
    EXPECT_EQ(pool.createParticle(), nullptr);
    EXPECT_EQ(pool.createParticleWithSprite("gourd", "gourd"), nullptr);
    EXPECT_EQ(pool.createParticleFromSprite(SpriteFrame{"gourd", "gourd", 0}), nullptr);
    run(0.5, 0.1);
    EXPECT_EQ(pool.freeCount(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(pool.createParticle(), nullptr);
    EXPECT_EQ(pool.createParticle(), nullptr);
    // The survivors kept their place and order.
    const auto live = pool.particles();
    ASSERT_EQ(live.size(), 8u);
    // made[3] is now live[0] and made[7] is live[4]. The three new particles follow at 5 to 7
    // although they fill freed slots, so the list goes by creation and not by slot.
    for (int i = 3; i < 8; ++i) EXPECT_EQ(live[i - 3], made[i]);
}

TEST_F(PoolFixture, SheetLookupIgnoresCaseAndGivesThePresetLife) {
    // A registered duration of 0 counts as no preset, so sleepingZ gets the default life below.
    pool.registerSheet("AdventureUI", {{"spotlight", 0.75}, {"sleepingZ", 0}});
    struct Case {
        const char* sheet;
        const char* animation;
        bool known;
        const char* drawn;
        double life;
    };
    // Only the sheet name is matched without regard to case, and the particle gets the registered
    // spelling. The animation has to match exactly: "Spotlight" misses the preset 0.75 and gets
    // the default. An unknown sheet still yields a particle, under the name as given.
    const Case cases[] = {
        {"AdventureUI", "spotlight", true, "AdventureUI", 0.75},
        {"adventureUI", "spotlight", true, "AdventureUI", 0.75},
        {"ADVENTUREUI", "sleepingZ", true, "AdventureUI", ParticleManager::kDefaultSpriteLife},
        {"adventureui", "Spotlight", true, "AdventureUI", ParticleManager::kDefaultSpriteLife},
        {"lightning", "bolt1", false, "lightning", ParticleManager::kDefaultSpriteLife},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.animation);
        EXPECT_EQ(pool.hasSprite(c.sheet), c.known);
        Particle* p = pool.createParticleWithSprite(c.sheet, c.animation, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sheet, c.drawn);
        EXPECT_EQ(p->animation, c.animation);
        EXPECT_DOUBLE_EQ(p->fLife, c.life);
        EXPECT_TRUE(p->flag);
    }

    SceneData data;
    EntityData e;
    e.name = "Rezuze";
    e.sheet = "Rezuze";
    e.animations["bloodDrip"] = AnimationData{"bloodDrip", 0.4, false};
    data.entities.push_back(e);
    // Takes the sheets from the scene's entities; the animation's 0.4 becomes the preset life.
    pool.registerSheets(data);
    Particle* drip = pool.createParticleWithSprite("rezuze", "bloodDrip");
    ASSERT_NE(drip, nullptr);
    EXPECT_EQ(drip->sheet, "Rezuze");
    EXPECT_DOUBLE_EQ(drip->fLife, 0.4);
    EXPECT_FALSE(drip->flag);

    // Clearing drops the particles but not the registered sheets, as the lookup of "REZUZE" right
    // after shows.
    pool.clear();
    Particle* frame = pool.createParticleFromSprite(SpriteFrame{"REZUZE", "bloodDrip", 0.25});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->sheet, "Rezuze");
    EXPECT_EQ(frame->frameTime, 0.25);
}

TEST_F(PoolFixture, FadeAndTintOverTheLife) {
    Particle* p = pool.createParticle();
    // Fading in takes the first 0.5 s and fading out the last 1 s of the 2 s. At age 1.5 half of
    // the fade-out is left, hence opacity 0.5.
    p->fLife = 2;
    p->fFadeIn = 0.5;
    p->fFadeOut = 1;
    p->startColour = {255, 0, 100, 255};
    p->endColour = {0, 0, 300, 55};  // components above 255 are kept
    struct Row {
        double age, opacity, r, b, a;
    };
    // r falls 255 -> 0, b rises 100 -> 300, alpha 255 -> 55 and is then multiplied by the opacity.
    const Row rows[] = {
        {0.25, 0.5, 223.125, 125, 230 * 0.5},
        {0.5, 1, 191.25, 150, 205},
        {1.0, 1, 127.5, 200, 155},
        {1.5, 0.5, 63.75, 250, 105 * 0.5},
        {1.9, 0.1, 12.75, 290, 65 * 0.1},
    };
    double at = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.age);
        // The rows hold absolute ages while update takes a step, so only the difference is passed:
        // 0.25, 0.25, 0.5, 0.5, 0.4.
        pool.update(row.age - at);
        at = row.age;
        EXPECT_NEAR(p->opacity(), row.opacity, 1e-9);
        const Colour c = p->tint();
        EXPECT_NEAR(c.r, row.r, 1e-9);
        EXPECT_NEAR(c.g, 0, 1e-9);
        EXPECT_NEAR(c.b, row.b, 1e-9);
        EXPECT_NEAR(c.a, row.a, 1e-9);
    }
    pool.update(0.1);
    EXPECT_EQ(pool.liveCount(), 0u);

    // A constant colour tints the whole life; it multiplies the blend.
    Particle* q = pool.createParticle();
    q->fLife = 1;
    q->colour = {106, 124, 128, 64};
    pool.update(0.5);
    // The start and end colours were left white, so the product is the constant colour itself, and
    // without fades the opacity stays 1.
    EXPECT_EQ(q->tint(), (Colour{106, 124, 128, 64}));
}

TEST_F(PoolFixture, CopyFromCopiesEveryFieldIntoAnIndependentParticle) {
    Particle* a = pool.createParticleWithSprite("triangle", "Triangle", true);
    a->fLife = 3;
    a->vPosition = {1, 2, 3};
    a->vVelocity = {0, 5, 0};
    a->vSize = {0.5, 0.5, 1};
    a->startColour = {10, 20, 30, 40};
    a->endColour = {50, 60, 70, 80};
    a->screenSpace = true;
    pool.update(0.5);
    Particle* b = pool.createParticle();
    b->copyFrom(*a);
    EXPECT_EQ(b->vPosition, a->vPosition);
    EXPECT_EQ(b->sheet, "triangle");
    EXPECT_EQ(b->animation, "Triangle");
    EXPECT_TRUE(b->screenSpace);
    EXPECT_EQ(b->endColour, a->endColour);
    // The age is copied too, so b has 2.5 s left like a. Starting at 0 it would outlive a by 0.5 s
    // and fail the last check.
    EXPECT_EQ(b->age(), a->age());
    b->vSize = {-0.5, -0.5, 1};  // a mirrored reflection
    b->vPosition.y = -2;
    EXPECT_EQ(a->vSize, (Vector3{0.5, 0.5, 1}));
    // 2 + 5 * 0.5 = 4.5, untouched by the write to b.
    EXPECT_EQ(a->vPosition.y, 4.5);
    // Both stay in the pool, in creation order, and end together.
    EXPECT_EQ(pool.particles(), (std::vector<const Particle*>{a, b}));
    pool.update(2.5);
    EXPECT_EQ(pool.liveCount(), 0u);
}
