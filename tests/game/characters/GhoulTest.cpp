// The ghoul pursuer of fixturehaunt (its haunter switched off): the off-scene
// wait and resume, the chase and its follow rule, the cloak, the catch, the
// song-mode pause and stone, and the built-in death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/story/Inventory.h"
#include "tests/game/characters/GhoulRig.h"

namespace ghoultest {
namespace {

using lyrecast::TravellerGhoul;

// The tests put the ghoul into its states by name, step the engine frame by frame and read the
// outcome from its walker, the common() table, the cutscene threads and the camera. SetUp loads
// the scene, stops the haunter, installs the two counting callbacks and only then starts the
// ghoul. The common() table carries scene, node and distance between states: a chase writes them
// and OffsceneState reads them to choose between resuming and waiting. Timings are compared within
// one and a half frames, because the clock is read between whole frames.
struct Ghoul : GhoulRig {
    int chases = 0;
    int kills = 0;
    zorv::Fn<void()> countChase;

    void SetUp() override {
        GhoulRig::SetUp();
        load();
        haunter().stop();
        haunter().shouldHaunt = false;
        countChase = zorv::Fn<void()>([this] { ++chases; });
        // The chase counter is hooked onto the handler already there, while onKill is simply
        // assigned. An assigned onKill also keeps the built-in death from running, which is why
        // the death tests load a second ghoul.
        ghoul().onChase = lyrecast::hookFunction(ghoul().onChase, countChase);
        ghoul().onKill = zorv::Fn<void()>([this] { ++kills; });
        ghoul().start();
    }
    // A state set as "ChaseState" reads back as "Chase", so comparisons use the short name; "-"
    // stands for no state at all.
    std::string state() { return ghoul().getStateName().value_or("-"); }
    // The seconds until the ghoul comes to the named state (-1: it never did).
    double secondsUntil(const std::string& name, double limit = 20) {
        // The clock starts at this call, so it has to follow directly on the event being timed.
        // The state is tested before the first frame, so a ghoul already in it gives 0, not -1.
        const double t0 = now();
        return runUntil([&] { return state() == name; }, limit) ? now() - t0 : -1;
    }
    // The snap comes first, since the chase picks its first destination as it starts.
    void chaseFrom(int node) {
        ghoul().snapToNode(node);
        ghoul().setStateWithName("ChaseState");
    }
    // A ghoul of the scene's own without onKill (the built-in death), in its
    // chase from node 1 after the hero standing on node 2; until the death
    // sequence has begun.
    TravellerGhoul& chaseToTheBuiltInDeath() {
        TravellerGhoul& own = *rt().loadObject<TravellerGhoul>(TravellerGhoul::kPackage, &hero(), cast().camera.get(),
                                                               cast().manager.get());
        // The fixture's own ghoul has onKill set, so it is stopped before the second one starts;
        // only the ghoul without onKill is then left to chase.
        ghoul().stop();
        own.start();
        standHeroOn(2);
        own.snapToNode(1);
        own.setStateWithName("ChaseState");
        // This can only be an EXPECT, because an ASSERT needs a function returning void. The
        // callers therefore assert the thread themselves before they rely on the death having
        // begun.
        EXPECT_TRUE(runUntil([&] { return scene().cutscenes().thread(TravellerGhoul::kCaughtThread) != nullptr; }, 10));
        return own;
    }
};

TEST_F(Ghoul, AnOffsceneGhoulResumesASavedChaseOfThisSceneAtOnceSolidAtItsNode) {
    common().set(TravellerGhoul::kSceneKey, lyrecast::kFixtureHaunt);
    common().set(TravellerGhoul::kNodeKey, 5);
    walker().setAlpha(0);
    // The arguments ask for 9 seconds and node 1. The saved scene is this one, so both are passed
    // over and the chase stands at saved node 5 with no frame run. Alpha was set to 0 just before,
    // so the solid look must come from the resume.
    ghoul().setStateWithName("OffsceneState", {zorv::Value(9), zorv::Value(1)});
    EXPECT_EQ(state(), "Chase");
    EXPECT_EQ(walker().currentNode(), 5);
    EXPECT_EQ(walker().getAlpha(), 1);
    EXPECT_EQ(scene().get(TravellerGhoul::kHead).getAlpha(), 1);
    // The key still holds 5 here, whereas a chase that comes out of AppearState leaves it nil.
    EXPECT_EQ(common().get(TravellerGhoul::kNodeKey), zorv::Value(5));
    EXPECT_EQ(chases, 1);
}

TEST_F(Ghoul, AnOffsceneGhoulWaitsItsDelayOrTheRowForTheSavedDistance) {
    // The package's rows: 200 -> 8 s, 120 -> 5 s, 60 -> 3 s, 0 -> 1 s.
    struct Case {
        const char* what;
        zorv::Value delay, distance, savedScene;
        double seconds;
    };
    // Without a delay the row used is the one with the largest distance not above the saved one:
    // 130 falls to the 120 row and waits 5 s, 60 meets its own row and waits 3 s, 250 takes the
    // 200 row and waits 8 s. A missing distance counts as 0. A given delay wins over the distance,
    // so 2 beats the 8 s that 500 would give.
    const Case cases[] = {
        {"delay 0: the next timer pass", zorv::Value(0), zorv::Value(), zorv::Value(), 1.0 / kFps},
        {"a delay given", zorv::Value(2), zorv::Value(500), zorv::Value(), 2},
        {"no delay, far behind", zorv::Value(), zorv::Value(130), zorv::Value(), 5},
        {"no delay, close behind", zorv::Value(), zorv::Value(60), zorv::Value(), 3},
        {"no delay, no distance: the row for 0", zorv::Value(), zorv::Value(), zorv::Value(), 1},
        {"a chase of another scene waits too", zorv::Value(), zorv::Value(250), zorv::Value("fixturehauntb"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The common table lives on from case to case, so each case sets all three keys. Node 4 is
        // saved but must not be used: the saved scene is nil or another one, so the ghoul appears
        // at node 2, the second argument.
        common().set(TravellerGhoul::kDistanceKey, c.distance);
        common().set(TravellerGhoul::kSceneKey, c.savedScene);
        common().set(TravellerGhoul::kNodeKey, 4);
        ghoul().setStateWithName("OffsceneState", {c.delay, zorv::Value(2)});
        EXPECT_EQ(state(), "Offscene");
        EXPECT_NEAR(secondsUntil("Appear"), c.seconds, 1.5 / kFps);
        EXPECT_EQ(walker().currentNode(), 2);
        ghoul().setStateWithName("EncompassState");
    }
}

TEST_F(Ghoul, NoApplicableOffsceneRowIsLoggedAndTheLastRowOrNothingIsWaited) {
    const auto errors = [this] { return logTexts("log", TravellerGhoul::kOffsceneError).size(); };
    // The only row starts at 50 and the saved distance is 10, so no row applies. The error is
    // logged and the last row's 4 seconds are waited all the same.
    walker().setOffscene({{50, 4}});
    common().set(TravellerGhoul::kDistanceKey, 10);
    ghoul().setStateWithName("OffsceneState", {zorv::Value(), zorv::Value(2)});
    EXPECT_EQ(errors(), 1u);
    EXPECT_NEAR(secondsUntil("Appear"), 4, 1.5 / kFps);
    // With no rows at all there is nothing to fall back on, so the ghoul appears on the next timer
    // pass. The log count is cumulative, hence 2.
    walker().setOffscene({});
    ghoul().setStateWithName("OffsceneState", {zorv::Value(), zorv::Value(2)});
    EXPECT_EQ(errors(), 2u);
    EXPECT_NEAR(secondsUntil("Appear"), 1.0 / kFps, 1.5 / kFps);
}

TEST_F(Ghoul, EveryChaseStartTunesTheWalkerWritesTheSceneDropsTheNodeAndRaisesOnChase) {
    // A stale node is saved on purpose: the chase start has to clear it, as the nil check below
    // shows. No scene is saved beside it.
    common().set(TravellerGhoul::kNodeKey, 4);
    ghoul().setStateWithName("AppearState", {zorv::Value(1)});
    EXPECT_EQ(walker().currentNode(), 1);
    EXPECT_FALSE(ghoul().mistMode);
    EXPECT_EQ(secondsUntil("Chase", 5) >= 0, true);
    const auto& t = walker().tuning();
    EXPECT_EQ(t.rezuzeName, hero().getEntity().name());
    EXPECT_EQ(t.minSpeed, 13);
    EXPECT_EQ(t.transparentDistance, 110);
    EXPECT_EQ(t.noCameraShakeDistance, 200);
    EXPECT_FALSE(walker().slowToStop());
    EXPECT_TRUE(walker().ghoulEnabled());
    EXPECT_FALSE(walker().alphaDriven());
    EXPECT_TRUE(walker().interested());
    EXPECT_EQ(walker().getAnimation(), "darkCloakSolid");
    EXPECT_EQ(common().get(TravellerGhoul::kSceneKey), zorv::Value(lyrecast::kFixtureHaunt));
    // The node stays unset until the walker arrives somewhere; the scene key alone marks the chase
    // at this point.
    EXPECT_TRUE(common().get(TravellerGhoul::kNodeKey).isNil());
    EXPECT_EQ(chases, 1);
    // In mist form the chase starts fast.
    ghoul().mistMode = true;
    // Setting ChaseState while already chasing counts as a new start: the walker is tuned again,
    // with 130 in place of 13, and onChase is raised a second time.
    ghoul().setStateWithName("ChaseState");
    EXPECT_EQ(walker().tuning().minSpeed, 130);
    EXPECT_EQ(chases, 2);
    // A stopped chase hands everything back.
    ghoul().setStateWithName("EncompassState");
    EXPECT_FALSE(walker().ghoulEnabled());
    EXPECT_FALSE(walker().interested());
    EXPECT_FALSE(walker().isMoving());
}

TEST_F(Ghoul, TheChaseHeadsForChaseToNodeFirstThenFollowsTheHero) {
    standHeroOn(6);
    ghoul().chaseToNode = 2;
    chaseFrom(1);
    // She stands on 6, yet the ghoul heads for 2: chaseToNode goes before the follow rule.
    EXPECT_EQ(walker().destination(), 2);
    ASSERT_TRUE(runUntil([&] { return !walker().isMoving(); }, 10));
    // Arrival clears chaseToNode, so it steers one walk only. The same arrival saves the node and
    // the distance to her, about 640 from node 2.
    EXPECT_FALSE(ghoul().chaseToNode.has_value());
    EXPECT_EQ(walker().currentNode(), 2);
    EXPECT_EQ(common().get(TravellerGhoul::kNodeKey), zorv::Value(2));
    EXPECT_NEAR(common().get(TravellerGhoul::kDistanceKey).asNumber(), 640, 1);
    // It waits there until she picks a next node; then it heads where she heads.
    frames(10);
    EXPECT_FALSE(walker().isMoving());
    hero().moveToNode(4);
    frames(2);
    // The target is the next node of her walk, not its end at 4, so the ghoul trails her node by
    // node.
    EXPECT_EQ(walker().destination(), hero().immediateDestination);
    // Standing with no walk in progress she is followed to her node.
    standHeroOn(3);
    // standHeroOn leaves immediateDestination at -1, so a fresh chase has no next node to aim at
    // and takes her current node, 3.
    ghoul().setStateWithName("ChaseState");
    EXPECT_EQ(walker().destination(), 3);
}

TEST_F(Ghoul, TheCloakHidesOverAClosedLockGroupAndReturnsAtTheNextOpenNode) {
    standHeroOn(8);
    chaseFrom(3);
    EXPECT_TRUE(ghoul().cloakVisible);
    ASSERT_TRUE(runUntil([&] { return !ghoul().cloakVisible; }, 10));
    // The cloak goes while the ghoul is still on its way to 7, not after it has arrived there.
    EXPECT_EQ(walker().immediateDestination(), 7);
    const auto playing = [&] { return scene().cutscenes().thread(TravellerGhoul::kCloakThread)->playing(); };
    EXPECT_EQ(playing(), std::vector<std::string>{"TG_fadeOutCloak"});
    // Either event ends the wait, and both must hold afterwards. A cloak that came back before
    // node 8 would stop the loop early and fail the node check.
    ASSERT_TRUE(runUntil([&] { return ghoul().currentNode == 8 || ghoul().cloakVisible; }, 10));
    EXPECT_EQ(ghoul().currentNode, 8);
    EXPECT_TRUE(ghoul().cloakVisible);
    EXPECT_EQ(playing(), std::vector<std::string>{"TG_fadeInCloak"});
}

TEST_F(Ghoul, ReachingTheHeroWithOnKillSetRunsOnlyOnKill) {
    hero().inventory->close();
    auto* bag = cast().manager->get<lyrecast::Inventory>("Inventory");
    // The item and the quest are handed out so that their survival can be seen; the built-in death
    // would take both.
    bag->addItem(TravellerGhoul::kMegatomeItem);
    cast().manager->addQuest(TravellerGhoul::kReturnQuest);
    standHeroOn(2);
    chaseFrom(1);
    ASSERT_TRUE(runUntil([&] { return kills > 0; }, 10));
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(bag->hasItem(TravellerGhoul::kMegatomeItem), 1);
    EXPECT_TRUE(cast().manager->hasQuest(TravellerGhoul::kReturnQuest));
    // The thread exists once the death sequence has begun, so null shows that onKill ran in its
    // place.
    EXPECT_EQ(scene().cutscenes().thread(TravellerGhoul::kCaughtThread), nullptr);
}

TEST_F(Ghoul, TheSongFieldEndsSongModeAndForbidsItUntilSheLeavesIt) {
    standHeroOn(6);
    chaseFrom(1);
    // Nothing but the ghoul's approach from node 1 sets the flag here, so its turning true marks
    // the moment the field reaches her.
    ASSERT_TRUE(runUntil([&] { return hero().disableLyrecast; }, 20));
    EXPECT_FALSE(hero().inLyrecastMode);
    // She runs off: the field is left and song mode is hers again.
    ghoul().setStateWithName("EncompassState");
    // Moving the ghoul back to node 1 opens up the same distance as if she had run. The chase is
    // then restarted and given two frames to drop the flag.
    walker().snapToNode(1);
    ghoul().setStateWithName("ChaseState");
    frames(2);
    EXPECT_FALSE(hero().disableLyrecast);
}

TEST_F(Ghoul, ATapPausesOnlyInSongModeAndAStandingGhoulStonesAtOnce) {
    standHeroOn(6);
    chaseFrom(1);
    frames(3);
    walker().onClick();
    EXPECT_EQ(state(), "Chase");  // outside song mode a tap does nothing
    // Moving: the spotlight, then the stone once it stands.
    hero().inLyrecastMode = true;
    walker().onClick();
    EXPECT_EQ(state(), "Paused");
    EXPECT_EQ(scene().cutscenes().thread(TravellerGhoul::kSpotlightThread)->playing(),
              std::vector<std::string>{"TG_spotlightIn"});
    // The stone fade plays on the ghoul's own thread, while the spotlight has a separate one.
    // Waiting for the fade shows that it follows the spotlight once the walker has come to rest.
    ASSERT_TRUE(runUntil([&] { return ghoul().getThread().playing() == std::vector<std::string>{"TG_FadeInStone"}; }, 2));
    EXPECT_EQ(ghoul().currentSpeed, 0);
    // Standing already: the stone at once, no spotlight.
    ghoul().setStateWithName("EncompassState");
    frames(2);
    // The thread still holds what the first pause left, so it is emptied; what plays on it
    // afterwards comes from the second pause alone.
    scene().cutscenes().thread(TravellerGhoul::kSpotlightThread)->clear();
    ghoul().setStateWithName("PausedState");
    EXPECT_EQ(ghoul().getThread().playing(), std::vector<std::string>{"TG_FadeInStone"});
    EXPECT_TRUE(scene().cutscenes().thread(TravellerGhoul::kSpotlightThread)->playing() ==
                std::vector<std::string>{"TG_spotlightOut"});
}

TEST_F(Ghoul, TheStoneHoldsFiveSecondsThenCracksExplodesAndChasesAgain) {
    standHeroOn(6);
    hero().inLyrecastMode = true;
    ghoul().setStateWithName("PausedState");
    zorv::Entity& stone = scene().get(TravellerGhoul::kStone);
    // The fade to stone must end first, because the five seconds count from the finished stone.
    // The clock is read right after.
    ASSERT_TRUE(runUntil([&] { return !ghoul().getThread().isPlaying(); }, 5));
    const double stoned = now();
    const int before = chases;
    std::vector<std::pair<double, std::string>> cracks;
    ASSERT_TRUE(runUntil(
        [&] {
            // Only changes of the animation are recorded, each with its time. The empty list takes
            // the first entry, so crack stage 0 is logged at 0 s.
            if (cracks.empty() || cracks.back().second != stone.getAnimation())
                cracks.push_back({now() - stoned, stone.getAnimation()});
            return state() == "Chase";
        },
        10));
    // Stage 0 holds for 5 s, then a stage follows every quarter second: stage n comes at 5 + n *
    // 0.25, so stage 1 at 5.25 and stage 5 at 6.25.
    const double at[] = {0, 5.25, 5.5, 5.75, 6, 6.25};
    ASSERT_EQ(cracks.size(), 6u);
    for (std::size_t i = 0; i < cracks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cracks[i].second, "CloakStoneCracks" + std::to_string(i));
        EXPECT_NEAR(cracks[i].first, at[i], 1.5 / kFps);
    }
    // The chase returns 1.75 s after the last crack stage, which leaves room for the explosion and
    // the scream.
    EXPECT_NEAR(now() - stoned, 8, 1.5 / kFps);
    EXPECT_EQ(stone.getBaseAlpha(), 0);
    EXPECT_EQ(scene().get(TravellerGhoul::kMistCloak).getAlpha(), 1);
    EXPECT_EQ(chases, before + 1);  // the chase after the stone is a chase start like any
    EXPECT_EQ(scene().get(TravellerGhoul::kHead).shakeIntensity(), 0);  // the scream's shake has ended
}

TEST_F(Ghoul, TheBuiltInDeathTakesTheMegatomeAndItsQuestAndEndsInTheMegatomb) {
    auto* bag = cast().manager->get<lyrecast::Inventory>("Inventory");
    bag->addItem(TravellerGhoul::kMegatomeItem);
    cast().manager->addQuest(TravellerGhoul::kReturnQuest);
    // The scene keeps it (it goes with the scene, as every game object).
    TravellerGhoul* own = &chaseToTheBuiltInDeath();
    ASSERT_NE(scene().cutscenes().thread(TravellerGhoul::kCaughtThread), nullptr);
    EXPECT_EQ(bag->hasItem(TravellerGhoul::kMegatomeItem), 0);
    EXPECT_FALSE(cast().manager->hasQuest(TravellerGhoul::kReturnQuest));
    // A match by rfind at position 0 is a starts-with test, so the rest of the animation name is
    // left open.
    EXPECT_EQ(hero().getEntity().getAnimation().rfind("mf_state_twinkletoes", 0), 0u);
    EXPECT_TRUE(own->mistMode);
    const std::string from = sceneName();
    EXPECT_EQ(from, lyrecast::kFixtureHaunt);
    // The second ghoul goes with its scene, so everything read from it comes before this wait; it
    // must not be touched once the scene has changed.
    EXPECT_TRUE(runUntil([&] { return sceneName() == TravellerGhoul::kDeathScene; }, 10));
}

TEST_F(Ghoul, TheDeathSequenceHoldsTheCameraInCinemaOnTheHerosChest) {
    chaseToTheBuiltInDeath();
    ASSERT_NE(scene().cutscenes().thread(TravellerGhoul::kCaughtThread), nullptr);
    lyrecast::TravelCamera& camera = *cast().camera;
    // The second pass, one frame on, shows that the camera is held there and not merely set once.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(camera.mode(), lyrecast::TravelCamera::Mode::Cinema);
        EXPECT_EQ(camera.focusPoint, &scene().get(TravellerGhoul::kRezuzeChest));
        EXPECT_FALSE(camera.cinemaInteractive());
        frames(1);
    }
}

TEST_F(Ghoul, AnAmbushAppearsOneSecondAfterTheHeroReachesItsNode) {
    standHeroOn(6);
    // The first argument is the node to watch, 4, and the second the node to appear at, 1.
    ghoul().setStateWithName("AmbushState", {zorv::Value(4), zorv::Value(1)});
    hero().moveToNode(5);
    // Four seconds are well over the one-second delay, so an ambush set off by node 5 would have
    // shown by now.
    run(4);
    EXPECT_EQ(state(), "Ambush");  // node 5 is not the ambush node
    hero().moveToNode(4);
    ASSERT_TRUE(runUntil([&] { return hero().currentNode == 4; }, 10));
    const double arrived = now();
    EXPECT_NEAR(secondsUntil("Appear", 3), 1, 1.5 / kFps);
    EXPECT_GT(now(), arrived);
    EXPECT_EQ(walker().currentNode(), 1);
}

TEST_F(Ghoul, TheGhoulCameraTakesTheCameraWhileTheGhoulIsWithinItsFarRange) {
    standHeroOn(6);
    chaseFrom(1);
    const auto& point = scene().getAs<zorv::GhoulCamera>(TravellerGhoul::kCameraPoint);
    EXPECT_TRUE(point.running());
    // The point runs from the start of the chase but leaves the camera alone until the ghoul is
    // near.
    EXPECT_FALSE(point.framing());
    ASSERT_TRUE(runUntil([&] { return point.framing(); }, 20));
    // The far range is 150; the 5 on top allow for movement around the frame in which framing
    // begins.
    EXPECT_LE(walker().distanceToRezuze(), 150 + 5);
    EXPECT_EQ(cast().camera->focusPoint, &point);
    // Off the chase, the point stops and hands the camera back.
    ghoul().setStateWithName("EncompassState");
    EXPECT_FALSE(point.running());
    EXPECT_FALSE(point.framing());
    EXPECT_EQ(cast().camera->mode(), lyrecast::TravelCamera::Mode::User);
    // Without the ghoul camera the chase leaves the point alone.
    ghoul().useGhoulCamera = false;
    chaseFrom(1);
    EXPECT_FALSE(point.running());
}

TEST_F(Ghoul, ResetPositionKeepsTheDistanceSoTheNextDelayFollowsIt) {
    common().set(TravellerGhoul::kSceneKey, lyrecast::kFixtureHaunt);
    common().set(TravellerGhoul::kNodeKey, 3);
    common().set(TravellerGhoul::kDistanceKey, 130);
    // Had the scene and node stayed, OffsceneState would resume the chase at node 3 at once. With
    // both gone it waits, and the kept 130 picks the 120 row, which gives 5 s.
    lyrecast::TravellerGhoul_resetPosition(rt());
    EXPECT_TRUE(common().get(TravellerGhoul::kSceneKey).isNil());
    EXPECT_TRUE(common().get(TravellerGhoul::kNodeKey).isNil());
    ghoul().setStateWithName("OffsceneState", {zorv::Value(), zorv::Value(2)});
    EXPECT_NEAR(secondsUntil("Appear"), 5, 1.5 / kFps);
}

}  // namespace
}  // namespace ghoultest
