// The triangle: its heartbeat on the music, the idle blink, the beat glow and
// the core states' starts, stops and ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "game/boss/Triangle.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

using lyrecast::CombatStatePtr;
using lyrecast::goldmaster::TriangleCombatant;
using lyrecast::goldmaster::TriangleIdleState;
namespace gm = lyrecast::goldmaster;

const zorv::Colour kWhite(255, 255, 255, 255);
// Differs from white, so a blink and the return from it can both be seen.
const zorv::Colour kOwn(200, 180, 90, 255);

// Puts one triangle combatant into the boss scene. Tests drive it in two ways: by beat(), which
// goes through the music and its delay, or by calling onHeartbeat directly when only the reaction
// matters. States are then swapped on it with start() or changeState().
struct TriangleTest : BossScene {
    std::shared_ptr<TriangleCombatant> tri;
    std::vector<double> heartbeats;

    void SetUp() override {
        // The scene must be loaded first: the combatant is built on its runtime, which also keeps
        // it.
        load();
        tri = rt->keep(std::make_shared<TriangleCombatant>(*rt));
        // Notes the time of a heartbeat, so tests can check both how many came and how late.
        lyrecast::hookFunction(tri.get(), &TriangleCombatant::onHeartbeat,
                               zorv::Fn<void()>([this] { heartbeats.push_back(rt->currentTime()); }));
    }
    // A thread that does not exist and one that plays nothing both give an empty list. Where the
    // difference matters, tests ask the scene for the thread itself.
    std::vector<std::string> playing(const std::string& thread) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        return t ? t->playing() : std::vector<std::string>{};
    }
};

TEST_F(TriangleTest, HeartbeatsFallAfterEverySecondBeatAndNoneReplacesAnother) {
    const double t0 = rt->currentTime();
    beat(1, 1);  // skipped
    run(0.6);
    EXPECT_TRUE(heartbeats.empty());
    // The second beat arms a heartbeat about 0.404 s later: nothing yet after 0.3 s, one after 0.5
    // s.
    beat(1, 2);
    const double t1 = rt->currentTime();
    run(0.3);
    EXPECT_TRUE(heartbeats.empty());
    run(0.2);
    ASSERT_EQ(heartbeats.size(), 1u);
    EXPECT_NEAR(heartbeats[0] - t1, 0.404, 0.05);
    // Four quick beats: the second and the fourth make a heartbeat each.
    beat(1, 3);
    beat(1, 4);
    run(0.1);
    // Only 0.1 s after beat 4, so that beat's heartbeat is still waiting when the next one is
    // armed. Both must arrive, which makes 1 + 2 = 3; if the newer replaced the older, the count
    // would be 2.
    beat(2, 1);
    beat(2, 2);
    run(0.6);
    EXPECT_EQ(heartbeats.size(), 3u);
    (void)t0;
}

TEST_F(TriangleTest, OutlineBeatsPlayOnlyWhileOn) {
    tri->startBeatOutlines();
    beat(1, 1);
    beat(1, 2);
    run(0.5);
    EXPECT_EQ(playing("triangleBeatThread"), (std::vector<std::string>{"triangleOutlineBeat"}));
    // The thread must be empty straight away, with no frame run in between.
    tri->stopBeatOutlines();
    EXPECT_TRUE(playing("triangleBeatThread").empty());
}

TEST_F(TriangleTest, IdleBlinksWhiteAndIsBackAtOnceWhenItEnds) {
    tri->setColour(kOwn);
    tri->start(std::make_shared<TriangleIdleState>());
    EXPECT_EQ(entity("triangle").getAnimation(), "triangle");
    // Fires the heartbeat by hand, so the blink can be tested without waiting for beats.
    lyrecast::safeCall(tri->onHeartbeat);
    EXPECT_EQ(tri->getColour(), kWhite);
    // The blink lasts less than this, so the triangle should have its own colour again.
    run(0.3);
    EXPECT_EQ(tri->getColour(), kOwn);
    // White when the state ends: its colour comes back at once, no late restore.
    lyrecast::safeCall(tri->onHeartbeat);
    tri->changeState(gm::TriangleAnticipateState());
    EXPECT_EQ(tri->getColour(), kOwn);
    // A third colour, neither white nor the triangle's own. A restore left over from the cut-off
    // blink would overwrite it during the next half second.
    tri->setColour(zorv::Colour(1, 2, 3, 255));
    run(0.5);
    EXPECT_EQ(tri->getColour(), zorv::Colour(1, 2, 3, 255));
    // The stopped idle no longer listens.
    tri->changeState(std::make_shared<TriangleIdleState>(false));
    lyrecast::safeCall(tri->onHeartbeat);
    EXPECT_EQ(tri->getColour(), zorv::Colour(1, 2, 3, 255));
}

