/*
 * Runs the hero's combat states on the loaded scene: swings and their chains, dodge, shield and
 * heal, hit, charged strike, maul, intro and walk. A test makes the hero, starts or changes to a
 * state, then steps frames and checks the animations played, the sounds logged and the state she
 * ends in. Her attack callbacks are recorded in swings and chargeAttacks. These records and the
 * rig's list of animations outlive a new make(), so tests that go round several cases clear what
 * they compare. Random choices are fixed by queueing the number before the call that draws it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Random.h"
#include "game/combat/CombatRig.h"

using namespace lyrecast;

namespace {

struct HeroStates : combattest::CombatScene {
    std::shared_ptr<Combat_Combatant> hero;
    std::vector<std::string> swings;  // directions given to onAttack
    int chargeAttacks = 0;

    // Builds a new engine and hero, so each case starts at time 0 with its own saved hearts and an
    // empty sound log. The callbacks have to be set again because they sit on the combatant.
    void make(int hearts = 5) {
        hero.reset();  // before its scene goes
        load();
        hero = makeHero(hearts);
        hero->onAttack = zorv::Fn<void(Combat_Combatant&, const std::string&)>(
            [this](Combat_Combatant&, const std::string& d) { swings.push_back(d); });
        hero->onChargeAttack = zorv::Fn<void()>([this] { ++chargeAttacks; });
    }
    // Null when she is in another state. Each swing is a state object of its own, which is how
    // chain tells a new swing from one it has already followed up.
    Combat_RezuzeAttackState* attack() { return dynamic_cast<Combat_RezuzeAttackState*>(hero->state().get()); }
    // Swings from idle, following up each new swing once until `followUps`
    // have been asked for; returns when she has gone back to idle.
    void chain(int followUps) {
        hero->start(std::make_shared<Combat_RezuzeIdleState>(*rt));
        hero->changeState(std::make_shared<Combat_RezuzeAttackState>(*rt, "L", true));
        const Combat_CombatantState* followed = nullptr;
        int asked = 0;
        // The limit of 60 s, 1200 frames, keeps a chain that never comes back to idle from hanging
        // the test.
        for (int i = 0; i < 60 * kFps && hero->stateName() != "idle"; ++i) {
            if (attack() && attack() != followed && asked < followUps) {
                // Noted before the follow-up is asked for, since during the recovery that call
                // replaces the current state at once.
                followed = attack();
                attack()->followupAttack();
                ++asked;
            }
            step();
        }
    }
    // Dereferenced without a check, so a shield state must have been started in this scene before.
    zorv::CutsceneThread& healThread() { return *scene().cutscenes().thread(rezuzecombat::kHealThread); }
    bool healThreadPlays(const std::string& action) {
        for (const auto& a : healThread().playing())
            if (a == action) return true;
        return false;
    }
};

TEST_F(HeroStates, ElevenSwingsEndExhaustedTenEndInIdle) {
    make();
    // The first swing plus ten follow-ups makes 11. The wind-up sets the chain count to 0 and each
    // follow-up adds one, so it ends at 10, where she is exhausted; nine follow-ups stop one short
    // of that.
    chain(10);
    EXPECT_EQ(swings.size(), 11u);
    EXPECT_EQ(count("idleExhausted"), 1);
    EXPECT_EQ(hero->attackChainCount, 10);
    EXPECT_EQ(hero->stateName(), "idle");
    EXPECT_EQ(swings.front(), "L");
    EXPECT_EQ(swings[1], "R");

    swings.clear();
    played.clear();
    // No new hero is needed: the chain opens with a wind-up, which sets the count left at 10 back
    // to 0.
    chain(9);
    EXPECT_EQ(swings.size(), 10u);
    EXPECT_EQ(count("idleExhausted"), 0);
    EXPECT_EQ(hero->attackChainCount, 9);
}

TEST_F(HeroStates, FollowUpTimingDecidesWhetherTheRecoverPlays) {
    struct Case {
        const char* when;        // the animation playing at the press
        bool recoverPlays;
    };
    // A press during the wind-up or the strike is kept until the strike is over and the recovery
    // is skipped. A press in the recovery comes too late for that, so its animation is counted
    // once.
    for (const Case c : {Case{"gotochargeL", false}, Case{"attackLR", false}, Case{"attackLRrecover", true}}) {
        SCOPED_TRACE(c.when);
        make();
        hero->start(std::make_shared<Combat_RezuzeAttackState>(*rt, "L", true));
        // The wind-up plays from the start of the state, so the press can come before any frame
        // has run.
        if (std::string(c.when) != "gotochargeL") {
            ASSERT_TRUE(runUntilPlays(c.when));
        }
        attack()->followupAttack();
        if (c.recoverPlays) {
            // In the recovery the next swing starts at the press.
            EXPECT_EQ(attack()->direction, "R");
        }
        ASSERT_TRUE(runUntilPlays("attackRL", 3));
        EXPECT_EQ(count("attackLRrecover"), c.recoverPlays ? 1 : 0);
        EXPECT_EQ(hero->attackChainCount, 1);
        swings.clear();
        played.clear();
    }
}

TEST_F(HeroStates, ASwingAfterADodgeCountsOnAndAWindUpOrTheShieldRestarts) {
    make();
    // Set by hand to stand for an earlier chain. The dodge leaves it alone, so the swing without a
    // wind-up makes it 4.
    hero->attackChainCount = 3;
    hero->start(std::make_shared<Combat_RezuzeDodgeState>(*rt));
    ASSERT_TRUE(runUntil(*hero, "idle", 3));
    hero->changeState(std::make_shared<Combat_RezuzeAttackState>(*rt, "R", false));
    EXPECT_EQ(hero->attackChainCount, 4);
    EXPECT_EQ(swings, (std::vector<std::string>{"R"}));  // no wind-up: the strike connects at once
    hero->changeState(std::make_shared<Combat_RezuzeAttackState>(*rt, "L", true));
    EXPECT_EQ(hero->attackChainCount, 0);
    hero->attackChainCount = 6;
    hero->changeState(std::make_shared<Combat_RezuzeDefendState>(*rt));
    EXPECT_EQ(hero->attackChainCount, 0);
}

TEST_F(HeroStates, ShieldHeldThirteenSecondsHealsTheFifthHeart) {
    make(4);
    hero->start(std::make_shared<Combat_RezuzeDefendState>(*rt));
    EXPECT_EQ(hero->attackChainCount, 0);
    EXPECT_TRUE(healThreadPlays("Combat_healIn"));
    // 12.9 s is 258 frames and the next run adds 4, so the heal at 13 s, frame 260, falls between
    // the checks. The new heart must reach both the combatant and the save.
    run(12.9);
    EXPECT_EQ(sounds("QOV/Lyrecast/LyrecastModeStart"), 0);
    run(0.2);
    EXPECT_EQ(sounds("QOV/Lyrecast/LyrecastModeStart"), 1);
    EXPECT_EQ(hero->health, 5);
    EXPECT_EQ(engine->persistence().common().get(RezuzeHealth::kHealthKey).asNumber(), 5);
    EXPECT_TRUE(healThreadPlays("Combat_healSuccess"));
    run(4);  // the heal's blink and the slide-out delay have passed
    EXPECT_FALSE(hero->healthHud->hiding);
    EXPECT_FALSE(hero->healthHud->hideStarsAfterHeal);
    EXPECT_EQ(count("shieldreadyM") > 1, true);

    // Now full: the next 13 s give the sound and the visual, no heart.
    const int ups = sounds("QOV/UI/healthUp1");
    // About 17.1 s have passed, so the second heal at 26 s is some 8.9 s away, within the 10 s
    // allowed. The time is then checked to within about two frames.
    for (int i = 0; i < 10 * kFps && sounds("QOV/Lyrecast/LyrecastModeStart") < 2; ++i) step();
    EXPECT_EQ(sounds("QOV/Lyrecast/LyrecastModeStart"), 2);
    EXPECT_NEAR(rt->currentTime(), 26, 0.11);
    EXPECT_EQ(sounds("QOV/UI/healthUp1"), ups);
    EXPECT_EQ(hero->health, 5);
    EXPECT_TRUE(healThreadPlays("Combat_healSuccess"));

    // Lowered after a heal that filled her hearts: neither sound nor heal-out.
    auto* shield = dynamic_cast<Combat_RezuzeDefendState*>(hero->state().get());
    shield->unblock();
    EXPECT_EQ(sounds("QOV/record/recordStops"), 0);
    EXPECT_FALSE(healThreadPlays("Combat_healOut"));
    ASSERT_TRUE(runUntil(*hero, "idle", 2));
}

TEST_F(HeroStates, LoweringTheShieldEndsTheHeal) {
    struct Case {
        double heldFor;
        int recordStops;
    };
    // The stop sound needs the shield to have been up for about 4 s: 4.1 s gives it and 3.8 s does
    // not. The heal-out visual comes in every case, since three hearts are not full and no heal
    // was completed.
    for (const Case c : {Case{4.1, 1}, Case{3.8, 0}, Case{1.0, 0}}) {
        SCOPED_TRACE(c.heldFor);
        make(3);
        auto shield = std::make_shared<Combat_RezuzeDefendState>(*rt);
        hero->start(shield);
        run(c.heldFor);
        shield->unblock();
        EXPECT_EQ(sounds("QOV/record/recordStops"), c.recordStops);
        EXPECT_TRUE(healThreadPlays("Combat_healOut"));
        // Once only: the state's stop does not end it again.
        ASSERT_TRUE(runUntil(*hero, "idle", 2));
        // Going to idle has stopped the shield state, which had already ended its heal when it was
        // lowered; a second ending would raise this count.
        EXPECT_EQ(sounds("QOV/record/recordStops"), c.recordStops);
        EXPECT_EQ(count("shieldMcancel"), 1);
        played.clear();
    }
}

TEST_F(HeroStates, BlockPlaysTheBlockAndHoldsTheShieldUntilItEnds) {
    make();
    auto shield = std::make_shared<Combat_RezuzeDefendState>(*rt);
    hero->start(shield);
    run(0.5);
    // The number must be queued before block, which draws it to choose the kind of block.
    engine->random().queueFloat(0.5);  // above 0.3: a plain block
    EXPECT_TRUE(shield->block("L"));
    shield->unblock();  // ignored during the block
    run(0.6);
    EXPECT_EQ(count("blockM"), 1);
    // No cancel animation shows that the lowering was dropped and not merely put off: she is still
    // behind the shield and can block again.
    EXPECT_EQ(count("shieldMcancel"), 0);
    EXPECT_TRUE(shield->block("T"));
    run(0.6);
    EXPECT_EQ(count("blockchargedM"), 1);
    EXPECT_THROW(shield->block(""), zorv::AssertionFailure);
}

TEST_F(HeroStates, HitReactionByHearts) {
    struct Case {
        int hearts;
        const char* animation;
        bool blinks;
    };
    // The count given is the one before the blow, so 3 plays the fall to 2. The blow that takes
    // the last heart neither blinks nor makes her invincible, and she stays in the recover state.
    for (const Case c : {Case{3, "downto2hearts", true}, Case{2, "downto1heart", true}, Case{1, "downto0Hearts", false}}) {
        SCOPED_TRACE(c.hearts);
        make(c.hearts);
        auto hit = std::make_shared<Combat_RezuzeHitRecoverState>(*rt, c.hearts);
        hero->start(hit);
        EXPECT_EQ(hero->invincible, c.blinks);
        std::string looks;  // her visibility after every frame
        for (int i = 0; i < 35; ++i) {
            step();
            looks += entity("Rezuze").getAlpha() == 1 ? 'v' : '-';
        }
        if (c.blinks) {
            // 35 toggles, one a frame (0.05 s), shown on even counts: ends visible.
            std::string want;
            for (int k = 0; k < 35; ++k) want += k % 2 == 0 ? 'v' : '-';
            EXPECT_EQ(looks, want);
            EXPECT_TRUE(hero->invincible);  // until the 36th tick at 1.8 s
            step();
            EXPECT_FALSE(hero->invincible);
            EXPECT_EQ(hit->blinkCount, 36);
            EXPECT_EQ(hero->stateName(), "idle");  // the blink ran on after the state ended
            // A further second leaves the count at 36, so the blinking has really ended and does
            // not go on unseen.
            run(1);
            EXPECT_EQ(hit->blinkCount, 36);
        } else {
            EXPECT_EQ(looks, std::string(35, 'v'));
            // Five more seconds prove that she does not get up by herself after the last heart.
            run(5);
            EXPECT_EQ(hit->blinkCount, 0);
            EXPECT_EQ(hero->stateName(), "recover");
        }
        EXPECT_EQ(count(c.animation), 1);
        played.clear();
    }
}

TEST_F(HeroStates, HeldDodgeRepeatsItsHoldAndStepsBackOnce) {
    make();
    engine->random().queueFloat(0.9);  // above 0.35: to the left
    // The direction is drawn in the constructor, so the number has to be queued before it. The
    // draw decides even though "R" is passed: 0.9 gives the left.
    auto dodge = std::make_shared<Combat_RezuzeDodgeState>(*rt, "R");
    EXPECT_EQ(dodge->direction, "L");
    int backs = 0;
    dodge->onDodgeBack = zorv::Fn<void()>([&] { ++backs; });
    dodge->hold = true;
    hero->start(dodge);
    // While hold is set the hold animation starts over each time it ends, and the step back is not
    // reported. Clearing the flag lets the dodge run out.
    run(2.5);
    EXPECT_GE(count("sidestepLhold"), 3);
    EXPECT_EQ(backs, 0);
    dodge->hold = false;
    ASSERT_TRUE(runUntil(*hero, "idle", 3));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(played.front(), "sidestepML");
    EXPECT_EQ(played[played.size() - 2], "sidestepLM");
    EXPECT_EQ(played.back(), "sidestepLMrecover");

    // Not held: the hold animation is left out.
    played.clear();
    // 0.1 is not above 0.35, so this dodge goes to the right.
    engine->random().queueFloat(0.1);
    auto quick = std::make_shared<Combat_RezuzeDodgeState>(*rt);
    EXPECT_EQ(quick->direction, "R");
    hero->changeState(quick);
    ASSERT_TRUE(runUntil(*hero, "idle", 3));
    EXPECT_EQ(played, (std::vector<std::string>{"sidestepMR", "sidestepMRrecover", "sidestepRM",
                                                "sidestepRMrecover"}));
}

TEST_F(HeroStates, ChargedStrikeWithAndWithoutAutoAttack) {
    make();
    hero->start(std::make_shared<Combat_RezuzeChargedAttackState>(*rt, true));
    ASSERT_TRUE(runUntil(*hero, "idle", 5));
    EXPECT_EQ(played, (std::vector<std::string>{"gotochargeT", "attackTB", "attackTBrecover"}));
    EXPECT_EQ(chargeAttacks, 1);

    played.clear();
    auto charged = std::make_shared<Combat_RezuzeChargedAttackState>(*rt, false);
    hero->changeState(charged);
    // Without the automatic attack she winds up and then waits in the ready pose for as long as it
    // takes; 3 s is enough to see that no strike follows.
    run(3);
    EXPECT_EQ(played, (std::vector<std::string>{"gotochargeT", "readytostrikeTR"}));
    EXPECT_EQ(charged->stage(), Combat_RezuzeChargedAttackState::Stage::Charged);
    charged->attack();
    // Counted before another frame runs, so attack() reports the strike at once.
    EXPECT_EQ(chargeAttacks, 2);
    ASSERT_TRUE(runUntil(*hero, "idle", 5));
}

TEST_F(HeroStates, MaulCyclesUntilANextStateIsSet) {
    make();
    auto maul = std::make_shared<Combat_RezuzeMauledState>(*rt);
    int cycles = 0;
    maul->onMaulCycle = zorv::Fn<void()>([&] { ++cycles; });
    hero->start(maul);
    // The second cycle ends at 0.5 + 2 × 2.1 = 4.7 s and the third would end at 6.8 s, so exactly
    // two are counted by 5.5 s.
    run(5.5);  // lunge 0.5 s, then 2.1 s a cycle
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(hero->stateName(), "mauled");
    EXPECT_EQ(entity("Rezuze").getAnimationSheet(), "Wolfmother");
    // The maul repeats for as long as no next state is set. A maker is given instead of a finished
    // state, so the recovery is built when it is needed.
    maul->nextState = NextState(CombatStateMaker([this] { return std::make_shared<Combat_RezuzeMaulRecoverState>(*rt); }));
    ASSERT_TRUE(runUntil(*hero, "maulRecover", 5));
    EXPECT_EQ(played.back(), "beingmauled");
    ASSERT_TRUE(runUntil(*hero, "idle", 2));
    EXPECT_EQ(count("beingmauledrecover"), 1);
}

TEST_F(HeroStates, IntroAndWalkUpGoOn) {
    make();
    int done = 0;
    hero->start(std::make_shared<Combat_RezuzeIntroState>(*rt));
    ASSERT_TRUE(runUntil(*hero, "idle", 2));
    hero->changeState(std::make_shared<Combat_RezuzeWalkUpState>(*rt, zorv::vectorValue({40, 20, 0}),
                                                                 zorv::Fn<void()>([&] { ++done; })));
    ASSERT_TRUE(runUntil(*hero, "idle", 3));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(entity("Rezuze").getPosition().x, 40);
    // Once she has arrived, the walk's cutscene thread is gone and her callback has run exactly
    // once.
    EXPECT_EQ(scene().cutscenes().thread(rezuzecombat::kWalkThread), nullptr);
    EXPECT_EQ(played, (std::vector<std::string>{"combatStandingNE", "walkNE"}));
}

}  // namespace
