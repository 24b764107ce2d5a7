// The path scenes as the game plays them: every exit of each one's table walked
// in and out over the real scene data, the four starts without a quest
// manager, the entries with no exit there, and the scenes' own pieces (the
// walk up under the held button, the once-a-visit mood, the water's splash,
// the ridge's back under the ascent).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Particles.h"
#include "engine/Persistence.h"
#include "engine/Walker.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "scenes/alpineleft/AlpineLeft.h"
#include "scenes/alpineridge/AlpineRidge.h"
#include "scenes/alpineright/AlpineRight.h"
#include "scenes/alpinestart/AlpineStart.h"
#include "scenes/downslopewoods1/DownslopeWoods1.h"
#include "scenes/downslopewoods2/DownslopeWoods2.h"
#include "scenes/downslopewoods3/DownslopeWoods3.h"
#include "scenes/forestpath/ForestPath.h"
#include "scenes/hilltopchasm/HilltopChasm.h"
#include "scenes/lakeshorestonebridge/LakeshoreStoneBridge.h"
#include "scenes/midridgeline/MidRidgeLine.h"
#include "scenes/pathdepth/PathDepth.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/summitheadcaves/SummitHeadCaves.h"
#include "scenes/summitridge/SummitRidge.h"
#include "scenes/summitridgeback/SummitRidgeBack.h"
#include "scenes/summittemple4/SummitTemple4.h"
#include "scenes/summittemple8/SummitTemple8.h"

using namespace lyrecast;

