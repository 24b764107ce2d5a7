// The runner plays data/input/storyshare.txt over fixturestory: the player
// signs in as "reader" through the panel and shares the first page, then
// reads the story to its end. The password is in neither the log nor the save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string runRunner(const std::string& args) {
    const std::string cmd = std::string("'") + LYRECAST_BINARY + "' --data '" + LYRECAST_DATA_DIR + "' " + args;
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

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
    std::size_t at = 0;
    for (const auto& step : road) {
        const std::size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << step << "\n" << out;
        at = found + step.size();
    }
    EXPECT_EQ(out.find("s3cret-pass"), std::string::npos) << "the password reached the log";
    EXPECT_NE(saved.str().find("\"username\": \"reader\""), std::string::npos) << saved.str();
    EXPECT_EQ(saved.str().find("s3cret-pass"), std::string::npos) << "the password reached the save";
}

}  // namespace
