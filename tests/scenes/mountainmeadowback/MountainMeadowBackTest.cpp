// The moon grotto as the game plays it, its two starters called by a quest of
// the test's own (slots "music" and "moonMagic", run in either order): the
// moon steps while the hero sits, standing up by a double tap on the moon or
// by a walk, the companions' comments after a change, and the secret music by
// seat and node.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "game/SceneRig.h"
#include "engine/Audio.h"
#include "engine/Gadgets.h"
#include "engine/InputScript.h"
#include "engine/Persistence.h"
#include "game/hero/SitNode.h"
#include "game/quests/StarterTable.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/mountainmeadowback/MountainMeadowBack.h"
#include "scenes/shared/MusicStarters.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// Fixture whose loads within a test share one engine, so saved data, books, music and log carry
// over from one case of a loop to the next. The quest runs whatever starters slots names, and the
// seat's hooks write to journal. A test sets slots, clears journal and calls load() in that order.
struct Grotto : scenerig::SceneRig {
    // Slot names: by name order "a..." runs before "b...".
    std::vector<std::pair<std::string, std::string>> slots = {{"music", "startSecretMusic"},
                                                              {"moonMagic", "startMoonMagic"}};
    QuestManager* manager = nullptr;
    // Holds "sat" and "stand" in the order the seat reported them. load() does not clear it.
    std::vector<std::string> journal;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("GrottoVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                                QuestManager& m) {
                              // Other scenes leave manager alone, so after the exit to the third
                              // wood it still belongs to the grotto. hero() and seat() are for use
                              // inside the grotto.
                              if (scene != lyrecast::kMoonGrottoScene) return;
                              manager = &m;
                              // slots is read at each scene load, which lets a test change it
                              // between loads. The lambda takes its own copy of the starter name,
                              // so it does not depend on slots staying as it was.
                              for (const auto& [slot, starter] : slots)
                                  s[slot] = zorv::Fn<void()>([&m, starter] {
                                      m.runtime().callStarter<void>(starter, m);
                                  });
                          }));
        // Written once, because the loads of a test share the engine and its saved data.
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "UnwellWell", "GrottoVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    void load() {
        engine->persistence().common().set("enterNode", 0);  // in through the door of the third wood
        engine->loadScene(lyrecast::kMoonGrottoScene);
        // The seat belongs to the loaded scene, so it has to be hooked again after each load. This
        // is done before the walk in.
        lyrecast::SitNode* s = seat();
        hookFunction(s, &lyrecast::SitNode::onSat, zorv::Fn<void()>([this] { journal.push_back("sat"); }));
        hookFunction(s, &lyrecast::SitNode::onStand, zorv::Fn<void()>([this] { journal.push_back("stand"); }));
        run(2.5);  // in from the edge
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::SitNode* seat() { return manager->get<lyrecast::SitNode>("SitNode"); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    int count(const std::string& what) { return static_cast<int>(std::count(journal.begin(), journal.end(), what)); }
    // Waits at most 300 frames for the first "sat". The journal must hold no "sat" beforehand: an
    // old one would end the wait at once, and the count would then say nothing about this sitting.
    void sit() {
        doubleTap(node(14));
        for (int i = 0; i < 300 && count("sat") == 0; ++i) frames(1);
        ASSERT_EQ(count("sat"), 1);
    }
    void walkTo(int id) {
        doubleTap(node(id));
        for (int i = 0; i < 400 && hero().currentNode != id; ++i) frames(1);
    }
    // Gives -1 for a moon without a phase, which matches no segment.
    int phase(const char* moon) { return scene().getAs<zorv::Moon>(moon).phase().value_or(-1); }
    bool inBook(const std::string& book, const std::string& id) {
        const zorv::Value entries = lyrecast::getLogbook(*engine).get(book).get("entries");
        // The entries count from 1; an empty book gives false.
        for (std::size_t i = 1; i <= entries.asTable().size(); ++i)
            if (entries.get(i).isString() && entries.get(i).asString() == id) return true;
        return false;
    }
    bool usedGrotto() { return lyrecast::getStats(rt())->didUseMoonGrotto(); }
};

TEST_F(Grotto, TheMoonStepsEveryFiveSecondsWhileSheSits) {
    struct Case {
        int from;
        double seconds;
        int to;
    };
    // 4.9 s stops just short of the first step, and 10.05 s takes in two. From 3 that leads to 5;
    // from 6 it goes to 7 and wraps round to 0. The case without a step has to come first, since
    // the use of the grotto is saved and would still be set after a case with steps.
    for (const Case& c : {Case{3, 4.9, 3}, Case{3, 10.05, 5}, Case{6, 10.05, 0}}) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " for " + std::to_string(c.seconds) + " s");
        journal.clear();
        // Set before the load so that the scene starts out with this segment.
        engine->setMoonSegment(c.from);
        load();
        sit();
        run(c.seconds);
        EXPECT_EQ(engine->moonSegment(), c.to);
        // Without a step the two moon entities are not asked for their phase; after one, both must
        // show the engine's segment.
        if (c.to != c.from) {
            EXPECT_EQ(phase("moon"), c.to);
            EXPECT_EQ(phase("moonref"), c.to);
        }
        EXPECT_EQ(usedGrotto(), c.to != c.from);
    }
}

