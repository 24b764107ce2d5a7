// The bear duel: the swing rule, the stage cycle, the stages' patterns, the
// fall and the whole fight from the fixture scene's battle marker.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "engine/InputScript.h"
#include <cstdio>
#include "game/combat/Combat_RezuzeStates.h"
#include "tests/game/combat/DuelRig.h"
#include "tests/game/combat/CarefulPlayer.h"

namespace bearbattletest {
namespace {

using namespace lyrecast;
using namespace lyrecast::bear;

// Adds to the bear rig a way to stop the stage cycle, to put the bear in a chosen state and to
// record its animations. A test about a single state calls quiet first, or the running stage would
// go on giving the bear orders.
struct BearBattle : beartest::BearRig {
    // Stops the cycle where the test wants it: the arena without a stage.
    void quiet() { arena().setState(nullptr); }
    // Returns the state under its own type, so a test can call members such as attack or
    // isVulnerable that the base pointer does not offer.
    template <class S>
    std::shared_ptr<S> bearTakes(std::shared_ptr<S> s) {
        foe().changeState(s);
        return s;
    }
    std::vector<std::string> boorAnimations;  // animations begun on "Boor", in order
    // Steps the engine frame by frame and records an animation when its name changes or its time
    // runs backwards, so a loop or a restart counts as a new beginning: three rounds of
    // "chargingL" give three entries. The list is appended to, not cleared, and since the last
    // name starts out empty, each call first records whatever is playing after its first frame.
    void watchBoor(double seconds) {
        // Adding one half before the cast rounds to the nearest frame, so a product that lands
        // just under a whole number does not lose one.
        const int frames = static_cast<int>(seconds * kFps + 0.5);
        std::string last;
        double lastTime = 0;
        for (int i = 0; i < frames; ++i) {
            engine->frame();
            const zorv::Entity& e = scene().get("Boor");
            if (e.getAnimation() != last || e.animationTime() < lastTime) boorAnimations.push_back(e.getAnimation());
            last = e.getAnimation();
            lastTime = e.animationTime();
        }
    }
};

// Puts the bear in one state after another and asks didHitBoor directly, without a swing by the
// heroine. The answer depends on state and position together: a dazed bear can be hurt when down
// but not when up.
TEST_F(BearBattle, DidHitBoorByStateAndPosition) {
    loadBattle();
    quiet();
    struct Case {
        const char* label;
        std::function<CombatStatePtr()> make;
        bool down;
        double after;  // seconds run before the swing
        bool hurts;
    };
    // A shield still being raised leaves the bear open, while one already up protects it; the
    // constructor flag is what separates the two.
    const Case cases[] = {
        {"shield up", [] { return std::make_shared<BoorDefendState>(false); }, true, 0, false},
        {"shield being raised", [] { return std::make_shared<BoorDefendState>(true); }, true, 0, true},
        {"dazed", [] { return std::make_shared<BoorVulnerable>(true); }, true, 0, true},
        {"dazed but up", [] { return std::make_shared<BoorVulnerable>(true); }, false, 0, false},
        {"charging", [] { return std::make_shared<BoorAttackState>(); }, true, 0, false},
        {"idle", [] { return std::make_shared<BoorIdleState>(); }, true, 0, false},
        {"side strike", [] { return std::make_shared<BoorLRAttackState>(); }, true, 0, false},
    };
    for (const auto& c : cases) {
        auto s = c.make();
        foe().changeState(s);
        // Set after the state change, so that the position the case asks for is the one in force
        // at the swing.
        setPositionOf(kBoor, foe(), c.down ? "down" : "up");
        run(c.after);
        EXPECT_EQ(didHitBoor(foe(), "R"), c.hurts) << c.label;
    }
    // The charged strike is open from "chargeAttackTB" until its recovery.
    auto charge = bearTakes(std::make_shared<BoorAttackState>());
    charge->attack(false);
    // The opening comes some time into the strike, so the test waits for it instead of counting on
    // a fixed delay.
    ASSERT_TRUE(runUntil([&] { return charge->isVulnerable(); }, 5));
    setPositionOf(kBoor, foe(), "down");
    EXPECT_TRUE(didHitBoor(foe(), "L"));
    // Testing a raised shield plays its block.
    auto shield = bearTakes(std::make_shared<BoorDefendState>(false));
    setPositionOf(kBoor, foe(), "down");
    run(0.1);
    // The question has a side effect: asking it starts the block animation, which the next frame
    // makes visible. Calling didHitBoor as a mere query would therefore disturb the bear.
    EXPECT_FALSE(didHitBoor(foe(), "L"));
    engine->frame();
    EXPECT_EQ(scene().get("Boor").getAnimation(), "shieldblockMLR");
}

// Calls the stage's own handler for a swing and checks two results: the state the bear ends in and
// whether particles appeared. The same striking bear is tried in a chain stage and in the charged
// one, since only the first makes the swing glance.
TEST_F(BearBattle, TheSwingRuleWoundsRaisesTheShieldOrGlances) {
    loadBattle();
    struct Case {
        const char* label;
        std::function<CombatStatePtr()> make;
        bool down;
        int stage;  // 1: a chain stage, 4: the charged stage
        const char* bearAfter;
        bool glances;
    };
    const Case cases[] = {
        {"dazed bear wounded", [] { return std::make_shared<BoorVulnerable>(true); }, true, 1, "minorRecover", false},
        {"idle bear raises its shield", [] { return std::make_shared<BoorIdleState>(); }, true, 1, "defend", false},
        {"striking bear glances in a chain", [] { return std::make_shared<BoorLRAttackState>(); }, true, 1, "attackLR",
         true},
        {"striking bear in stage 4", [] { return std::make_shared<BoorLRAttackState>(); }, true, 4, "attackLR",
         false},
        {"bear up: nothing", [] { return std::make_shared<BoorIdleState>(); }, false, 1, "idle", false},
    };
    for (const auto& c : cases) {
        // BattleStage1 is a function returning a stage pointer, while BattleStage4 is a class. The
        // explicit conversion gives both branches of the conditional one type.
        std::shared_ptr<MeleeStage> stage = c.stage == 1 ? BattleStage1(arena())
                                                         : std::shared_ptr<MeleeStage>(
                                                               std::make_shared<BattleStage4>(arena()));
        arena().setState(stage);
        // Restored for each case, so that the wound in the first does not carry over into the
        // following ones.
        foe().health = 5;
        foe().changeState(c.make());
        setPositionOf(kBoor, foe(), c.down ? "down" : "up");
        // Earlier cases may have left particles alive, so the check compares with this count
        // instead of with zero.
        const std::size_t particles = scene().particles().liveCount();
        stage->onRezuzeAttack(hero(), "R");
        engine->frame();
        EXPECT_EQ(foeState(), c.bearAfter) << c.label;
        // Both a wound and a glance throw particles. Raising the shield, striking in stage 4 and
        // swinging at a bear that is up throw none.
        EXPECT_EQ(scene().particles().liveCount() > particles, c.glances || std::string(c.bearAfter) == "minorRecover")
            << c.label;
    }
}

// Counts every step of 40 seeded runs of 100 steps each. A round takes 4.9 steps on average, five
// or, one time in ten, four, so stage 2 is left about 816 times and stage 3 skipped about 82
// times. The bounds of 6 and 14 percent leave room for chance around that tenth.
TEST_F(BearBattle, TheStageCycleSkipsStageThreeOneTimeInTenAndWrapsAfterFive) {
    std::map<std::pair<int, int>, int> steps;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        beartest::BearWorld run;
        run.makeEngine(seed);
        run.loadBattle(5, seed);
        for (int i = 0; i < 100; ++i) {
            const int from = run.arena().stateIndex;
            run.arena().setNextState();
            ++steps[{from, run.arena().stateIndex}];
        }
    }
    // This check has to come before the lookups below: indexing a map inserts a missing key, which
    // would change the size.
    EXPECT_EQ(steps.size(), 6u) << "1-2, 2-3, 2-4, 3-4, 4-5 and 5-1 only";
    EXPECT_GT((steps[{5, 1}]), 0);
    for (const auto& [step, count] : steps) EXPECT_NE(step.second, 6);
    const int fromTwo = steps[{2, 3}] + steps[{2, 4}];
    const double skipped = static_cast<double>((steps[{2, 4}])) / fromTwo;
    EXPECT_GT(skipped, 0.06);
    EXPECT_LT(skipped, 0.14);
}

// Each call builds a world of its own, so nothing but the seed is common to the two runs. The 200
// steps make some 40 rounds, enough for the random skip to come up repeatedly.
TEST_F(BearBattle, TheCycleRepeatsForOneSeed) {
    auto sequence = [](std::uint64_t seed) {
        beartest::BearWorld rig;
        rig.makeEngine(seed);
        rig.loadBattle(5, seed);
        std::vector<int> out;
        for (int i = 0; i < 200; ++i) {
            rig.arena().setNextState();
            out.push_back(rig.arena().stateIndex);
        }
        return out;
    };
    EXPECT_EQ(sequence(7), sequence(7));
}

TEST_F(BearBattle, StageOneTauntsStrikesOnceAndWalksBackIntoStageTwo) {
    loadBattle();
    // Holding the pointer keeps the first stage alive, so a later stage cannot be given the same
    // address and be taken for it.
    const auto stage1 = arena().state();
    ASSERT_TRUE(runUntilFoe("taunt", 2));
    ASSERT_TRUE(runUntilFoe("walkDown", 3));
    ASSERT_TRUE(runUntilFoe("attackLR", 3));
    ASSERT_TRUE(runUntilFoe("walkUp", 5));
    // When the walk-up is seen the stage has already been replaced, so the next stage's index is
    // current while the bear is still on its way.
    EXPECT_NE(arena().state(), stage1);
    EXPECT_EQ(arena().stateIndex, 2);
    EXPECT_EQ(heroState(), "recover") << "the unblocked strike hurt her";
    EXPECT_EQ(hero().health, 4);
}

// Follows a successful defence through to its reward: blocking the last strike of the chain dazes
// the bear, a swing then costs it one heart, and the walk back up closes the stage.
TEST_F(BearBattle, ABlockedLastStrikeDazesTheBearAndASwingWoundsIt) {
    loadBattle();
    const auto stage2 = BattleStage2(arena());
    arena().setState(stage2);
    ASSERT_TRUE(runUntilFoe("attackLR", 5));
    int blocks = 0;
    // Hold the shield through both strikes.
    pressDefend();
    // The condition runs again and again while time passes, so it also acts as the player.
    // Whenever the heroine is back in idle, the shield button is let go and pressed anew, because
    // the first press does not hold through both strikes.
    const bool dazed = runUntil(
        [&] {
            if (heroState() == "idle") {
                releaseDefend();
                pressDefend();
            }
            // Matches names that begin with "block". It counts looks at the animation, not
            // separate blocks, so the number is only compared with zero.
            if (scene().get("Rezuze").getAnimation().rfind("block", 0) == 0) ++blocks;
            return foeState() == "vulnerable";
        },
        8);
    releaseDefend();
    ASSERT_TRUE(dazed);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(hero().health, 5);
    // She has to be out of her block before a swing can start, and the bear must still be dazed
    // when it lands.
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 3));
    pressAttack();
    releaseAttack();
    ASSERT_TRUE(runUntilFoe("minorRecover", 2));
    EXPECT_EQ(foe().health, 4);
    // The daze had a recovery scheduled. Left in place, it would reach the bear after the wound
    // had already moved it to another state.
    EXPECT_FALSE(arena().state()->actions.pending()) << "the pending recovery is cancelled";
    // The instant walk-up puts it back up and ends the stage.
    ASSERT_TRUE(runUntil([&] { return arena().state() != stage2; }, 3));
    EXPECT_EQ(positionOf(kBoor, foe()), "up");
    EXPECT_EQ(foeState(), "idle");
}

