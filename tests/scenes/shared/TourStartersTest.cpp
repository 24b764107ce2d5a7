// The tour family over the two upper woods, each a line of nodes 0 to 43 with
// the woodcutter, the dog, the camera focus and a two-second camera tour: the
// third wood's wait and exit, the dog that does not wait, the hero's pace and
// music nodes, the fourth wood's tour states and its one camera tour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravelCamera.h"
#include "game/quests/StarterTable.h"
#include "scenes/shared/FamilyRig.h"
#include "scenes/shared/TourStarters.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::Runtime;
using lyrecast::StarterCallbacks;
using lyrecast::TravellerDedaruva;
using lyrecast::TravellerDog;
using Strings = std::vector<std::string>;

// Builds the scene's JSON by hand so that both woods share one simple map. Node i lies at x = 20 *
// (i - 20): node 0 at -400, node 20 at 0, node 43 at 460, all within the map boundary of -500 to
// 500.
std::string tourScene() {
    std::string nodes, edges;
    for (int i = 0; i <= 43; ++i) {
        nodes += std::string(i ? ", " : "") + "{\"id\": " + std::to_string(i) + ", \"position\": [" +
                 std::to_string(20 * (i - 20)) + ", 0]}";
        // Edges start at node 1, each joining a node to the one before, so the first separator
        // comes with the second edge, at i = 2.
        if (i) edges += std::string(i > 1 ? ", " : "") + "[" + std::to_string(i - 1) + ", " + std::to_string(i) + "]";
    }
    // The walkers start at nodes 10 (hero), 4 (dog) and 12 (woodcutter). With nodes 20 apart, a
    // radius of 60 spans three of them and one of 30 a node and a half. The cameraTour action is a
    // bare wait of 2 s, which gives the camera test a known length to run past.
    return "{ \"nodes\": [" + nodes + "], \"edges\": [" + edges + R"(],
  "positions": { "TLMapBoundary": [-500, 400], "BRMapBoundary": [500, -400] },
  "entities": [
    { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
    { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
    { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
    { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
    { "name": "TU_EventListener", "kind": "listener" },
    { "name": "TU_Rezuze", "kind": "walker", "speed": 150, "locks": [2, 3, 4], "startNode": 10,
      "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "standSW" },
    { "name": "TD_Dog", "kind": "walker", "speed": 200, "startNode": 4, "drawOrder": 8, "sheet": "Dog",
      "animation": "travelStandingW" },
    { "name": "DedAruva_fella", "kind": "walker", "speed": 100, "startNode": 12, "drawOrder": 8,
      "sheet": "Dedaruva", "animation": "travelStandingE" },
    { "name": "CameraFocus", "kind": "sprite", "position": [300, 300] }
  ],
  "ranges": [
    { "name": "wait", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 60 },
    { "name": "fetch", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 30 },
    { "name": "near", "owner": "DedAruva_fella", "watched": "TU_Rezuze", "radius": 60 }
  ],
  "actions": { "cameraTour": { "duration": 2, "elements": [ { "type": "wait", "duration": 2 } ] } }
})";
}

struct Tour : familytest::FamilyRig {
    std::shared_ptr<StarterCallbacks> callbacks;
    // Times the slot given to keepCallbacks was raised. Nothing here sets it back on a new load,
    // so a test that enters more than once must clear it.
    int raised = 0;

    void SetUp() override {
        FamilyRig::SetUp();
        // Both woods get the same file, so any difference the tests see between them comes from
        // the starters registered under each scene's name.
        for (const char* scene : {lyrecast::tour::kThirdWood, lyrecast::tour::kFourthWood}) {
            dir.write(std::string("scenes/") + scene + ".json", tourScene());
            lyrecast::registerTourStarters(registry, scene);
        }
    }
    // Loads the scene with the hero on `heroNode`; the set-up runs `calls`.
    void enter(const char* scene, int heroNode, std::function<void(Runtime&, QuestManager&)> calls) {
        // Kept in a member that outlives this call, so the node and the calls are captured by
        // value. The hero is snapped to her node before the starters run, because some of them
        // choose by where she stands.
        onQuests = [this, heroNode, calls](Runtime& r, QuestManager& m) {
            r.engine().audio().stopMusic();
            m.getRezuze()->snapToNode(heroNode);
            calls(r, m);
        };
        load(scene);
    }
    void keepCallbacks(const std::shared_ptr<StarterCallbacks>& cb, const char* slot) {
        callbacks = cb;
        ASSERT_TRUE(callbacks);
        // A routine that only counts, so a test can tell a callback raised once from one raised
        // again.
        callbacks->set(slot, lyrecast::CallbackRoutine([this](const lyrecast::CallbackArgs&) { ++raised; }));
    }
    TravellerDedaruva& woodcutter() { return *manager->get<TravellerDedaruva>("Dedaruva"); }
    TravellerDog& dog() { return *manager->get<TravellerDog>("Duvozidi"); }
    std::string stateOf(const std::optional<std::string>& s) { return s.value_or("(none)"); }
    void walkHero(int node) {
        hero->moveToNode(node);
        // Stops on the first frame that shows the node, with nothing run after it, so a test sees
        // the moment of arrival. The limit is 600 frames, and a failed assertion leaves only this
        // helper, not the test.
        for (int i = 0; i < 600 && hero->currentNode != node; ++i) frames(1);
        ASSERT_EQ(hero->currentNode, node);
    }
    void runUntil(const std::function<bool()>& done, double seconds) {
        // The condition is tested before each frame, so one that already holds costs none. Running
        // out of time is not reported, so the caller must check the result itself.
        for (int i = 0; i < static_cast<int>(seconds * kFps) && !done(); ++i) frames(1);
    }
};

// The third wood: where the hero stands when the woodcutter is set up decides
// whether he waits at 30 or sets off for the exit at once.
TEST_F(Tour, TheThirdWoodsWoodcutterWaitsForTheHeroOrLeavesAtOnce) {
    struct Case {
        const char* starter;
        int heroNode;
        bool leavesAtOnce;
    };
    // Hero on 10: he waits, whichever starter is used. Hero on 29, 31 or 32: he leaves at once.
    // Node 29 is the nearest case below his waiting node 30.
    for (const Case& c : {Case{"startTourDedaruva", 10, false}, Case{"startWaitingTourDedaruva", 10, false},
                          Case{"startWaitingTourDedaruva", 29, true}, Case{"startWaitingTourDedaruva", 32, true},
                          Case{"startTourDedaruva", 31, true}}) {
        SCOPED_TRACE(std::string(c.starter) + " hero on " + std::to_string(c.heroNode));
        // Left over from the case before; without this the count of 1 below would fail from the
        // second case on.
        raised = 0;
        enter(lyrecast::tour::kThirdWood, c.heroNode, [this, &c](Runtime& r, QuestManager& m) {
            keepCallbacks(r.callStarter<std::shared_ptr<StarterCallbacks>>(c.starter, m), "onExit");
        });
        const bool waiting = std::string(c.starter) == "startWaitingTourDedaruva";
        EXPECT_EQ(woodcutter().selectableWhenStopped, !waiting);
        // Checked before any further frame, and only where he has to wait: the waiting starter
        // keeps him standing instead of setting off.
        if (waiting && !c.leavesAtOnce) {
            EXPECT_EQ(woodcutter().getEntity().getAnimation(), "travelStandingE");
        }
        // Long enough to reach 30 from node 12, where the scene data puts him, a way of 18 nodes
        // or 360 units.
        run(20);
        if (!c.leavesAtOnce) {
            EXPECT_EQ(stateOf(woodcutter().getStateName()), "WaitAndExit");
            EXPECT_EQ(woodcutter().getEntity().currentNode(), 30);
            EXPECT_EQ(raised, 0);
            // Her arrival one node short of his is what releases him; until then the exit has not
            // been raised. In the other cases she already stood close enough.
            walkHero(29);
        }
        // When he left at once, the exit may have come during the 20 s above, and then this runs
        // no frame.
        runUntil([this] { return raised > 0; }, 30);
        EXPECT_EQ(woodcutter().getEntity().currentNode(), 34);
        EXPECT_EQ(raised, 1);
        run(3);
        EXPECT_EQ(raised, 1) << "onExit once";
    }
}

TEST_F(Tour, TheThirdWoodsDogAndHeroKeepTheWoodcuttersPace) {
    enter(lyrecast::tour::kThirdWood, 10, [this](Runtime& r, QuestManager& m) {
        keepCallbacks(r.callStarter<std::shared_ptr<StarterCallbacks>>("startTourDedaruva", m), "onExit");
        r.callStarter<void>("startTourDuvozidi", m);
        r.callStarter<void>("startTourRezuze", m);
    });
    // Read from the woodcutter instead of written as a number, so the test holds the three to one
    // pace, whatever that pace is.
    const double pace = woodcutter().getTravelSpeed();
    EXPECT_DOUBLE_EQ(dog().getEntity().getTravelSpeed(), pace);
    EXPECT_DOUBLE_EQ(hero->getEntity().getTravelSpeed(), pace);
    EXPECT_TRUE(hero->getEntity().constantSpeed());
    EXPECT_FALSE(hero->getEntity().slowCurves());
    EXPECT_FALSE(dog().shouldFetch);
    // The dog does not wait for her: it reaches 34 and stands there.
    runUntil([this] { return dog().currentNode == 34; }, 60);
    EXPECT_EQ(dog().currentNode, 34);
    run(1);
    EXPECT_EQ(stateOf(dog().getStateName()), "Stand");
    // She never moved, so the dog went all the way to 34 without her.
    EXPECT_EQ(hero->currentNode, 10);
    // songState 3 at every arrival at 32.
    mark();
    walkHero(32);
    // Stepping off to 31 makes the next walk a true second arrival at 32. Two entries are
    // expected; a cue limited to once per load would leave one.
    walkHero(31);
    walkHero(32);
    EXPECT_EQ(since("music"), (Strings{"param songState 3", "param songState 3"}));
}

// The fourth wood by tour state: where each companion is and what it does.
TEST_F(Tour, TheFourthWoodsCompanionsByTourState) {
    struct Case {
        int initial;
        const char* woodcutterState;
        int woodcutterNode;  // after 15 s
        bool selectable;
        const char* dialog;
        const char* dogState;
        int dogNode;
        bool pettable;
    };
    // In states 1 and 2 the pair is at the lookout, he on 16 and the dog one node on at 17. They
    // differ only in his state, Travel or Stand. In 3 and 4 both are seated, on 31 and 24, and
    // only his dialog differs.
    for (const Case& c : {Case{1, "Travel", 16, true, nullptr, "Bark", 17, false},
                          Case{2, "Stand", 16, true, nullptr, "Bark", 17, false},
                          Case{3, "Sit", 31, false, "DEDARUVA_HINT_SITTINGDOWN", "Sit", 24, true},
                          Case{4, "Sit", 31, false, "DEDARUVA_POSTTONGUE", "Sit", 24, true}}) {
        SCOPED_TRACE("tour state " + std::to_string(c.initial));
        // The hero's starter and the camera set-up are left out, so what the companions do follows
        // from the state number alone.
        enter(lyrecast::tour::kFourthWood, 8, [&c](Runtime& r, QuestManager& m) {
            r.callStarter<void>("startTourDedaruva", m, c.initial);
            r.callStarter<void>("startTourDuvozidi", m, c.initial);
        });
        run(15);
        EXPECT_EQ(stateOf(woodcutter().getStateName()), c.woodcutterState);
        EXPECT_EQ(woodcutter().getEntity().currentNode(), c.woodcutterNode);
        EXPECT_EQ(woodcutter().selectableWhenStopped, c.selectable);
        // No dialog and an empty one compare equal here; a null in the table stands for either.
        EXPECT_EQ(woodcutter().dialog().value_or(""), c.dialog ? c.dialog : "");
        EXPECT_EQ(stateOf(dog().getStateName()), c.dogState);
        EXPECT_EQ(dog().getEntity().currentNode(), c.dogNode);
        EXPECT_EQ(dog().isPettable, c.pettable);
        EXPECT_DOUBLE_EQ(dog().getEntity().getTravelSpeed(), woodcutter().getTravelSpeed());
    }
}

TEST_F(Tour, AnUnknownTourStateIsAnErrorNamingIt) {
    try {
        // The set-up runs inside the load, so the starter's error comes out of this call. State 5
        // is the first number above the four in use.
        enter(lyrecast::tour::kFourthWood, 8,
              [](Runtime& r, QuestManager& m) { r.callStarter<void>("startTourDedaruva", m, 5); });
        FAIL() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("tour state 5"), std::string::npos) << e.what();
    }
}

// One camera tour per load: the woodcutter gestures, walks to the fire and
// drops his pack; the dog sets off once he has left the lookout; she is
// without control while the tour plays.
TEST_F(Tour, TheCameraTourPlaysOnceAndTheCompanionsGoToTheFire) {
    // State 2 puts the woodcutter standing at 16 and the dog barking at 17, with the hero on 8,
    // six nodes short of the tour's node 14.
    enter(lyrecast::tour::kFourthWood, 8, [this](Runtime& r, QuestManager& m) {
        r.callStarter<void>("startTourDedaruva", m, 2);
        r.callStarter<void>("startTourDuvozidi", m, 2);
        r.callStarter<void>("startTourRezuze", m);
        keepCallbacks(r.callStarter<std::shared_ptr<StarterCallbacks>>("setupTourCamera", m), "onTour");
    });
    EXPECT_FALSE(hero->getEntity().constantSpeed());
    run(10);
    EXPECT_EQ(stateOf(dog().getStateName()), "Bark") << "the dog barks at the lock until the tour";
    mark();
    // Returns on the frame of her arrival, so the checks below see the tour just begun: callback
    // raised, music changed, control taken, camera in cinema mode.
    walkHero(14);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(since("music"), (Strings{"param songState 5", "begin Lonestar_end"}));
    EXPECT_FALSE(hero->userControl);
    auto* camera = manager->getCamera();
    EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::Cinema);
    EXPECT_FALSE(camera->cinemaInteractive());
    // Proves the thread existed; otherwise its absence after the tour would also pass if the tour
    // had never played.
    ASSERT_NE(scene().cutscenes().thread(lyrecast::tour::kCameraThread), nullptr);
    // One second more than the 2 s action, so the thread has ended and both her control and the
    // user camera are back.
    run(3);
    EXPECT_EQ(scene().cutscenes().thread(lyrecast::tour::kCameraThread), nullptr);
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(camera->mode(), lyrecast::TravelCamera::Mode::User);
    EXPECT_EQ(stateOf(woodcutter().getStateName()), "Travel") << "the gesture and the 8 s wait";
    EXPECT_EQ(stateOf(dog().getStateName()), "Bark");
    // Off the lookout: the dog goes to its seat and can be petted.
    std::string dogOnHisLeaving;
    // Looks at the dog at the very arrival that takes the woodcutter off 16, and keeps only the
    // first such look. Polling afterwards could not show that the dog had set off by then.
    hookFunction(&woodcutter(), &TravellerDedaruva::onNode, zorv::Fn<void(int, int)>([&](int, int from) {
                     if (from == 16 && dogOnHisLeaving.empty()) dogOnHisLeaving = stateOf(dog().getStateName());
                 }));
    runUntil([&] { return !dogOnHisLeaving.empty(); }, 20);
    // If he never left 16 within the 20 s, the string is still empty and fails here.
    EXPECT_EQ(dogOnHisLeaving, "Travel");
    EXPECT_TRUE(dog().isPettable);
    runUntil([this] { return woodcutter().getStateName() == std::optional<std::string>("Sit"); }, 60);
    // From here on he matches a load in state 3: seated on 31, not selectable, with the same hint.
    // His talk node 24 is also where the dog sits in that state.
    EXPECT_EQ(woodcutter().getEntity().currentNode(), 31);
    EXPECT_FALSE(woodcutter().selectableWhenStopped);
    EXPECT_EQ(woodcutter().dialog().value_or(""), "DEDARUVA_HINT_SITTINGDOWN");
    EXPECT_EQ(woodcutter().getTalkNodes(), (std::vector<int>{24}));
    run(10);
    EXPECT_EQ(stateOf(dog().getStateName()), "Sit");
    // A second arrival at 14: no second tour.
    mark();
    // She still stands on 14, so she must leave it to arrive again. The callback count, the empty
    // music log and her kept control each show that no second tour began.
    walkHero(13);
    walkHero(14);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(since("music").empty());
    EXPECT_TRUE(hero->userControl);
}

TEST_F(Tour, TheFourthWoodsHeroPaceAndMusicNode) {
    enter(lyrecast::tour::kFourthWood, 8, [](Runtime& r, QuestManager& m) {
        // He is seated in state 3, yet his travel speed is still the one she takes over.
        r.callStarter<void>("startTourDedaruva", m, 3);
        r.callStarter<void>("startTourRezuze", m);
    });
    EXPECT_DOUBLE_EQ(hero->getEntity().getTravelSpeed(), woodcutter().getTravelSpeed());
    EXPECT_FALSE(hero->getEntity().slowCurves());
    mark();
    walkHero(2);
    // Node 3 only separates the two arrivals at 2. Two entries in all show that each arrival sets
    // the parameter and that the nodes passed on the way from 8 set nothing.
    walkHero(3);
    walkHero(2);
    EXPECT_EQ(since("music"), (Strings{"param songState 4", "param songState 4"}));
}

TEST_F(Tour, TheTourRowsAreRegisteredWithTheTablesSignatures) {
    // No scene is loaded: the registration in SetUp is enough to answer these lookups.
    for (const char* scene : {lyrecast::tour::kThirdWood, lyrecast::tour::kFourthWood})
        for (const char* starter : {"startTourDedaruva", "startTourDuvozidi", "startTourRezuze"}) {
            SCOPED_TRACE(std::string(scene) + " " + starter);
            EXPECT_TRUE(registry.hasStarter(scene, starter));
        }
    EXPECT_TRUE(registry.hasStarter(lyrecast::tour::kThirdWood, "startWaitingTourDedaruva"));
    EXPECT_TRUE(registry.hasStarter(lyrecast::tour::kFourthWood, "setupTourCamera"));
    // The camera set-up belongs to the fourth wood alone, so registration must depend on the scene
    // it is given.
    EXPECT_FALSE(registry.hasStarter(lyrecast::tour::kThirdWood, "setupTourCamera"));
}

}  // namespace
