// The safe room as the game plays it, its starters called by a quest of the
// test's own: the music and beams by the grove's keys, the leading dog from
// either entry, the beaten hero and Dedaruva beside her.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "scenes/summittemple2/SummitTemple2.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using State = std::optional<std::string>;

// Loads the safe room with a save and a set of starters chosen by each test. A test fills slots,
// calls prepare() if it needs another entry node or a grove branch, and then load(); the quest
// registered in SetUp copies the slots into the scene's set-up and keeps the quest manager. hero()
// goes through that manager, so it can be used only after a load. Results are read from entities,
// the audio state and the log.
struct SafeRoom : scenerig::SceneRig {
    QuestManager* manager = nullptr;
    // Slot name to what it calls; slots run in their names' order.
    std::map<std::string, std::function<void(QuestManager&)>> slots;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("RoomVisit", lyrecast::Quest([this](const std::string& at, SetupSlots& s, QuestManager& m) {
                              // For any other scene the quest claims no slot and leaves manager at
                              // the safe room's.
                              if (at != lyrecast::kSafeRoomScene) return;
                              manager = &m;
                              for (const auto& [name, call] : slots) {
                                  // The function is copied into the slot's closure, so giving
                                  // slots a new value later cannot change a slot that was already
                                  // set up.
                                  auto c = call;
                                  s[name] = zorv::Fn<void()>([c, &m] { c(m); });
                              }
                          }));
        // A test that never calls prepare() itself, such as the beaten hero's, thus still has the
        // quest list and an entry at node 0.
        prepare(0, std::nullopt);
    }
    // A fresh save entered at the node, the grove's branch when given.
    void prepare(int enterNode, std::optional<std::vector<std::pair<const char*, zorv::Value>>> grove) {
        zorv::Persistence& p = engine->persistence();
        // The reset has to come before the writes below, which put the quest list and the entry
        // node into the emptied save; after it they would be lost, and RoomVisit with them.
        p.reset();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "RoomVisit"}) list.asTable().push(zorv::Value(q));
        p.common().set(lyrecast::kQuestListKey, list);
        p.common().set("enterNode", enterNode);
        // No value means that the branch is not created at all, which is a different case from a
        // branch that exists but lacks some keys.
        if (!grove) return;
        zorv::Value branch = p.setScene("summittowercaves");
        for (const auto& [k, v] : *grove) branch.set(k, v);
    }
    static void call(QuestManager& m, const char* starter) { m.runtime().callStarter<void>(starter, m); }
    void load() { engine->loadScene(lyrecast::kSafeRoomScene); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    double nodeX(int node) { return scene().splineMap().getPosition(node).x; }
};

