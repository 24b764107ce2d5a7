// The fakes made from the starter table and the runner's own steps: a fake
// waits for what its row needs, takes only its row's argument types, records
// its call and returns its row's callbacks; the fake ghoul catches the hero as
// the real one does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuestScenario.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerGhoul.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Runtime.h"

namespace questtest {
namespace {

using namespace lyrecast;

TEST(FakeStartersTest, AFakeWaitsForItsNeedsRecordsItsCallAndReturnsItsRowsCallbacks) {
    ScenarioOptions options;
    options.quests = std::vector<std::string>{};  // the scene starts without quests
    options.fakeScenes = {"upslopewoods1"};
    QuestScenario s(options);
    s.enter("upslopewoods1");
    EXPECT_THROW(startSceneWithCallbacks(s.manager(), "startTourIntro", 1), zorv::MissingObjectError);
    EXPECT_TRUE(s.record().calls.empty());
    startScene(s.manager(), "startTourDoor");
    auto callbacks = startSceneWithCallbacks(s.manager(), "startTourIntro", 2);
    EXPECT_EQ(callbacks->names(), (std::vector<std::string>{"onDoorOpened", "onDoorClosed"}));
    EXPECT_EQ(s.starters(), (std::set<std::string>{"startTourDoor()", "startTourIntro(2)"}));
    EXPECT_EQ(s.sceneLog(kStarterChannel), (std::vector<std::string>{"startTourDoor()", "startTourIntro(2)"}));
    // The woodcutter is the real one, the door a stand-in.
    EXPECT_NE(s.manager().get<TravellerDedaruva>("Dedaruva"), nullptr);
    EXPECT_EQ(s.manager().get<FakeSceneObject>("Door")->type, "UnlockableDoor");
    int raised = 0;
    callbacks->set("onDoorOpened", CallbackRoutine([&](const CallbackArgs&) { ++raised; }));
    s.raise("startTourIntro", "onDoorOpened");
    EXPECT_EQ(raised, 1);
    EXPECT_THROW(s.raise("startTourDoor", "onDoorOpened"), zorv::GameError);  // no result, no callbacks
}

TEST(FakeStartersTest, AFakeTakesOnlyItsRowsArgumentTypes) {
    ScenarioOptions options;
    options.quests = std::vector<std::string>{};
    QuestScenario s(options);
    s.enter("upslopewoods4");
    EXPECT_THROW(startScene(s.manager(), "startTourDedaruva", 1.0), zorv::GameError);      // a double
    EXPECT_THROW(startScene(s.manager(), "startTourDedaruva"), zorv::GameError);           // too few
    EXPECT_THROW(startSceneWithCallbacks(s.manager(), "startTourDedaruva", 1), zorv::GameError);  // a result
    EXPECT_TRUE(s.record().calls.empty());
    startScene(s.manager(), "startTourDedaruva", 1);
    EXPECT_TRUE(s.called("startTourDedaruva(1)"));
}

TEST(FakeStartersTest, TheFakeGhoulComesInChasesAndCatchesTheHeroIntoTheMegatomb) {
    struct Case {
        const char* name;
        bool useCallback;
    };
    for (const Case c : {Case{"its own death", false}, Case{"the kill callback", true}}) {
        SCOPED_TRACE(c.name);
        ScenarioOptions options;
        options.quests = std::vector<std::string>{};
        options.standIns = {"ReturnMegatome"};
        QuestScenario s(options);
        s.enter("lowridgeline");
        s.manager().addQuest("ReturnMegatome");
        auto callbacks = startSceneWithCallbacks(s.manager(), "startChasingGhoul", c.useCallback, false);
        int kills = 0;
        callbacks->set("onKill", CallbackRoutine([&](const CallbackArgs&) { ++kills; }));
        ASSERT_NE(s.manager().get<TravellerGhoul>("Ghoul"), nullptr);
        if (c.useCallback) {
            s.run(kFakeGhoulDelay + 20);
            EXPECT_EQ(kills, 1);
            EXPECT_TRUE(s.manager().hasQuest("ReturnMegatome"));
            EXPECT_EQ(s.scene(), "lowridgeline");
        } else {
            EXPECT_TRUE(s.runUntilScene("megatomb", kFakeGhoulDelay + 30));
            EXPECT_EQ(kills, 0);
            EXPECT_FALSE(s.manager().hasQuest("ReturnMegatome"));
        }
    }
}

}  // namespace
}  // namespace questtest
