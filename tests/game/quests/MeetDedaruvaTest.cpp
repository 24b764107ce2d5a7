// MeetDedaruva over the scenario runner: the meadow's first and second visits,
// the cabin's woodcutter and dog, and the cabin interior.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QuestScenario.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;

TEST(MeetDedaruvaTest, TheMeadowsFirstVisitPlaysEverythingTheSecondOnlyTheGirlTheFluteAndTheGate) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("mountainmeadow");
        EXPECT_EQ(s.starters(), (Calls{"startRockVododazuz(\"GIRL_TONGUES\")", "startDog()", "startControlsTutorial()",
                                       "startIntro()", "startDarkFlute()", "startGate(true, false)"}));
        const zorv::Value data = s.data("MeetDedaruva");
        EXPECT_EQ(data.get("meadowIntro"), zorv::Value(false));
        EXPECT_EQ(data.get("dogScene"), zorv::Value("cabin"));
        EXPECT_EQ(data.get("tutorialScene"), zorv::Value("cabin"));
        s.resume("mountainmeadow");
        EXPECT_EQ(s.starters(),
                  (Calls{"startRockVododazuz(\"GIRL_TONGUES\")", "startDarkFlute()", "startGate(true, false)"}));
    });
}

}  // namespace
}  // namespace questtest
