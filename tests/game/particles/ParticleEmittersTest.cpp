// The emitter framework: dispatch by name, origins, routine arguments read at
// every emission, start and stop, a full pool, the sprite emitter, the host.
#include "game/particles/ParticleEmitters.h"

#include <gtest/gtest.h>

#include "game/particles/BattleMagicEffects.h"
#include "game/particles/BurstsTrails.h"
#include "game/particles/ParticleEmitters_Helpers.h"
#include "game/particles/PointRingSpawners.h"
#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using zorv::Colour;
using zorv::Vector3;

TEST(ParticleEmittersDispatch, MakesEachKnownNameAsItsKindAndRejectsOthersByName) {
    Rig rig;
    const std::vector<std::string> names = ParticleEmitters::names();
    EXPECT_EQ(names.size(), 122u);  // the sprite emitter and seven families of 31, 11, 11, 33, 22, 9 and 4
    struct Case {
        const char* name;
        std::vector<EmitterArg> args;
        bool (*isKind)(Emitter&);
    };
    const std::vector<Case> cases = {
        {"Sprite", {Vector3(1, 2, 3), std::string("gourd"), std::string("gourd")},
         [](Emitter& e) { return dynamic_cast<SpriteEmitter*>(&e) != nullptr; }},
        {"DotsRise", {Vector3()}, [](Emitter& e) { return dynamic_cast<SpawnerEmitter*>(&e) != nullptr; }},
        {"LyrecastRipple", {Vector3()}, [](Emitter& e) { return dynamic_cast<LyrecastRipple*>(&e) != nullptr; }},
        {"UnderwaterSplash", {}, [](Emitter& e) { return dynamic_cast<SplashEmitter*>(&e) != nullptr; }},
        {"TrianglesUp", {Vector3()}, [](Emitter& e) { return dynamic_cast<TrianglesEmitter*>(&e) != nullptr; }},
        {"GroundEffect", {}, [](Emitter& e) { return dynamic_cast<GroundEffect*>(&e) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmitterPtr e = rig.emitters.make(c.name, c.args);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name(), c.name);
        EXPECT_TRUE(c.isKind(*e));
    }
    // Making emits nothing; only start does.
    EXPECT_EQ(rig.pool.liveCount(), 0u);

    for (const char* bad : {"dotsRise", "Nope", ""}) {
        try {
            rig.emitters.make(bad, {Vector3()});
            ADD_FAILURE() << "no error for " << bad;
        } catch (const zorv::MissingRoutineError& err) {
            EXPECT_EQ(err.name(), std::string("ParticleEmitters_") + bad);
        }
    }
}

TEST(ParticleEmittersDispatch, BadArgumentsNameTheEmitterAndTheArgument) {
    Rig rig;
    struct Case {
        const char* name;
        std::vector<EmitterArg> args;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"DotsRise", {}, "argument 1"},                             // origin needed
        {"DotsRise", {std::string("hero")}, "argument 1"},          // a text is no origin
        {"trigonReplicants", {Vector3()}, "argument 2"},            // colour required
        {"LyrecastOmni", {Vector3()}, "argument 2"},                // radius required
        {"MoonSplash", {Vector3(), 4.0}, "argument 3"},             // duration required
        {"CabinSmoke", {PositionFn([] { return Vector3(); })}, "argument 1"},  // a point only
        {"LyrecastSelected", {Vector3(), std::string("big")}, "argument 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mentions);
        try {
            rig.emitters.make(c.name, c.args);
            ADD_FAILURE() << "no error";
        } catch (const zorv::GameError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find(c.name), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

TEST(ParticleEmittersOrigin, RoutineIsReadAtEveryEmissionAndPositionStaysFixed) {
    Rig rig;
    Vector3 moving(0, 0, 0);
    EmitterPtr follow = rig.emitters.make("DotsRise", {PositionFn([&moving] { return moving; })});
    EmitterPtr fixed = rig.emitters.make("GroundGhoul", {Vector3(5, 6, 7)});
    follow->start();
    fixed->start();
    std::vector<Vector3> followPos, fixedPos;
    for (int f = 0; f < 32; ++f) {  // 4 s of frames of 1/8 s
        moving = Vector3(f * 2.0, -f * 1.0, 1);
        for (const zorv::Particle& p : rig.frame(0.125)) {
            if (p.startColour.a == 185) {
                // Born where the routine points at this emission.
                EXPECT_EQ(p.vPosition, moving);
                followPos.push_back(p.vPosition);
            } else {
                fixedPos.push_back(p.vPosition);
            }
        }
    }
    ASSERT_EQ(followPos.size(), 4u);  // every 1 s
    EXPECT_EQ(followPos[0], Vector3(14, -7, 1));
    EXPECT_EQ(followPos[3], Vector3(62, -31, 1));
    EXPECT_GE(fixedPos.size(), 10u);  // every 0.3 s: at most one tick per frame
    for (const Vector3& v : fixedPos) EXPECT_EQ(v, Vector3(5, 6, 7));
}

TEST(ParticleEmittersLifecycle, FixedIntervalStartStopAndRestart) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("DotsRise", {Vector3()});
    e->stop();  // never started: nothing
    EXPECT_FALSE(e->armed());
    e->start();
    // Nothing at start itself; the first tick one interval later.
    EXPECT_EQ(rig.pool.liveCount(), 0u);
    std::vector<int> bornAt;
    for (int f = 1; f <= 16; ++f) {
        if (f == 4) e->start();  // restarts the countdown: next tick 8 frames on, not at frame 8
        if (!rig.frame(0.125).empty()) bornAt.push_back(f);
    }
    EXPECT_EQ(bornAt, (std::vector<int>{11}));
    e->stop();
    e->stop();
    EXPECT_FALSE(e->armed());
    const std::size_t alive = rig.pool.liveCount();
    EXPECT_EQ(alive, 1u);
    // No further emission; the particle lives out its life (8 to 10 s).
    std::vector<zorv::Particle> later = rig.run(3);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(rig.pool.liveCount(), 1u);
    rig.run(8);
    EXPECT_EQ(rig.pool.liveCount(), 0u);
    // Started again after stop: emission resumes with a fresh timer.
    e->start();
    EXPECT_EQ(rig.run(2, 0.125).size(), 2u);
}

TEST(ParticleEmittersPool, FullPoolEndsTheTickAndTheNextTickTriesAgain) {
    Rig rig(3);
    // 15 per tick at start, then every 2 s; the pool holds 3.
    EmitterPtr e = rig.emitters.make("ImpactSparks", {Vector3(1, 1, 0)});
    e->start();
    EXPECT_EQ(rig.pool.liveCount(), 3u);
    rig.pool.clear();
    EXPECT_NO_THROW(rig.run(2));
    EXPECT_EQ(rig.pool.liveCount(), 3u);

    // One-shot and sprite members on a full pool emit nothing, without error.
    for (const char* name : {"SmashBlood", "LyrecastRipple", "Bloop"}) {
        rig.sounds.clear();
        EXPECT_NO_THROW(rig.emitters.setup(name, {Vector3()}));
        EXPECT_EQ(rig.pool.liveCount(), 3u);
    }
    EXPECT_EQ(rig.sounds.size(), 1u);  // the notification sound plays all the same
}

TEST(ParticleEmittersSprite, OneParticleEachStartWithItsLifeScaled) {
    Rig rig(2);
    rig.pool.registerSheet("Rezuze", {{"bloodDrip", 0.5}});
    EmitterPtr plain = rig.emitters.make("Sprite", {Vector3(1, 2, 3), std::string("Rezuze"), std::string("bloodDrip")});
    EmitterPtr longer =
        rig.emitters.make("Sprite", {Vector3(4, 5, 6), std::string("Rezuze"), std::string("bloodDrip"), 2.0, 10.0});
    plain->start();
    longer->start();
    auto born = rig.freshCopies();
    ASSERT_EQ(born.size(), 2u);
    EXPECT_DOUBLE_EQ(born[0].fLife, 0.5);
    EXPECT_EQ(born[0].vSize, Vector3(1, 1, 1));
    EXPECT_EQ(born[0].vPosition, Vector3(1, 2, 3));
    EXPECT_FALSE(born[0].flag);
    EXPECT_DOUBLE_EQ(born[1].fLife, 5.0);
    EXPECT_EQ(born[1].vSize, Vector3(2, 2, 1));
    EXPECT_EQ(born[1].fFadeIn, 0);
    EXPECT_EQ(born[1].fFadeOut, 0);
    plain->start();  // pool exhausted: nothing, no error
    EXPECT_EQ(rig.pool.liveCount(), 2u);
    plain->stop();
}

TEST(ParticleEmittersHost, ForgottenRunningEmitterKeepsEmittingAndIdleOnesAreReleased) {
    Rig rig;
    {
        EmitterPtr e = rig.emitters.make("GroundGhoul", {Vector3()});
        e->start();
    }  // the owner forgets it
    std::weak_ptr<Emitter> oneShot = rig.emitters.setup("SmashSparks", {Vector3()});
    rig.pool.clear();
    rig.run(0.7);
    EXPECT_EQ(rig.pool.liveCount(), 2u);  // still emitting every 0.3 s
    rig.emitters.make("DotsRise", {Vector3()});  // a later make releases idle ones nobody holds
    EXPECT_TRUE(oneShot.expired());
    EXPECT_EQ(rig.emitters.live(), 2u);  // the running one and the new one
}

TEST(ParticleEmittersHelpers, PointsOnLineAndTurning) {
    Rig rig;
    namespace H = ParticleEmitters_Helpers;
    for (int i = 0; i < 50; ++i) {
        Vector3 p = H::getPointOnLine(rig.emitters.services(), Vector3(10, 0, 2), Vector3(0, 5, 0));
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.z, 2);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 5);
    }
    EXPECT_EQ(H::lerpPointOnLine(Vector3(1, 1, 1), Vector3(4, 0, 0), 0.25), Vector3(2, 1, 1));
    const Vector3 up = H::turned(Vector3(2, 0, 7), 90);
    EXPECT_NEAR(up.x, 0, 1e-12);
    EXPECT_NEAR(up.y, 2, 1e-12);
    EXPECT_EQ(up.z, 7);
    EXPECT_NEAR(H::unitAt(180).x, -1, 1e-12);
}

}  // namespace
}  // namespace lyrecast