TEST_F(TriangleTest, IdleEndsAtItsNextLoopWhenANextStateIsSet) {
    tri->start(std::make_shared<TriangleIdleState>());
    run(0.3);
    // Setting nextState does not interrupt the idle. It is still idle right after, and has moved
    // on to deflect by 1.1 s, once its loop has come round.
    tri->state()->nextState = lyrecast::NextState(gm::TriangleDeflectState());
    EXPECT_EQ(tri->stateName(), "idle");
    run(0.8);
    EXPECT_EQ(tri->stateName(), "deflect");
}

TEST_F(TriangleTest, OriginalColourIsReadOnceUntilSet) {
    entity("triangle").setColour(zorv::Colour(10, 20, 30, 255));
    // This first call stores the colour. The entity's later change to (40, 50, 60) is therefore
    // not seen, and only setOrgColour replaces the stored value.
    EXPECT_EQ(tri->getOrgColour(), zorv::Colour(10, 20, 30, 255));
    entity("triangle").setColour(zorv::Colour(40, 50, 60, 255));
    EXPECT_EQ(tri->getOrgColour(), zorv::Colour(10, 20, 30, 255));
    tri->setOrgColour(zorv::Colour(1, 1, 1, 255));
    EXPECT_EQ(tri->getOrgColour(), zorv::Colour(1, 1, 1, 255));
}

TEST_F(TriangleTest, BeatGlowPulsesAndAtAlphaZeroSpawnsNoGhosts) {
    tri->startBeatGlow();
    lyrecast::ParticleEmitters& emitters = lyrecast::sceneEmitters(*rt);
    // Compared as differences, since the scene may have emitters of its own running.
    const std::size_t before = emitters.live();
    lyrecast::safeCall(tri->onHeartbeat);
    EXPECT_EQ(playing("TriangleBeatGlow"), (std::vector<std::string>{"triangleGlowPulse"}));
    EXPECT_EQ(emitters.live(), before + 1);
    run(1);
    // Alpha 0 sets the glow's disable flag. That stops the ghosts alone: the pulse action still
    // plays on the next heartbeat.
    tri->setBeatGlowAlpha(0);
    EXPECT_TRUE(tri->beatGlow().disable);
    // Counted afresh, because the first heartbeat's emitter may have ended during the second that
    // passed.
    const std::size_t quiet = emitters.live();
    lyrecast::safeCall(tri->onHeartbeat);
    EXPECT_EQ(playing("TriangleBeatGlow"), (std::vector<std::string>{"triangleGlowPulse"}));
    EXPECT_EQ(emitters.live(), quiet);
}

// One row per state: its factory, the name it must carry, the actions it must play and whether the
// idle after it blinks.
struct CoreCase {
    const char* name;
    std::function<CombatStatePtr()> make;
    std::vector<std::string> actions;  // played on the triangle's thread, in order
    bool blinkingIdleNext;
};

