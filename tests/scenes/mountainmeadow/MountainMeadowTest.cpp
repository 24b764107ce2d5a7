// The meadow as the game plays it, its starters called by a quest of the
// test's own: the controls tutorial's stages, the opening's dog and girl, the
// song gate hidden, shown, lifted, dropped and unlocked at once, the gate
// dog's states and the sheep pairs with their hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/SceneRig.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Text.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/SheepAI.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Storyteller.h"
#include "scenes/mountainmeadow/ControlsTutorial.h"
#include "scenes/mountainmeadow/MeadowGate.h"
#include "scenes/mountainmeadow/MountainMeadow.h"
#include "scenes/shared/SceneLoad.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using zorv::Value;

using Call = std::function<void(QuestManager&)>;

// Each case lists its starters in slots before the scene loads; the quest then turns them into
// setup slots. The helpers below go through manager, which stays null until the meadow has been
// set up once.
struct Meadow : scenerig::SceneRig {
    std::vector<std::pair<std::string, Call>> slots;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("MeadowVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s, QuestManager& m) {
                              if (scene != lyrecast::kMeadowScene) return;
                              manager = &m;
                              // Slots are read here, at scene setup, so an entry added after the
                              // load has no effect until the next one.
                              for (const auto& [slot, call] : slots) {
                                  // The closure gets its own copy of the call, so a later
                                  // slots.clear() cannot pull it away from a slot already handed
                                  // out.
                                  Call c = call;
                                  s[slot] = zorv::Fn<void()>([&m, c] { c(m); });
                              }
                          }));
        Value list = Value::table();
        for (const char* q : {"Base", "MeadowVisit"}) list.asTable().push(Value(q));
        // Both this list and the unlocked flag below must be in the save before the first load,
        // since the quests are set up while the scene loads.
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
    }
    // The arguments are copied now and passed after the manager when the slot runs. They keep the
    // type they had here, so a bare literal would arrive as a const char*; opening() therefore
    // wraps its text in std::string.
    template <class... A>
    void slot(const std::string& name, const std::string& starter, A... args) {
        slots.emplace_back(name, [starter, args...](QuestManager& m) {
            m.runtime().callStarter<void>(starter, m, args...);
        });
    }
    // In from the cabin, the entrance walk done.
    void load() {
        // Saved anew on each call, so a case that loads the scene several times comes in by the
        // same way every time. The run(3) lets the walk end before a case taps or raises anything.
        engine->persistence().common().set("enterNode", 31);
        engine->loadScene(lyrecast::kMeadowScene);
        run(3);
    }
    // Adds to slots without clearing them: a case that opens the scene in a loop has to clear them
    // first, or every starter would be listed twice.
    void opening() {
        slot("intro", "startIntro");  // she stands on node 9 until the intro ends
        slot("vododazuz", "startRockVododazuz", std::string("GIRL_TONGUES"));
        slot("duvozidi", "startDog");
        slot("gate", "startGate", true, false);
        slot("tutorial", "startControlsTutorial");
        load();
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::TravellerDog& dog(const char* key = "Duvozidi") {
        // The gate dog is reached through its controller, the other dog directly under its own
        // key. The key is made a std::string because == on two char pointers would compare
        // addresses.
        if (std::string(key) == "CuriousDog") return manager->get<lyrecast::CuriousGateDog>(key)->dog();
        return *manager->get<lyrecast::TravellerDog>(key);
    }
    lyrecast::TravellerVododAzuz& girl() { return *manager->get<lyrecast::TravellerVododAzuz>("Vododazuz"); }
    lyrecast::SimpleLyrecastGate& gate() { return *manager->get<lyrecast::SimpleLyrecastGate>("Gate"); }
    lyrecast::InterestingObject& gateStory() { return *manager->get<lyrecast::InterestingObject>("GateInterest"); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Only raises the hook: she does not move, and her own currentNode is not changed. Cases can
    // therefore name nodes in any order, however far apart they lie.
    void arrive(int id) { lyrecast::safeCall(hero().onNode, id, id); }
    zorv::Entity& text() { return scene().get("tutorialText"); }
    std::string shown() { return text().getText(); }
    // A text halfway through a fade counts as not visible, so a case has to wait for the fade to
    // end before it expects true.
    bool visible() { return text().getAlpha() > 0.99; }
    void sing() {
        zorv::InputDriver& in = engine->input();
        // The point lies 40 units above her origin and is worked out once, before the press. She
        // has to stand still for the 1.7 s hold to stay on her.
        const zorv::Vector3 onHer = in.worldToScreen(hero().getEntity().worldPosition() + zorv::Vector3{0, 40, 0});
        in.press(0, onHer);
        run(1.7);
        in.release(0, onHer);
        frames(1);
        // A failing ASSERT here leaves only sing(), not the test that called it; the case goes on
        // and its later checks fail as well.
        ASSERT_TRUE(hero().inLyrecastMode);
    }
    void stopSinging() { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(false); }
    // Counts from the start of the log, earlier cases of the same test included, so a loop has to
    // compare with a count taken beforehand.
    int played(const std::string& event) { return static_cast<int>(logTexts("sound", "play " + event).size()); }
    // The condition is tested before each frame, so nothing runs if it holds already, and once
    // more after the last. The limit is counted in frames: at most seconds times kFps, rounded
    // down.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps) && !done(); ++i) frames(1);
        return done();
    }
};

