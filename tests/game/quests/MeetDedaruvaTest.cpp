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

// The cabin's well of the quest "UnwellWell", in every cabin start before the well's secret.
constexpr const char* kCabinWell = "startUnwellWell(true)";
constexpr const char* kCabinWellGlow = "startMushroomUnwellWell()";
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
                                       "startControlsTutorial()", kCabinWell, kCabinWellGlow}));
        // The dog and the tutorial asked for the woodcutter: they ran after him.
        for (const auto& call : s.record().calls) {
            if (call.starter == "startChoppingDedaruva") break;
            EXPECT_TRUE(call.starter != "startMeetDog" && call.starter != "startControlsTutorial") << call.starter;
        }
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
        EXPECT_EQ(s.starters(), (Calls{kCabinWell, kCabinWellGlow}));
    });
}

// A record whose woodcutter has left the cabin while its dog or tutorial
// field still says "cabin" (the prepared woods saves held one): both wait for
// him, so the cabin sets up neither, and starts.
TEST(MeetDedaruvaTest, OnceTheWoodcutterHasLeftTheCabinSetsUpNoDogOrTutorialThatWaitForHim) {
    struct Case {
        const char* dogScene;
        int dogState;
        const char* tutorialScene;
    };
    const Case cases[] = {{"cabin", 0, "cabin"}, {"cabin", 1, "upslopewoods1"}, {"upslopewoods1", 1, "cabin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dogScene) + " " + std::to_string(c.dogState) + " " + c.tutorialScene);
        forEachSlotOrder([&](QuestScenario& s) {
            s.enter("estate");
            zorv::Value data = s.data("MeetDedaruva");
            data.set("logScene", "upslopewoods1");
            data.set("dogScene", c.dogScene);
            data.set("dogState", c.dogState);
            data.set("tutorialScene", c.tutorialScene);
            ASSERT_NO_THROW(s.enter("cabin"));
            EXPECT_EQ(s.starters(), (Calls{kCabinWell, kCabinWellGlow}));
            s.run(5);
            EXPECT_EQ(s.scene(), "cabin");
        });
    }
}

// A new game's meeting fields under the storm chapter (the prepared storm
// saves held no meeting record): the chapter keeps the girl out of the
// meadow, so the controls tutorial that waits for her is left out as well.
TEST(MeetDedaruvaTest, AMeadowWhoseGirlALaterQuestLeftOutSetsUpNoTutorialThatWaitsForHer) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("estate");
        s.manager().addQuest("GourdIntro");
        ASSERT_NO_THROW(s.enter("mountainmeadow"));
        EXPECT_FALSE(s.called("startControlsTutorial()"));
        EXPECT_FALSE(s.called("startRockVododazuz(\"GIRL_TONGUES\")"));
        EXPECT_EQ(s.data("MeetDedaruva").get("tutorialScene"), zorv::Value("mountainmeadow"));
        s.run(5);
        EXPECT_EQ(s.scene(), "mountainmeadow");
    });
}

TEST(MeetDedaruvaTest, ADogMetAtTheCabinWaitsThereOnTheNextVisit) {
    forEachSlotOrder([&](QuestScenario& s) {
        s.enter("mountainmeadow");
        s.enter("cabin");
        s.resume("cabin");
        EXPECT_EQ(s.starters(), (Calls{"startChoppingDedaruva(\"DEDARUVA_INTRO_ADV\", true, false)", "startWaitingDog()",
                                       kCabinWell, kCabinWellGlow}));
    });
}

TEST(MeetDedaruvaTest, TheCabinInteriorHasItsChairsAndMusicAlways) {
    forEachSlotOrder([&](QuestScenario& s) {
        s.enter("estate");
        EXPECT_EQ(s.starters(), (Calls{"startLeftSittableChair()", "startRightSittableChair()", "startCabinMusic()"}));
        s.enter("cabin");
        s.enter("estate");
        EXPECT_EQ(s.starters(), (Calls{"startLeftSittableChair()", "startRightSittableChair()", "startCabinMusic()"}));
    });
}

TEST(MeetDedaruvaTest, AnOlderSavesRecordIsUpgradedInPlaceKeepingItsFields) {
    forEachSlotOrder([&](QuestScenario& s) {
        s.enter("estate");
        zorv::Value data = s.data("MeetDedaruva");
        data.set("dogState", zorv::Value());
        data.set("meadowIntro", zorv::Value());
        data.set("logScene", "upslopewoods1");
        s.enter("mountainmeadow");
        EXPECT_EQ(s.data("MeetDedaruva").get("dogState"), zorv::Value(0));
        EXPECT_EQ(s.data("MeetDedaruva").get("logScene"), zorv::Value("upslopewoods1"));
        EXPECT_TRUE(s.called("startIntro()"));
    });
}

}  // namespace
}  // namespace questtest