TEST_F(Grotto, StandingUpByTheMoonOrByAWalkStopsTheStepsAndTellsTheNarrator) {
    for (const bool byMoon : {true, false}) {
        SCOPED_TRACE(byMoon ? "a double tap on the moon" : "a walk away");
        journal.clear();
        load();
        sit();
        run(5.1);
        // Taken after the one step at 5 s, as the value that must hold once she stands.
        const int segment = engine->moonSegment();
        tap(scene().get("moon").worldPosition());
        // Gives a wrong reaction to the single tap time to show, and keeps that tap apart from the
        // double tap that follows.
        run(1);
        EXPECT_EQ(count("stand"), 0) << "a single tap is not enough";
        if (byMoon)
            doubleTap(scene().get("moon").worldPosition());
        else
            doubleTap(node(7));
        run(1);
        EXPECT_EQ(count("stand"), 1);
        EXPECT_TRUE(inBook("ARCHETYPE", "ARCHETYPE_MOONGROTTO"));
        // Longer than one five-second interval, so a timer left running would have moved the moon.
        run(6);
        EXPECT_EQ(engine->moonSegment(), segment) << "no step after standing";
    }
}

TEST_F(Grotto, TheCompanionsCommentOnlyAfterTheMoonChanged) {
    // The unchanged case goes first: the books outlast the load, and comments written by the other
    // case would already be in them.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after a moon step" : "sat without waiting 5 s");
        journal.clear();
        load();
        sit();
        // 5.1 s is just past the first step, while 3 s leaves the moon as it was.
        run(changed ? 5.1 : 3);
        doubleTap(node(7));
        run(2);
        doubleTap(node(1));  // out through the exit node
        run(4);
        // The comments are looked up after the exit, so she must have reached the next scene
        // first.
        ASSERT_EQ(scene().name(), "upslopewoods3");
        EXPECT_EQ(inBook("GIRL", "GIRL_MOONGROTTOCOMMENT"), changed);
        EXPECT_EQ(inBook("DEDARUVA", "DEDARUVA_MOONGROTTOCOMMENT"), changed);
    }
}

// The seat is made before the quests, so either slot order sets the music up
// once, and the moon magic hooks the seat once.
TEST_F(Grotto, TheSecretMusicFollowsTheSeatAndTheNodesInEitherSlotOrder) {
    for (const bool musicFirst : {true, false}) {
        SCOPED_TRACE(musicFirst ? "music first" : "moon magic first");
        // Slots run by name order, so swapping "a" and "b" swaps the order of the two starters.
        slots = {{musicFirst ? "a" : "b", "startSecretMusic"}, {musicFirst ? "b" : "a", "startMoonMagic"}};
        journal.clear();
        // Ends the music of the first pass, which would otherwise still be playing when the second
        // load asks for its own.
        engine->audio().stopMusic();
        // The log keeps growing across loads. Starting from here leaves out the earlier pass and
        // the stop just above.
        const std::size_t from = engine->log().lines().size();
        load();
        std::vector<std::string> music;
        // Rebuilds the list from the load onwards each time, so the counts below cover the whole
        // visit and not just what came since the last call.
        auto take = [&] {
            const auto& lines = engine->log().lines();
            music.clear();
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i].channel == "music") music.push_back(lines[i].text);
        };
        take();
        // Stops the test here if there are fewer lines, because the range of three below would run
        // past the end.
        ASSERT_GE(music.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(music.begin(), music.begin() + 3),
                  (std::vector<std::string>{"volume 0.6", "param songState 1", "begin SecretRoom"}));
        EXPECT_EQ(std::count(music.begin(), music.end(), "begin SecretRoom"), 1);
        sit();
        take();
        EXPECT_EQ(music.back(), "param songState 2");
        run(5.1);
        doubleTap(node(7));
        run(1);
        take();
        // One comes from the start of the music and the other from standing up.
        EXPECT_EQ(std::count(music.begin(), music.end(), "param songState 1"), 2);
    }
}