namespace {

struct PathScene {
    const char* scene;
    const ExitTable& (*exits)();
    bool questManager;
    bool bag;
};

const PathScene kPathScenes[] = {
    {kAlpineRidgeScene, alpineRidgeExits, false, false},
    {kAlpineLeftScene, alpineLeftExits, true, true},
    {kAlpineRightScene, alpineRightExits, true, true},
    {kAlpineStartScene, alpineStartExits, true, true},
    {kMidRidgeLineScene, midRidgeLineExits, true, true},
    {kSummitTemple4Scene, summitTemple4Exits, true, true},
    {kDownslopeWoods1Scene, downslopeWoods1Exits, true, true},
    {kDownslopeWoods2Scene, downslopeWoods2Exits, true, true},
    {kDownslopeWoods3Scene, downslopeWoods3Exits, true, true},
    {kSummitTemple8Scene, summitTemple8Exits, true, true},
    {kForestPathScene, forestPathExits, false, true},
    {kPathDepthScene, pathDepthExits, false, true},
    {kHilltopChasmScene, hilltopChasmExits, true, true},
    {kLakeshoreStoneBridgeScene, lakeshoreStoneBridgeExits, false, true},
    {kSummitRidgeScene, summitRidgeExits, true, true},
    {kSummitHeadCavesScene, summitHeadCavesExits, true, true},
    {kSummitRidgeBackScene, summitRidgeBackExits, true, true},
};

struct Paths : scenerig::SceneRig {
    std::set<std::string> questsRan;  // the scenes whose quest set-up ran
    QuestManager* manager = nullptr;
    bool walkingAtSetup = false;  // her entrance walk already begun when the quests ran
    std::vector<std::string> quests = {"Base", "PathVisit"};

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("PathVisit", Quest([this](const std::string& scene, SetupSlots&, QuestManager& m) {
                              questsRan.insert(scene);
                              manager = &m;
                              walkingAtSetup = hero().isMoving();
                          }));
    }
    zorv::Value common() { return engine->persistence().common(); }
    void load(const std::string& scene) {
        zorv::Value list = zorv::Value::table();
        for (const auto& q : quests) list.asTable().push(zorv::Value(q));
        common().set(kQuestListKey, list);
        manager = nullptr;
        engine->loadScene(scene);
    }
    zorv::Walker& hero() { return scene().getAs<zorv::Walker>("TU_Rezuze"); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Frames until the condition holds; false when `seconds` ran out first.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < seconds * kFps; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    bool logged(const std::string& channel, const std::string& text) { return !logTexts(channel, text).empty(); }
    int merged(const std::string& package) {
        return static_cast<int>(logTexts("scene", "package " + package).size());
    }
};

TEST_F(Paths, EveryExitWalksHerInFromItsEnterNodeAndOutToItsTargetsEntry) {
    for (const PathScene& p : kPathScenes) {
        for (const ExitRow& row : p.exits()) {
            SCOPED_TRACE(std::string(p.scene) + " exit " + std::to_string(row.exit) + " to " + row.target);
            common().set("enterNode", row.enter);
            load(p.scene);
            EXPECT_EQ(hero().currentNode(), row.enter);
            ASSERT_TRUE(runUntil([&] { return hero().currentNode() == row.walk && !hero().isMoving(); }, 10))
                << "the entrance walk never reached the walk node " << row.walk;
            run(0.5);
            doubleTap(node(row.exit));
            const std::string left = std::string("switch ") + p.scene + " -> " + row.target;
            const std::size_t before = logTexts("scene", left).size();
            ASSERT_TRUE(runUntil([&] { return logTexts("scene", left).size() > before; }, 15)) << "no " << left;
            EXPECT_EQ(common().get("enterNode"), zorv::Value(row.entry));
        }
    }
}

TEST_F(Paths, FourScenesStartWithoutAQuestManagerAndTheRestWithTheStandardBuild) {
    for (const PathScene& p : kPathScenes) {
        SCOPED_TRACE(p.scene);
        const int bags = merged("Inventory"), swords = merged("AdventureSword");
        load(p.scene);
        run(0.2);
        EXPECT_EQ(questsRan.count(p.scene), p.questManager ? 1u : 0u);
        EXPECT_EQ(merged("AdventureSword") - swords, p.questManager ? 1 : 0);
        EXPECT_EQ(merged("Inventory") - bags, p.bag ? 1 : 0);
    }
    // The ridge's breeze: the pair ("env", "envBreeze").
    EXPECT_TRUE(logged("sound", "play QOV/env/envBreeze"));
}

// The downslope's upper temple builds its exits ahead of the quests, so a
// starter there finds the entrance walk begun; the others build them after.
TEST_F(Paths, OnlyTheUpperTempleHasItsEntranceWalkBegunWhenTheQuestsRun) {
    for (const PathScene& p : kPathScenes) {
        if (!p.questManager) continue;
        SCOPED_TRACE(p.scene);
        common().set("enterNode", p.exits().front().enter);
        load(p.scene);
        EXPECT_EQ(walkingAtSetup, std::string(p.scene) == kSummitTemple8Scene);
    }
}

TEST_F(Paths, AnEntryWithNoExitThereLeavesHerWhereTheDataPutsHerWithEveryExitOpen) {
    struct Case {
        const char* scene;
        int entry;
        int start;      // the hero's start node in the scene data
        int exit;       // an exit node she can leave by at once
        const char* target;
    };
    const Case cases[] = {
        {"switchback", 63, 0, 1, "summittemple1"},
        {"switchback", 84, 0, 1, "summittemple1"},
        {kSummitRidgeBackScene, 40, 40, 1, "summittower"},
        {kSummitRidgeBackScene, 40, 40, 44, "summithead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.entry) + ", out to " + c.target);
        common().set("enterNode", c.entry);
        load(c.scene);
        run(0.5);
        EXPECT_EQ(hero().currentNode(), c.start);
        EXPECT_FALSE(hero().isMoving());
        doubleTap(node(c.exit));
        const std::string left = std::string("switch ") + c.scene + " -> " + c.target;
        const std::size_t before = logTexts("scene", left).size();
        EXPECT_TRUE(runUntil([&] { return logTexts("scene", left).size() > before; }, 20)) << "no " << left;
    }
}

TEST_F(Paths, TheWalkUpGoesOnOnlyWhileTheButtonIsHeldAndLeadsHomeAtItsEnd) {
    load(kPathDepthScene);
    zorv::Entity& button = scene().get("UpButton");
    zorv::CutsceneManager& cuts = scene().cutscenes();
    ASSERT_TRUE(runUntil([&] { return cuts.thread("moveUp") != nullptr; }, 5));
    EXPECT_TRUE(cuts.thread("moveUp")->isPaused());
    EXPECT_EQ(cuts.thread("words")->playing(), std::vector<std::string>{"ShowWords"});
    const double bottom = hero().worldPosition().y;
    run(1);
    EXPECT_EQ(hero().worldPosition().y, bottom);  // waiting for the button

    safeCall(button.onClick);
    run(3);
    EXPECT_EQ(hero().getAnimation(), "travelWalkingN");
    const double held = hero().worldPosition().y;
    EXPECT_GT(held, bottom);
    safeCall(button.onClickUp);
    run(2);
    EXPECT_EQ(hero().getAnimation(), "travelStandingN");
    const double stopped = hero().worldPosition().y;
    EXPECT_NEAR(stopped, held, 40);  // at most the frame of the let-go
    run(2);
    EXPECT_EQ(hero().worldPosition().y, stopped);

    // Held again: on from where it stopped, home only at the walk's end.
    safeCall(button.onClick);
    run(1);
    EXPECT_GT(hero().worldPosition().y, stopped);
    EXPECT_FALSE(logged("fade", "fade to homecoming"));
    ASSERT_TRUE(runUntil([&] { return logged("fade", "fade to homecoming through Black"); }, 10));
    EXPECT_EQ(hero().worldPosition().y, scene().position("pathTop").y);
    EXPECT_TRUE(logged("music", "param songState 11"));
    EXPECT_TRUE(logged("music", "param songState 12"));
}

TEST_F(Paths, TheForestPathFadesIntoTheDepthAtNodeFourOnce) {
    load(kForestPathScene);
    run(0.5);
    doubleTap(node(4));
    ASSERT_TRUE(runUntil([&] { return logged("fade", "fade to pathdepth through Black"); }, 10));
    EXPECT_EQ(logTexts("fade", "fade to pathdepth").size(), 1u);
}

TEST_F(Paths, TheUnsettledMoodBeginsAtNodeThirtyFiveOnceAVisit) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        load(kDownslopeWoods1Scene);
        run(0.5);
        ASSERT_NE(manager, nullptr);
        TravellerRezuze& she = *manager->getRezuze();
        for (int i = 0; i < 3; ++i) safeCall(she.onNode, 35, 2);
        safeCall(she.onNode, 37, 35);
        EXPECT_EQ(logTexts("music", "begin UnsettledMood").size(), static_cast<std::size_t>(visit));
    }
}