// Expected texts are looked up in the engine's own locale, so the cases name keys and do not
// depend on the wording.
std::string locale(zorv::Engine& engine, const std::string& key) { return engine.locale().getString(key); }

// ---- the controls tutorial

struct Step {
    // The four story kinds raise the story hooks of the girl or the gate directly and ignore
    // value; no dialog has to be played through.
    enum Kind { Arrive, Wait, GirlStart, GirlDone, GateStart, GateDone } kind;
    double value = 0;  // the node, or the seconds
};

TEST_F(Meadow, TheTutorialsStagesFollowTheHerosWayAndTheStories) {
    using K = Step::Kind;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The stage is checked even when no text is expected, which tells a text hidden within its
        // stage from a tutorial that has moved on.
        int stage;
        const char* key;  // the text shown at the end (a locale key or the guide); nullptr: hidden
        int at = -1;      // the node it is shown over, when it is one
    };
    // Every case gets 2 s more after its last step, so the first idle case ends at 14 + 2 = 16 s
    // and the second at 18 + 2 = 20 s, counted from the end of opening(). In the late girl's case
    // the guide is at 8 one second after her story; the 4 s step then falls due inside the
    // remaining 5 + 2 s, and the stage must still be 8.
    const std::vector<Case> cases = {
        {"idle: the dog text at 16 s", {{K::Wait, 14}}, 0, "TIP_TAP_ARROW_RIGHT"},
        {"idle: the hold text at 20 s", {{K::Wait, 18}}, 1, "TIP_TAP_QUESTION", 35},
        {"a first move shows the hold text 3 s later", {{K::Arrive, 4}, {K::Wait, 3.5}}, 1, "TIP_TAP_QUESTION", 35},
        {"a first move never shows the dog text", {{K::Arrive, 4}, {K::Wait, 14}}, 1, "TIP_TAP_QUESTION", 35},
        {"node 9 is no move", {{K::Arrive, 9}, {K::Wait, 4}}, 0, nullptr},
        {"node 35 hides the hold text", {{K::Arrive, 4}, {K::Wait, 4}, {K::Arrive, 35}, {K::Wait, 1}}, 1, nullptr},
        {"node 26 in stage 1 changes nothing", {{K::Arrive, 4}, {K::Wait, 4}, {K::Arrive, 26}, {K::Wait, 1}}, 1,
         "TIP_TAP_QUESTION", 35},
        {"node 48 asks to talk", {{K::Arrive, 4}, {K::Arrive, 48}, {K::Wait, 2}}, 2, "TIP_TAP_ARROW_LEFT_Q"},
        {"the girl's story hides it", {{K::Arrive, 4}, {K::Arrive, 48}, {K::Wait, 2}, {K::GirlStart}, {K::Wait, 1}}, 2,
         nullptr},
        {"the girl's story done: the gate 4 s later",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlStart}, {K::GirlDone}, {K::Wait, 4.5}}, 3, "TIP_TAP_ARROW_LEFT_Q"},
        {"the gate's story: on to the guide",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlDone}, {K::Wait, 5}, {K::GateStart}, {K::GateDone}, {K::Wait, 2}},
         4, "> >", 22},
        {"stage 2 heading for the cabin skips to 8", {{K::Arrive, 4}, {K::Arrive, 48}, {K::Arrive, 26}, {K::Wait, 2}},
         8, "> >", 7},
        {"a late girl's step keeps a guide already reached",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlDone}, {K::Wait, 1}, {K::Arrive, 26}, {K::Wait, 5}}, 8, "> >", 7},
        {"the guide's whole way",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlDone}, {K::Wait, 5}, {K::GateDone}, {K::Arrive, 2},
          {K::Arrive, 23}, {K::Arrive, 43}, {K::Arrive, 32}, {K::Arrive, 7}, {K::Wait, 2}},
         9, "TOUCH_HOLD_ARROW_RIGHT", 28},
        {"the guide's steps out of order do nothing",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlDone}, {K::Wait, 5}, {K::GateDone}, {K::Arrive, 23}, {K::Wait, 2}},
         4, "> >", 22},
        {"node 26 in stage 7 hides the guide",
         {{K::Arrive, 4}, {K::Arrive, 48}, {K::GirlDone}, {K::Wait, 5}, {K::GateDone}, {K::Arrive, 2},
          {K::Arrive, 23}, {K::Arrive, 43}, {K::Arrive, 26}, {K::Wait, 2}},
         7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads the scene again within the same fixture. The girl, the story and the
        // tutorial are therefore looked up after opening(), never carried over from the case
        // before.
        slots.clear();
        opening();
        manager->getRezuze()->stopUserInteraction();  // her own walks stay out of the steps
        lyrecast::TravellerVododAzuz& g = girl();
        lyrecast::InterestingObject& story = gateStory();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case K::Arrive: arrive(static_cast<int>(s.value)); break;
                case K::Wait: run(s.value); break;
                case K::GirlStart: lyrecast::safeCall(g.onStoryStart); break;
                case K::GirlDone: lyrecast::safeCall(g.onStoryDone); break;
                case K::GateStart: lyrecast::safeCall(story.onStoryStart); break;
                case K::GateDone: lyrecast::safeCall(story.onStoryDone); break;
            }
        }
        // Gives the last step's text time to fade fully in or out, since visible() accepts nothing
        // short of a finished fade.
        run(2);
        // The factory gives null, so this can only find the tutorial that the starter made. If
        // there is none the assertion below fails, instead of a fresh one at stage 0 being
        // checked.
        const auto tutorial =
            rt().sceneObject<lyrecast::ControlsTutorial>([] { return std::shared_ptr<lyrecast::ControlsTutorial>(); });
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->stage(), c.stage);
        // With no key only the fade is checked, because a hidden text may still hold its last
        // words; these are printed if the check fails.
        if (!c.key) {
            EXPECT_FALSE(visible()) << shown();
            continue;
        }
        EXPECT_TRUE(visible());
        const std::string key = c.key;
        // The guide's "> >" is shown as it is and is no locale key, so it must not be looked up.
        EXPECT_EQ(shown(), key == "> >" ? key : locale(*engine, key));
        // A case without a node leaves at at -1, and the position is then not checked. Otherwise
        // the text stands 5 units above the node.
        if (c.at >= 0) {
            EXPECT_EQ(text().getPosition(), (node(c.at) + zorv::Vector3{0, 5, 0}));
        }
        // One key has its anchor at x = -0.5; every other text shown, the guide included, has it
        // at 1.2. A wrong anchor would put the text to the other side of its position.
        const bool right = key == "TIP_TAP_ARROW_LEFT_Q";
        const zorv::Vector3 anchor = right ? zorv::Vector3{-0.5, 0.5, 0} : zorv::Vector3{1.2, 0.5, 0};
        EXPECT_EQ(text().getAnchor(), anchor);
    }
}