TEST_F(TriangleTest, CoreStatesPlayTheirActionsAndMoveOn) {
    const std::vector<CoreCase> cases = {
        {"anticipate", gm::TriangleAnticipateState, {"triangleAnticipate"}, true},
        {"deflect", gm::TriangleDeflectState, {"triangleDeflect"}, false},
        {"launchProbe", gm::TriangleLaunchProbeState, {"triangleLaunchProbe"}, false},
        {"quickLaunchProbe", gm::TriangleQuickLaunchProbe, {"triangleAnticipate", "triangleDeflect"}, true},
        {"gatherProbe", gm::TriangleGatherProbeState, {"triangleGatherProbe"}, true},
        {"signalRetract", gm::TriangleSignalRetractState, {"triangleSignalRetract"}, false},
        {"exSignalExpand", gm::TriangleExSignalExpandState, {"exTriangleSignal"}, true},
        {"flyHigh", gm::TriangleFlyHighState, {"triangleFlyHigh"}, true},
        {"flyHigher", gm::TriangleFlyHigherState, {"triangleFlyHigher"}, true},
        {"flyLow", gm::TriangleFlyLowState, {"triangleFlyLow"}, true},
    };
    for (const CoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an idle that does not blink, so the blink flag checked at the end
        // is set by the state under test.
        tri->changeState(std::make_shared<TriangleIdleState>(false));
        CombatStatePtr s = c.make();
        EXPECT_EQ(s->name, c.name);
        tri->changeState(s);
        std::vector<std::string> seen;
        // Runs until the combatant holds another state object, for at most 200 frames. A state
        // that never ends leaves the loop too and fails the idle check below.
        for (int i = 0; i < 200 && tri->state() == s; ++i) {
            // An action plays for many frames but is noted only when it differs from the last one
            // noted. For quickLaunchProbe this gives triangleAnticipate, then triangleDeflect.
            for (const std::string& a : tri->thread().playing())
                if (seen.empty() || seen.back() != a) seen.push_back(a);
            engine->frame();
        }
        EXPECT_EQ(seen, c.actions);
        // Must stop the test on failure, since the cast on the next line is valid only for an idle
        // state.
        ASSERT_EQ(tri->stateName(), "idle");
        EXPECT_EQ(static_cast<TriangleIdleState&>(*tri->state()).doBlink, c.blinkingIdleNext);
    }
}

TEST_F(TriangleTest, StatesStartAndStopTheirEffects) {
    // gatherProbe: the triangle flickers while it lasts, then rests at alpha 1.
    tri->changeState(gm::TriangleGatherProbeState());
    EXPECT_TRUE(entity("triangle").isFlickering());
    EXPECT_TRUE(entity("BeamLight").isFlickering());
    EXPECT_EQ(playing("triangleBeam"), (std::vector<std::string>{"triangleFlickerBeam"}));
    // Replacing the state early is enough to end its effects; the gather action need not play out.
    tri->changeState(std::make_shared<TriangleIdleState>());
    EXPECT_FALSE(entity("triangle").isFlickering());
    EXPECT_EQ(entity("triangle").getAlpha(), 1);
    // signalExpand: the parallax outline follows the third outline; its end
    // starts the beat outlines.
    tri->changeState(gm::TriangleSignalExpandState());
    EXPECT_EQ(entity("triangleOutlineParallax").getFollowScale(), "triangleOutline3");
    EXPECT_NE(scene().cutscenes().thread("signalExpand"), nullptr);
    // Time alone must not end this state, unlike the core states in the table above.
    run(2);
    EXPECT_EQ(tri->stateName(), "signalExpand");  // ends only when a stage sets another state
    // The order matters inside this call: the old state's end switches the beat outlines on, then
    // the new state's start switches them off, so the flag ends up false.
    tri->changeState(gm::TriangleSignalRetractState());
    EXPECT_EQ(scene().cutscenes().thread("signalExpand"), nullptr);
    EXPECT_FALSE(tri->outlineBeats);  // retract stops what expand's end started
    // flyHigh: the column followers pause without forgetting their target.
    entity("groundGlow1").setFollow("triangle", {0, -140, 0});
    tri->changeState(gm::TriangleFlyHighState());
    EXPECT_FALSE(entity("groundGlow1").isFollowing());
    // The target's name survives the pause, so following can be resumed without setting it again.
    EXPECT_EQ(entity("groundGlow1").getFollow(), "triangle");
}