TEST_F(Paths, EveryTapOnTheStoneBridgesWaterSplashesAndItsCreaturesAreUp) {
    load(kLakeshoreStoneBridgeScene);
    run(0.5);
    SceneCreatures& creatures = SceneCreatures::of(rt());
    EXPECT_EQ(creatures.plants.size(), 45u);
    EXPECT_EQ(creatures.rabbits.size(), 2u);
    const zorv::Vector3 duck = at("LeadDuck");
    run(3);
    EXPECT_NE(at("LeadDuck").x, duck.x);  // swimming
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = scene().particles().liveCount();
        tap(at("WaterBox"));
        EXPECT_GT(scene().particles().liveCount(), before);
        run(3);
    }
}

// The ridge's back snows after its set-up; the ridge, built the same way
// without the snow, has only what every adventure scene emits.
TEST_F(Paths, SnowFallsOnTheRidgesBackAlone) {
    std::size_t live[2] = {0, 0};
    const char* scenes[2] = {kSummitRidgeScene, kSummitRidgeBackScene};
    for (int i = 0; i < 2; ++i) {
        common().set("enterNode", 0);
        load(scenes[i]);
        run(3);
        live[i] = scene().particles().liveCount();
    }
    EXPECT_GT(live[1], live[0] + 5) << "ridge " << live[0] << ", its back " << live[1];
}

TEST_F(Paths, TheRidgesBackUnderTheAscentSetsUpItsGhoulAndItsSickSpellsStarter) {
    quests = {"Base", "PathVisit", "DefeatTheGhoul"};
    common().set("enterNode", 0);
    ASSERT_NO_THROW(load(kSummitRidgeBackScene));
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->has("Ghoul"));
    // The quest's "sick" slot found its starter at once (a missing one would
    // keep the set-up waiting to its pass limit and stop the scene).
    EXPECT_LT(manager->passesRun(), 5);
    EXPECT_TRUE(rt().hasStarter("startSickRezuze"));
    TravellerGhoul& ghoul = *manager->get<TravellerGhoul>("Ghoul");
    // No distance saved: the Offscene row of distance 0, 1 s.
    run(0.9);
    EXPECT_EQ(ghoul.getStateName(), std::optional<std::string>("Offscene"));
    run(0.2);
    EXPECT_EQ(ghoul.getStateName(), std::optional<std::string>("Appear"));
    // Caught, she wakes in the antechamber.
    EXPECT_TRUE(runUntil([&] { return logged("fade", "fade to summittemple5"); }, 60));
}

}  // namespace
