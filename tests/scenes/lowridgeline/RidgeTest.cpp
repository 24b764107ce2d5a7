// The ridge and the ridge's back as the game plays them, their starters
// called by a quest of the test's own: the climbing and the walking-down
// music, the statue's blink, the cave glow, the locked gate, the hero placed
// on her entry node and the narrator's figure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Rhythm.h"
#include "scenes/lowridgeline/LowRidgeLine.h"
#include "scenes/lowridgelineback/LowRidgeLineBack.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// The fixture drives the scene's starters through a quest of its own: load() fills the list, the
// quest's setup turns the names into slots while the scene loads, and the tests then fire hero or
// music callbacks by hand and read the result from the audio, the entities and the log.
struct Ridge : scenerig::SceneRig {
    std::vector<std::string> starters;
    // Null until a scene load runs the quest's setup, so hero() and arrive() need a load() first.
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("RidgeVisit", lyrecast::Quest([this](const std::string&, SetupSlots& s, QuestManager& m) {
                              manager = &m;
                              // The name is captured by value because the slot runs after this
                              // loop has ended; a reference to the loop variable would dangle.
                              for (const std::string& name : starters)
                                  s[name] = zorv::Fn<void()>([&m, name] { m.runtime().callStarter<void>(name, m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "RidgeVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // The names must be in place before loadScene, since the quest's setup reads them during the
    // load. A second load in the same test replaces the list.
    void load(const char* scene, std::vector<std::string> names) {
        starters = std::move(names);
        engine->loadScene(scene);
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    // Calls the hero's arrival callback directly, with no walk and no frames. Tests about where
    // she really ends up use a double tap or the entrance walk instead.
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    zorv::AudioDriver& audio() { return engine->audio(); }
    // Counts over the whole test, earlier loads included, so a cue begun in two places gives 2.
    int begun(const std::string& cue) { return static_cast<int>(logTexts("music", "begin " + cue).size()); }
};

TEST_F(Ridge, TheClimbBeginsCarpenterUpAtNodeTwoOnceAndCarriesIt) {
    load(lyrecast::kRidgeBackScene, {"startPreMegatombMusic"});
    arrive(14);
    EXPECT_FALSE(audio().isMusicPlaying()) << "node 14 acts only under the climb's cue";
    arrive(2);
    EXPECT_TRUE(audio().isCueActive("CarpenterUp"));
    EXPECT_EQ(audio().getParameter("songState"), 1);
    EXPECT_EQ(engine->persistence().commonVolatile().get(zorv::kResetMusicKey), zorv::Value(false));
    arrive(14);
    EXPECT_EQ(audio().getParameter("songState"), 2);
    // Beginning the cue again would put songState back to 1, so the 2 left by node 14 shows that
    // this second arrival did nothing.
    arrive(2);
    EXPECT_EQ(begun("CarpenterUp"), 1) << "a playing climb is not begun again";
    EXPECT_EQ(audio().getParameter("songState"), 2);

    load(lyrecast::kRidgeScene, {"startPreMegatombMusic"});
    arrive(40);
    EXPECT_EQ(audio().getParameter("songState"), 3);
    // The parameter is put to 0 because the 3 from the arrival above would otherwise look the same
    // as node 40 acting again.
    audio().stopMusic();
    audio().setMusicParam("songState", 0);
    arrive(40);
    EXPECT_EQ(audio().getParameter("songState"), 0) << "node 40 acts only under the climb's cue";
}

TEST_F(Ridge, TheWalkDownQuietensNodeByNodeUnlessCarpenterDownAlreadyPlays) {
    load(lyrecast::kRidgeBackScene, {"startPostMegatombMusic"});
    EXPECT_TRUE(audio().isCueActive("CarpenterDown"));
    // In walking order, each node takes the volume down by 0.2; node 54 comes last and starts a
    // fade instead of setting a step.
    const struct {
        int node;
        double volume;
    } steps[] = {{9, 0.8}, {55, 0.6}, {60, 0.4}, {57, 0.2}};
    for (const auto& s : steps) {
        arrive(s.node);
        EXPECT_DOUBLE_EQ(audio().getMusicVolume(), s.volume) << "node " << s.node;
    }
    EXPECT_FALSE(audio().isMusicFading());
    arrive(54);
    EXPECT_TRUE(audio().isMusicFading());

    // Begun before the load so that the starter finds the cue already playing, and at full volume
    // so that a change by one of the five nodes would show. With the begin from the first load
    // this makes the 2 counted below.
    audio().beginMusicCue("CarpenterDown");
    audio().setMusicVolume(1);
    load(lyrecast::kRidgeBackScene, {"startPostMegatombMusic"});
    for (int node : {9, 55, 60, 57, 54}) arrive(node);
    EXPECT_DOUBLE_EQ(audio().getMusicVolume(), 1) << "a walk down already playing changes no volume";
    EXPECT_FALSE(audio().isMusicFading());
    EXPECT_EQ(begun("CarpenterDown"), 2) << "the cue is not begun again";
}

TEST_F(Ridge, TheStatueBlinksAtTheFirstArrivalAtNodeFiftyThreeOnly) {
    load(lyrecast::kRidgeBackScene, {"startNoticeStatue"});
    zorv::Entity& eye = scene().get("skeletonStatueEye");
    const std::string idle = eye.getAnimation();
    arrive(52);
    EXPECT_EQ(eye.getAnimation(), idle);
    arrive(53);
    EXPECT_EQ(eye.getAnimation(), "skeletonStatueEyeBlinks");
    // Put back to idle by hand, or the blink left from the first arrival would pass for a second
    // one.
    eye.setAnimation(idle);
    arrive(53);
    EXPECT_EQ(eye.getAnimation(), idle) << "once per load";
    load(lyrecast::kRidgeBackScene, {"startNoticeStatue"});
    arrive(53);
    EXPECT_EQ(scene().get("skeletonStatueEye").getAnimation(), "skeletonStatueEyeBlinks") << "a new load blinks again";
}

TEST_F(Ridge, TheCaveGlowsTwoSecondsAfterTheFirstStartOfSegment188PerLoad) {
    auto segmentStart = [this](int id) { lyrecast::safeCall(lyrecast::MusicSlots::of(audio()).onSegmentStart, id); };
    // Steps at most 60 frames, two seconds at 30 a second, and stops at the first frame with
    // light. A true result therefore leaves the scene just as the glow starts, while a false one
    // has used up the whole time.
    auto glows = [this] {
        for (int i = 0; i < 60; ++i) {
            engine->frame();
            if (scene().get("caveGlowLight").getAlpha() > 0) return true;
        }
        return false;
    };
    load(lyrecast::kRidgeScene, {"startCaveGlow"});
    segmentStart(187);
    EXPECT_FALSE(glows()) << "another segment";
    segmentStart(188);
    run(1.9);
    EXPECT_EQ(scene().get("caveGlowLight").getAlpha(), 0) << "not before 2 s";
    EXPECT_TRUE(glows());
    EXPECT_EQ(scene().cutscenes().thread("caveGlow"), nullptr) << "the thread is let go at once";
    // The first glow has to be gone before the next check, because glows() would take leftover
    // light for a new one.
    run(4);
    segmentStart(188);
    EXPECT_FALSE(glows()) << "one glow per load";
    // The 60 frames above end right about when a glow due after 2 s would start, so two more
    // seconds catch a late one.
    run(2);
    EXPECT_EQ(scene().get("caveGlowLight").getAlpha(), 0);
    load(lyrecast::kRidgeScene, {"startCaveGlow"});
    segmentStart(188);
    run(1.9);
    EXPECT_TRUE(glows()) << "a new load glows again";
}

TEST_F(Ridge, TheLockedGateClosesTheWayBackAndOnlyWalksToTheGate) {
    // A load with no starters gives the baseline: gate unseen and node 52 open, so the values
    // after the next load come from the starters.
    load(lyrecast::kRidgeScene, {});
    EXPECT_EQ(scene().get("LockedGate").getAlpha(), 0);
    EXPECT_EQ(scene().splineMap().lockGroup(52), 0);
    load(lyrecast::kRidgeScene, {"startLockedGate", "startArchetypeGhost"});
    auto* gate = manager->get<lyrecast::TransitionNode>("GateNode");
    EXPECT_EQ(scene().splineMap().lockGroup(52), 2);
    EXPECT_FALSE(gate->markerRunning());
    EXPECT_EQ(scene().get("LockedGate").getAlpha(), 1);
    EXPECT_EQ(scene().get("archetype").getPosition(), scene().position("archetype"));
    run(3);
    doubleTap(at("LockedGate"));
    run(4);
    EXPECT_EQ(hero().currentNode, 54);
    EXPECT_TRUE(logTexts("log", "Starting story:").empty()) << "no story follows";
}

TEST_F(Ridge, FromTheRidgesBackTheEntranceWalkGoesOnFromNodeFiftyThreeToFiftyFour) {
    // Entry 53 walks on to 54 and entry 48 to 61. The entry node is checked before any frame runs,
    // then six seconds let the walk end and control return to the player.
    for (int entry : {53, 48}) {
        SCOPED_TRACE(entry);
        engine->persistence().common().set(lyrecast::kEnterNodeKey, entry);
        load(lyrecast::kRidgeScene, {"startPostMegatombMusic"});
        EXPECT_EQ(hero().currentNode, entry);
        run(6);
        EXPECT_EQ(hero().currentNode, entry == 53 ? 54 : 61);
        EXPECT_TRUE(hero().userControl);
    }
}

TEST_F(Ridge, ASavedEntryTheRidgeLacksBringsTheGhoulInWhereTheHeroStands) {
    engine->persistence().common().set(lyrecast::kEnterNodeKey, 0);
    // The fixture's quest stays in the list even with no starters, because its setup is what sets
    // the manager that hero() uses.
    starters = {};
    // A separate quest is needed because the fixture's slots call starters with no extra arguments
    // and no result, while this one takes two flags and returns its callbacks.
    registry.addQuest("RidgeGhoul", lyrecast::Quest([](const std::string&, SetupSlots& s, QuestManager& m) {
                          s["ghoul"] = zorv::Fn<void()>(
                              [&m] { m.runtime().callStarter<CB>("startChasingGhoul", m, false, false); });
                      }));
    zorv::Value list = zorv::Value::table();
    for (const char* q : {"Base", "RidgeVisit", "RidgeGhoul"}) list.asTable().push(zorv::Value(q));
    engine->persistence().common().set(lyrecast::kQuestListKey, list);
    engine->loadScene(lyrecast::kRidgeScene);
    // Read before any frame runs, so it is the node she was placed on and not one she walked to
    // later.
    const int stands = hero().getEntity().currentNode();
    run(5);
    EXPECT_EQ(logTexts("log", "TravellerGhoul: the saved enterNode 0 is no node of lowridgeline").size(), 1u);
    EXPECT_EQ(scene().get("TG_Ghoul").getAlpha() > 0, true) << "the ghoul came in";
    EXPECT_EQ(stands, 53) << "the walker's own start node";
}

}  // namespace
