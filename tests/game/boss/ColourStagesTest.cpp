// The colour stages over the fixture boss scene, each the arena's one stage
// (the victory follows it), with the synth notes given by the test: the
// tri-beam's charges and five shots, the sky strike's rise, hover and two
// strikes, the rainbow ground beam's volleys, row and roll; the hero dodges,
// swings or stands by pressing as a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/boss/GroundBeam.h"
#include "game/boss/SkyStrike.h"
#include "game/boss/TriBeam.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

namespace gm = lyrecast::goldmaster;

// The synth notes' bars (index 1 to 24).
constexpr int kSynthBar[] = {0, 10, 12, 14, 16, 18, 22, 24, 26, 28, 30, 32, 36, 38, 40, 42, 44, 46, 50, 52, 54, 56, 58, 60, 64};

struct ColourStageTest : BossScene {
    gm::Arena* arena = nullptr;
    std::vector<std::string> triangleStates;
    std::vector<double> telegraphs;
    std::vector<double> blows;  // the triangle's blows, as they land
    std::vector<std::string> hooksCalled;
    bool dodgeEveryBlow = false;

    template <class S>
    S* setUp(int hearts = 5, const std::function<void()>& beforeStart = {}) {
        load(hearts);
        arena = gm::GoldMasterBattle_start(*rt).get();
        arena->victoryScene = arena->defeatScene = "emptytest";
        S* made = nullptr;
        arena->stateOrder = {[&made](gm::Arena& a) {
            auto s = std::make_shared<S>(a);
            made = s.get();
            return s;
        }};
        for (const char* hook : {"onDFAStart", "onDFABeforeImpact", "onTriBeamStart", "onTriBeamShoot",
                                 "onTriBeamEnd", "onRainbowStart", "onSpawnRainbow", "onRainbowEnd"}) {
            const std::string name = hook;
            arena->hooks[name] = zorv::Fn<void()>([this, name] { hooksCalled.push_back(name); });
        }
        lyrecast::hookFunction(
            static_cast<lyrecast::Combat_Combatant*>(arena->Opponent.get()), &lyrecast::Combat_Combatant::setState,
            zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)>(
                [this](lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr& s) {
                    triangleStates.push_back(s->name);
                }));
        lyrecast::hookFunction(arena->Opponent.get(), &gm::TriangleCombatant::onTelegraph,
                               zorv::Fn<void()>([this] { telegraphs.push_back(rt->currentTime()); }));
        if (beforeStart) beforeStart();
        arena->start();
        triangleStates.clear();
        lyrecast::hookFunction(static_cast<lyrecast::Combat_Combatant*>(arena->Opponent.get()),
                               &lyrecast::Combat_Combatant::onAttack,
                               zorv::Fn<void(lyrecast::Combat_Combatant&, const std::string&)>(
                                   [this](lyrecast::Combat_Combatant&, const std::string& direction) {
                                       blows.push_back(rt->currentTime());
                                       EXPECT_EQ(direction, "T");
                                   }));
        // The notes come from the test alone: the cue the set-up begins on
        // the next frame is stopped.
        engine->frame();
        audio().stopMusic();
        return made;
    }
    lyrecast::Combat_Combatant& hero() { return *arena->Rezuze; }
    void heroIdle() {
        for (int i = 0; i < 200 && hero().stateName() != "idle"; ++i) frame();
        ASSERT_EQ(hero().stateName(), "idle");
    }
    // One frame; a hero who dodges presses the shield as soon as a window opens.
    void frame() {
        engine->frame();
        if (dodgeEveryBlow && arena->canDodge() && hero().stateName() == "idle") {
            arena->pressDefend();
            arena->releaseDefend();
        }
    }
    void play(double seconds) {
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        for (int i = 0; i < frames; ++i) frame();
    }
    void synth(int index) { beat(kSynthBar[index], 3); }
    bool until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps) && !done(); ++i) frame();
        return done();
    }
    std::string triangleState() { return arena->Opponent->stateName(); }
    int sounds(const std::string& event) {
        int n = 0;
        for (const auto& line : engine->log().texts("sound")) n += line.rfind("play " + event + " ", 0) == 0 ? 1 : 0;
        return n;
    }
    bool victory() { return dynamic_cast<gm::VictoryStage*>(arena->state.get()) != nullptr; }
    bool death() { return dynamic_cast<gm::RezuzeDeathStage*>(arena->state.get()) != nullptr; }
    double ambient() { return entity("FlickerOverlay").getAlpha(); }
};

