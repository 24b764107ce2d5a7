// MeetDedaruva over the scenario runner: the meadow's first and second visits,
// the cabin's woodcutter and dog, and the cabin interior.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QuestScenario.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;
using Names = std::vector<std::string>;

TEST(MeetDedaruvaTest, TheMeadowsFirstVisitPlaysEverythingTheSecondOnlyTheGirlTheFluteAndTheGate) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("mountainmeadow");
        EXPECT_EQ(s.starters(), (Calls{"startRockVododazuz(\"GIRL_TONGUES\")", "startDog()", "startControlsTutorial()",
                                       "startIntro()", "startDarkFlute()", "startGate(true, false)"}));
        const zorv::Value data = s.data("MeetDedaruva");
        EXPECT_EQ(data.get("meadowIntro"), zorv::Value(false));
        EXPECT_EQ(data.get("dogScene"), zorv::Value("cabin"));
        EXPECT_EQ(data.get("tutorialScene"), zorv::Value("cabin"));
        EXPECT_EQ(data.get("logScene"), zorv::Value("cabin"));
        EXPECT_EQ(data.get("dogState"), zorv::Value(0));
        s.resume("mountainmeadow");
        EXPECT_EQ(s.starters(),
                  (Calls{"startRockVododazuz(\"GIRL_TONGUES\")", "startDarkFlute()", "startGate(true, false)"}));
    });
}

TEST(MeetDedaruvaTest, TheWoodcutterGettingReadySendsHimAndTheDogOnAndAddsTheTour) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("mountainmeadow");
        s.enter("cabin");
        EXPECT_EQ(s.starters(), (Calls{"startChoppingDedaruva(\"DEDARUVA_INTRO_ADV\", true, false)", "startMeetDog()",
                                       "startControlsTutorial()"}));
        // The dog and the tutorial asked for the woodcutter: they ran after him.
        EXPECT_EQ(s.record().calls.front().starter, "startChoppingDedaruva");
        EXPECT_FALSE(s.manager().hasQuest("UpslopeWoodsTour"));
        s.raiseEvent("Dedaruva", "onGetReady");
        EXPECT_TRUE(s.manager().hasQuest("UpslopeWoodsTour"));
        EXPECT_EQ(s.quests().back(), "UpslopeWoodsTour");
        const zorv::Value data = s.data("MeetDedaruva");
        EXPECT_EQ(data.get("logScene"), zorv::Value("upslopewoods1"));
        EXPECT_EQ(data.get("dogScene"), zorv::Value("upslopewoods1"));
        EXPECT_EQ(data.get("tutorialScene"), zorv::Value("upslopewoods1"));
        EXPECT_EQ(data.get("dogState"), zorv::Value(1));
        // Later visits set up neither him nor the dog, nor the tutorial.
        s.enter("estate");
        s.enter("cabin");
        EXPECT_EQ(s.starters(), Calls{});
    });
}

TEST(MeetDedaruvaTest, ADogMetAtTheCabinWaitsThereOnTheNextVisit) {
    QuestScenario s;
    s.enter("mountainmeadow");
    s.enter("cabin");
    s.resume("cabin");
    EXPECT_EQ(s.starters(), (Calls{"startChoppingDedaruva(\"DEDARUVA_INTRO_ADV\", true, false)", "startWaitingDog()"}));
}

TEST(MeetDedaruvaTest, TheCabinInteriorHasItsChairsAndMusicAlways) {
    QuestScenario s;
    s.enter("estate");
    EXPECT_EQ(s.starters(), (Calls{"startLeftSittableChair()", "startRightSittableChair()", "startCabinMusic()"}));
    s.enter("cabin");
    s.enter("estate");
    EXPECT_EQ(s.starters(), (Calls{"startLeftSittableChair()", "startRightSittableChair()", "startCabinMusic()"}));
}

TEST(MeetDedaruvaTest, AnOlderSavesRecordIsUpgradedInPlaceKeepingItsFields) {
    QuestScenario s;
    s.enter("estate");
    zorv::Value data = s.data("MeetDedaruva");
    data.set("dogState", zorv::Value());
    data.set("meadowIntro", zorv::Value());
    data.set("logScene", "upslopewoods1");
    s.enter("mountainmeadow");
    EXPECT_EQ(s.data("MeetDedaruva").get("dogState"), zorv::Value(0));
    EXPECT_EQ(s.data("MeetDedaruva").get("logScene"), zorv::Value("upslopewoods1"));
    EXPECT_TRUE(s.called("startIntro()"));
}

}  // namespace
}  // namespace questtest
