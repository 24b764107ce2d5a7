// The runner plays data/input/storyshare.txt over fixturestory: the player
// signs in as "reader" through the panel and shares the first page, then
// reads the story to its end. The password is in neither the log nor the save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::runRunner;

TEST(StoryShareRoad, ThePlayerSignsInSharesAPageAndTheStoryEnds) {
    const auto dir = std::filesystem::temp_directory_path() / ("lyrecast_storyshare_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string save = (dir / "save.json").string();
    const std::string out = runRunner("--scene fixturestory --seconds 20 --save '" + save + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/storyshare.txt'");
    std::ifstream in(save);
    std::stringstream saved;
    saved << in.rdbuf();
    std::filesystem::remove_all(dir);
    const std::vector<std::string> road = {
        " log Starting story: FIXTURE_STORY",
        " platform social login reader",
        " log TWEET: The frost came early this year. #Lyrecast",
        " log success!",
        " log storydone",
    };
    expectInOrder(out, road);
    EXPECT_EQ(out.find("s3cret-pass"), std::string::npos) << "the password reached the log";
    EXPECT_EQ(nlohmann::json::parse(saved.str())["twitter"]["username"], "reader") << saved.str();
    EXPECT_EQ(saved.str().find("s3cret-pass"), std::string::npos) << "the password reached the save";
}

}  // namespace