// ---- the teleport intro

TEST_F(Meadow, TheIntroHoldsHerOnNode9UntilItEndsThenGivesControlBack) {
    // load() is not used here, because it saves an entry node and the intro is to be seen without
    // one.
    slot("intro", "startIntro");
    engine->loadScene(lyrecast::kMeadowScene);  // a new game: no entry node saved
    frames(2);
    EXPECT_EQ(hero().getEntity().worldPosition(), node(9));
    EXPECT_FALSE(hero().userControl);
    EXPECT_TRUE(engine->audio().isBankLoaded("QOV/Teleport"));
    // While this is set she is not walked in from an exit; the position check after the intro
    // depends on it.
    EXPECT_TRUE(lyrecast::TransitionNode_autoEntranceDisabled(rt()));
    ASSERT_NE(manager->get<lyrecast::CropBars>("Crop"), nullptr);
    EXPECT_EQ(manager->get<lyrecast::CropBars>("Crop")->level(), 1);
    // Long enough for the intro to reach the point that starts its text, yet short of its end:
    // control must still be off.
    run(3);
    EXPECT_NE(scene().cutscenes().thread("introText"), nullptr) << "the intro's point started its text";
    EXPECT_FALSE(hero().userControl);
    // Control coming back marks the end of the intro. The bars are checked in that same frame,
    // when they have been told to leave.
    ASSERT_TRUE(runUntil([&] { return hero().userControl; }, 10));
    EXPECT_EQ(manager->get<lyrecast::CropBars>("Crop")->level(), -1) << "the bars slide out";
    EXPECT_EQ(hero().getEntity().worldPosition(), node(9)) << "the cabin exit's entrance walk did not take her";
    // The thread is gone from the scene a little after control returns, so it is looked up one
    // second later.
    run(1);
    EXPECT_EQ(scene().cutscenes().thread("intro"), nullptr);
}

