// The boss arena end to end over the fixture boss scene: the set-up, the
// intro's steps, the blows of a test stage against the hero, her fall and the
// victory after the last stage.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/combat/BattleHud.h"
#include "game/combat/Combat_RezuzeStates.h"
#include "game/runtime/Fades.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

namespace gm = lyrecast::goldmaster;

const zorv::Colour kTint(255, 80, 160, 255);

// A stage with the common rules, whose steps the test asks for.
class TestStage : public gm::Stage {
public:
    // The constructor makes the manager itself, so a test can reach it through manager() and arm
    // steps as soon as the arena has built the stage.
    explicit TestStage(gm::Arena& a) : Stage(a) {
        makeManager();
        RezuzeCanAttack(*this, arena);
        RezuzeCanDefend(*this, arena);
        TriangleCanHitRezuze(*this, arena);
        TriangleOnBeat(*this, arena);
    }
    void start() override { ++starts; }
    // Any step name is recorded, but "next" alone moves the arena on. A test that arms "late"
    // therefore sees whether the step ran without the stage changing under it.
    void doAction(const std::string& action) override {
        steps.push_back(action);
        if (action == "next") arena.setNextState();
    }
    int starts = 0;
    std::vector<std::string> steps;
};

// Each test calls setUp() itself, so it can choose the hearts, the tint and whether the intro
// comes first. From there run() and frame() pass time, beat() injects a music beat, and
// stageKind() and result() read what the arena made of it.
struct BattleTest : BossScene {
    // Both belong to the scene (the runtime keeps the arena, the arena its
    // stage): plain pointers, not used after a scene switch.
    gm::Arena* arena = nullptr;
    // Null until the arena runs the maker given in setUp(). With the intro first, a test should
    // not touch it before stageKind() says "test".
    TestStage* stage = nullptr;  // the test order's one stage
    // Holds the test stage past its end (as a routine of it would), until the
    // scene ends.
    std::shared_ptr<TestStage> keepStage;

    void setUp(int hearts = 5, std::optional<zorv::Colour> colour = kTint, bool introFirst = false) {
        load(hearts);
        arena = gm::GoldMasterBattle_start(*rt, colour).get();
        // Both endings lead to the small empty scene, so a test can tell that the switch happened
        // by the scene's name, whichever ending it was.
        arena->victoryScene = "emptytest";
        arena->defeatScene = "emptytest";
        std::vector<gm::StageMaker> order;
        if (introFirst) order.push_back([](gm::Arena& a) { return std::make_shared<gm::IntroStage>(a); });
        // The maker runs inside the arena, not here, so it hands the new stage out through the
        // fixture: a plain pointer for comparing and a shared one that keeps it alive after the
        // arena drops it.
        order.push_back([this](gm::Arena& a) {
            auto made = std::make_shared<TestStage>(a);
            stage = made.get();
            keepStage = made;
            return made;
        });
        // The order has to be in place before start(), which enters the first stage of it.
        arena->stateOrder = order;
        arena->start();
    }
    // A key that was never written reads as an empty string, which matches neither "defeated" nor
    // "victory".
    std::string result() {
        zorv::Value v = engine->persistence().root().get(gm::kResultKey);
        return v.isNil() ? "" : v.asString();
    }
    lyrecast::Combat_Combatant& hero() { return *arena->Rezuze; }
    // The hero out of her intro, standing.
    void heroIdle() {
        // Gives up after 200 frames, 10 s at 0.05 s a frame, so a hero stuck in her intro fails
        // the check below instead of hanging the test.
        for (int i = 0; i < 200 && hero().stateName() != "idle"; ++i) engine->frame();
        ASSERT_EQ(hero().stateName(), "idle");
    }
    std::string stageKind() {
        // This check has to come first: with no state and no test stage yet, both pointers are
        // null and the comparison below would answer "test".
        if (!arena->state) return "none";
        if (arena->state.get() == stage) return "test";
        if (dynamic_cast<gm::RezuzeDeathStage*>(arena->state.get())) return "death";
        if (dynamic_cast<gm::VictoryStage*>(arena->state.get())) return "victory";
        if (dynamic_cast<gm::IntroStage*>(arena->state.get())) return "intro";
        return "other";
    }
};

