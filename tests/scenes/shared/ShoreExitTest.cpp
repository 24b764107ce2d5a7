// The shore exits of the lake's two banks as the game plays them: where the
// exit leads is read when the hero leaves, by the moon and the pink gourd
// share at that moment, not by what held when the scene loaded; the words on
// the departing bank come once per load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/quests/GourdKit.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Statistics.h"
#include "scenes/shared/MoonSceneRig.h"
#include "scenes/shared/ShoreExit.h"

namespace {

const std::vector<std::string> kPinkScenes = {"mountainlakeshore", "secret2_stoneshelter", "hugetree",
                                              "lakeshorebunnystraightaway", "lakeshorelake"};

struct ShoreExits : moonrig::MoonSceneRig {};

TEST_F(ShoreExits, TheDestinationIsReadAtTheMomentOfLeaving) {
    struct Case {
        const char* bank;
        int moonAtLoad, gourdsAtLoad;
        int moonAtLeaving, gourdsAtLeaving;
        const char* to;
        int entry;
    };
    const std::vector<Case> cases = {
        {"lakeshorelake", 4, 5, 4, 5, "lakecrosspedestal", 0},
        {"lakeshorelake", 4, 5, 2, 5, "brisklywalking", 32},    // the moon changed after the load
        {"lakeshorelake", 2, 4, 4, 5, "lakecrosspedestal", 0},  // the last gourd found after the load
        {"lakeshorelake", 4, 4, 4, 4, "brisklywalking", 32},    // a gourd short
        {"lakeshorelake", 0, 5, 0, 5, "brisklywalking", 32},    // every gourd, the dark moon
        {"brisklywalking", 4, 5, 4, 5, "lakecrosspedestal", 37},
        {"brisklywalking", 2, 4, 4, 5, "lakecrosspedestal", 37},
        {"brisklywalking", 4, 5, 6, 5, "lakeshorelake", 14},
        {"brisklywalking", 4, 0, 4, 0, "lakeshorelake", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bank << ": moon " << c.moonAtLoad << " -> " << c.moonAtLeaving
                                          << ", gourds " << c.gourdsAtLoad << " -> " << c.gourdsAtLeaving);
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        auto stats = [this] { return lyrecast::getStats(rt()); };
        visit = [&c, this](lyrecast::QuestManager& m) {
            auto st = lyrecast::getStats(m.runtime());
            for (int i = 0; i < c.gourdsAtLoad; ++i) st->addGourd(kPinkScenes[i], "pink");
            m.runtime().callStarter<void>("startShoreExit", m);
        };
        engine->setMoonSegment(c.moonAtLoad);
        engine->loadScene(c.bank);
        run(0.5);
        visit = nullptr;  // the next scene runs on its own
        engine->setMoonSegment(c.moonAtLeaving);
        for (int i = c.gourdsAtLoad; i < c.gourdsAtLeaving; ++i) stats()->addGourd(kPinkScenes[i], "pink");
        auto* exit = manager->get<lyrecast::TransitionNode>(lyrecast::kShoreNodeKey);
        exit->doExit();
        EXPECT_EQ(exit->nextScene(), c.to);
        EXPECT_EQ(exit->nextSceneNode(), c.entry);
        run(5);
        EXPECT_EQ(logTexts("scene", std::string("switch ") + c.bank + " -> ").size(), 1u);
        EXPECT_EQ(logTexts("scene", std::string("switch ") + c.bank + " -> " + c.to).size(), 1u);
    }
}

// The words on the departing bank: shown at the first arrival at node 10
// only, once per load; at the exit node 4 the walk on the water sets off on
// the moons between, its cue begun once.
TEST_F(ShoreExits, TheWordsShowOncePerLoadAndTheWalkOnTheWaterBeginsItsCue) {
    struct Step {
        int node;
        const char* plays;  // the words' action started by the arrival, or none
    };
    const std::vector<std::vector<Step>> walks = {
        {{10, "showWords"}, {10, nullptr}, {3, nullptr}, {10, nullptr}},
        {{11, nullptr}, {10, "showWords"}, {10, nullptr}},
    };
    for (const auto& walk : walks) {
        visit = [](lyrecast::QuestManager& m) {
            m.runtime().callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startBelieve", m);
        };
        engine->setMoonSegment(2);
        engine->loadScene("lakeshorelake");
        run(0.5);
        visit = nullptr;
        mark();
        for (std::size_t i = 0; i < walk.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "arrival " << i << " at " << walk[i].node);
            arrive(walk[i].node);
            const zorv::CutsceneThread* words = scene().cutscenes().thread("words");
            ASSERT_NE(words, nullptr);
            const std::vector<std::string> playing = words->playing();
            EXPECT_EQ(playing, walk[i].plays ? std::vector<std::string>{walk[i].plays} : std::vector<std::string>{});
            run(10);
        }
        arrive(4);
        const std::vector<std::string> music = musicSince();
        if (&walk == &walks.front()) {  // by the walk node 3, as the player comes
            EXPECT_EQ(std::count(music.begin(), music.end(), "begin pinkDawnLake"), 1) << "the walk on the water";
        }
    }
}

