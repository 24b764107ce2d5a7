// The runner plays the homecoming's sick-well road (sickwell.txt on a copy of
// data/saves/sickwell.json) under two configurations: on the dark moon
// (darkmoon.json) the well's bottom leads into the well temple, on the
// bright moon (brightmoon.json) she drowns and is taken to the cabin's inside.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(HomecomingRoad, TheSickWellLeadsToTheTempleOnlyOnTheDarkMoon) {
    struct Case {
        const char* config;
        const char* leadsTo;
    };
    for (const Case& c : {Case{"darkmoon", "summittemple3"}, Case{"brightmoon", "estate"}}) {
        SCOPED_TRACE(c.config);
        RoadDir dir(std::string("lyrecast_sickwell_") + c.config);
        std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/sickwell.json", dir.save());
        const std::string data = LYRECAST_DATA_DIR;
        const std::string out = runRunner("--scene homecoming --seconds 40 --save '" + dir.save() + "' --config '" +
                                          data + "/saves/" + c.config + ".json' --input '" + data +
                                          "/input/sickwell.txt'");
        expectInOrder(out, {" log using mushroomItem1", " walker TU_Rezuze arrived 66",
                            std::string(" scene switch homecoming -> ") + c.leadsTo});
        const auto save = dir.saved();
        EXPECT_EQ(save["engine"]["theScene"], c.leadsTo) << save.dump();
    }
}

}  // namespace
