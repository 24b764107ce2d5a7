// The rally over the fixture boss scene, paced by the music: the launch, the
// returns on the synth notes and later on the beats 3, misses, the faster
// probe and the end of the rally.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "game/boss/FinaleStage.h"
#include "game/boss/PingPongStage.h"
#include "tests/game/boss/FightRig.h"

namespace bosstest {
namespace {

namespace gm = lyrecast::goldmaster;

struct RallyTest : FightTest {
    struct Climb {
        double since;  // seconds from the move down's start to the top
        double up;     // seconds of the move up
        bool faster;
    };
    std::vector<Climb> climbs;
    double upStarted = 0;
    zorv::Fn<void()> climbRecorder;
    zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)> upRecorder;

    // The probe's climbs: how long after its move down it is back at the top.
    void recordClimbs() {
        climbRecorder = zorv::Fn<void()>([this] {
            if (probe().direction == "up")
                climbs.push_back({rt->currentTime() - probe().lastMoveDown, rt->currentTime() - upStarted,
                                  probe().isFasterProbe()});
        });
        lyrecast::hookFunction(arena->probe.get(), &gm::ProbeCombatant::onMoveStopped, climbRecorder);
        upRecorder = zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)>(
            [this](lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr& s) {
                if (s->name == "deflect" && probe().direction == "up") upStarted = rt->currentTime();
            });
        lyrecast::hookFunction(static_cast<lyrecast::Combat_Combatant*>(arena->probe.get()),
                               &lyrecast::Combat_Combatant::setState, upRecorder);
    }
    // The hero returns every probe, alternately as soon as it is hittable and
    // in the last frame before it reaches her.
    void returnEveryProbe() {
        eachFrame = [this] {
            if (probe().stateName() != "hittable") return;
            const bool late = probe().timesRezuzeHit % 2 == 1;
            const double left = probe().travelTime() - (rt->currentTime() - probe().lastMoveDown);
            if (!late || left < 2.5 / kFps) swing();
        };
    }
    gm::PingPongStage* rally() { return dynamic_cast<gm::PingPongStage*>(arena->state.get()); }
};

TEST_F(RallyTest, AHeroWhoReturnsEveryProbePlaysTheWholeRallyOnTheMusic) {
    fight();
    recordClimbs();
    returnEveryProbe();
    runToBar(32, 2);
    ASSERT_NE(rally(), nullptr);
    EXPECT_FALSE(probe().isFasterProbe());
    runToBar(32, 4);
    EXPECT_TRUE(probe().isFasterProbe());
    runToBar(47, 1);

    // Launched on synth note 6 (bar 22), the faster probe on beat 3 of bar 36.
    const auto launches = of("probe", "launch");
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].bar, 22);
    EXPECT_EQ(launches[0].beat, 3);
    EXPECT_EQ(launches[1].bar, 36);
    EXPECT_EQ(launches[1].beat, 3);
    // The triangle returns the slow probe on synth notes (beat 3 of the
    // even bars), the faster one on beats 3.
    for (const auto& d : of("triangle", "deflect")) {
        EXPECT_EQ(d.beat, 3) << "bar " << d.bar;
        if (d.bar < 32) {
            EXPECT_EQ(d.bar % 2, 0) << "bar " << d.bar;
        }
    }
    EXPECT_FALSE(of("triangle", "deflect").empty());
    // The first probe is at the top before synth note 7 and waits for it.
    ASSERT_FALSE(of("probe", "pending").empty());
    EXPECT_EQ(of("probe", "pending")[0].bar, 24);
    // The rally ends on beat 3 of bar 46 and hands over to the finale.
    const auto retract = of("triangle", "signalRetract");
    ASSERT_EQ(retract.size(), 1u);
    EXPECT_EQ(retract[0].bar, 46);
    EXPECT_EQ(retract[0].beat, 3);
    EXPECT_EQ(probe().stateName(), "absorb");
    EXPECT_NE(dynamic_cast<gm::BattleStage6*>(arena->state.get()), nullptr);
    EXPECT_EQ(hero().health, 5);
    EXPECT_TRUE(of("probe", "dissipate").empty());

    // Early returns climb slowly, late ones fast; all are at the top 4.2 s
    // (2.1 s once faster) after their move down began.
    int early = 0, late = 0;
    for (std::size_t i = 0; i < climbs.size(); ++i) {
        const Climb& c = climbs[i];
        const double round = c.faster ? 2.1 : 4.2;
        EXPECT_NEAR(c.since, round, 1.0 / kFps + zorv::kTimeTolerance) << "climb " << i;
        if (!c.faster && c.up > 2.6) ++early;
        if (!c.faster && c.up < 2.2) ++late;
    }
    EXPECT_GE(early, 2);
    EXPECT_GE(late, 2);
    // The return sounds count up to the fifth and stay there.
    const auto returns = sounds("QOV/trigon/pingpongdeflected");
    ASSERT_GE(returns.size(), 6u);
    for (std::size_t i = 0; i < returns.size(); ++i)
        EXPECT_EQ(returns[i], "QOV/trigon/pingpongdeflected" + std::to_string(std::min<std::size_t>(i + 1, 5)));
}