// ---- the opening's dog and girl

TEST_F(Meadow, TheBarkingDogLeadsToTheCabinOnceOnNode37OrAPet) {
    for (const bool pet : {false, true}) {
        SCOPED_TRACE(pet ? "petted" : "node 37");
        slots.clear();
        opening();
        EXPECT_EQ(dog().getStateName(), "Bark");
        if (pet) {
            lyrecast::safeCall(hero().onPetDog);
            // The pet acts after a delay: at 1.0 s the dog still barks, at 1.0 + 0.3 = 1.3 s it
            // leads. Arriving at node 37 has no such delay and is checked at once.
            run(1.0);
            EXPECT_EQ(dog().getStateName(), "Bark");
            run(0.3);
        } else {
            arrive(37);
        }
        EXPECT_EQ(dog().getStateName(), "Lead");
        // A destination that is not set passes as 31; only one set to another node fails.
        EXPECT_EQ(dog().leadDestination.value_or(31), 31);
        // Once it leads, neither has an effect.
        dog().setStateWithName("SitState", {Value("W")});
        // The dog was put into a state of its own so that a second lead would show. The 1.5 s
        // outlast the pet's delay of at most 1.3 s.
        arrive(37);
        lyrecast::safeCall(hero().onPetDog);
        run(1.5);
        EXPECT_EQ(dog().getStateName(), "Sit");
    }
}

TEST_F(Meadow, TheGirlStandsAtNode41AndSitsAgainAtNode40) {
    opening();
    int stands = 0;
    // Hooked after opening(), so only stands caused by the arrivals below are counted.
    hookFunction(&girl(), &lyrecast::TravellerVododAzuz::onStand, zorv::Fn<void()>([&stands] { ++stands; }));
    EXPECT_EQ(girl().getStateName(), "Sit");
    arrive(40);
    // The waits let a sit or stand that has begun come to its end. The counts then go 0, 1, 1, 2:
    // node 41 adds one only when she was sitting.
    run(2);
    EXPECT_EQ(stands, 0) << "she sits already";
    arrive(41);
    run(3);
    EXPECT_EQ(stands, 1);
    arrive(41);
    run(3);
    EXPECT_EQ(stands, 1) << "standing already";
    arrive(40);
    run(3);
    EXPECT_EQ(girl().getStateName(), "Sit");
    arrive(41);
    run(3);
    EXPECT_EQ(stands, 2);
}

// ---- the song gate