TEST_F(BattleTest, SetUpStartsTheFightTintsTheTriangleFamilyAndWritesTheResult) {
    setUp();
    EXPECT_EQ(audio().getParameter("triangleState"), 2);
    EXPECT_EQ(audio().getParameter("attackPattern"), 3);
    EXPECT_TRUE(engine->isSpritePreloaded("lightning"));
    EXPECT_TRUE(audio().isBankLoaded("QOV/trigon"));
    EXPECT_EQ(audio().getMusicVolume(), 1);
    // "defeated" is written at the very start. The tests below see it become "victory" when the
    // hero falls, and stay "defeated" when the last stage is passed.
    EXPECT_EQ(result(), "defeated");
    EXPECT_EQ(stageKind(), "test");
    EXPECT_EQ(hero().stateName(), "intro");
    EXPECT_EQ(arena->Opponent->stateName(), "idle");
    for (const std::string& name : gm::Arena::triangleFamily()) EXPECT_EQ(entity(name).getColour(), kTint) << name;
    // Pins the size of the list, since the loop above would also pass over a shortened or empty
    // one.
    EXPECT_EQ(gm::Arena::triangleFamily().size(), 46u);
    EXPECT_EQ(entity("triangleEyeGlint").getColour(), kTint);       // a child
    EXPECT_EQ(entity("triangleEyeGlintSpark").getColour(), kTint);  // and its child
    // The bystander is outside the family and keeps its own colour, which shows that the tint is
    // not laid over the whole scene.
    EXPECT_EQ(entity("Bystander").getColour(), zorv::Colour(1, 2, 3, 255));
    // The opponent's original colour is tinted as well as the current one, so a return to the
    // original colour keeps the tint.
    EXPECT_EQ(arena->Opponent->getOrgColour(), kTint);
    EXPECT_FALSE(arena->triangleColour.has_value());
}

TEST_F(BattleTest, WithoutAColourNothingIsTinted) {
    setUp(5, std::nullopt);
    EXPECT_EQ(entity("triangleGrid3").getColour(), zorv::Colour(200, 180, 90, 255));
    EXPECT_EQ(arena->Opponent->getOrgColour(), zorv::Colour(200, 180, 90, 255));
}

TEST_F(BattleTest, EnteredDirectlyTheTriangleCueBeginsTheFrameAfterTheCombatCue) {
    setUp();
    // Read before any frame has passed; a single frame later the cue has already changed.
    EXPECT_EQ(audio().currentCue(), "TheGoldMasterCombat");
    engine->frame();
    EXPECT_EQ(audio().currentCue(), "triangle");
}

TEST_F(BattleTest, BothMusicRoadsPaceTheFightAlike) {
    // The two cues share the song map's layout, so the first synth note falls
    // after the intro's 20.1 s on either road.
    load();
    for (const char* cue : {"triangle", "TheGoldMasterCombat"}) {
        SCOPED_TRACE(cue);
        const zorv::MusicCue& c = audio().cues().at(cue);
        EXPECT_EQ(c.beatsPerBar, 4);
        // The map's last synth note is in bar 92 and its gap in bar 93, so a cue of 94 bars covers
        // both.
        EXPECT_GE(c.bars, 94);
        EXPECT_FALSE(c.loop);
        // The first synth note is on beat 3 of bar 10: nine whole bars of four beats and two beats
        // more, 38 beats. To land between 20.1 s and 24 s, a beat must last between about 0.53 s
        // and 0.63 s.
        const double synthOne = (9 * 4 + 2) * c.beatLength();
        EXPECT_GT(synthOne, 20.1);
        EXPECT_LT(synthOne, 24);
    }
    EXPECT_EQ(audio().cues().at("triangle").tempo, audio().cues().at("TheGoldMasterCombat").tempo);
}

