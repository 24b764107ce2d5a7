// The pass's road (passcave in data/roads.json: a new game through the cave
// behind the stone head into the pass, where the trespass text shows) played
// twice on one save: the second time the text stays away.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;

TEST(PassRoad, ThePassShowsItsTrespassTextOncePerSave) {
    RoadDir dir("lyrecast_passroad");
    const roads::RoadRun first = runnertest::playGameRoad("passcave", dir.save());
    expectInOrder(first.log, {" scene switch mountainpassback -> mountainpass", " sound play QOV/Ghoul/tresspass"});
    const roads::RoadRun again = runnertest::playGameRoad("passcave", dir.save());
    expectInOrder(again.log, {" scene switch mountainpassback -> mountainpass"});
    EXPECT_EQ(again.log.find("QOV/Ghoul/tresspass"), std::string::npos) << again.log;
    EXPECT_EQ(again.save["scenes"]["mountainpass"]["TextEcho_shownTresspass"], true) << again.save.dump();
}

}  // namespace
