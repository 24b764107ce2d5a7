// Weather and storms: the storm's flash, second flash and burn mark over time,
// its bolt delays, the explosive bolt's sparks, and the box spawners.
#include "game/particles/WeatherStorms.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/particles/EmitterRig.h"

namespace lyrecast {
namespace {

using testing::Rig;
using testing::kDt;
using zorv::Colour;
using zorv::Particle;
using zorv::Vector3;


// A particle copied as it was when reported, with the clock after that frame. The copy stays valid
// when the pool moves or frees the original.
struct Seen {
    double at;
    Particle p;
};

// Steps the rig like run does, but keeps the time of each birth, which the flicker tests need.
std::vector<Seen> watch(Rig& rig, double seconds) {
    std::vector<Seen> out;
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i)
        for (const Particle& p : rig.frame(kDt)) out.push_back({rig.now(), p});
    return out;
}

// Calls emitBolt by hand on a storm that was never started, so no timer adds bolts and everything
// seen afterwards belongs to one flicker.
TEST(LightningStorm, EveryBoltFlashesTwiceThenLeavesAMirroredBurnMark) {
    struct Case {
        bool noBurn;
        bool mirrored;
    };
    for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(c.noBurn);
        Rig rig;
        int hooks = 0;
        EmitterPtr e = rig.emitters.make("lightningStorm",
                                         {Vector3(0, 0, -30), Vector3(100, 0, 0), {}, 2.0, false, c.noBurn, 0.5});
        auto& storm = emitterAs<LightningStormEmitter>(e);
        // The hook only counts, which is enough to show that the later sprites of a flicker do not
        // count as bolts.
        storm.onBolt = zorv::Fn<void()>([&hooks] { ++hooks; });
        // Width draw, mirror draw (below 5 mirrors), position draw.
        rig.random.queueFloat(1.5);
        // 2 lies below 5 and mirrors the bolt, 8 does not. The queue is read in order, so these
        // three lines must match the order in which emitBolt draws.
        rig.random.queueFloat(c.mirrored ? 2 : 8);
        rig.random.queueFloat(0.25);
        storm.emitBolt();
        ASSERT_EQ(rig.fresh().size(), 1u);
        // Copied by value, because the frames below go on changing the particle in the pool.
        const Particle bolt = *rig.fresh()[0];
        EXPECT_EQ(bolt.sheet, "lightning");
        EXPECT_EQ(bolt.animation, "distantlightning");
        EXPECT_DOUBLE_EQ(bolt.fLife, 0.4);
        EXPECT_DOUBLE_EQ(bolt.fFadeOut, 0.2);
        // Mirroring is done by a negative width, so the drawn 1.5 becomes -1.5 while the height
        // stays the same.
        EXPECT_EQ(bolt.vSize, Vector3(c.mirrored ? -1.5 : 1.5, 2, 0));
        // The line runs 100 along x, and the queued 0.25 puts the bolt at 0 + 100 * 0.25 = 25.
        EXPECT_EQ(bolt.vPosition, Vector3(25, 0, -30));
        EXPECT_EQ(bolt.startColour, Colour(255, 255, 255, 255));
        EXPECT_EQ(hooks, 1);
        ASSERT_EQ(rig.sounds.size(), 1u);
        EXPECT_EQ(rig.sounds[0].first, "QOV/envStorm/envThunder");

        // Uses up the report of the bolt, so that watch returns only what the flicker adds.
        ASSERT_EQ(rig.frame(kDt).size(), 1u);  // the bolt itself, made before this frame
        const auto seen = watch(rig, 2);
        // Without a burn mark just the second flash follows. The assertion also guards the
        // indexing below.
        ASSERT_EQ(seen.size(), c.noBurn ? 1u : 2u);
        EXPECT_NEAR(seen[0].at, 0.3, kDt + 1e-9);
        // Size and place are taken over from the bolt. Drawing them again would make the second
        // flash jump or flip.
        EXPECT_EQ(seen[0].p.vSize, bolt.vSize);
        EXPECT_EQ(seen[0].p.vPosition, bolt.vPosition);
        EXPECT_DOUBLE_EQ(seen[0].p.fLife, 0.4);
        EXPECT_EQ(seen[0].p.startColour, bolt.startColour);
        if (!c.noBurn) {
            // The mark waits 0.3 s after the second flash, not 0.6 s after the bolt. Each wait may
            // end up to a frame late, hence twice the allowance.
            EXPECT_NEAR(seen[1].at, 0.6, 2 * kDt + 1e-9);
            EXPECT_EQ(seen[1].p.vSize, bolt.vSize);  // mirrored alike
            EXPECT_EQ(seen[1].p.vPosition, bolt.vPosition);
            EXPECT_DOUBLE_EQ(seen[1].p.fLife, 1);
            EXPECT_DOUBLE_EQ(seen[1].p.fFadeOut, 0.3);
            EXPECT_EQ(seen[1].p.startColour, Colour(55, 55, 55, 128));
            // Start and end are the same grey, so the mark keeps its colour and only fades out.
            EXPECT_EQ(seen[1].p.endColour, Colour(55, 55, 55, 128));
        }
        // Each finished flicker has to leave the count, with or without a burn mark.
        EXPECT_EQ(storm.flickerCount(), 0);
        EXPECT_EQ(hooks, 1);  // never started: no further bolt
    }
}

