// The story roads (storyshare and storyshareipad in data/roads.json: a story
// read to its end, its first page shared after signing in): the password typed
// into the sign-in panel reaches the save in neither (the log is the rows').
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

TEST(StoryShareRoad, ThePasswordNeverReachesTheSave) {
    for (const char* name : {"storyshare", "storyshareipad"}) {
        SCOPED_TRACE(name);
        const roads::RoadRun run = runnertest::playGameRoad(name);
        ASSERT_NE(run.log.find(" log storydone"), std::string::npos) << run.log;
        EXPECT_EQ(run.save.dump().find("s3cret-pass"), std::string::npos) << run.save.dump();
    }
}

}  // namespace