TEST_F(BearBattle, StageFiveWithItsSecondStrikeBlockedChargesFromAbove) {
    loadBattle();
    // Sets the cycle position to match the stage installed by hand, so that the step at the end
    // wraps from 5 to 1.
    arena().stateIndex = 5;
    auto stage5 = std::make_shared<BattleStage5>(arena());
    arena().setState(stage5);
    ASSERT_TRUE(runUntilFoe("attackLR", 5));
    // Let the first strike land, block the second.
    ASSERT_TRUE(runUntil([&] { return stage5->attackIndex == 3; }, 5));
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle" || heroState() == "recover"; }, 5));
    // The first strike sends her into recover, and the shield has to wait until she is idle again.
    ASSERT_TRUE(runUntil([&] { return heroState() == "idle"; }, 5));
    pressDefend();
    ASSERT_TRUE(runUntilFoe("walkUp", 5));
    releaseDefend();
    EXPECT_EQ(arena().state(), stage5) << "the walk-up without endPattern keeps the stage";
    ASSERT_TRUE(runUntilFoe("attack", 3));
    // Taken when the bear enters its attack state, so the time measured until she is hurt contains
    // the full hold. The small allowance in the check below absorbs rounding in the summed frame
    // times.
    const double charged = now();
    // The charged strike comes 3 s after the walk-up has ended; it hurts her.
    const int healthBefore = hero().health;
    ASSERT_TRUE(runUntil([&] { return hero().health < healthBefore; }, 6));
    EXPECT_GE(now() - charged, 3.0 - 1e-6);
    ASSERT_TRUE(runUntilFoe("walkUp", 5));
    EXPECT_EQ(arena().stateIndex, 1);
}

