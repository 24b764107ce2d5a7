// The chasing ghoul's family and the sick spells on test scenes named as the
// family's rows: one line of nodes 0 to 60 (40 apart) with the hero standing
// on node 10 and the saved entry node 0, where an off-scene ghoul comes in,
// and the ridge's "ghoulAppear" (its spawn point at 1 s, 3 s long).
// The starters are called at the adventure start's step 9, as the quests'
// slots run.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/ChasingGhoul.h"
#include "tests/scenes/shared/FamilyRig.h"
#include "tests/scenes/shared/OwnScenesRig.h"

using namespace lyrecast;

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

// The graph text is spliced in right after the opening brace, so it must yield object members
// without a trailing comma. The hero starts on node 10 at speed 150, and the ghoulAppear action
// raises onSpawnGhoul one second into its three.
std::string lineScene() {
    return "{ " + familytest::lineGraph(60, 40, 10) + R"(,
  "actions": { "ghoulAppear": { "duration": 3, "elements": [ { "type": "wait", "duration": 3 } ],
                                "points": [ { "name": "onSpawnGhoul", "time": 1 } ] } },
  "positions": { "TLMapBoundary": [-500, 400], "BRMapBoundary": [500, -400] },
  "entities": [
    { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
    { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
    { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
    { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
    { "name": "TU_EventListener", "kind": "listener" },
    { "name": "TU_Rezuze", "kind": "walker", "speed": 150, "locks": [2, 3, 4], "startNode": 10,
      "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "standSW" } ] })";
}

// Loads one scene file under many names and lets each test choose which starter runs during a
// load. Tests write the saved values first, then load, then read the ghoul's state; saved values
// carry over from one load to the next, so each case must set or clear what it depends on.
struct ChasingGhoulRig : ownscenes::OwnScenesRig {
    // Read at every load, so it has to be assigned before loadScene. An empty one means the load
    // calls no starter.
    std::function<void(Runtime&, QuestManager&)> starters;

    void SetUp() override {
        OwnScenesRig::SetUp();
        const std::string file = lineScene();
        // All nine names share the same content, so a difference between two scenes in a test
        // comes from what is registered for the name, not from the layout.
        for (const char* scene : {"lowridgeline", "lowridgelineback", "summithead", "summitridge", "summitridgeback", "summittemple1",
                                  "summittemple5", "summittower", "switchback"}) {
            addScene(scene, file);
            registerChasingGhoul(registry, scene);
        }
        onQuests = [this](Runtime& rt, QuestManager& m) {
            // Calling an empty std::function throws, hence the test before the call.
            if (starters) starters(rt, m);
        };
        makeEngine();
        // The off-scene ghoul comes in at this node, and the delay test checks for it.
        common().set("enterNode", 0);
    }
    zorv::Value common() { return engine->persistence().common(); }
    // Loads the scene with the ghoul of startChasingGhoul(useCallback, third).
    CB enter(const std::string& scene, bool useCallback = true, bool third = false) {
        CB result;
        // The lambda holds references to this call's locals and runs inside loadScene, which fills
        // the result before enter returns it.
        starters = [&](Runtime& rt, QuestManager& m) {
            // The hero is put on node 10 before the starter runs, so the ghoul is set up against a
            // known hero position.
            m.getRezuze()->snapToNode(10);
            result = rt.callStarter<CB>("startChasingGhoul", m, useCallback, third);
        };
        engine->loadScene(scene);
        // Dropped at once, since a later load would otherwise write through references to locals
        // that are gone.
        starters = nullptr;
        return result;
    }
    // Dereferences the registered object, so call it only after a load whose starter has
    // registered the ghoul; where none is expected, ask the manager's has instead.
    TravellerGhoul& ghoul() { return *manager->get<TravellerGhoul>(chasing::kGhoul); }
    std::string state() { return ghoul().getStateName().value_or("(none)"); }
    // A chase resumes only when the saved scene is the one being loaded, so both keys are written
    // together.
    void saveChase(const std::string& scene, int node) {
        common().set(TravellerGhoul::kSceneKey, scene);
        common().set(TravellerGhoul::kNodeKey, node);
    }
};

TEST_F(ChasingGhoulRig, EachSceneKeepsTheGhoulOffSceneForItsRowsDelay) {
    struct Case {
        const char* scene;
        std::optional<double> distance;  // the saved TG_distance
        double delay;
    };
    // A distance takes the first row it reaches: 150 falls short of 200 but reaches 120, giving 5
    // s, and exactly 60 still counts for the 60 row, giving 3 s. Without a saved distance the
    // result is that of the 0 row, 1 s.
    const Case cases[] = {
        {"switchback", std::nullopt, 1},   {"summithead", std::nullopt, 3},   {"summittower", std::nullopt, 9},
        {"lowridgeline", std::nullopt, 4}, {"summittemple1", std::nullopt, 7}, {"summittemple5", std::nullopt, 2},
        // No delay of their own: the Offscene rows (200: 8 s, 120: 5 s, 60: 3 s, 0: 1 s) by the distance.
        {"summitridge", 250, 8},           {"summitridge", 150, 5},           {"summitridgeback", 60, 3},
        {"summitridgeback", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + (c.distance ? std::to_string(*c.distance) : "no distance"));
        // A nil value clears the distance left by the case before, which would otherwise pick the
        // wrong row.
        common().set(TravellerGhoul::kDistanceKey, c.distance ? zorv::Value(*c.distance) : zorv::Value());
        enter(c.scene, true, true);  // the antechamber's true: off scene
        EXPECT_EQ(state(), "Offscene");
        // Brackets the change within 0.2 s: for a delay of 8 the state is read at 7.9 s and again
        // at 8.1 s.
        run(c.delay - 0.1);
        EXPECT_EQ(state(), "Offscene");
        run(0.2);
        EXPECT_EQ(state(), "Appear");
        EXPECT_EQ(ghoul().getEntity().currentNode(), 0);  // in by the hero's entry node
    }
}

TEST_F(ChasingGhoulRig, ASavedChaseOfTheSceneResumesAtOnceUnlessTheRowForcesTheGhoulOffScene) {
    struct Case {
        const char* scene;
        bool third;
        bool resumes;
    };
    const Case cases[] = {
        {"summithead", false, true}, {"summithead", true, true},  // its third argument is no force
        {"switchback", false, true}, {"switchback", true, false},
        {"summittower", false, true}, {"summittower", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.third ? " forced" : ""));
        // Saved afresh for each case, because a forced load wipes the saved node.
        saveChase(c.scene, 4);
        enter(c.scene, true, c.third);
        if (c.resumes) {
            EXPECT_EQ(state(), "Chase");
            EXPECT_EQ(ghoul().getEntity().currentNode(), 4);
        } else {
            EXPECT_EQ(state(), "Offscene");
            EXPECT_TRUE(common().get(TravellerGhoul::kNodeKey).isNil());
        }
    }
    // A chase saved in another scene waits the delay.
    saveChase("summitridge", 4);
    // The third argument stays false here, so only the differing scene name can keep the ghoul
    // from resuming.
    enter("summithead");
    EXPECT_EQ(state(), "Offscene");
}

TEST_F(ChasingGhoulRig, TheAntechambersFalseLeavesTheGhoulToItsCaller) {
    // With false the ghoul is registered and started but given no state, which the helper shows as
    // (none).
    enter("summittemple5", true, false);
    EXPECT_EQ(state(), "(none)");
    EXPECT_TRUE(ghoul().started());
    enter("summittemple5", true, true);
    EXPECT_EQ(state(), "Offscene");
}

TEST_F(ChasingGhoulRig, ADistanceNoOffsceneRowFitsIsLoggedAndTheLastRowsDelayTaken) {
    // Below the lowest row's 0, so no row fits; the delay used is then that row's 1 s, bracketed
    // at 0.9 s and 1.1 s.
    common().set(TravellerGhoul::kDistanceKey, -5);
    enter("summitridge");
    EXPECT_EQ(countPrefix("log", TravellerGhoul::kOffsceneError), 1);
    EXPECT_TRUE(manager->has(chasing::kGhoul));  // the set-up went on
    run(0.9);
    EXPECT_EQ(state(), "Offscene");
    run(0.2);
    EXPECT_EQ(state(), "Appear");
}

TEST_F(ChasingGhoulRig, ACaptureRaisesTheFilledOnKillElseTheGhoulsOwnCaptureApplies) {
    struct Case {
        bool useCallback;
        bool onKillSet;
        bool raised;
        bool ownCapture;
    };
    const Case cases[] = {
        {true, true, true, false},
        {true, false, false, true},  // an empty slot never leaves the chase stuck
        {false, true, false, true},
        {false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.useCallback ? "useCallback" : "no callback") + (c.onKillSet ? ", onKill set" : ""));
        // Node 8 is two nodes, 80 units, from the hero, and a saved chase starts without the
        // delay, so the capture comes soon.
        saveChase("summithead", 8);
        CB table = enter("summithead", c.useCallback);
        int raised = 0;
        // The slot is filled after the load, so the table must be consulted at the capture, not at
        // set-up. The table is needed even when useCallback is false, to show that a filled slot
        // is then ignored.
        if (c.onKillSet) table->set("onKill", [&](const CallbackArgs&) { ++raised; });
        bool own = false;
        // Stops at the first sign of either outcome, or after 900 frames, so a chase that never
        // ends fails the expectations below instead of hanging.
        for (int i = 0; i < 30 * 30 && !own && !raised; ++i) {
            frames(1);
            own = scene().cutscenes().thread(TravellerGhoul::kCaughtThread) != nullptr;
        }
        EXPECT_EQ(raised, c.raised ? 1 : 0);
        EXPECT_EQ(own, c.ownCapture);
    }
}

TEST_F(ChasingGhoulRig, TheRidgesHaunterShowsTheGhoulAtTheFirstArrivalAndRevivesAStruckDownHero) {
    for (int hearts : {3, 0}) {
        SCOPED_TRACE(hearts);
        common().set("RezuzeHealth_health", hearts);
        starters = [](Runtime& rt, QuestManager& m) { rt.callStarter<void>("startChasingGhoul", m); };
        // The logs keep growing over both rounds, so the counts are compared with what was there
        // before this load.
        const int cues = countPrefix("music", "begin CarpenterUp");
        const int mists = countPrefix("sound", "play QOV/Ghoul/ghoulSmokeAppears");
        engine->loadScene("lowridgelineback");
        starters = nullptr;
        EXPECT_FALSE(manager->has(chasing::kGhoul));  // nothing registered
        // Three hearts stay three and no cue plays; zero becomes five, and the cue begins once.
        EXPECT_EQ(hero->health->getHealth(), hearts ? hearts : 5);
        EXPECT_EQ(countPrefix("music", "begin CarpenterUp") - cues, hearts ? 0 : 1);
        zorv::CutsceneThread* thread = scene().cutscenes().thread("ghoulAppear");
        ASSERT_NE(thread, nullptr);
        // The first argument is the node reached and the second the one left. Raising the slot
        // directly spares the walk, and 52 shows that the node before 53 does not set it off.
        safeCall(hero->onNode, 52, 51);
        EXPECT_FALSE(thread->isPlaying());
        safeCall(hero->onNode, 53, 52);
        EXPECT_FALSE(hero->userControl);
        EXPECT_EQ(thread->playing(), std::vector<std::string>{"ghoulAppear"});
        // The spawn point lies at 1 s, so 1.1 s is just past it; two more seconds make 3.1 s, past
        // the action's 3 s end, when control must be back.
        run(1.1);
        EXPECT_EQ(countPrefix("sound", "play QOV/Ghoul/ghoulSmokeAppears") - mists, 1);  // the mist rises at 60
        run(2);
        EXPECT_TRUE(hero->userControl);
        safeCall(hero->onNode, 53, 54);  // once a visit
        EXPECT_FALSE(thread->isPlaying());
    }
}

TEST_F(ChasingGhoulRig, EachSickNodeActsOnceAVisitAndAlsoCountsWithoutControl) {
    struct Case {
        const char* scene;
        int node;
        const char* sound;
    };
    const Case cases[] = {{"summithead", 13, "QOV/Rezuze/woozy"},
                          {"switchback", 8, "QOV/Rezuze/vomit"},
                          {"switchback", 28, "QOV/Rezuze/woozy"},
                          {"summithead", 8, nullptr}};  // the switchback's node: no spell here
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.node));
        starters = [](Runtime& rt, QuestManager& m) { rt.callStarter<void>("startSickRezuze", m); };
        for (int visit = 0; visit < 2; ++visit) {
            engine->loadScene(c.scene);
            // For the case without a spell the prefix matches every sound in the hero's folder, so
            // any spell at all would be noticed.
            const std::string fit = c.sound ? std::string("play ") + c.sound : "play QOV/Rezuze/";
            const int before = countPrefix("sound", fit);
            // The second arrival must add nothing to the count, while the reload in the outer loop
            // makes the spell available again.
            for (int twice = 0; twice < 2; ++twice) {
                safeCall(hero->onNode, c.node, 10);
                run(4);
            }
            EXPECT_EQ(countPrefix("sound", fit) - before, c.sound ? 1 : 0) << "visit " << visit;
        }
        // Reached without control: done all the same, no spell later in the visit.
        if (!c.sound) continue;
        engine->loadScene(c.scene);
        const int before = countPrefix("sound", std::string("play ") + c.sound);
        // The arrival without control uses up the spell silently, so the one after control returns
        // must stay silent too.
        hero->stopUserInteraction();
        safeCall(hero->onNode, c.node, 10);
        hero->startUserInteraction();
        safeCall(hero->onNode, c.node, 10);
        run(4);
        EXPECT_EQ(countPrefix("sound", std::string("play ") + c.sound), before);
        starters = nullptr;
    }
}

}  // namespace