TEST(LightningStorm, BoltDelaysFollowTheFrequencyAndStopLetsTheFlickerFinish) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("lightningStorm");
    auto& storm = emitterAs<LightningStormEmitter>(e);
    // Set before start, because start already draws the first delay.
    storm.frequency = 2;
    std::vector<double> bolts;
    storm.onBolt = zorv::Fn<void()>([&] { bolts.push_back(rig.now()); });
    e->start();
    // With delays of at most 6 s, a minute holds at least nine bolts, so asking for eight leaves a
    // margin.
    watch(rig, 60);
    ASSERT_GE(bolts.size(), 8u);
    // A timer may be late by a frame but not early, so only the upper limit gets the allowance of
    // kDt.
    EXPECT_GE(bolts[0], 1.5 - 1e-9);
    EXPECT_LE(bolts[0], 6 + kDt + 1e-9);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < bolts.size(); ++i) {
        const double gap = bolts[i] - bolts[i - 1];
        EXPECT_GE(gap, 1.5 - 1e-9);
        EXPECT_LE(gap, 6 + kDt + 1e-9);
        gaps.push_back(gap);
    }
    // Two equal gaps in a row would mean that one delay had been drawn once and reused.
    EXPECT_NE(gaps[0], gaps[1]);  // drawn anew

    // An immediate bolt, then stop in its flicker: both later sprites still come, no new bolt.
    storm.emitBolt();
    // Taken after the immediate bolt, whose hook has already run and is included.
    const std::size_t count = bolts.size();
    // Short enough to stay before the second flash at 0.3 s, so stop comes in the middle of the
    // flicker. It also uses up the report of the bolt.
    watch(rig, 0.1);
    e->stop();
    // More than three times the longest delay of 6 s, so a timer left running would have shown
    // another bolt.
    const auto seen = watch(rig, 20);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(bolts.size(), count);
}