// Starts the heroine with one heart, so the first strike she fails to block is the last. From
// there the death stage must stay in place until the scene switches, whatever the bear does
// meanwhile.
TEST_F(BearBattle, AtOneHeartTheFallStartsTheDeathStageOnceAndSwitchesFiveSecondsLater) {
    loadBattle(1);
    ASSERT_TRUE(runUntil([&] { return heroState() == "recover"; }, 15));
    EXPECT_EQ(scene().get("Rezuze").getAnimation(), "downto0Hearts");
    // Plain pointers: nothing of the scene is held past its switch.
    const MeleeStage* death = arena().state().get();
    ASSERT_TRUE(death->isFinal());
    const Combat_CombatantState* fallen = hero().state().get();
    const double fell = engineTime();
    // Emptied so that the search for a white fade further down sees just what follows the fall.
    engine->log().clear();
    // Within the 5 s the bear walks back up (a walk-up that would end its
    // pattern) and would strike again in the next stage.
    while (engine->sceneName() == kScene && engineTime() - fell < 6) {
        EXPECT_EQ(arena().state().get(), death);
        EXPECT_EQ(hero().state().get(), fallen) << "no later strike reaches her";
        engine->frame();
    }
    EXPECT_EQ(engine->sceneName(), kNextScene);
    EXPECT_NEAR(engineTime() - fell, RezuzeDeathStage::kSwitchAfter, 0.1);
    // Defeat changes the scene without the fade through white that the kill uses in the full fight
    // below.
    EXPECT_FALSE(engine->log().contains("fade", "fade to secret3_hollowtree through White"));
    // The hollow tree has read the "won" left for it: the result cleared, the
    // hero back on her feet with one heart.
    EXPECT_TRUE(engine->persistence().sceneBranch(kScene).get(kResultKey).isNil());
    EXPECT_EQ(engine->persistence().common().get(RezuzeHealth::kHealthKey).numberOr(-1), 1);
}

}  // namespace
}  // namespace bearbattletest