TEST_F(BattleTest, EnteredFromASceneThatPlaysTheTriangleCueTheCombatCueTakesOver) {
    load();
    // The cue must already play when the arena starts, which setUp() leaves no room for, so this
    // test builds the arena by hand.
    audio().beginMusicCue("triangle");
    arena = gm::GoldMasterBattle_start(*rt, kTint).get();
    arena->stateOrder = {[](gm::Arena& a) { return std::make_shared<TestStage>(a); }};
    arena->start();
    run(0.5);
    EXPECT_EQ(audio().currentCue(), "TheGoldMasterCombat");
}

TEST_F(BattleTest, TheIntroRunsItsStepsOnSecondsAndHandsOnToTheNextStage) {
    setUp(5, kTint, true);
    ASSERT_EQ(stageKind(), "intro");
    gm::ActionManager& m = *arena->state->manager();
    EXPECT_EQ(arena->Opponent->stateName(), "intro");
    // nextAction names the step that is armed, not the one that last ran, so it moves on as soon
    // as a step is done: beatGlow, moveUp, ripple, nextStage.
    EXPECT_EQ(m.nextAction, "beatGlow");
    // Frames of 0.05 s: each step lands on the first frame after its time.
    run(2.3);
    EXPECT_FALSE(arena->Opponent->beatGlow().active);
    run(0.2);  // 2.5 s: the glow is on (2.386 s)
    EXPECT_TRUE(arena->Opponent->beatGlow().active);
    EXPECT_EQ(m.nextAction, "moveUp");
    run(0.3);  // 2.8 s: the rise (2.6 s)
    EXPECT_EQ(m.nextAction, "ripple");
    EXPECT_EQ(arena->Opponent->thread().playing(), (std::vector<std::string>{"triangleIntro"}));
    ASSERT_NE(scene().cutscenes().thread("IntroStage"), nullptr);
    run(9.0);  // 11.8 s: the ripple not yet (11.9 s)
    EXPECT_EQ(m.nextAction, "ripple");
    // Now at 12.2 s, past the ripple's 11.9 s.
    run(0.4);
    EXPECT_EQ(m.nextAction, "nextStage");
    run(7.8);  // 20.0 s
    EXPECT_EQ(stageKind(), "intro");
    // 20.5 s in all, past the 20.1 s at which the intro hands over.
    run(0.5);
    EXPECT_EQ(stageKind(), "test");
}

TEST_F(BattleTest, OneHeartShowsTheHealHintDuringTheIntroOnly) {
    setUp(1, kTint, true);
    EXPECT_EQ(arena->DefendIcon->last(), "indicateHeal");
    // Just beyond the intro's 20.1 s, so the hint is taken back as the test stage begins.
    run(20.3);
    EXPECT_EQ(stageKind(), "test");
    EXPECT_EQ(arena->DefendIcon->last(), "unindicateHeal");
}

TEST_F(BattleTest, PressesDuringTheHerosIntroAreIgnored) {
    setUp();
    arena->pressAttack();
    arena->pressDefend();
    EXPECT_EQ(hero().stateName(), "intro");
}

struct Blow {
    const char* name;
    const char* heroState;  // "idle", "defend", "dodge" or "blinking"
    const char* direction;
    // What attack() answers: true for a blow that lands, false for one the shield stops, and empty
    // for one that misses a dodging hero.
    std::optional<bool> result;
    // Counted from five hearts and a single blow; the blinking rows are adjusted in the loop,
    // because a first blow comes before theirs.
    int heartsAfter;
    const char* heroAfter;
    const char* stageAfter;
};

