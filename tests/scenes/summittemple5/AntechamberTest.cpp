// The antechamber as the game plays it, its starters called by a quest of
// the test's own: the warp-in with the ghoul registered before and after it,
// the hero waking on node 30 and the ghoul's ambush from the megatomb door;
// then under the ghoul's chapter by the hero's saved state, and its side doors.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "scenes/summittemple5/SummitTemple5.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// Plays the hall in two ways: with starters a test puts into slots, or under the DefeatTheGhoul
// quest with a saved state written by chapter(). Either choice must be made before the scene
// loads, since set-up reads it then. The HallVisit quest is in the list both times, because its
// set-up stores the manager through which hero() and ghoul() are found. Tests then step the clock
// and compare the ghoul's state name with the time since the load.
struct Antechamber : scenerig::SceneRig {
    // Slot name to what it calls; slots run in their names' order.
    std::map<std::string, std::function<void(QuestManager&)>> slots;
    QuestManager* manager = nullptr;
    int gotUp = 0;

    void SetUp() override {
        SceneRig::SetUp();
        // The scene's name is not looked at, so each set-up stores its own manager. When a side
        // door reloads the hall, hero() therefore gives the hero of the new load, not of the one
        // left behind.
        registry.addQuest("HallVisit", lyrecast::Quest([this](const std::string&, SetupSlots& s, QuestManager& m) {
                              manager = &m;
                              for (const auto& [name, call] : slots) {
                                  auto c = call;
                                  s[name] = zorv::Fn<void()>([c, &m] { c(m); });
                              }
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "HallVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // The ghoul's chapter with the hero's saved state; the test's quest only
    // watches (it claims no slot).
    void chapter(int rezuzeState) {
        // This replaces the list from SetUp as a whole, so HallVisit has to be named again;
        // without it manager would not be set and hero() and ghoul() would have nothing to go
        // through.
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "DefeatTheGhoul", "HallVisit"}) list.asTable().push(zorv::Value(q));
        zorv::Value quest = zorv::Value::table(), data = zorv::Value::table();
        quest.set("RezuzeState", rezuzeState);
        data.set("DefeatTheGhoul", quest);
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::kQuestDataKey, data);
    }
    // Reads the state back from the save, where the chapter may have changed it since chapter()
    // wrote it.
    double savedRezuzeState() {
        return engine->persistence().common().get(lyrecast::kQuestDataKey).get("DefeatTheGhoul").get("RezuzeState").asNumber();
    }
    static void warpIn(QuestManager& m) { m.runtime().callStarter<void>("startWarpInSequence", m); }
    static void chasing(QuestManager& m) { m.runtime().callStarter<CB>("startChasingGhoul", m, true, true); }
    lyrecast::TravellerGhoul& ghoul() { return *manager->get<lyrecast::TravellerGhoul>("Ghoul"); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    std::optional<std::string> ghoulState() { return ghoul().getStateName(); }
};

TEST_F(Antechamber, TheWarpInPlaysWhetherTheGhoulIsRegisteredBeforeOrAfterIt) {
    for (bool ghoulFirst : {true, false}) {
        SCOPED_TRACE(ghoulFirst ? "ghoul first" : "warp-in first");
        // The slot names decide the order: "a" runs first, so swapping the two functions swaps
        // which starter meets the other already set up.
        slots = {{"a", ghoulFirst ? chasing : warpIn}, {"b", ghoulFirst ? warpIn : chasing}};
        // The engine's log runs on over both passes, and the teleport sound is expected exactly
        // once in each.
        engine->log().clear();
        engine->loadScene(lyrecast::kAntechamberScene);
        EXPECT_EQ(scene().cutscenes().thread("WarpIn")->playing(), std::vector<std::string>{"warpIn"});
        EXPECT_EQ(hero().currentNode, 30);
        EXPECT_FALSE(scene().get("TU_Rezuze").isVisible());
        run(0.5);
        EXPECT_EQ(logTexts("sound", "play QOV/Finale/TeleportIn-Finale").size(), 1u);
        run(2);
        EXPECT_TRUE(scene().get("TU_Rezuze").isVisible());
        // This is 2.5 s after the load, past the 2 s at which the ghoul would come in alone; with
        // the warp-in playing it must still be out.
        EXPECT_NE(ghoulState(), std::optional<std::string>("Appear")) << "its own 2 s entrance never fires";
        run(1);
        // At 3.5 s the ghoul has been let in. Either state will do, because the check does not
        // depend on how long the appearing takes.
        EXPECT_TRUE(ghoulState() == std::optional<std::string>("Appear") ||
                    ghoulState() == std::optional<std::string>("Chase"))
            << ghoulState().value_or("none");
        run(1.5);
        EXPECT_TRUE(engine->audio().isCueActive("ascent"));
        // The music is already on at 5 s but control is not; she gets it back by 7.5 s, so the two
        // must not be taken as one event.
        EXPECT_FALSE(hero().userControl);
        run(2.5);
        EXPECT_TRUE(hero().userControl);
    }
}

TEST_F(Antechamber, WakingOnNodeThirtyTheGhoulWaitsUntilSheReachesNodeTwentyOne) {
    slots = {{"Rezuze",
              [this](QuestManager& m) {
                  CB c = m.runtime().callStarter<CB>("startUnconsciousRezuze", m);
                  // The handler is put on the callbacks the starter returned, during set-up and so
                  // well before the tap that leads to it. A counter rather than a flag shows that
                  // it fires exactly once.
                  c->set("onGotUp", [this](const lyrecast::CallbackArgs&) { ++gotUp; });
              }},
             {"ghoul", [](QuestManager& m) { m.runtime().callStarter<CB>("startGhoulFromMegatome", m, true); }}};
    engine->loadScene(lyrecast::kAntechamberScene);
    EXPECT_EQ(hero().currentNode, 30);
    EXPECT_EQ(ghoulState(), std::optional<std::string>("Ambush"));
    run(5);
    EXPECT_EQ(ghoulState(), std::optional<std::string>("Ambush")) << "the ghoul does not enter by itself";
    tap(at("TU_Rezuze") + zorv::Vector3{0, 30, 0});
    run(5);
    EXPECT_EQ(gotUp, 1);
    EXPECT_TRUE(engine->audio().isCueActive("ascent"));
    EXPECT_EQ(engine->audio().getParameter("songState"), 0);
    // The arrival is sent to the handler directly, so the ghoul's delay counts from this line and
    // no walking time is added. The checks at 0.8 s and 1.3 s lie on either side of the 1 s.
    lyrecast::safeCall(hero().onNode, 21, 30);
    run(0.8);
    EXPECT_EQ(ghoulState(), std::optional<std::string>("Ambush"));
    run(0.5);
    EXPECT_NE(ghoulState(), std::optional<std::string>("Ambush")) << "out of the megatomb door 1 s later";
}

TEST_F(Antechamber, UnderTheGhoulsChapterTheHeroWarpsInWakesOrHasTheGhoulTwoSecondsBehind) {
    using State = std::optional<std::string>;
    // Each row starts from one saved RezuzeState. Of warp and lies at most one is true, and
    // ghoulAt1s is left empty where the state at that time is not part of the test.
    struct Case {
        int rezuzeState;
        bool warp, lies;
        State ghoulAt1s;       // a second after the load (none: not looked at)
        bool chasingAt2_5s;    // the ghoul in (appearing or chasing) at 2.5 s
        double savedAfter;
    };
    const Case cases[] = {
        {0, true, false, std::nullopt, false, 1},     // warping in: its own 2 s entrance never fires
        {2, false, true, State("Ambush"), false, 1},  // unconscious: the ghoul waits at the megatomb door
        {1, false, false, State("Offscene"), true, 1},
        {3, false, false, State("Offscene"), true, 3},  // any other state: as the normal one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("RezuzeState " + std::to_string(c.rezuzeState));
        chapter(c.rezuzeState);
        engine->loadScene(lyrecast::kAntechamberScene);
        EXPECT_EQ(scene().cutscenes().thread("WarpIn") != nullptr, c.warp);
        // Warping in and lying unconscious both place her on node 30, so the node cannot tell them
        // apart; the WarpIn thread checked above does, being null without a warp.
        EXPECT_EQ(hero().currentNode == 30, c.warp || c.lies);
        EXPECT_EQ(scene().get("archetype").worldPosition(), scene().position("archetype")) << "the narrator's figure";
        run(1);
        if (c.ghoulAt1s) {
            EXPECT_EQ(ghoulState(), c.ghoulAt1s);
        }
        // States 0 and 2 are used up by the visit: within a second the save holds 1, so a later
        // load would be a normal one. State 3 is treated as normal but is not rewritten.
        EXPECT_EQ(savedRezuzeState(), c.savedAfter);
        run(1.5);
        // By now 2.5 s have passed, enough for the plain 2 s entrance, while the ghoul of the
        // warp-in and the one at the megatomb door are still waiting.
        const State s = ghoulState();
        EXPECT_EQ(s == State("Appear") || s == State("Chase"), c.chasingAt2_5s) << s.value_or("none");
    }
}

TEST_F(Antechamber, EachSideDoorReloadsTheHallWithTheHeroComingInAtTheOther) {
    const struct {
        int exit, entry, walk;
    } doors[] = {{36, 39, 37}, {38, 40, 18}};
    // Leaving by 36 she comes in at 39 and walks on to 37; leaving by 38 she comes in at 40 and
    // walks to 18.
    for (const auto& d : doors) {
        SCOPED_TRACE("exit " + std::to_string(d.exit));
        engine->loadScene(lyrecast::kAntechamberScene);
        run(2);
        hero().doAutowalkToNode(d.exit, nullptr);
        // The 8 s cover the walk to the exit and the switch, which goes from the scene to itself;
        // the log line is thus the proof that a reload took place.
        run(8);
        ASSERT_EQ(logTexts("scene", "switch summittemple5 -> summittemple5").size(), 1u);
        EXPECT_EQ(engine->persistence().common().get("enterNode").asNumber(), d.entry);
        run(3);
        EXPECT_EQ(hero().currentNode, d.walk);
        EXPECT_TRUE(hero().userControl);
        // Each pass expects a single switch line, so the one from the first door must be gone
        // before the second is tried.
        engine->log().clear();
    }
}

}  // namespace