// ------------------------------------------------------------ tri-beam

TEST_F(ColourStageTest, TheTriBeamChargesFiveTimesAndADodgingHeroEscapesAllFiveShots) {
    gm::BattleStage5* stage = setUp<gm::BattleStage5>();
    heroIdle();
    dodgeEveryBlow = true;
    ASSERT_TRUE(until([&] { return triangleState() == "exSignalExpand"; }, 6));
    EXPECT_EQ(triangleStates.front(), "flyHigh");
    EXPECT_EQ(hooksCalled.front(), "onTriBeamStart");
    ASSERT_TRUE(until([&] { return triangleState() == "idle"; }, 3));
    play(1);
    synth(19);
    ASSERT_EQ(triangleState(), "shootBeam");
    const double t0 = rt->currentTime();
    // The shots' notes lie 4.8 s apart, the last 9.6 s after the fourth.
    for (int note = 20; note <= 24; ++note) {
        play(note == 24 ? 9.6 : 4.8);
        synth(note);
    }
    // The stage is read while it still stands (its end lets it go).
    ASSERT_EQ(arena->state.get(), stage);
    EXPECT_EQ(stage->beamsFired, 5);
    play(1);
    const std::vector<double> expected = {3.6, 8.0, 12.8, 17.6, 26.7};
    ASSERT_EQ(telegraphs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(telegraphs[i] - t0, expected[i], 0.08) << i;
    EXPECT_EQ(sounds("QOV/trigon/tripodHardBeamBlocked"), 5);
    EXPECT_EQ(sounds("QOV/trigon/tripodSoftBeam"), 5);
    EXPECT_EQ(hero().health, 5);
    EXPECT_EQ(std::count(hooksCalled.begin(), hooksCalled.end(), "onTriBeamShoot"), 5);
    EXPECT_EQ(hooksCalled.back(), "onTriBeamEnd");
    EXPECT_TRUE(victory());
    EXPECT_EQ(triangleState(), "heartBeat");
    EXPECT_NE(std::find(triangleStates.begin(), triangleStates.end(), "signalRetract"), triangleStates.end());
}

TEST_F(ColourStageTest, ATriBeamShotMetStandingCostsOneHeart) {
    setUp<gm::BattleStage5>();
    heroIdle();
    ASSERT_TRUE(until([&] { return triangleState() == "idle"; }, 8));
    synth(19);
    play(4.8);
    synth(20);
    play(1);
    EXPECT_EQ(hero().health, 4);
}

TEST_F(ColourStageTest, TheTelegraphDelaysFollowTheChargesBegun) {
    const std::vector<std::pair<int, double>> rows = {{0, 3.6}, {1, 4.5}, {2, 4.5}, {3, 4.5}, {4, 5.3}, {5, 4.9}, {9, 4.9}};
    for (const auto& [started, delay] : rows) EXPECT_EQ(gm::TriangleShootBeamState::telegraphDelay(started), delay);
}

TEST_F(ColourStageTest, TheTriBeamWaitsForTheRetractingTriangle) {
    setUp<gm::BattleStage5>();
    // The stage found the triangle idle; a second one begun during a state
    // with an end of its own waits for that end.
    heroIdle();
    arena->Opponent->changeState(gm::TriangleSignalRetractState());
    auto second = std::make_shared<gm::BattleStage5>(*arena);
    arena->setState(second);
    play(0.5);
    EXPECT_EQ(triangleState(), "signalRetract");
    ASSERT_TRUE(until([&] { return triangleState() == "flyHigh"; }, 3));
}

// ------------------------------------------------------------ sky strike

TEST_F(ColourStageTest, TheSkyStrikeRisesHoversAndStrikesTwiceOneDodgedOneTaken) {
    gm::BattleStage3* stage = setUp<gm::BattleStage3>();
    heroIdle();
    EXPECT_EQ(hooksCalled.front(), "onDFAStart");
    synth(17);
    EXPECT_EQ(triangleState(), "skyStrikeUp");
    EXPECT_EQ(entity("triangle").getAlpha(), 0);
    EXPECT_EQ(entity("triangleSplitLeft").getAlpha(), 1);
    ASSERT_TRUE(until([&] { return triangleState() == "idle"; }, 9));
    synth(18);
    ASSERT_EQ(triangleState(), "skyStrikeMove");
    const double hover = rt->currentTime();
    play(4.1);
    EXPECT_EQ(hooksCalled.back(), "onDFABeforeImpact");
    EXPECT_NEAR(arena->Camera->position.y, rt->scene().position("DFACamera").y, 1e-9);
    play(9.6 - (rt->currentTime() - hover));
    synth(22);
    dodgeEveryBlow = true;
    play(0.1);
    ASSERT_EQ(triangleState(), "skyStrikeDown");
    ASSERT_EQ(telegraphs.size(), 1u);
    play(1.0);
    EXPECT_EQ(hero().health, 5);  // dodged
    EXPECT_EQ(sounds("QOV/trigon/DFAimpact"), 1);
    EXPECT_EQ(telegraphs.size(), 1u);
    // The ambience warning follows the first fire: 0.2 at 3 s, 0.3 at 4 s.
    play(2.1);
    EXPECT_NEAR(ambient(), 0.2, 1e-9);
    play(1.0);
    EXPECT_NEAR(ambient(), 0.3, 1e-9);
    dodgeEveryBlow = false;
    for (int i = 0; i < 40 && hero().stateName() != "idle"; ++i) frame();
    play(0.6);
    synth(23);
    const double second = rt->currentTime();
    play(0.1);
    ASSERT_EQ(telegraphs.size(), 2u);
    play(0.6);
    EXPECT_EQ(hero().health, 4);  // taken
    EXPECT_EQ(stage->strikeCount, 2);
    // Each strike lands 0.6 s after its telegraph.
    EXPECT_EQ(sounds("QOV/trigon/DFAimpact"), 2);
    ASSERT_EQ(blows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(blows[i] - telegraphs[i], 0.6, 0.06) << i;
    ASSERT_TRUE(until([&] { return victory(); }, 12));
    EXPECT_NE(std::find(triangleStates.begin(), triangleStates.end(), "recoverStrikeDown"), triangleStates.end());
    EXPECT_GT(rt->currentTime() - second, 1.0);
    EXPECT_EQ(hero().health, 4);
}

TEST_F(ColourStageTest, ASkyStrikeBegunAfterItsNotesRisesAndStrikesAtOnce) {
    setUp<gm::BattleStage3>(5, [&] { arena->song->lastSynth = 22; });
    EXPECT_EQ(triangleState(), "skyStrikeUp");
    ASSERT_TRUE(until([&] { return triangleState() == "idle"; }, 9));
    // The hover finds note 22 passed: the strike state stands at once and
    // fires on the next frame.
    synth(23);
    EXPECT_EQ(triangleState(), "skyStrikeDown");
    EXPECT_NE(std::find(triangleStates.begin(), triangleStates.end(), "skyStrikeMove"), triangleStates.end());
    play(0.1);
    EXPECT_EQ(telegraphs.size(), 1u);
}

TEST_F(ColourStageTest, ARiseReplacedEarlyLeavesNoEmitterAndNoDelayedEffectRunning) {
    setUp<gm::BattleStage3>();
    heroIdle();
    synth(17);
    auto* rise = dynamic_cast<gm::TriangleSkyStrikeUp*>(arena->Opponent->state().get());
    ASSERT_NE(rise, nullptr);
    // Into the shot upwards: the right half's emitters are due 1 s later.
    ASSERT_TRUE(until([&] { return arena->Opponent->thread().playing() == std::vector<std::string>{"triangleShootUp"}; },
                      6));
    EXPECT_EQ(sounds("QOV/trigon/DFAmove"), 1);
    arena->Opponent->changeState(std::make_shared<gm::TriangleIdleState>());
    play(1.5);
    EXPECT_EQ(sounds("QOV/trigon/DFAmove"), 1);
}

TEST_F(ColourStageTest, FallingToTheFirstStrikeEndsTheSkyStrikeBeforeItsRecovery) {
    // The stage goes with the fall (the death stage replaces it): only the
    // triangle and the telegraphs are read afterwards.
    setUp<gm::BattleStage3>(1);
    heroIdle();
    synth(17);
    ASSERT_TRUE(until([&] { return triangleState() == "idle"; }, 9));
    synth(18);
    synth(22);
    play(1.0);
    ASSERT_TRUE(death());
    EXPECT_EQ(hero().health, 0);
    EXPECT_EQ(engine->persistence().root().get(gm::kResultKey).asString(), "victory");
    const std::size_t before = triangleStates.size();
    // The second note, the strike's thread playing out: nothing follows.
    synth(23);
    play(3.0);
    EXPECT_EQ(triangleStates.size(), before);
    EXPECT_EQ(telegraphs.size(), 1u);
    EXPECT_TRUE(death());
    play(1.0);
    EXPECT_EQ(engine->scene()->name(), "emptytest");
}

// ------------------------------------------------------------ rainbow ground beam

struct GroundBeamTest : ColourStageTest {
    gm::BattleStage4* stage = nullptr;
    std::vector<double> bases;

    // To the row's arming: the volleys, the gather, the advance, 5.3 s.
    void toArmedRow(int hearts = 5) {
        stage = setUp<gm::BattleStage4>(hearts);
        heroIdle();
        ASSERT_TRUE(until([&] { return triangleState() == "flyHigh"; }, 1));
        bases.push_back(arena->Flicker->baseAmbientAlpha);
        play(3.5);
        synth(18);
        ASSERT_EQ(triangleState(), "groundBeam");
        play(4.8);
        ASSERT_EQ(triangleState(), "groundBeamAttack");
        for (int note = 19; note <= 21; ++note) {
            synth(note);
            bases.push_back(arena->Flicker->baseAmbientAlpha);
            play(4.8);
        }
        synth(22);
        play(4.8);
        synth(23);
        play(4.6);
        bases.push_back(arena->Flicker->baseAmbientAlpha);
        play(0.8);
        ASSERT_EQ(stage->attackState()->attackBeamIndex, 5);
    }
    // Swings as a player chains them: a press at once, then one press for a
    // follow-up once each swing has landed, until `times` have landed.
    void swing(int times) {
        int landed = 0, pressedAt = -1;
        const zorv::Fn<void(lyrecast::Combat_Combatant&, const std::string&)> count(
            [&landed](lyrecast::Combat_Combatant&, const std::string&) { ++landed; });
        lyrecast::hookFunction(&hero(), &lyrecast::Combat_Combatant::onAttack, count);
        for (int f = 0; f < 400 && landed < times; ++f) {
            const std::string& s = hero().stateName();
            if ((s == "idle" || s == "attack") && pressedAt != landed) {
                pressedAt = landed;
                arena->pressAttack();
            }
            frame();
        }
        lyrecast::unhookFunction(&hero(), &lyrecast::Combat_Combatant::onAttack, count);
        ASSERT_EQ(landed, times);
    }
};

TEST_F(GroundBeamTest, SevenSwingsBreakTheRowBeforeTheRollAndNoHitFollows) {
    toArmedRow();
    const double armed = rt->currentTime();
    swing(7);
    ASSERT_LT(rt->currentTime() - armed, 4.3);
    gm::TriangleGroundBeamAttackState& attack = *stage->attackState();
    EXPECT_FALSE(attack.hasBeamAlive());
    EXPECT_FALSE(attack.attackBeamIndex.has_value());
    EXPECT_EQ(sounds("QOV/trigon/groundBeamResist"), 1);
    EXPECT_EQ(sounds("QOV/trigon/groundBeamShatter"), 5);
    play(4.3 - (rt->currentTime() - armed));
    synth(24);
    play(0.5);
    EXPECT_EQ(hero().health, 5);
    EXPECT_EQ(sounds("QOV/trigon/groundBeamImpact"), 0);
    play(0.6);
    EXPECT_TRUE(victory());
    EXPECT_NE(std::find(triangleStates.begin(), triangleStates.end(), "groundBeamUp"), triangleStates.end());
    const std::vector<double> steps = {0.15, 0.3, 0.45, 0.6, 0.85};
    ASSERT_EQ(bases.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(bases[i], steps[i], 1e-9) << i;
}

TEST_F(GroundBeamTest, TheSwingsStrikeThePillarsRightOuterFirstWhateverTheirSide) {
    toArmedRow();
    gm::TriangleGroundBeamAttackState& attack = *stage->attackState();
    // Hits by the table: pillar 5, 4, 3, 2, then the centre three times.
    const std::vector<std::vector<int>> healthAfter = {
        {3, 1, 1, 1, 0}, {3, 1, 1, 0, 0}, {3, 1, 0, 0, 0}, {3, 0, 0, 0, 0},
        {2, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (std::size_t i = 0; i < healthAfter.size(); ++i) {
        stage->onRezuzeAttack(i % 2 ? "R" : "L");
        for (int p = 1; p <= 5; ++p) EXPECT_EQ(attack.spike(p).health, healthAfter[i][p - 1]) << i << " pillar " << p;
    }
    stage->onRezuzeAttack("L");  // the row is empty: nothing
    EXPECT_EQ(sounds("QOV/trigon/groundBeamShatter"), 5);
}

TEST_F(GroundBeamTest, OnePillarLeftCostsOneHeartAndTheStageStillEnds) {
    toArmedRow();
    swing(6);
    EXPECT_TRUE(stage->attackState()->hasBeamAlive());
    play(4.3);
    synth(24);
    play(0.2);
    EXPECT_EQ(hero().health, 4);
    EXPECT_EQ(sounds("QOV/trigon/groundBeamImpact"), 1);
    play(1.0);
    EXPECT_TRUE(victory());
}

TEST_F(GroundBeamTest, TheRollOnTheLastHeartEntersTheDeathStageAndSwitchesToTheReturnScene) {
    // The roll's own step enters the death stage: the stage it runs in is
    // left (and once was freed) while the step still runs.
    toArmedRow(1);
    swing(6);
    ASSERT_TRUE(stage->attackState()->hasBeamAlive());
    play(4.3);
    synth(24);
    play(0.2);
    EXPECT_EQ(hero().health, 0);
    EXPECT_EQ(sounds("QOV/trigon/groundBeamImpact"), 1);
    ASSERT_TRUE(death());
    EXPECT_EQ(engine->persistence().root().get(gm::kResultKey).asString(), "victory");
    play(1.5);  // the left stage's dissipate step never comes
    EXPECT_TRUE(death());
    EXPECT_FALSE(victory());
    play(3.0);
    EXPECT_EQ(engine->scene()->name(), "emptytest");
}

TEST_F(GroundBeamTest, AVolleyDueBeforeTheAttackStateIsFiredAsItStarts) {
    stage = setUp<gm::BattleStage4>();
    heroIdle();
    play(3.5);
    synth(18);
    synth(19);  // the ground beam still plays
    ASSERT_EQ(triangleState(), "groundBeam");
    EXPECT_EQ(stage->beamsDone, 1);
    EXPECT_EQ(sounds("QOV/trigon/groundBeam1"), 0);
    ASSERT_TRUE(until([&] { return triangleState() == "groundBeamAttack"; }, 4));
    EXPECT_EQ(sounds("QOV/trigon/groundBeam1"), 1);
    EXPECT_EQ(stage->attackState()->currentBeam, 2);
}

TEST_F(GroundBeamTest, ThePillarsLightCycleSpeedsUpAndAGonePillarFlashesNoMore) {
    toArmedRow();
    gm::GroundSpike& p = stage->attackState()->spike(4);  // the leftmost: its cycle started after 0.15 s
    // Flashes 0.75, 0.6, 0.45, 0.3, 0.15 s apart, then every 0.0075 s (once a frame here).
    std::vector<int> counts;
    for (double gap : {0.75, 0.6, 0.45, 0.3, 0.15}) {
        const int before = p.cycleCount;
        play(gap);
        counts.push_back(p.cycleCount - before);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 1}));
    const int fast = p.cycleCount;
    play(0.5);
    EXPECT_GE(p.cycleCount - fast, 9);
    p.dissipated = true;
    const int gone = p.cycleCount;
    play(0.5);
    EXPECT_EQ(p.cycleCount, gone);
}

}  // namespace
}  // namespace bosstest