// The words on the departing bank as the player walks: the hero comes in
// from the far end (node 14, past the exit node 4, to node 3), then walks by
// double taps. The words show at her first arrival at node 10 and go at her
// first arrival at node 4 after that, where the walk on the water sets off;
// arriving at node 4 first hides nothing. A walk away from the exit stays in
// the scene.
TEST_F(ShoreExits, TheWordsShowAtTheKeysNodeAndGoAtTheExitNodeAsSheWalks) {
    struct Case {
        const char* name;
        std::vector<int> walks;               // double-tapped nodes, each walked to the end
        std::vector<std::string> wordsPlays;  // the words' actions started, in order
        bool departed;                        // the walk on the water set off
    };
    const std::vector<Case> cases = {
        {"to the key's node, then the exit", {10, 4}, {"showWords", "hideWords"}, true},
        {"past the key's node to node 2, then the exit", {2, 4}, {"showWords", "hideWords"}, true},
        {"straight to the exit", {4}, {}, true},
        {"from node 3 to node 2 and back to 11", {2, 11}, {"showWords"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        visit = [](lyrecast::QuestManager& m) {
            m.runtime().callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startBelieve", m);
        };
        engine->setMoonSegment(2);
        engine->loadScene("lakeshorelake");
        visit = nullptr;
        std::vector<std::string> plays;
        std::vector<int> arrivals;
        lyrecast::hookFunction(&hero(), &lyrecast::TravellerRezuze::onNode, zorv::Fn<void(int, int)>([&](int node, int) {
                                   arrivals.push_back(node);
                                   for (const std::string& a : scene().cutscenes().thread("words")->playing())
                                       if (plays.empty() || plays.back() != a) plays.push_back(a);
                               }));
        for (int i = 0; i < 30 * 5 && !hero().userControl; ++i) engine->frame();
        ASSERT_TRUE(hero().userControl) << "the entrance walk ended";
        ASSERT_EQ(hero().currentNode, 3);
        plays.clear();
        arrivals.clear();
        mark();
        for (int node : c.walks) {
            SCOPED_TRACE(node);
            doubleTap(scene().splineMap().getPosition(node));
            for (int i = 0; i < 30 * 8 && hero().currentNode != node; ++i) engine->frame();
            EXPECT_EQ(hero().currentNode, node);
            run(0.5);
        }
        std::string seen;
        for (int n : arrivals) seen += std::to_string(n) + " ";
        SCOPED_TRACE("arrivals " + seen);
        EXPECT_EQ(plays, c.wordsPlays);
        const std::vector<std::string> music = musicSince();
        EXPECT_EQ(std::count(music.begin(), music.end(), "begin pinkDawnLake"), c.departed ? 1 : 0);
        run(9);
        EXPECT_EQ(logTexts("scene", "switch lakeshorelake -> ").size(), c.departed ? 1u : 0u);
    }
}
// The walk on the water begins the believe cue on every moon but the dark
// and the bright one, and on those two only while no music plays; 8 s after
// it sets off, the scene fades to white into the destination of that moment.
TEST_F(ShoreExits, TheBelieveCueBeginsByTheMoonAndTheMusicPlaying) {
    struct Case {
        int moon;
        bool musicPlaying;
        bool cue;
    };
    std::vector<Case> cases;
    for (int moon = 0; moon < 8; ++moon)
        for (bool music : {false, true}) cases.push_back({moon, music, !music || (moon != 0 && moon != 4)});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "moon " << c.moon << (c.musicPlaying ? ", music playing" : ", silence"));
        relaunch();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        int believed = 0;
        visit = [&believed](lyrecast::QuestManager& m) {
            auto cb = m.runtime().callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startBelieve", m);
            cb->set("onBelieve", lyrecast::CallbackRoutine([&believed](const lyrecast::CallbackArgs&) { ++believed; }));
        };
        engine->setMoonSegment(c.moon);
        engine->loadScene("lakeshorelake");
        run(2);
        visit = nullptr;
        zorv::AudioDriver& audio = engine->audio();
        audio.stopMusic();
        if (c.musicPlaying) audio.beginMusicCue("pinkDawn2Lakeshore");
        ASSERT_EQ(audio.isMusicPlaying(), c.musicPlaying);
        mark();
        manager->get<lyrecast::TransitionNode>(lyrecast::kShoreNodeKey)->doExit();
        const std::vector<std::string> music = musicSince();
        EXPECT_EQ(std::count(music.begin(), music.end(), "begin pinkDawnLake"), c.cue ? 1 : 0);
        EXPECT_EQ(believed, 1);
        EXPECT_FALSE(hero().userControl);
        run(7.5);
        EXPECT_TRUE(logTexts("scene", "switch lakeshorelake").empty()) << "still on the water";
        run(3);
        EXPECT_EQ(logTexts("scene", "switch lakeshorelake -> brisklywalking").size(), 1u);
        EXPECT_EQ(engine->persistence().common().get("enterNode"), zorv::Value(32));
        EXPECT_EQ(engine->persistence().common().get("transitionColour"), zorv::Value("White"));
    }
}
}  // namespace