TEST_F(BattleTest, TheTrianglesBlowsMeetTheHeroByHerState) {
    // The shield stops side blows but not top or mega blows, a dodge escapes them, and a mega blow
    // takes all five hearts at once, even while she blinks.
    const std::vector<Blow> blows = {
        {"side blow on idle", "idle", "L", true, 4, "recover", "test"},
        {"top blow on idle", "idle", "T", true, 4, "recover", "test"},
        {"side blow on shield", "defend", "R", false, 5, "defend", "test"},
        {"top blow on shield", "defend", "T", true, 4, "recover", "test"},
        {"top blow on dodge", "dodge", "T", std::nullopt, 5, "dodge", "test"},
        {"side blow on dodge", "dodge", "L", std::nullopt, 5, "dodge", "test"},
        {"top blow on blinking", "blinking", "T", true, 4, "recover", "test"},
        {"mega on idle", "idle", "Mega", true, 0, "recover", "death"},
        {"mega on shield", "defend", "Mega", true, 0, "recover", "death"},
        {"mega on dodge", "dodge", "Mega", std::nullopt, 5, "dodge", "test"},
        {"mega on blinking", "blinking", "Mega", true, 0, "recover", "death"},
    };
    for (const Blow& b : blows) {
        SCOPED_TRACE(b.name);
        arena = nullptr;
        stage = nullptr;
        // The kept stage is let go before the engine, because it still refers to the arena that
        // lives in the engine's scene. Each row then starts with a new engine and registry, so no
        // hearts, states or results carry over.
        keepStage.reset();
        engine.reset();
        registry = lyrecast::GameRegistry();
        setUp(5);
        heroIdle();
        const std::string state = b.heroState;
        if (state == "defend") arena->pressDefend();
        if (state == "dodge") {
            // The defend press gives a dodge only once the icon has turned to it, which takes some
            // frames, so the loop waits for canDodge() before pressing.
            arena->DefendIcon->dodge();
            for (int i = 0; i < 100 && !arena->canDodge(); ++i) engine->frame();
            ASSERT_TRUE(arena->canDodge());
            arena->pressDefend();
        }
        int expectHearts = b.heartsAfter;
        if (state == "blinking") {
            arena->attack("L");  // the first blow: she blinks, one heart down
            ASSERT_TRUE(hero().invincible);
            // The first blow leaves four hearts. A top blow on the blinking hero still answers
            // true but costs no further heart, so 4 stays 4, while the mega blow brings her to 0.
            expectHearts = b.heartsAfter == 0 ? 0 : 4;
        }
        // Makes sure she really is in the row's state before the blow, or the row would test
        // another rule than its name says.
        ASSERT_EQ(hero().stateName(), state == "blinking" ? "recover" : state);
        const std::optional<bool> got = arena->attack(b.direction);
        EXPECT_EQ(got, b.result);
        EXPECT_EQ(hero().health, expectHearts);
        // The heart display has to agree with the hero's own count after the blow.
        EXPECT_EQ(arena->rezuzeHealth->getHealth(), expectHearts);
        EXPECT_EQ(hero().stateName(), b.heroAfter);
        EXPECT_EQ(stageKind(), b.stageAfter);
        EXPECT_EQ(result(), std::string(b.stageAfter) == "death" ? "victory" : "defeated");
    }
}

TEST_F(BattleTest, ABlockedBlowReturnsTheShieldAndTheHeroToIdle) {
    setUp();
    heroIdle();
    arena->pressDefend();
    arena->attack("L");
    EXPECT_EQ(arena->DefendIcon->last(), "clickUp");
    run(3);
    EXPECT_EQ(hero().stateName(), "idle");
}

TEST_F(BattleTest, AHitCostsAHeartWithAFlashAShakeAndThePunchIn) {
    setUp();
    heroIdle();
    arena->attack("L");
    EXPECT_EQ(hero().stateName(), "recover");
    EXPECT_EQ(arena->Camera->zoomValue, 8);
    EXPECT_EQ(arena->Camera->camera().increasedShakeIntensity(), 20);
    run(0.1);
    EXPECT_EQ(entity("FlickerOverlay").getAlpha(), 1);
}

