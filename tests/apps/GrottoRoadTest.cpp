// The runner plays the moon grotto's road (moongrotto.txt on a copy of
// data/saves/grotto.json: a new game's quests with GourdIntro): in from the
// edge, 11 s on the seat while the moon steps on, a double tap on the moon,
// and out to upslopewoods3.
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

bool bookHolds(const nlohmann::json& save, const std::string& book, const std::string& entry) {
    const auto& entries = save["common"]["logbook"][book]["entries"];
    for (const auto& e : entries)
        if (e.is_string() && e == entry) return true;
    return false;
}

TEST(GrottoRoad, TheMoonTurnsWhileSheSitsAndTheCommentsFollowHerOut) {
    RoadDir dir("lyrecast_grottoroad");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/grotto.json", dir.save());
    const std::string out = runRunner("--scene mountainmeadowback --seconds 45 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/moongrotto.txt'");
    expectInOrder(out, {
                           " music begin SecretRoom",
                           " music param songState 2",  // seated
                           " music param songState 1",  // standing up
                           " scene switch mountainmeadowback -> upslopewoods3",
                       });
    const auto save = dir.saved();
    EXPECT_TRUE(bookHolds(save, "ARCHETYPE", "ARCHETYPE_MOONGROTTO")) << save.dump();
    EXPECT_TRUE(bookHolds(save, "GIRL", "GIRL_MOONGROTTOCOMMENT")) << save.dump();
    EXPECT_EQ(save["common"]["statdata"]["usedMoonGrotto"], true) << save.dump();
}

}  // namespace
