// The megatomb's heist as the game plays it, its starters called by a quest
// of the test's own: the attempt at the book, the swing on node 9, the
// pick-up and the dark room, the waking on the way out, and the auto grab
// after a capture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/story/Inventory.h"
#include "scenes/megatomb/Megatomb.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// The fixture's quest takes hold while the megatomb loads, so manager and the helpers that go
// through it work only after load(). Nothing clears manager when another scene loads: take what is
// needed through it before leaving.
struct Megatomb : scenerig::SceneRig {
    // Read by the megatome slot when it runs, so a case must set it before load().
    bool autoGrab = false;
    int got = 0;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        // The heist is set up in the megatomb only (a case may leave for another scene).
        registry.addQuest("Heist", lyrecast::Quest([this](const std::string& scene, SetupSlots& s, QuestManager& m) {
                              // Returning here leaves s and manager untouched for other scenes, so
                              // loading one starts no heist.
                              if (scene != lyrecast::kMegatombSceneName) return;
                              manager = &m;
                              s["megatome"] = zorv::Fn<void()>([this, &m] {
                                  // The order matters: the grab comes before the heist's own
                                  // starter, and the listener below is hooked last. A pick-up made
                                  // inside startMegaTome is therefore not counted in got.
                                  if (autoGrab) m.runtime().callStarter<void>("startGrabMegatomeRezuze", m);
                                  CB c = m.runtime().callStarter<CB>("startMegaTome", m, autoGrab);
                                  c->set("onGotMegatome", [this](const lyrecast::CallbackArgs&) { ++got; });
                              });
                          }));
        // The whole list is replaced, so just these two quests are named in it. "Heist" must match
        // the name given to addQuest above.
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "Heist"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    void load() { engine->loadScene(lyrecast::kMegatombSceneName); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    std::vector<std::string> ghoulPlays() { return scene().cutscenes().thread("TG_thread")->playing(); }
    // Raises the hero's arrival hook by hand without moving her: currentNode is passed as it
    // stands and stays the same afterwards.
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    // swing() and close() call the sword's two hooks directly, so the cases need no input or sword
    // animation to reach the heist's reactions.
    void swing() { lyrecast::safeCall(sword().swordCallback); }
    void close() { lyrecast::safeCall(sword().callback, false); }
    int count(const std::string& channel, const std::string& text) {
        return static_cast<int>(logTexts(channel, text).size());
    }
    std::string ghoulShows() { return scene().get("TG_Ghoul").getAnimation(); }
    bool holdsBook() { return manager->get<lyrecast::Inventory>("Inventory")->hasItem("megatomeItem") > 0; }
};

TEST_F(Megatomb, ATapOnTheBookTriesForItAndTellsItIsStuckEachTime) {
    load();
    run(3);
    EXPECT_EQ(ghoulShows(), "sittingwithMegatome");
    // The tap lands where node 9 is in the world, so she has to walk there first; the 6 s cover
    // the walk and the attempt.
    doubleTap(scene().splineMap().getPosition(9));
    run(6);
    EXPECT_EQ(hero().currentNode, 9);
    EXPECT_EQ(count("log", "Starting story: INFO_MEGATOMESTUCK"), 1);
    run(10);
    hero().doAutowalkToNode(9, nullptr);  // a tap on node 9 where she stands
    run(3);
    EXPECT_EQ(count("log", "Starting story: INFO_MEGATOMESTUCK"), 2) << "the attempt replays";
    EXPECT_FALSE(holdsBook());
}

TEST_F(Megatomb, OnlyASwingOnNodeNineLoosensTheBookAndOnlyTheFirstCloseTakesIt) {
    load();
    run(3);
    swing();
    close();
    run(1);
    EXPECT_TRUE(ghoulPlays().empty()) << "a swing away from node 9 is a plain swing";
    EXPECT_FALSE(holdsBook()) << "a close in state 0 takes nothing";
    // Moves her without raising onNode, so what the next swing does depends on where she stands
    // and not on an arrival.
    hero().snapToNode(9);
    swing();
    EXPECT_EQ(ghoulPlays(), std::vector<std::string>{"dropMegatome"});
    close();
    // Two closes 0.2 s apart both fall inside the 0.5 s wait. The first one's pick-up comes due
    // during the run(1) below, and the single count of got shows that the second added none.
    run(0.2);
    close();
    EXPECT_FALSE(holdsBook()) << "the pick-up waits 0.5 s";
    run(1);
    EXPECT_TRUE(holdsBook());
    EXPECT_EQ(got, 1);
    EXPECT_EQ(count("achievement", "unlocked ACHIEVEMENT_GET_MEGATOME"), 1);
    EXPECT_EQ(count("music", "begin Doomsock"), 1);
    EXPECT_EQ(ghoulShows(), "sittingeyesopen");
    run(5);
    EXPECT_EQ(scene().get("squaresealon").getAnimation(), "squaresealturnsoff");
    EXPECT_TRUE(hero().userControl);
    close();
    swing();
    run(2);
    EXPECT_EQ(got, 1) << "nothing takes the book twice";
    EXPECT_EQ(count("music", "begin Doomsock"), 1);
}

TEST_F(Megatomb, TheGhoulWakesAtTheFirstWayOutNodeAndChases) {
    autoGrab = true;
    load();
    run(4);
    // Kept before anything wakes the ghoul, to be compared with its place after the chase has
    // begun.
    const zorv::Vector3 seat = at("TG_Ghoul");
    for (int node : {2, 12, 34, 9}) arrive(node);
    EXPECT_EQ(scene().cutscenes().thread("ghoulAwaken"), nullptr) << "other nodes change nothing";
    arrive(31);
    // No frame has run since arrive(31), so the thread, the song parameter and the loss of control
    // must all come from within the arrival hook itself.
    EXPECT_EQ(scene().cutscenes().thread("ghoulAwaken")->playing(), std::vector<std::string>{"standGhoul"});
    EXPECT_EQ(engine->audio().getParameter("songState"), 3);
    EXPECT_FALSE(hero().userControl);
    run(4);
    EXPECT_EQ(scene().get("TG_Head").getAlpha(), 1);
    EXPECT_NE(ghoulShows(), "sittingeyesopen");
    EXPECT_NE(at("TG_Ghoul"), seat) << "the ghoul chases";
    EXPECT_TRUE(hero().userControl);
}

TEST_F(Megatomb, BackAfterACaptureSheStandsOnNineWithTheBookAndTheRoomDarkens) {
    autoGrab = true;
    load();
    EXPECT_EQ(hero().currentNode, 9);
    EXPECT_TRUE(holdsBook());
    // Nothing has run since load(), so the book is in hand by the end of the scene's setup, ahead
    // of the listener.
    EXPECT_EQ(got, 0) << "the quest hooks the slot after the pick-up";
    EXPECT_EQ(count("music", "begin Doomsock"), 1);
    EXPECT_EQ(scene().cutscenes().thread("darkenRoom"), nullptr);
    run(5);
    EXPECT_GT(scene().get("roomDark").getAlpha(), 0);
}

// The heist hands its routines to the hero, her sword and the scene's
// threads, which may hold them after the scene has gone: then they do nothing.
TEST_F(Megatomb, TheHeistsRoutinesHeldPastTheSceneDoNothing) {
    autoGrab = true;
    load();
    run(4);
    arrive(31);
    zorv::CutsceneThread* awaken = scene().cutscenes().thread("ghoulAwaken");
    ASSERT_NE(awaken, nullptr);
    // Both routines are copied out while the scene lives. After the next load only these copies
    // are used, not awaken or the sword.
    const zorv::Fn<void()> moveGhoul = awaken->point("startMovingGhoul").routine();
    const zorv::Fn<bool()> swing = sword().swordCallback.routine();
    ASSERT_TRUE(moveGhoul && swing);
    engine->loadScene("fixtureexita");
    frames(2);
    // Counted after the new scene has had two frames, so its own loading lines do not hide a line
    // logged by the old routines.
    const std::size_t before = engine->log().lines().size();
    moveGhoul();
    EXPECT_FALSE(swing());
    EXPECT_EQ(engine->log().lines().size(), before);
}

}  // namespace