TEST_F(SafeRoom, TheMusicAndTheBeamsFollowTheGrovesLitKeys) {
    using Keys = std::vector<std::pair<const char*, zorv::Value>>;
    // One row gives the grove's saved keys and what the room must make of them: trigonState is the
    // number of lit keys, and pink, gold and blue belong to triangle1beam, triangle2beam and
    // triangle3beam in that order.
    struct Case {
        const char* says;
        std::optional<Keys> grove;
        int trigonState;
        double pink, gold, blue;  // the beams' base opacity
    };
    // In the last row goldActive is true, pinkActive is false and blueActive is the number 1. Only
    // a real true counts as lit, so trigonState is 1 and the gold beam alone has opacity 1.
    const Case cases[] = {
        {"no branch", std::nullopt, 0, 0, 0, 0},
        {"gold lit", Keys{{"goldActive", true}}, 1, 0, 1, 0},
        {"all lit", Keys{{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}}, 3, 1, 1, 1},
        {"false and not a flag are unlit", Keys{{"goldActive", true}, {"pinkActive", false}, {"blueActive", 1}}, 1, 0,
         1, 0},
    };
    slots = {{"beams", [](QuestManager& m) { call(m, "startPedestalBeams"); }},
             {"music", [](QuestManager& m) { call(m, "startTrifectaMusic"); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The engine lives on from case to case, and a cue still playing could keep the
        // trigonState of the case before, so each case starts from silence.
        engine->audio().stopMusic();
        prepare(0, c.grove);
        load();
        EXPECT_TRUE(engine->audio().isCueActive("Trifecta_Fade"));
        EXPECT_EQ(engine->audio().getParameter("trigonState"), c.trigonState);
        EXPECT_EQ(scene().get("triangle1beam").getBaseAlpha(), c.pink);
        EXPECT_EQ(scene().get("triangle2beam").getBaseAlpha(), c.gold);
        EXPECT_EQ(scene().get("triangle3beam").getBaseAlpha(), c.blue);
    }
}

TEST_F(SafeRoom, FromTheGroveThePlayingMusicKeepsItsStateAndFadesAtNodeEighteen) {
    slots = {{"music", [](QuestManager& m) { call(m, "startTrifectaMusic"); }}};
    // The state is set to 2 while the grove below has one lit key, which would give 1. The two
    // numbers differ on purpose, so a kept state can be told from one worked out again.
    engine->audio().setMusicParam("trigonState", 2);
    engine->audio().beginMusicCue("Trifecta_Fade");
    prepare(29, std::vector<std::pair<const char*, zorv::Value>>{{"goldActive", true}});
    load();
    EXPECT_EQ(engine->audio().getParameter("trigonState"), 2) << "the playing cue is left as it is";
    EXPECT_EQ(logTexts("music", "volume 0.6").size(), 1u);
    // The single begin line is the one from the test's own beginMusicCue above; a second would
    // mean that the starter had restarted the cue.
    EXPECT_EQ(logTexts("music", "begin Trifecta_Fade").size(), 1u) << "not begun again";
    lyrecast::safeCall(hero().onNode, 18, 27);
    EXPECT_EQ(logTexts("music", "fadeOutMedium Trifecta_Fade").size(), 1u);
}

TEST_F(SafeRoom, TheTrifectaMusicPlaysOnPastOnePassOfItsCue) {
    slots = {{"music", [](QuestManager& m) { call(m, "startTrifectaMusic"); }}};
    prepare(0, std::vector<std::pair<const char*, zorv::Value>>{{"goldActive", true}});
    load();
    // Three passes end at 96 s, so 100 s is already inside the fourth, and a cue that ended with
    // any of its passes would show up in the log.
    run(100);  // three passes of 32 s
    EXPECT_TRUE(engine->audio().isCueActive("Trifecta_Fade"));
    EXPECT_TRUE(logTexts("music", "end Trifecta_Fade").empty());
    EXPECT_EQ(logTexts("music", "begin Trifecta_Fade").size(), 1u);
    EXPECT_EQ(engine->audio().getParameter("trigonState"), 1);
}

TEST_F(SafeRoom, TheDogComesInAtHerEntryRunsToTheDoorNodeAndLeadsHerToTheGroveWhereItVanishes) {
    slots = {{"dog", [](QuestManager& m) { call(m, "startLeadingDog"); }}};
    for (int entry : {0, 29}) {
        SCOPED_TRACE("entered at " + std::to_string(entry));
        prepare(entry, std::nullopt);
        load();
        zorv::Entity& dog = scene().get(lyrecast::TravellerDog::kEntity);
        EXPECT_EQ(dog.getBaseAlpha(), 0) << "hidden until it comes in";
        // The checks at 1.9 s and 2.1 s close in on the dog's entrance at 2 s from both sides.
        run(1.9);
        EXPECT_EQ(dog.getBaseAlpha(), 0);
        run(0.2);
        EXPECT_EQ(dog.getBaseAlpha(), 1);
        // The dog may have been running for up to 0.1 s by now, hence the tolerance of 30 around
        // the entry node.
        EXPECT_NEAR(dog.worldPosition().x, nodeX(entry), 30) << "in at her entry 2 s after the load";
        // From node 29 the test looks only at the direction of the first run and leaves the rest
        // out; the walk to the grove's door is followed from entry 0.
        if (entry == 29) {
            run(0.3);
            EXPECT_GT(dog.worldPosition().x, nodeX(29) + 10) << "its first run is away from her, to node 28";
            continue;
        }
        run(3);
        hero().doAutowalkToNode(27, nullptr);  // she comes to it, and follows its lead
        run(10);
        hero().doAutowalkToNode(29, nullptr);
        run(10);
        // Here the position is compared exactly, because the dog has stopped at the node, unlike
        // the check made during its entrance.
        EXPECT_EQ(dog.worldPosition().x, nodeX(29));
        EXPECT_EQ(dog.getBaseAlpha(), 0) << "gone at the grove's door";
    }
}

TEST_F(SafeRoom, TheBeatenHeroWakesAtATapSickWithDedaruvaBesideHerAndAWalkAskedMovesHerNot) {
    // Slot "a" runs before "b", so the beaten hero is in place when Dedaruva's starter runs. The
    // true passed to it asks for the scene with her beaten; the last test passes false.
    slots = {{"a", [](QuestManager& m) { call(m, "startAscentRezuze"); }},
             {"b", [](QuestManager& m) { m.runtime().callStarter<void>("startAscentDedaruva", m, true); }}};
    load();
    zorv::Entity& dedaruva = scene().get("DedAruva_fella");
    EXPECT_EQ(hero().currentNode, 27);
    EXPECT_EQ(dedaruva.worldPosition().x, nodeX(19));
    run(0.1);
    EXPECT_EQ(logTexts("sound", "play QOV/trigon/megabeamscream").size(), 1u);
    // A tap wakes her; a walk asked while she is still down is not made.
    tap(at("TU_Rezuze") + zorv::Vector3{0, 30, 0});
    // She is still getting up 0.3 s after the tap, so the walk to node 0 falls in the time when
    // none is made. Both the node and the position are checked 6 s later, as a walk broken off
    // midway would move her without changing currentNode.
    run(0.3);
    hero().doAutowalkToNode(0, nullptr);
    run(6);
    EXPECT_EQ(hero().currentNode, 27);
    EXPECT_EQ(hero().getEntity().worldPosition().x, nodeX(27)) << "the walk that woke her is not made";
    EXPECT_EQ(dedaruva.getAnimation(), "nb_KneelingEtoStandingE") << "up from his knees as she got up";
    run(4);
    // The story begins without a further tap, within the 10 s or so that follow the one that woke
    // her.
    EXPECT_EQ(logTexts("log", "Starting story: DEDARUVA_GHOUL").size(), 1u);
}

TEST_F(SafeRoom, WithoutTheBeatenHeroDedaruvaStandsReadyToTalk) {
    slots = {{"b", [](QuestManager& m) { m.runtime().callStarter<void>("startAscentDedaruva", m, false); }}};
    load();
    EXPECT_EQ(scene().get("DedAruva_fella").getAnimation(), "nb_travelStandingSE");
    EXPECT_EQ(scene().get("DedAruva_fella").worldPosition().x, nodeX(19));
}

}  // namespace