// The explosive kind strikes at start, showers sparks while it flickers and then disarms by
// itself.
TEST(LightningStorm, ExplosiveBoltSparksUntilItsBurnMarkAndBoltsOnce) {
    Rig rig;
    EmitterPtr e = rig.emitters.make("lightningStorm", {Vector3(0, 0, 0), Vector3(50, 0, 0), {}, 2.0, true});
    auto& storm = emitterAs<LightningStormEmitter>(e);
    e->start();
    // The bolt exists before any frame has run: this kind does not wait for a drawn delay.
    ASSERT_EQ(rig.fresh().size(), 1u);
    EXPECT_EQ(rig.fresh()[0]->animation, "lightning");
    EXPECT_EQ(rig.sounds.at(0).first, "QOV/miracles/lightningbolt");
    ASSERT_NE(storm.sparks(), nullptr);
    // The sparks and the mark counted below all come after this call, which shows that it cut
    // nothing short.
    e->stop();  // does nothing on an explosive storm
    std::size_t sparks = 0, lateSparks = 0, marks = 0;
    const int frames = static_cast<int>(3 / kDt);
    for (int i = 0; i < frames; ++i)
        for (const Particle& p : rig.frame(kDt)) {
            // Sheets tell the two apart. The bolt and its second flash use the same sheet as the
            // burn mark, so the mark is then recognised by its colour.
            if (p.sheet == "lightning") {
                // The comparison adds 1 for a burn mark and 0 for the other lightning sprites.
                marks += p.startColour == Colour(55, 55, 55, 128);
            } else {
                ++sparks;
                // The burn mark may come up to two frames after 0.6 s, so sparks count as late
                // only from 0.7 s on.
                if (rig.now() > 0.7) ++lateSparks;
                EXPECT_NEAR(p.vPosition.x, storm.boltPosition().x, 1e-9);
            }
        }
    // Seven a tick every 0.1 s (the overshoot of a frame dropped) until 0.6 s.
    EXPECT_GE(sparks, 5u * 7u);
    // At 1/64 s a frame, 0.1 s takes seven frames or about 0.109 s. Five such ticks fit before 0.6
    // s, and the limit allows a sixth.
    EXPECT_LE(sparks, 6u * 7u);
    EXPECT_EQ(sparks % 7, 0u);
    EXPECT_EQ(lateSparks, 0u);
    // A single mark in three seconds also means that a single bolt fell.
    EXPECT_EQ(marks, 1u);
    EXPECT_FALSE(e->armed());
}

TEST(LightningStorm, ARefusedBoltHasNoSoundNoHookAndNoFlicker) {
    // A pool without any room, so the very first sprite is refused.
    Rig rig(0);
    int hooks = 0;
    EmitterPtr e = rig.emitters.make("lightningStorm");
    auto& storm = emitterAs<LightningStormEmitter>(e);
    storm.onBolt = zorv::Fn<void()>([&hooks] { ++hooks; });
    // The sprite has to come first: the sound, the hook and the flicker depend on its success, so
    // a bolt nobody can see is not heard either.
    storm.emitBolt();
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(rig.sounds.empty());
    EXPECT_FALSE(e->armed());
    // A number in third place is refused as soon as the emitter is made, not at the first bolt.
    EXPECT_THROW(rig.emitters.make("lightningStorm", {Vector3(), Vector3(1, 0, 0), 3.0}), zorv::GameError);
}

// onBolt may come as the third constructor argument, a routine; the field
// can still replace it. Another kind there is refused naming the argument.
TEST(LightningStorm, OnBoltComesAsTheThirdArgument) {
    Rig rig;
    int given = 0;
    EmitterPtr e = rig.emitters.make("lightningStorm",
                                     {Vector3(0, 0, -30), Vector3(100, 0, 0), RoutineFn([&given] { ++given; })});
    auto& storm = emitterAs<LightningStormEmitter>(e);
    storm.emitBolt();
    EXPECT_EQ(given, 1);
    int replaced = 0;
    // The argument and the field share one slot. Assigning replaces the routine given at
    // construction and does not add a second one.
    storm.onBolt = zorv::Fn<void()>([&replaced] { ++replaced; });
    storm.emitBolt();
    EXPECT_EQ(given, 1);
    EXPECT_EQ(replaced, 1);
    try {
        rig.emitters.make("lightningStorm", {Vector3(), Vector3(1, 0, 0), std::string("boom")});
        ADD_FAILURE() << "a text was taken as onBolt";
    } catch (const zorv::GameError& err) {
        EXPECT_NE(std::string(err.what()).find("lightningStorm"), std::string::npos) << err.what();
    }
}