namespace bearbattletest {
namespace {

// Plays the whole fight with a scripted way in and an automatic player, from a saved health of 4.
// It samples wounds, stars and the phantom while the battle scene exists, then checks the log and
// the saved result after the switch.
TEST_F(BearBattle, FromTheBattleMarkerToTheKillAndBackToTheHollowTree) {
    makeEngine();
    engine->persistence().common().set(RezuzeHealth::kHealthKey, 4);
    zorv::InputScript::parse("at 1.0 doubletap node 4\nat 5.0 tilt 270\n", "test").schedule(*engine);
    engine->loadScene("fixturebear");
    // The scene name alone is not enough: the arena must exist as well before the player may start
    // to ask about it.
    ASSERT_TRUE(runUntil([&] { return engine->sceneName() == kScene && Arena::of(rt()); }, 12));
    EXPECT_TRUE(engine->log().contains("scene", "battle begins"));
    EXPECT_TRUE(engine->log().contains("fade", "fade to bearbattle through White"));
    EXPECT_TRUE(engine->log().contains("music", "begin TheBoorCombat"));

    meleetest::CarefulPlayer player(*this, {
                                               .running = [&] { return Arena::of(rt()) != nullptr; },
                                               .heroState = [&] { return heroState(); },
                                               .foeState = [&] { return foeState(); },
                                               .foeDown = [&] { return isDown(kBoor, foe()); },
                                               .canDodge = [&] { return arena().canDodge(); },
                                               .foeOpen =
                                                   [&] {
                                                       // The cast to BoorAttackState relies on the state
                                                       // name being tested first. The short-circuit keeps
                                                       // it from being applied to any other state.
                                                       const std::string b = foeState();
                                                       return isDown(kBoor, foe()) &&
                                                              (b == "vulnerable" ||
                                                               (b == "attack" &&
                                                                static_cast<BoorAttackState&>(*foe().state())
                                                                    .isVulnerable()));
                                                   },
                                           });
    std::vector<int> patterns;  // "attackPattern" at each wound
    int wounds = 0, starsEmpty = 0;
    double phantomHealth = -1;
    bool collapsed = false, grovelled = false;
    std::string last;
    const bool killed = runUntil(
        [&] {
            // Must come before everything else in this condition, since the calls below read the
            // arena and the fighters, which go with the scene.
            if (engine->sceneName() != kScene) return true;
            player.step();
            const std::string b = foeState();
            // Comparing with the previous state counts a wound once, on entry, and not on each
            // look while the state lasts. Four minor recoveries and the collapse make five.
            if (b != last && (b == "minorRecover" || b == "collapse")) {
                ++wounds;
                patterns.push_back(static_cast<int>(engine->audio().getParameter("attackPattern")));
            }
            if (b == "collapse") collapsed = true;
            // Sampled once, on the first sight of the grovel, because the stars and the phantom
            // can no longer be read after the scene switch.
            if (b == "grovel" && !grovelled) {
                grovelled = true;
                for (int k = 1; k <= 5; ++k)
                    starsEmpty += scene().get("BoorHealth" + std::to_string(k)).getAnimation() == "healthStarEmpty";
                // The -1 stands for a phantom without a health value and keeps that case apart
                // from the expected 0.
                phantomHealth = scene().getAs<zorv::Phantom>("BoorPhantom").getHealth().value_or(-1);
            }
            last = b;
            return false;
        },
        150);
    ASSERT_TRUE(killed);
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(grovelled);
    EXPECT_EQ(starsEmpty, 5);
    EXPECT_EQ(phantomHealth, 0);
    EXPECT_EQ(wounds, 5);
    // The parameter is read at the moment of each wound, so five ones mean it had not yet risen
    // even when the collapse began; the 6 appears later, in the log.
    EXPECT_EQ(patterns, std::vector<int>(5, 1)) << "attackPattern stays 1 until the collapse";
    EXPECT_EQ(engine->sceneName(), kNextScene);
    EXPECT_TRUE(engine->log().contains("music", "param attackPattern 6"));
    EXPECT_TRUE(engine->log().contains("fade", "fade in from White"));
    EXPECT_TRUE(engine->log().contains("fade", "fade to secret3_hollowtree through White"));
    EXPECT_EQ(engine->persistence().sceneBranch(kScene).get(kResultKey).stringOr(""), "defeated");
    EXPECT_EQ(engine->persistence().common().get(RezuzeHealth::kHealthKey).numberOr(-1), 4) << "her hearts are kept";
}

}  // namespace
}  // namespace bearbattletest