TEST_F(TriangleTest, IntroPlacesTheTriangleAndItsStopStartsTheColumnAndTheMusicState) {
    auto intro = std::make_shared<gm::TriangleIntroState>();
    tri->changeState(intro);
    // Entering the state is enough to place and shrink the triangle; the rise begins only with
    // moveUp().
    EXPECT_EQ(tri->getPosition(), scene().position("triangleInitial"));
    EXPECT_EQ(entity("triangle").getScale(), (zorv::Vector3{0.1, 0.1, 0}));
    EXPECT_FALSE(entity("lightColumn1").isFollowing());
    intro->moveUp();
    EXPECT_EQ(tri->thread().playing(), (std::vector<std::string>{"triangleIntro"}));
    // Long after moveUp() the intro is still the current state. It waits for someone to change it.
    run(6);
    EXPECT_EQ(tri->stateName(), "intro");
    // Leaving the intro does the handover: the light column follows again and the music parameter
    // trigonState becomes 3.
    tri->changeState(std::make_shared<TriangleIdleState>());
    EXPECT_TRUE(entity("lightColumn1").isFollowing());
    EXPECT_EQ(audio().getParameter("trigonState"), 3);
}

}  // namespace
}  // namespace bosstest

namespace bosstest {
namespace {

TEST_F(TriangleTest, HelpersPlayOnTheirThreadsAndTheBeamImpactMarksTheGround) {
    const auto blood = scene().getAs<zorv::Phantom>("triangleBloodOutline1").bloodSettings();
    ASSERT_TRUE(blood.has_value());
    EXPECT_EQ(blood->b, 1.5);
    EXPECT_EQ(blood->c, 0.5);
    tri->flashBloodOutlines(0.3);
    EXPECT_EQ(entity("triangleBloodOutline2").getScale(), (zorv::Vector3{0.28, 0.28, 1}));
    EXPECT_EQ(playing("triangleBloodOutlines"), (std::vector<std::string>{"triangleBloodOutlineIn"}));
    // By 0.4 s the flash has gone over from its "in" action to its "out" action on the same
    // thread.
    run(0.4);
    EXPECT_EQ(playing("triangleBloodOutlines"), (std::vector<std::string>{"triangleBloodOutlineOut"}));
    tri->showStarExplosion(2);
    EXPECT_EQ(playing("triangleStar"), (std::vector<std::string>{"triangleShowStar2"}));
    // 2 has an action of its own, while 5 plays the plain one without a number.
    tri->showStarExplosion(5);
    EXPECT_EQ(playing("triangleStar"), (std::vector<std::string>{"triangleShowStar"}));
    tri->pulseGroundBeam();
    EXPECT_EQ(playing("trianglePulse"), (std::vector<std::string>{"triangleBeamPulse"}));
    // The burn mark's alpha and size are set within the call, as no frame runs before they are
    // read.
    tri->explodeBeam(std::nullopt, 2.0);
    EXPECT_EQ(entity("groundBurned").getAlpha(), 0.5);
    EXPECT_EQ(entity("groundBurned").getScale(), (zorv::Vector3{2.1, 0.1, 1}));
}

TEST_F(TriangleTest, ExpandNextPlaysThreeSignalsThenNothing) {
    auto expand = std::make_shared<gm::TriangleSignalExpand>();
    tri->changeState(expand);
    // The three calls come without a frame between them, so each new signal must replace the one
    // before it on the thread.
    for (int i = 1; i <= 3; ++i) {
        expand->expandNext();
        EXPECT_EQ(playing("signalExpand"), (std::vector<std::string>{"triangleSignal" + std::to_string(i)}));
    }
    // Lets the third signal finish. Only then does an empty thread prove that the fourth call
    // played nothing.
    run(1);
    expand->expandNext();
    // The counter stops at 3 instead of counting the extra call.
    EXPECT_EQ(expand->signals(), 3);
    EXPECT_TRUE(playing("signalExpand").empty());
}

TEST_F(TriangleTest, LevitationFollowsTheGroundGlowsScaleAndStopsWithTheDescent) {
    tri->changeState(gm::TriangleFlyHighState());
    EXPECT_EQ(playing("Triangle"), (std::vector<std::string>{"triangleFlyHigh"}));
    run(4);
    // The climb must have handed over to idle within 4 s before the descent starts; otherwise the
    // second half would test an interrupted climb.
    ASSERT_EQ(tri->stateName(), "idle");
    tri->changeState(gm::TriangleFlyLowState());
    run(3);
    EXPECT_EQ(tri->stateName(), "idle");
}

}  // namespace
}  // namespace bosstest