// Each row names the box the particles must lie in. For the rows without arguments this is the
// member's default box.
TEST(BoxSpawners, EachRowFillsItsBoxAtItsRate) {
    struct Case {
        const char* name;
        std::vector<EmitterArg> args;
        zorv::Rect box;
        double z;
        std::size_t perTick;
        double seconds;
        // The limits come from the delays. RainImpact at 0.29 s makes at least 10 ticks in 3 s, or
        // 20 particles at two a tick. MushroomDots at 0.09 s makes at least 22 in 2 s, and at one
        // tick a frame at most 128.
        std::size_t minBorn, maxBorn;  // at one tick per frame at most
    };
    const zorv::Rect box(10, 20, 30, 40);
    const std::vector<Case> cases = {
        {"Rain", {box, 1.0}, box, -5, 1, 1, 64, 64},              // 0.002..0.01 s: every frame
        {"RainImpact", {box, 0.07}, box, 0, 2, 3, 20, 2 * 60},    // 0.057..0.29 s
        {"RainImpact", {}, {0, 0, 128, 128}, 0, 2, 0.5, 32, 64},  // 0.004..0.02 s: every frame or every other
        {"MushroomDots", {box}, box, -20, 1, 2, 22, 128},         // 0.02..0.09 s
        {"MushroomDots", {}, {0, 0, 100, 100}, -20, 1, 1, 11, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.emitters.setup(c.name, c.args);
        std::size_t ticks = 0, born = 0;
        const int frames = static_cast<int>(c.seconds / kDt + 0.5);
        for (int i = 0; i < frames; ++i) {
            const auto fresh = rig.frame(kDt);
            if (fresh.empty()) continue;
            ++ticks;
            born += fresh.size();
            EXPECT_EQ(fresh.size(), c.perTick);
            // Only the RainImpact rows make pairs: two drops born at one point that fly apart to
            // the left and right at speed 4.
            if (c.perTick == 2) {
                EXPECT_EQ(fresh[0].vPosition, fresh[1].vPosition);
                EXPECT_EQ(fresh[0].fThreshold, fresh[0].fLife);
                // Both halves are held against the life of the first, so the pair has to share one
                // life value for the threshold and not draw two.
                EXPECT_EQ(fresh[1].fThreshold, fresh[0].fLife);
                EXPECT_EQ(fresh[0].vVelocity, Vector3(-4, 0, 0));
                EXPECT_EQ(fresh[1].vVelocity, Vector3(4, 0, 0));
            }
            for (const Particle& p : fresh) {
                // The box limits x and y alone. Depth is a fixed value for each member.
                EXPECT_TRUE(c.box.contains(p.vPosition.x, p.vPosition.y));
                EXPECT_EQ(p.vPosition.z, c.z);
            }
        }
        EXPECT_GE(born, c.minBorn);
        EXPECT_LE(born, c.maxBorn);
        EXPECT_LE(ticks, static_cast<std::size_t>(frames));
    }
}

TEST(BoxSpawners, RainStreaksAndItsMapBox) {
    Rig rig;
    rig.emitters.setup("Rain", {zorv::Rect(0, 0, 10, 10), 1.5});
    const auto born = rig.run(0.5, kDt);
    ASSERT_FALSE(born.empty());
    for (const Particle& p : born) {
        // Every streak falls along the same slope, with a velocity of (-4k, -45k) and k drawn
        // between 7 and 9. Recovering k from y lets x be checked against it: at k = 8 the velocity
        // is (-32, -360).
        const double k = p.vVelocity.y / -45;
        EXPECT_GE(k, 7 - 1e-9);
        EXPECT_LE(k, 9 + 1e-9);
        EXPECT_NEAR(p.vVelocity.x, -4 * k, 1e-9);
        EXPECT_EQ(p.vSize, Vector3(1, 9, 0));
        EXPECT_EQ(p.startColour, Colour(125, 100, 100, 128));
        // The threshold follows each drop's own life, so it has to be set after the life is known.
        EXPECT_DOUBLE_EQ(p.fThreshold, p.fLife);
    }
    // Without a box and without a scene's map markers: a clear error.
    EXPECT_THROW(rig.emitters.make("Rain"), zorv::GameError);
    // A zero as the second argument is refused even though the box itself is valid.
    EXPECT_THROW(rig.emitters.make("Rain", {zorv::Rect(0, 0, 1, 1), 0.0}), zorv::GameError);
}

}  // namespace
}  // namespace lyrecast