TEST_F(RallyTest, AMissedProbeHitsEvenAShieldingHeroAndIsRelaunchedOnTheNextSynthNote) {
    fight();
    ASSERT_TRUE(runUntil([&] { return hero().stateName() == "idle"; }, 30));
    arena->pressDefend();
    ASSERT_EQ(hero().stateName(), "defend");
    runToBar(25, 1);
    const auto gone = of("probe", "dissipate");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(hero().health, 4);
    EXPECT_EQ(rally()->wantToReturnProbe, false);
    // Relaunched at once on the next synth note (bar 24).
    const auto relaunch = of("triangle", "quickLaunchProbe");
    ASSERT_EQ(relaunch.size(), 1u);
    EXPECT_EQ(relaunch[0].bar, 24);
    EXPECT_EQ(relaunch[0].beat, 3);
    EXPECT_EQ(probe().stateName(), "travel");
    EXPECT_EQ(probe().direction, "down");
}

TEST_F(RallyTest, InTheFasterPhaseAMissIsRelaunchedOnTheNextBeatThree) {
    fight();
    recordClimbs();
    returnEveryProbe();
    runToBar(36, 4);
    ASSERT_EQ(of("probe", "launch").size(), 2u);
    eachFrame = {};  // she misses the faster probe
    ASSERT_TRUE(runUntil([&] { return probe().stateName() == "dissipate"; }, 5));
    const int missBar = bar, missBeat = beatNo;
    EXPECT_EQ(hero().health, 4);
    returnEveryProbe();
    ASSERT_TRUE(runUntil([&] { return of("triangle", "quickLaunchProbe").size() >= 2; }, 5));
    const auto relaunch = of("triangle", "quickLaunchProbe").back();
    EXPECT_EQ(relaunch.beat, 3);
    EXPECT_EQ(relaunch.bar, missBeat < 3 ? missBar : missBar + 1);
    runToBar(47, 1);
    EXPECT_EQ(of("triangle", "signalRetract").size(), 1u);
    EXPECT_EQ(hero().health, 4);
}

TEST_F(RallyTest, TheRallysBeatHandlerTakesTheWholeBeatSlotSoTheManagerCountsNoBeats) {
    fight();
    runToBar(22, 1);
    gm::PingPongStage* stage = rally();
    ASSERT_NE(stage, nullptr);
    stage->manager()->setNextAction("never", "onBeat", 1);
    for (int b = 1; b <= 4; ++b) lyrecast::safeCall(stage->onBeat, 22, b);
    ASSERT_TRUE(stage->manager()->waitingForBeat.has_value());
    EXPECT_EQ(*stage->manager()->waitingForBeat, 1);
}

}  // namespace
}  // namespace bosstest
