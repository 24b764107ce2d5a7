// The finale's grid pieces over the fixture boss scene: the scene's pool of
// projectiles, an outline's placement and launches, a projectile's reach.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "game/boss/TriangleOutline.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

namespace gm = lyrecast::goldmaster;

// The centre of the grid. The placement cases below put a cell 5.2 across per column and 9 up per
// row from here: column -3, row 1 is expected at x = -15.6 and y = 160 + 9 = 169.
const zorv::Vector3 kOrigin{0, 160, 0};

// Each test calls load() first, because pool(), outline() and target() read the runtime and scene
// it sets up. The pool belongs to the scene while outlines belong to the test, so an outline's
// projectile pointer is borrowed and a test can follow a shot from both sides.
struct OutlineTest : BossScene {
    gm::TriangleOutlineResources& pool() { return gm::outlineResources(*rt); }
    // Builds an outline at a grid cell by the fixture's naming scheme. The glow's name is passed
    // only if the scene has that entity, otherwise an empty name stands for "no glow". Number and
    // cell are independent: the caller must pass the column and row that belong to the outline.
    std::unique_ptr<gm::TriangleOutline> outline(int number, int column, int row) {
        const std::string glow = "triangleGridGlow" + std::to_string(number);
        return std::make_unique<gm::TriangleOutline>(*rt, "triangleGrid" + std::to_string(number),
                                                     scene().find(glow) ? glow : "", kOrigin, column, row);
    }
    zorv::Vector3 target() { return scene().position("RezuzeTarget"); }
    // Skips the ten letters of "projectile", so "projectile3" gives 3. Null gives 0, which the
    // step table uses for "none free".
    int number(const gm::Projectile* p) { return p ? std::stoi(p->name().substr(10)) : 0; }
};

TEST_F(OutlineTest, ThePoolHandsOutTheLowestFreeProjectileAndNoneWhenAllFiveFly) {
    load();
    // The pool came with the boss package: one per scene.
    ASSERT_TRUE(rt->hasSceneObject<gm::TriangleOutlineResources>());
    EXPECT_EQ(&pool(), &gm::outlineResources(*rt));
    struct Step {
        const char* op;  // "get" or "release"
        int projectile;  // released, or expected from get (0: none)
    };
    // Projectile 2 comes back while 1 and 3 fly, and the next get must return 2, not 4. Once five
    // are out a get returns none. Later 1 and 4 are released and come back in rising order, so the
    // lowest number wins whatever the order of release.
    const Step steps[] = {{"get", 1},     {"get", 2}, {"get", 3}, {"release", 2}, {"get", 2}, {"get", 4},
                          {"get", 5},     {"get", 0}, {"release", 1}, {"release", 4}, {"get", 1}, {"get", 4},
                          {"release", 5}, {"get", 5}};
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("step ") + std::to_string(++i) + " " + s.op);
        if (std::string(s.op) == "get") {
            EXPECT_EQ(number(pool().getProjectile()), s.projectile);
        } else {
            // The table counts projectiles from 1 and the vector from 0, hence the minus one.
            pool().releaseProjectile(pool().projectiles[static_cast<std::size_t>(s.projectile - 1)].get());
            EXPECT_EQ(pool().usedProjectiles.count(pool().projectiles[static_cast<std::size_t>(s.projectile - 1)].get()),
                      0u);
        }
    }
    // The table's last step takes 5 again, so the walk ends with the whole pool in use.
    EXPECT_EQ(pool().usedProjectiles.size(), 5u);
}