namespace bearbattletest {
namespace {

// What follows a dodged charged strike: the hold ends and, 4 s later, the
// bear recovers unhurt and walks back up, ending stage 4.
TEST_F(BearBattle, ADodgedChargedStrikeLetsTheBearRecoverFourSecondsLater) {
    loadBattle();
    arena().stateIndex = 4;
    const auto stage4 = std::make_shared<BattleStage4>(arena());
    arena().setState(stage4);
    ASSERT_TRUE(runUntilFoe("attack", 2));
    ASSERT_TRUE(runUntil([&] { return arena().canDodge(); }, 2));
    // A press while the window is open turns into a dodge instead of a raised shield, so releasing
    // at once does no harm.
    pressDefend();
    releaseDefend();
    EXPECT_EQ(heroState(), "dodge");
    // The bear comes down with the strike itself, which makes its position the sign that the blow
    // has landed.
    ASSERT_TRUE(runUntil([&] { return isDown(kBoor, foe()); }, 5));  // the strike lands
    const double landed = now();
    EXPECT_FALSE(arena().canDodge());
    ASSERT_TRUE(runUntil([&] { return arena().state() != stage4; }, 8));
    // Measured up to the change of stage, so it holds the 4 s wait plus the walk back up; hence a
    // lower bound and no exact time.
    EXPECT_GE(now() - landed, 4.0);
    EXPECT_EQ(arena().stateIndex, 5);
    EXPECT_EQ(foe().health, 5);
    EXPECT_EQ(hero().health, 5);
}

// Enters each state with the stage cycle stopped and compares the first animations with a fixed
// list. Anything begun after those is ignored, so the running times need not be exact.
TEST_F(BearBattle, TheBearsStatesPlayTheirAnimations) {
    loadBattle();
    quiet();
    struct Case {
        const char* label;
        std::function<CombatStatePtr()> make;
        int health;
        double seconds;
        std::vector<std::string> expected;  // the first animations begun
    };
    // The hearts choose the idle animation: 3 give "idle3Hearts" and 2 give "idle3hearts2". A
    // taunt of 3 plays both challenges, a taunt of 2 only the second.
    const Case cases[] = {
        {"taunt of 2", [] { return std::make_shared<BoorTaunt>(2); }, 5, 1.3, {"challenge2", "idle3Hearts"}},
        {"taunt of 3", [] { return std::make_shared<BoorTaunt>(3); }, 5, 2.5, {"challenge1", "challenge2", "idle3Hearts"}},
        {"idle at 3 hearts", [] { return std::make_shared<BoorIdleState>(); }, 3, 0.5, {"idle3Hearts"}},
        {"idle at 2 hearts", [] { return std::make_shared<BoorIdleState>(); }, 2, 0.5, {"idle3hearts2"}},
        {"dazed", [] { return std::make_shared<BoorVulnerable>(true); }, 4, 2.5,
         {"hitNormalZonked", "hitNormalZonkedWake", "idle3Hearts"}},
        {"side strike never asked", [] { return std::make_shared<BoorLRAttackState>(); }, 5, 1.4,
         {"gotochargeL", "chargingL", "chargingL", "chargingL"}},
        // Last: the arena hears the collapse and starts the kill, so the bear grovels.
        {"collapse", [] { return std::make_shared<BoorCollapseFromHitState>(); }, 1, 1.7,
         {"downto0Hearts", "onkneesGrovel"}},
    };
    for (const auto& c : cases) {
        // Set before the state change, because the state picks its animation by the hearts it
        // finds.
        foe().health = c.health;
        boorAnimations.clear();
        foe().changeState(c.make());
        watchBoor(c.seconds);
        // Has to stop the test when too few animations were seen, as the range built below would
        // otherwise run past the end of the list.
        ASSERT_GE(boorAnimations.size(), c.expected.size()) << c.label;
        EXPECT_EQ(std::vector<std::string>(boorAnimations.begin(), boorAnimations.begin() + c.expected.size()),
                  c.expected)
            << c.label;
    }
    bool cried = false;
    // Only the start of each line is compared, so whatever the log adds after the sound's name
    // does not matter.
    for (const auto& line : engine->log().texts("sound")) cried |= line.rfind("play QOV/Boor/CryingOneShot", 0) == 0;
    EXPECT_TRUE(cried) << "the collapse ends with the bear's cry";
}

// Asks for the strike right after the state begins, while the bear is still winding up. The
// request is kept: one round of "chargingT" plays, and then the blow falls.
TEST_F(BearBattle, AChargedStrikeAskedForDuringTheWindUpLandsAfterTheFirstCharge) {
    loadBattle();
    quiet();
    auto charge = std::make_shared<BoorAttackState>();
    int strikes = 0;
    // Takes the place of the foe's attack handler and counts strikes with direction "T". It refers
    // to a local counter, so it is valid just for the length of this test.
    foe().onAttack = zorv::Fn<void(Combat_Combatant&, const std::string&)>(
        [&](Combat_Combatant&, const std::string& d) { strikes += d == "T"; });
    foe().changeState(charge);
    charge->attack(false);
    watchBoor(2.5);
    ASSERT_GE(boorAnimations.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(boorAnimations.begin(), boorAnimations.begin() + 4),
              (std::vector<std::string>{"gotochargeT", "chargingT", "chargeAttackTB", "chargeattackTBvulnerable"}));
    EXPECT_EQ(strikes, 1);
    // The strike has brought the bear down by itself; no position was set by hand here.
    EXPECT_EQ(positionOf(kBoor, foe()), "down");
    // Without a recovery request the open pause never ends.
    EXPECT_EQ(foeState(), "attack");
    EXPECT_TRUE(charge->isVulnerable());
    // Ends the open pause: within 1.5 s the bear is through its recovery and idle again.
    charge->recover();
    watchBoor(1.5);
    EXPECT_EQ(foeState(), "idle");
}

}  // namespace
}  // namespace bearbattletest
