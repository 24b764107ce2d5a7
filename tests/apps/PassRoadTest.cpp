// The runner plays the pass's road (passcave.txt, a new game): through the
// cave behind the stone head past node 3 into the pass and on to node 13,
// where the trespass text shows once for the whole save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(PassRoad, ThePassShowsItsTrespassTextOncePerSave) {
    RoadDir dir("lyrecast_passroad");
    const std::string args = "--scene mountainpassback --seconds 40 --save '" + dir.save() + "' --input '" +
                             LYRECAST_DATA_DIR + "/input/passcave.txt'";
    const std::string first = runRunner(args);
    expectInOrder(first, {
                             " scene switch mountainpassback -> mountainpass",
                             " sound play QOV/Ghoul/tresspass",
                         });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["Quest_Data"]["ExtendTongue"]["moveTutorial"], 1) << save.dump();
    EXPECT_EQ(save["scenes"]["mountainpass"]["TextEcho_shownTresspass"], true) << save.dump();

    const std::string again = runRunner(args);
    expectInOrder(again, {" scene switch mountainpassback -> mountainpass"});
    EXPECT_EQ(again.find("QOV/Ghoul/tresspass"), std::string::npos) << again;
}

}  // namespace