TEST_F(OutlineTest, AnOutlineSitsOnItsGridCellAndARotatedOneTwoAndAHalfLower) {
    load();
    struct Case {
        int number, column, row;
        zorv::Vector3 at;
    };
    // Outlines 12 and 14 of the fixture stand on their point (rotated 180).
    const Case cases[] = {{3, -1, 1, {-5.2, 169, 1}},
                          {1, -3, 1, {-15.6, 169, 1}},
                          {12, -1, -1, {-5.2, 151 - 2.5, 1}},
                          {15, 0, -2, {0, 142, 1}},
                          {14, 1, -1, {5.2, 151 - 2.5, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("outline " + std::to_string(c.number));
        auto o = outline(c.number, c.column, c.row);
        // The expected values are worked out in floating point: outline 12 in row -1 should stand
        // at 160 - 9 - 2.5 = 148.5, so a tiny tolerance is allowed.
        EXPECT_NEAR(o->getPosition().x, c.at.x, 1e-9);
        EXPECT_NEAR(o->getPosition().y, c.at.y, 1e-9);
        EXPECT_NEAR(o->getPosition().z, c.at.z, 1e-9);
        // A newly made outline is invisible, whatever its cell.
        EXPECT_EQ(o->getEntity().getAlpha(), 0);
    }
}

TEST_F(OutlineTest, AnOutlineFiresWithOrWithoutAGlowAndReportsTheLandingOnce) {
    load();
    // Outline 5 has no glow in the fixture; outline 3 has one.
    for (int n : {5, 3}) {
        SCOPED_TRACE("outline " + std::to_string(n));
        auto o = outline(n, n == 5 ? 1 : -1, 1);
        std::vector<std::string> hits;
        // The slot keeps a reference to hits, which lives only for this round of the loop, as the
        // outline does.
        o->onAttack = zorv::Slot<void(const std::string&)>(
            zorv::Fn<void(const std::string&)>([&hits](const std::string& d) { hits.push_back(d); }));
        o->prepAttack();
        // False asks for the fast flight of 1.25 s, true for the slow one of 2.5 s.
        o->attack(target(), false);
        ASSERT_NE(o->projectile, nullptr);
        // Kept in a local because the checks after the landing still need the projectile once it
        // has gone back to the pool.
        gm::Projectile* p = o->projectile;
        // It is number 1 in both rounds, which also shows that the first round's landing gave it
        // back.
        EXPECT_EQ(number(p), 1);
        // The launch has already moved the stage to 2; the landing below moves it to 3.
        EXPECT_EQ(o->stage, 2);
        EXPECT_EQ(p->flight, 1.25);
        if (n == 3) {
            EXPECT_EQ(entity("triangleGridGlow3").getFollow(), p->name());
        }
        EXPECT_EQ(p->getEntity().getAlpha(), 0.5);
        // Longer than the 1.25 s flight, so the landing lies behind us.
        run(1.4);
        EXPECT_EQ(hits, std::vector<std::string>{"T"});
        EXPECT_TRUE(pool().usedProjectiles.empty());
        EXPECT_EQ(p->getEntity().getAlpha(), 0);
        EXPECT_EQ(o->stage, 3);  // the landing's step only counts
        if (n == 3) {
            EXPECT_EQ(entity("triangleGridGlow3").getAlpha(), 0);
        }
        // Another second without a launch, in which a repeated report would show up.
        run(1);
        EXPECT_EQ(hits.size(), 1u);
    }
}

TEST_F(OutlineTest, AttackTwiceSendsASlowAndAFastProjectileTogether) {
    load();
    auto o = outline(1, -3, 1);
    int landed = 0;
    o->onAttack = zorv::Slot<void(const std::string&)>(zorv::Fn<void(const std::string&)>([&](const std::string&) { ++landed; }));
    // One call sends two shots at once. The pool gives out the lowest free number first, so
    // projectile 1 is the slow shot and projectile 2 the fast one.
    o->attackTwice(target());
    ASSERT_EQ(pool().usedProjectiles.size(), 2u);
    gm::Projectile& first = *pool().projectiles[0];
    gm::Projectile& second = *pool().projectiles[1];
    EXPECT_EQ(first.flight, 2.5);
    EXPECT_EQ(second.flight, 1.25);
    // Both start from the same point, so only their flight times tell them apart.
    EXPECT_EQ(first.getEntity().getPosition().x, second.getEntity().getPosition().x);
    EXPECT_EQ(first.getEntity().getPosition().y, second.getEntity().getPosition().y);
    // The outline remembers just the later shot, and its glow follows that one. The slow shot
    // flies on without being reachable through the outline.
    EXPECT_EQ(o->projectile, &second);
    EXPECT_EQ(entity("triangleGridGlow1").getFollow(), second.name());
    // At 1.4 s the fast shot (1.25 s) has landed and the slow one (2.5 s) is still in the air.
    run(1.4);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(entity("triangleGridGlow1").getAlpha(), 0);  // dark once the first flight ends
    // 2.7 s in total, past the slow shot's 2.5 s.
    run(1.3);
    EXPECT_EQ(landed, 2);  // the outline reports each landing; the finale's relay keeps one
}

// Counts the frames in which a shot can be broken, once for the fast flight and once for the slow
// one. Both come from the same outline and go to the same target, so the two counts compare like
// with like.
TEST_F(OutlineTest, AProjectileIsBreakableOnlyNearItsTargetASlowOneTwiceAsLong) {
    load();
    auto o = outline(3, -1, 1);
    std::optional<double> fastWindow, slowWindow;
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow" : "fast");
        o->attack(target(), slow);
        gm::Projectile& p = *o->projectile;
        EXPECT_FALSE(p.isHittable());
        // Calling onAttacked outside the window is a caller's error and throws, so callers have to
        // ask isHittable() first.
        EXPECT_THROW(p.onAttacked("R"), zorv::AssertionFailure);
        int frames = 0;
        // The loop ends when the shot returns to the pool. The cap of 80 frames keeps a shot that
        // never lands from hanging the test; the check after the loop then fails.
        for (int i = 0; i < 80 && pool().usedProjectiles.count(&p); ++i) {
            engine->frame();
            if (p.isHittable()) {
                ++frames;
                // The window opens by distance to the target, less than 17 units, not by time
                // since the launch.
                EXPECT_LT((p.getEntity().getPosition() - target()).magnitude(), 17);
            }
        }
        EXPECT_FALSE(pool().usedProjectiles.count(&p));
        (slow ? slowWindow : fastWindow) = frames;
    }
    ASSERT_TRUE(fastWindow && slowWindow);
    EXPECT_GE(*fastWindow, 2);
    // Twice the flight time over the same path means half the speed, so the same stretch near the
    // target takes twice the frames. One frame of slack covers where the frames happen to fall.
    EXPECT_NEAR(*slowWindow, 2 * *fastWindow, 1);
}

TEST_F(OutlineTest, ABrokenProjectileEndsHiddenWithoutALanding) {
    load();
    auto o = outline(3, -1, 1);
    int landed = 0;
    o->onAttack = zorv::Slot<void(const std::string&)>(zorv::Fn<void(const std::string&)>([&](const std::string&) { ++landed; }));
    o->attack(target(), false);
    gm::Projectile& p = *o->projectile;
    // Steps frame by frame to stop at the first breakable frame; a fixed wait could miss the short
    // window.
    for (int i = 0; i < 40 && !p.isHittable(); ++i) engine->frame();
    ASSERT_TRUE(p.isHittable());
    // No frame runs between this call and the checks, so hiding the projectile, its ground glow
    // and the return to the pool must happen inside onAttacked.
    p.onAttacked("R");
    EXPECT_EQ(p.getEntity().getAlpha(), 0);
    EXPECT_FALSE(p.isHittable());
    EXPECT_TRUE(pool().usedProjectiles.empty());
    EXPECT_EQ(entity("projectileGroundGlow1").getAlpha(), 0);
    // Longer than the whole flight, so a landing still pending would have been reported by now.
    run(2);
    EXPECT_EQ(landed, 0);
    // Breaking a shot moves the stage on to 3 just as a landing does, though onAttack stays
    // silent.
    EXPECT_EQ(o->stage, 3);
}

TEST_F(OutlineTest, WithFiveInFlightALaunchFiresNothingAndItsStepStillCounts) {
    load();
    // Takes the five straight from the pool without launching them, which is why they are still at
    // alpha 0 at the end.
    for (int i = 0; i < 5; ++i) ASSERT_NE(pool().getProjectile(), nullptr);
    auto o = outline(3, -1, 1);
    o->attack(target(), false);
    EXPECT_EQ(o->projectile, nullptr);
    // The stage reaches 2 as after a real launch, so a dropped shot does not hold up the outline's
    // sequence.
    EXPECT_EQ(o->stage, 2);
    EXPECT_TRUE(engine->log().contains("log", "outline triangleGrid3: no free projectile, the shot is dropped"));
    for (const auto& p : pool().projectiles) EXPECT_EQ(p->getEntity().getAlpha(), 0);
}

}  // namespace
}  // namespace bosstest