TEST_F(Meadow, TheGateHiddenShownLiftedDroppedAndUnlockedAtOnce) {
    struct Case {
        const char* name;
        // Handed to startGate in this order. A locked gate without its triangle is there but
        // cannot be sung open.
        bool locked, showTriangle;
        double hold;  // seconds the symbol is held in song mode (0: not pressed)
        const char* state;
        bool open;
        const char* story;
    };
    // The shown gate is tried with two holds: after 0.5 s the release finds it unfinished and the
    // state is "fall"; 6 s is long enough for "unlocked" and one onOpened. The hidden gate is
    // pressed for a full second and stays "idle".
    const std::vector<Case> cases = {
        {"hidden: a press does nothing", true, false, 1, "idle", false, "INFO_MEADOWGATE"},
        {"shown: a short press drops it again", true, true, 0.5, "fall", false, "INFO_MEADOWGATEACTIVE"},
        {"shown: held to the end it opens", true, true, 6, "unlocked", true, ""},
        {"unlocked at once", false, true, 0, "unlocked", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slots.clear();
        slot("gate", "startGate", c.locked, c.showTriangle);
        load();
        int opened = 0;
        // Hooked after the load, so an opening that happens during setup is missed and opened
        // stays 0.
        hookFunction(&gate(), &lyrecast::SimpleLyrecastGate::onOpened, zorv::Fn<void()>([&opened] { ++opened; }));
        EXPECT_EQ(gate().active, c.showTriangle);
        EXPECT_EQ(scene().get("hint1").getBaseAlpha(), c.showTriangle ? 1 : 0);
        if (c.hold > 0) {
            // The symbol is pressed in song mode even in the hidden case, so that the missing
            // triangle alone accounts for nothing happening.
            sing();
            zorv::InputDriver& in = engine->input();
            const zorv::Vector3 symbol = in.worldToScreen(at("hint1"));
            in.press(0, symbol);
            run(c.hold);
            in.release(0, symbol);
            // The release is seen by the game in a following frame, so the state is not read
            // before.
            frames(2);
        }
        EXPECT_EQ(gate().state, c.state);
        EXPECT_EQ(gate().state == "unlocked", c.open);
        if (c.open && c.hold == 0) {
            EXPECT_EQ(opened, 0) << "a gate open from the start raises nothing for listeners hooked afterwards";
            // With no press there was no opening to hear, so the cue is what shows that the gate's
            // song was started by the setup.
            EXPECT_TRUE(engine->audio().isCueActive("Dark Flute 2"));
        }
        if (c.open && c.hold > 0) {
            EXPECT_EQ(opened, 1);
        }
        // An empty story id means that the case makes no claim about the gate's story.
        if (*c.story) {
            EXPECT_EQ(gateStory().starter().story->dialogId(), c.story);
        }
    }
}

// ---- the gate dog

TEST_F(Meadow, TheGateDogsStatesPlaceAndMoveIt) {
    struct Case {
        // State is what startCuriousGateDog is given, placed the node it puts the dog on at once,
        // and node where the dog stands when it reaches settles.
        int state;
        int placed;
        const char* settles;  // the dog's state once it has got where the state takes it
        int node;
    };
    // State 3 puts the dog on 51 and lets it run to 47 before it barks. State 4 starts from 29 and
    // barks at 21, the place of state 2. In states 1, 2 and 5 it stays where it was placed.
    const std::vector<Case> cases = {
        {1, 41, "Stand", 41}, {2, 21, "Bark", 21}, {3, 51, "Bark", 47}, {4, 29, "Bark", 21}, {5, 21, "Sit", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        slots.clear();
        slot("gate", "startGate", true, false);
        slot("dog", "startCuriousGateDog", c.state);
        engine->persistence().common().set("enterNode", 31);
        // Loaded without load(), whose 3 s would let the dog leave its first node before placed is
        // checked.
        engine->loadScene(lyrecast::kMeadowScene);
        EXPECT_EQ(dog("CuriousDog").currentNode, c.placed);
        ASSERT_TRUE(runUntil([&] { return dog("CuriousDog").getStateName() == c.settles; }, 12));
        EXPECT_EQ(dog("CuriousDog").currentNode, c.node);
        auto* controller = manager->get<lyrecast::CuriousGateDog>("CuriousDog");
        // State 4 is a way into state 2: once the dog has arrived at 21 the controller reports 2.
        // The other states keep their number.
        EXPECT_EQ(controller->state(), c.state == 4 ? 2 : c.state);
    }
}

TEST_F(Meadow, TheGateDogBarksOnlyOnceAt21AndASecondRequestChangesNothing) {
    slot("gate", "startGate", true, false);
    slot("dog", "startCuriousGateDog", 1);
    load();
    auto* controller = manager->get<lyrecast::CuriousGateDog>("CuriousDog");
    lyrecast::TravellerDog& d = controller->dog();
    // The dog is put on 47 with currentNode to match, so that state 2 has a way to go, from 47 to
    // 21. From 21 itself there would be no travel to see.
    d.snapToNode(47);
    d.currentNode = 47;
    controller->setState(2);
    EXPECT_EQ(d.getStateName(), "Travel");
    ASSERT_TRUE(runUntil([&] { return d.getStateName() == "Bark"; }, 10));
    EXPECT_EQ(d.currentNode, 21);
    // The bark step 8 s after reaching 21: on to the gate.
    controller->setState(2);
    // The controller is in state 2 already, so the request must not send the dog travelling again;
    // the bark goes on.
    EXPECT_EQ(d.getStateName(), "Bark") << "the same state again changes nothing";
    // The half second beyond 8 s makes sure the step has come due. The dog leaves by itself, with
    // no new state asked for, and barks next at 47.
    run(8.5);
    EXPECT_EQ(d.getStateName(), "Travel");
    ASSERT_TRUE(runUntil([&] { return d.getStateName() == "Bark"; }, 10));
    EXPECT_EQ(d.currentNode, 47);
}

TEST_F(Meadow, TheGateOpeningSendsTheDogToTheGate) {
    slot("gate", "startGate", true, true);
    slot("dog", "startCuriousGateDog", 1);
    load();
    // Unlocks the gate directly instead of singing it open; the dog's controller only has to hear
    // of the opening. Its state goes from 1 to 3 within the call, before a frame has run.
    gate().unlock();
    auto* controller = manager->get<lyrecast::CuriousGateDog>("CuriousDog");
    EXPECT_EQ(controller->state(), 3);
    ASSERT_TRUE(runUntil([&] { return controller->dog().getStateName() == "Bark"; }, 12));
    EXPECT_EQ(controller->dog().currentNode, 47);
}

// ---- the sheep gourd

TEST_F(Meadow, TheSheepPairsRevealTheGourd) {
    struct Case {
        const char* name;
        std::vector<int> taps;
        // Decides both the gourd's sound and the sheep's final state, since the sheep freak out
        // only along with the gourd.
        bool appears;
    };
    // The pairs are 1-5, 2-8, 6-4 and 3-7, and the second list shows that neither their order nor
    // the order within a pair counts. In the third, 2 is followed by 7 and 3 by 8, so two pairs
    // are never made and no gourd comes, though all eight sheep are tapped.
    const std::vector<Case> cases = {
        {"the four pairs", {1, 5, 2, 8, 6, 4, 3, 7}, true},
        {"the pairs in another order, members swapped", {7, 3, 4, 6, 5, 1, 8, 2}, true},
        {"a wrong second sheep starts over", {1, 5, 2, 7, 6, 4, 3, 8}, false},
        {"three pairs only", {1, 5, 2, 8, 6, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slots.clear();
        slot("gourd", "startHidingGourd");
        load();
        sing();
        // Taken after sing(), so the notes and sounds of earlier cases and of getting into song
        // mode stay out of the comparison.
        const std::size_t before = logTexts("sound", std::string("play ") + lyrecast::kMeadowSheepNote).size();
        const int appeared = played(lyrecast::Gourd::kAppearSound);
        std::vector<int> notes;
        std::string freakOuts;
        for (int n : c.taps) {
            tap(at(lyrecast::meadowSheepName(n)));
            // Sheep are numbered from 1 and the notes from 0, hence n - 1.
            notes.push_back(lyrecast::kMeadowSheepNotes[static_cast<std::size_t>(n - 1)]);
        }
        // One letter for each sheep in order, so a failure shows which of the eight differs. It is
        // read right after the last tap, before the second below lets any of them calm down.
        for (int n = 1; n <= 8; ++n)
            freakOuts += lyrecast::SceneCreatures::of(rt()).sheep[lyrecast::meadowSheepName(n)]->getStateName() ==
                                 "FreakOut"
                             ? "F"
                             : ".";
        run(1);
        std::vector<int> sung;
        const std::string stem = std::string("play ") + lyrecast::kMeadowSheepNote;
        const auto lines = logTexts("sound", stem);
        // Only lines logged since the taps began are read. The note is the single character after
        // the stem, turned into a number, so this holds for notes 0 to 9.
        for (std::size_t i = before; i < lines.size(); ++i) sung.push_back(lines[i][stem.size()] - '0');
        EXPECT_EQ(sung, notes) << "each tap sings its sheep's note";
        EXPECT_EQ(played(lyrecast::Gourd::kAppearSound) - appeared, c.appears ? 1 : 0);
        EXPECT_EQ(freakOuts, c.appears ? "FFFFFFFF" : "........") << "every sheep freaks out at the end";
    }
}

TEST_F(Meadow, TheSheepHintShowsSevenSecondsIntoSongModeAndNeverOutsideIt) {
    struct Case {
        const char* name;
        double leaveAfter;  // 0: stays in song mode
        bool shown;
    };
    for (const Case& c : {Case{"stays in song mode", 0, true}, Case{"leaves within 7 s", 3, false}}) {
        SCOPED_TRACE(c.name);
        slots.clear();
        slot("gourd", "startHidingGourd");
        load();
        sing();
        if (c.leaveAfter > 0) {
            run(c.leaveAfter);
            stopSinging();
        }
        // Both cases are looked at 7.5 s after song mode began: one stays for all of it, the other
        // for 3 s and then waits 4.5 s outside. A hint still timed to 7 s would show up in the
        // second.
        run(7.5 - c.leaveAfter);
        zorv::Entity& hint = scene().get("TutorialText_text");
        // Both parts are needed: the entity may hold another text, or hold this one while faded
        // out.
        EXPECT_EQ(hint.getText() == locale(*engine, "TAP_QUESTION") && hint.getAlpha() > 0, c.shown);
    }
}

TEST_F(Meadow, TheGourdTutorialPlaysOncePerSaveAtNode44) {
    slot("gourd", "startHidingGourd");
    load();
    EXPECT_EQ(engine->persistence().scene().get("showedGourdTutorial"), Value(false));
    arrive(44);
    // The flag is saved on arrival and not at the end of the tutorial, so leaving halfway does not
    // bring it back.
    EXPECT_EQ(engine->persistence().scene().get("showedGourdTutorial"), Value(true));
    EXPECT_FALSE(hero().userControl);
    ASSERT_TRUE(runUntil([&] { return hero().userControl; }, 10));
    // Control would be lost in this very call, as it was the first time, so no frames are needed
    // before the check.
    arrive(44);
    EXPECT_TRUE(hero().userControl) << "once only";
}

TEST_F(Meadow, HiddenSheepGetNoStory) {
    struct Case {
        const char* starter;
        // The sheep that stay in the scene; empty when the starter removes all eight.
        std::vector<int> left;
    };
    for (const Case& c : {Case{"startHideSheep", {}}, Case{"startHideSomeSheep", {2, 4, 7}}}) {
        SCOPED_TRACE(c.starter);
        slots.clear();
        slot("sheep", c.starter);
        load();
        for (int n = 1; n <= 8; ++n) {
            const bool kept = std::find(c.left.begin(), c.left.end(), n) != c.left.end();
            // find() is used because a removed sheep is simply absent, and null is the expected
            // answer for it.
            EXPECT_EQ(scene().find(lyrecast::meadowSheepName(n)) != nullptr, kept) << n;
        }
        // With no sheep left there is none to tap, and front() on an empty list would be
        // undefined.
        if (c.left.empty()) continue;
        // A sheep that stays tells its story.
        doubleTap(at(lyrecast::meadowSheepName(c.left.front())));
        run(1);
        // The case before had no sheep to tap, so the one story counted is that of sheep 2, the
        // first of those left.
        EXPECT_EQ(stories("INFO_MEADOWSHEEP"), 1);
    }
}

}  // namespace