TEST_F(BattleTest, TheFallEntersTheDeathStageOnceAndSwitchesFourSecondsLater) {
    setUp(1);
    heroIdle();
    // Two steps are armed before the fall, one due after half a second and one on a synth note.
    // Both come due while the death stage runs, so a manager left running would add to steps or
    // move the arena on.
    stage->manager()->setNextAction("late", 0.5);
    stage->manager()->setNextAction("next", std::string("onNextSynth"));
    arena->attack("L");
    ASSERT_EQ(stageKind(), "death");
    // The address is kept so that the later check tells this very stage from a second death stage,
    // which stageKind() could not.
    const gm::Stage* death = arena->state.get();
    EXPECT_EQ(result(), "victory");
    EXPECT_EQ(engine->screenshotsTaken(), 1);
    EXPECT_EQ(scene().cutscenes().thread("DeathFade")->playing(), (std::vector<std::string>{"fadeInDeathOverlay"}));
    // No stage after it: the stopped stage's steps, a later stage order, a
    // second fall do nothing.
    beat(10, 3);
    arena->setNextState();
    arena->attack("Mega");
    // Stops short of the four seconds; the 0.3 s further down carries the scene past them.
    run(3.8);
    EXPECT_EQ(arena->state.get(), death);
    EXPECT_EQ(stage->steps, std::vector<std::string>{});
    EXPECT_EQ(result(), "victory");
    EXPECT_EQ(engine->screenshotsTaken(), 1);
    EXPECT_EQ(scene().name(), "fixtureboss");
    // Released before the scene switch, since the stage must not outlive the arena it refers to.
    keepStage.reset();
    run(0.3);
    EXPECT_EQ(engine->scene()->name(), "emptytest");
    // The fall leaves no transition colour behind, unlike the victory, which stores "White".
    EXPECT_EQ(engine->persistence().common().get(lyrecast::kTransitionColourKey).isNil(), true);
}

TEST_F(BattleTest, AStageStoppedByTheFallArmsNothingMore) {
    setUp(1);
    heroIdle();
    arena->attack("L");
    ASSERT_EQ(stageKind(), "death");
    // A triangle state's next-state routine of the old stage asks its manager.
    stage->manager()->setNextAction("reappear", std::string("onSynthIndex"), 0);
    // A delay of zero would come due almost at once, so half a second is ample to show that a
    // stopped manager does not take it.
    stage->manager()->setNextAction("nextState", 0.0);
    run(0.5);
    EXPECT_TRUE(stage->steps.empty());
    EXPECT_EQ(stageKind(), "death");
}

TEST_F(BattleTest, AfterTheLastStageTheVictoryFadesToWhite) {
    setUp();
    heroIdle();
    // The test order has one stage, so when the synth note of bar 10 runs "next", the arena finds
    // nothing after it and enters the victory stage.
    stage->manager()->setNextAction("next", std::string("onNextSynth"));
    beat(10, 3);
    ASSERT_EQ(stageKind(), "victory");
    EXPECT_EQ(result(), "defeated");
    EXPECT_EQ(arena->Opponent->stateName(), "heartBeat");
    EXPECT_FALSE(entity("lightColumn1").isFollowing());
    EXPECT_EQ(scene().cutscenes().thread("VictoryStage")->playing(), (std::vector<std::string>{"victory"}));
    EXPECT_TRUE(arena->Opponent->beatGlow().active);
    // The scene still stands after 5.5 s; the switch comes within the 5 s that follow.
    run(5.5);
    EXPECT_EQ(scene().name(), "fixtureboss");
    keepStage.reset();
    run(5);
    EXPECT_EQ(engine->scene()->name(), "emptytest");
    EXPECT_EQ(engine->persistence().common().get(lyrecast::kTransitionColourKey).asString(), "White");
}

}  // namespace
}  // namespace bosstest