TEST_F(Grotto, ArrivalsSetTheVolumeByNodeAndTheSecondExitArrivalFades) {
    load();  // the walk in passed node 1 once: only noted
    zorv::AudioDriver& audio = engine->audio();
    const std::vector<std::pair<int, double>> steps = {{4, 0.7}, {6, 0.8}, {7, 0.9}};
    for (const auto& [n, volume] : steps) {
        // Calls the arrival handler directly, so the volume of each node is tested without walking
        // there.
        lyrecast::safeCall(hero().onNode, n, n);
        EXPECT_DOUBLE_EQ(audio.getMusicVolume(), volume) << "node " << n;
    }
    EXPECT_FALSE(audio.isMusicFading());
    // The walk in was the first arrival at node 1, so this is the second one, and it starts the
    // fade.
    lyrecast::safeCall(hero().onNode, 1, 2);
    EXPECT_TRUE(audio.isMusicFading());
    // The volume reads 1 here, no longer the 0.9 of node 7; the fade is reported separately by
    // isMusicFading().
    EXPECT_DOUBLE_EQ(audio.getMusicVolume(), 1);
}

TEST_F(Grotto, APlayingDarkFluteIsLoweredAndTheExitLeadsToTheThirdWood) {
    engine->audio().beginMusicCue("Dark Flute");
    // With no slots the test's quest calls neither starter, so the lowered volume does not come
    // from them.
    slots.clear();
    engine->loadScene(lyrecast::kMoonGrottoScene);
    EXPECT_DOUBLE_EQ(engine->audio().getMusicVolume(), 0.2);
    run(2.5);
    doubleTap(scene().splineMap().getPosition(1));
    run(4);
    EXPECT_EQ(scene().name(), "upslopewoods3");
    // The exit leaves the arrival node for the next scene in the saved data.
    EXPECT_EQ(engine->persistence().common().get("enterNode").asNumber(), 62);
}

// The road's own input script (data/input/moongrotto.txt), with the test's
// quest in the place of the gourd quest's two grotto slots: she sits, the
// moon steps on twice, the double tap on the moon stands her up and she walks
// out to the third wood with the comments in the books.
TEST_F(Grotto, TheRoadsScriptSitsTurnsTheMoonAndLeaves) {
    engine->setMoonSegment(2);
    engine->persistence().common().set("enterNode", 0);
    engine->loadScene(lyrecast::kMoonGrottoScene);
    // Taken after the load, so the "param songState 1" that starts the music is left out. The road
    // then begins with the 2 of sitting down, followed by the 1 of standing up.
    const std::size_t from = engine->log().lines().size();
    zorv::InputScript::load(std::string(LYRECAST_DATA_DIR) + "/input/moongrotto.txt").schedule(*engine);
    engine->runFor(45);
    std::vector<std::string> road;
    for (std::size_t i = from; i < engine->log().lines().size(); ++i) {
        const auto& l = engine->log().lines()[i];
        if (l.channel == "music" && l.text.rfind("param songState", 0) == 0) road.push_back(l.text);
        if (l.channel == "scene" && l.text.rfind("switch", 0) == 0) road.push_back(l.text);
    }
    EXPECT_EQ(road, (std::vector<std::string>{"param songState 2", "param songState 1",
                                              "switch mountainmeadowback -> upslopewoods3"}));
    // Two steps from segment 2.
    EXPECT_EQ(engine->moonSegment(), 4);
    EXPECT_TRUE(inBook("ARCHETYPE", "ARCHETYPE_MOONGROTTO"));
    EXPECT_TRUE(inBook("GIRL", "GIRL_MOONGROTTOCOMMENT"));
    EXPECT_TRUE(engine->persistence().common().get("statdata").get("usedMoonGrotto").asBool());
}

// The grotto registers its starters with their rows' signatures; a grotto
// lacking its moon magic fails the starter table's check.
TEST(GrottoStarters, TheCheckHoldsTheGrottoAndFailsWithAStarterLeftOut) {
    // Keeps the grotto's faults alone. The second registry holds no other scene, so the rest of
    // the table could add faults that do not matter here.
    auto grottoFaults = [](const lyrecast::GameRegistry& registry) {
        std::vector<std::string> out;
        for (const auto& f : lyrecast::checkStarterTable(registry))
            if (f.scene == lyrecast::kMoonGrottoScene) out.push_back(f.text());
        return out;
    };
    lyrecast::GameRegistry game;
    lyrecast::registerGame(game);
    EXPECT_EQ(grottoFaults(game), std::vector<std::string>{});

    lyrecast::GameRegistry lacking;
    // A bare scene with just the music starters. The single expected fault also shows that the
    // music row is satisfied.
    lacking.addScene(lyrecast::kMoonGrottoScene, {});
    lyrecast::registerMusicStarters(lacking, lyrecast::kMoonGrottoScene);
    EXPECT_EQ(grottoFaults(lacking),
              std::vector<std::string>{"mountainmeadowback.startMoonMagic: the scene has no such starter"});
}

}  // namespace
