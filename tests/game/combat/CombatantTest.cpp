/*
 * Exercises the hero's combatant as a state machine: how changes are reported, which state hears
 * that an animation has ended, and how play hooks and queued animations steer what her entity
 * shows. ScriptedState lets a test supply a state's start and end and counts its stops and ends.
 * The fixture loads the scene and makes the hero before each test, but leaves her without a state
 * until the test calls start. What was really played is read from the rig's record, which grows
 * only while frames run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "game/combat/CombatRig.h"
#include "game/runtime/Callbacks.h"

using namespace lyrecast;

namespace {

// A state whose start and end are given by the test.
struct ScriptedState : Combat_CombatantState {
    // Both callbacks may be left empty; such a state plays nothing and stays until the test
    // changes it.
    ScriptedState(std::string n, std::function<void(ScriptedState&)> onStart = {},
                  std::function<void(ScriptedState&)> onDone = {})
        : Combat_CombatantState(std::move(n)), startWith(std::move(onStart)), doneWith(std::move(onDone)) {}
    // The callback gets the state itself, whose parent is already set here, so it can play an
    // animation or even change the state again from within the start.
    void start() override {
        if (startWith) startWith(*this);
    }
    void stop() override { ++stops; }
    // Counted even without a callback, so a test can prove that an end did not arrive.
    void onAnimationDone() override {
        ++ends;
        if (doneWith) doneWith(*this);
    }
    std::function<void(ScriptedState&)> startWith, doneWith;
    int stops = 0, ends = 0;
};

struct CombatantFixture : combattest::CombatScene {
    std::shared_ptr<Combat_Combatant> hero;
    std::vector<std::string> heard;

    void SetUp() override {
        load();
        hero = makeHero();
    }
    void listen() {
        // Wraps the combatant's present setState, so only changes made after this call are heard.
        // Each entry joins the state reported with the one in force at that moment; the two differ
        // when a state was replaced during its own start.
        hero->setState = hookFunction(hero->setState, zorv::Fn<void(Combat_Combatant&, const CombatStatePtr&)>(
                                                          [this](Combat_Combatant& c, const CombatStatePtr& s) {
                                                              heard.push_back(s->name + "@" + c.stateName());
                                                          }));
    }
};

TEST_F(CombatantFixture, ListenersHearChangesAfterTheStartInnermostFirstAndNotBeforeTheHook) {
    hero->start(std::make_shared<ScriptedState>("first"));
    listen();
    auto inner = std::make_shared<ScriptedState>("inner");
    // The change to inner happens inside outer's start, before the change to outer has returned.
    // Inner's report therefore comes first, and outer, though never left by the test, has been
    // stopped once and is the last state.
    auto outer = std::make_shared<ScriptedState>("outer", [inner](ScriptedState& s) { s.parent->changeState(inner); });
    hero->changeState(outer);

    // The outer state is reported after the nested change, which stopped it.
    EXPECT_EQ(heard, (std::vector<std::string>{"inner@inner", "outer@inner"}));
    EXPECT_EQ(hero->stateName(), "inner");
    EXPECT_EQ(outer->stops, 1);
    EXPECT_EQ(hero->lastStateName, "outer");
}

TEST_F(CombatantFixture, LastStateNameIsUnsetUntilTheFirstChange) {
    EXPECT_FALSE(hero->lastStateName.has_value());
    hero->start(std::make_shared<ScriptedState>("a"));
    EXPECT_FALSE(hero->lastStateName.has_value());
    hero->changeState(std::make_shared<ScriptedState>("b"));
    EXPECT_EQ(hero->lastStateName, "a");
    hero->stop();
    // Stopping leaves the combatant with no state at all, not with the last one.
    EXPECT_EQ(hero->state(), nullptr);
}

TEST_F(CombatantFixture, AnAnimationEndGoesToTheStateThatPlayedItOnly) {
    auto first = std::make_shared<ScriptedState>(
        "first", [](ScriptedState& s) { s.setAnimation("RezuzeCombat", "downto0Hearts"); });
    auto second = std::make_shared<ScriptedState>("second");
    hero->start(first);
    run(0.5);
    // The change comes while the first state's animation is under way. The second plays nothing of
    // its own, so an end credited to whichever state is current would show up in its count.
    hero->changeState(second);
    run(3);
    EXPECT_EQ(first->ends, 0);
    EXPECT_EQ(second->ends, 0);

    // A new animation of the current state ends after the sheet's length (1 s).
    second->setAnimation("RezuzeCombat", "idle3Hearts");
    // At 20 frames a second this is 18 frames, and the next run adds 4, so the end at 1 s, frame
    // 20, falls between the two checks.
    run(0.9);
    EXPECT_EQ(second->ends, 0);
    run(0.2);
    EXPECT_EQ(second->ends, 1);
}

TEST_F(CombatantFixture, PlayHookThatHandsOverLeavesTheNewStatesAnimation) {
    auto next = std::make_shared<ScriptedState>(
        "next", [](ScriptedState& s) { s.setAnimation("RezuzeCombat", "walkNE"); });
    auto first = std::make_shared<ScriptedState>(
        "first", [](ScriptedState& s) { s.setAnimation("RezuzeCombat", "idle3Hearts"); });
    // The hook runs inside the first state's setAnimation and changes the state there. The veto
    // then keeps the old request from being played over the walk that the new state has just
    // begun.
    first->onPlayAnimation = Combat_CombatantState::PlayHook(
        [next](Combat_CombatantState& s, const std::string&, const std::string&) {
            s.parent->changeState(next);
            return PlayChoice::veto();
        });
    hero->start(first);
    run(0.2);
    EXPECT_EQ(played, (std::vector<std::string>{"walkNE"}));

    // A replacement plays the pair returned instead.
    auto swap = std::make_shared<ScriptedState>(
        "swap", [](ScriptedState& s) { s.setAnimation("RezuzeCombat", "idle3Hearts"); });
    swap->onPlayAnimation = Combat_CombatantState::PlayHook(
        [](Combat_CombatantState&, const std::string&, const std::string&) {
            return PlayChoice::replace("Wolfmother", "gotomaul");
        });
    hero->changeState(swap);
    run(0.2);
    EXPECT_EQ(entity("Rezuze").getAnimationSheet(), "Wolfmother");
    EXPECT_EQ(entity("Rezuze").getAnimation(), "gotomaul");
}

TEST_F(CombatantFixture, QueuedControllerIndexHookRoutinesAndEnd) {
    auto queued = std::make_shared<Combat_QueuedAnimController>(
        "queue", std::vector<AnimEntry>{AnimEntry::pair("RezuzeCombat", "attackLR"),
                                        AnimEntry::pair("RezuzeCombat", "attackRL"),
                                        AnimEntry::pair("RezuzeCombat", "gotochargeT")});
    std::vector<int> indexAtStart;
    // Returning the index unchanged lets the queue run straight through.
    queued->queueHook = zorv::Fn<int(int)>([&](int i) { return i; });
    hero->start(queued);
    // Starting the state plays nothing; this call sets the queue going. The index counts from 1
    // and names the entry to come, so it is 2 after the first entry and 4 after the third and
    // last.
    queued->onAnimationDone();  // plays entry 1
    EXPECT_EQ(queued->getCurrentAnimationIndex(), 2);
    ASSERT_TRUE(runUntilPlays("gotochargeT"));
    EXPECT_EQ(queued->getCurrentAnimationIndex(), 4);
    run(1);
    // Without an end routine nothing more plays and the state stays.
    EXPECT_EQ(played, (std::vector<std::string>{"attackLR", "attackRL", "gotochargeT"}));
    EXPECT_EQ(hero->stateName(), "queue");
}

TEST_F(CombatantFixture, QueuedHookLoopsAndRoutineStalls) {
    int rounds = 0;
    auto looping = std::make_shared<Combat_QueuedAnimController>(
        "loop", std::vector<AnimEntry>{AnimEntry::pair("RezuzeCombat", "attackLR"),
                                       AnimEntry::pair("RezuzeCombat", "attackRL")});
    // With two entries, index 3 means the queue has run out. Answering 1 sends it back to the
    // first entry, so it loops and the state never ends by itself.
    looping->queueHook = zorv::Fn<int(int)>([&](int i) {
        if (i == 3) ++rounds;
        return i == 3 ? 1 : i;
    });
    hero->start(looping);
    looping->onAnimationDone();
    run(3);
    EXPECT_GE(rounds, 3);
    EXPECT_EQ(hero->stateName(), "loop");

    int calls = 0;
    auto stalled = std::make_shared<Combat_QueuedAnimController>(
        "stall", std::vector<AnimEntry>{AnimEntry::routine(zorv::Fn<bool(Combat_CombatantState&)>(
                                            [&](Combat_CombatantState&) { return ++calls > 1; })),
                                        AnimEntry::pair("RezuzeCombat", "walkNE")});
    bool ended = false;
    stalled->allPlayed = zorv::Fn<void()>([&] { ended = true; });
    // The loop's swings are still in the record and would spoil the check that nothing plays.
    played.clear();
    hero->changeState(stalled);
    stalled->onAnimationDone();
    run(2);
    EXPECT_TRUE(played.empty());  // the routine said "not yet"
    stalled->onAnimationDone();   // someone else goes on
    run(2);
    EXPECT_EQ(played, (std::vector<std::string>{"walkNE"}));
    EXPECT_TRUE(ended);
}

TEST_F(CombatantFixture, DebugTextsColourAndVisibility) {
    hero->debugText = "RezuzeDebug";
    // The debug entity has to be named before the start for this first state to be written to it.
    hero->start(std::make_shared<Combat_RezuzeIdleState>(*rt));
    EXPECT_EQ(entity("RezuzeDebug").getText(), "idle");
    hero->debugAnimate = "RezuzeDebug";
    hero->setAnimation("Wolfmother", "gotomaul");
    // Both debug outputs share one entity here, so the animation's text replaces the state's name.
    EXPECT_EQ(entity("RezuzeDebug").getText(), "Wolfmother/gotomaul");

    hero->setColour(255, 0, 0, 255);
    const zorv::Colour red = hero->getColour();
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.a, 255);
    hero->hide();
    EXPECT_EQ(entity("Rezuze").getAlpha(), 0);
    hero->show();
    EXPECT_EQ(entity("Rezuze").getAlpha(), 1);
}

TEST_F(CombatantFixture, IdleLoopsItsAnimationFromThePackageSheet) {
    hero->start(std::make_shared<Combat_RezuzeIdleState>(*rt));
    // The animation begins at 0, 1 and 2 s; a fourth would begin at 3 s, just past this run. The
    // rig notices a repeat by the animation time falling back.
    run(2.9);  // 1 s each
    EXPECT_EQ(count("idle3Hearts"), 3);
    EXPECT_EQ(scene().cutscenes().thread("Rezuze")->defaultSubject(), "Rezuze");
}

}  // namespace
