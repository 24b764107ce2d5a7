// The cave behind the stone head and the mountain pass as the game plays
// them, the cave's drag tutorial called by a quest of the test's own: the
// drag text, the carried ghoul-chase music, the trespass text once per save,
// the rock ledges and the exits between the two scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "scenes/mountainpass/MountainPass.h"
#include "scenes/mountainpassback/MountainPassBack.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// Fixture for both scenes on one engine per test, so saved data, log and music carry over between
// loads. Its quest starts the drag tutorial in the cave while tutorial is set.
struct Pass : scenerig::SceneRig {
    bool tutorial = true;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("PassVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                              QuestManager& m) {
                              // Set before the scene is checked, so hero() follows her through the
                              // exits between the cave and the pass.
                              manager = &m;
                              // tutorial is read at each load, so a test can turn it off and load
                              // the cave again.
                              if (scene == lyrecast::kPassCaveScene && tutorial)
                                  s["tutorial"] = zorv::Fn<void()>([&m] {
                                      m.runtime().callStarter<void>("startDragMoveTutorial", m);
                                  });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "UnwellWell", "PassVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Calls the arrival handler without moving her. currentNode stays as it is, so the same
    // arrival can be repeated.
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    // A missing thread and an idle one both give an empty list; a test that has to tell them apart
    // must ask for the thread itself.
    std::vector<std::string> playing(const char* thread) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        return t ? t->playing() : std::vector<std::string>{};
    }
    // Counts over the engine's log, which is not emptied by a load, so the number covers earlier
    // visits too.
    int sounds(const std::string& path) { return static_cast<int>(logTexts("sound", "play " + path).size()); }
};

TEST_F(Pass, TheDragTextHidesAtNodeThreeOnceAndOnlyWithTheTutorial) {
    engine->loadScene(lyrecast::kPassCaveScene);
    EXPECT_EQ(playing("dragMove"), std::vector<std::string>{"moveTextIn"});
    run(2);
    arrive(3);
    EXPECT_EQ(playing("dragMove"), std::vector<std::string>{"moveTextOut"});
    run(2);
    arrive(3);
    EXPECT_TRUE(playing("dragMove").empty()) << "later arrivals do nothing";
    tutorial = false;
    engine->loadScene(lyrecast::kPassCaveScene);
    // Without the tutorial the thread is not even created, which playing() could not show.
    EXPECT_EQ(scene().cutscenes().thread("dragMove"), nullptr);
}

TEST_F(Pass, TheCaveTintsTheHeroZoomsInAndFadesTheGhoulChase) {
    // "Knots" is the cue the cave fades out; "Cabin" stands for other music, which must play on.
    for (const char* cue : {"Knots", "Cabin"}) {
        SCOPED_TRACE(cue);
        engine->audio().beginMusicCue(cue);
        engine->loadScene(lyrecast::kPassCaveScene);
        EXPECT_EQ(engine->audio().isMusicFading(), std::string(cue) == "Knots");
        EXPECT_EQ(scene().get("TU_Rezuze").getColour(), zorv::Colour(150, 150, 150, 255));
        EXPECT_EQ(manager->getCamera()->zoomLevel(), 2);
        EXPECT_FALSE(manager->getCamera()->sceneZoomable);
        // Silences this pass so that the next cue does not start over a fading one.
        engine->audio().stopMusic();
    }
}

TEST_F(Pass, TheCaveLeadsIntoThePassAndBack) {
    engine->loadScene(lyrecast::kPassCaveScene);
    run(2.5);
    // node() reads the spline map of the current scene, so numbers here and after the switch
    // belong to different maps.
    doubleTap(node(15));
    run(5);
    ASSERT_EQ(scene().name(), lyrecast::kPassScene);
    run(2);
    EXPECT_EQ(hero().currentNode, 2) << "walked in from the cave";
    doubleTap(node(1));
    run(5);
    ASSERT_EQ(scene().name(), lyrecast::kPassCaveScene);
    run(2);
    // She comes back in at node 14, not at the exit node 15 she left by.
    EXPECT_EQ(hero().currentNode, 14);
}

TEST_F(Pass, TheTrespassTextShowsOnlyOnTheFirstArrivalOfTheSave) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        engine->loadScene(lyrecast::kPassScene);
        run(2);
        arrive(13);
        run(1);
        // Still 1 on the second visit, because the count includes the first one. This shows that
        // the new load played nothing.
        EXPECT_EQ(sounds("QOV/Ghoul/tresspass"), 1);
        // Looks for the flag's presence in the root of the saved data, whatever its value.
        EXPECT_TRUE(engine->persistence().root().get("TextEcho_shownTresspass").isBool());
        arrive(13);
        run(1);
        EXPECT_EQ(sounds("QOV/Ghoul/tresspass"), 1);
    }
}

// Each arrival on a ledge starts its effect and leaving it ends it: the host
// holds one ledge emitter more than before at every ledge, never two.
TEST_F(Pass, EveryLedgeNodeRunsItsRockEffectWhileSheStandsThere) {
    engine->loadScene(lyrecast::kPassScene);
    run(2);
    const std::size_t base = lyrecast::sceneEmitters(rt()).live();
    // Each ledge must give base + 1 afresh. An effect still counted from the ledge before would
    // make it base + 2.
    for (int ledge : {28, 22, 32, 14, 23, 43, 8, 6}) {
        SCOPED_TRACE(ledge);
        lyrecast::safeCall(hero().onNode, ledge, 13);
        EXPECT_EQ(lyrecast::sceneEmitters(rt()).live(), base + 1);
        lyrecast::safeCall(hero().onNode, 13, ledge);
    }
    // Node 12 is not among the ledges. The emitter made next is then the single one above base, so
    // none from the walk is left.
    lyrecast::safeCall(hero().onNode, 12, 13);
    lyrecast::sceneEmitters(rt()).make("RockLedge", {zorv::Vector3{}});  // the host lets go of the stopped ones
    EXPECT_EQ(lyrecast::sceneEmitters(rt()).live(), base + 1);
}

TEST_F(Pass, TheCarriedMegatombMusicEndsAtItsNodeOnly) {
    // Registered under the name already in the quest list, so the list needs no change. It must
    // happen before the load, when the quests run.
    registry.addQuest("PassVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s, QuestManager& m) {
                          manager = &m;
                          if (scene == lyrecast::kPassScene)
                              s["music"] = zorv::Fn<void()>([&m] {
                                  m.runtime().callStarter<void>("startPostMegatombMusic", m);
                              });
                      }));
    engine->audio().beginMusicCue("Cabin");
    engine->loadScene(lyrecast::kPassScene);
    arrive(12);
    // Reaching the node with other music leaves that music playing, and the handler still works
    // for the second arrival below.
    EXPECT_TRUE(engine->audio().isCueActive("Cabin"));
    engine->audio().beginMusicCue("CarpenterDown");
    arrive(12);
    // The carried cue has stopped outright by the time the handler returns; no frames are run in
    // between.
    EXPECT_FALSE(engine->audio().isMusicPlaying());
}

}  // namespace
