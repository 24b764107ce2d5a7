// The runner plays the first two woods' gold gourd roads: in the second woods
// the trunks sung pair by pair in song mode (each pair's loop begun soft and
// raised at its second trunk), the gourd caught and its story told; in the
// first woods the three birds sung, the nest box's gourd caught, its story
// told and the lake girl found out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

// Plays `scene` from the prepared save `name`.json with the input `name`.txt
// and returns the log; the saved game stays in `dir`.
std::string playRoad(const RoadDir& dir, const std::string& scene, const std::string& name) {
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/" + name + ".json", dir.save());
    return runRunner("--scene " + scene + " --seconds 40 --save '" + dir.save() + "' --input '" +
                     LYRECAST_DATA_DIR + "/input/" + name + ".txt'");
}

bool holds(const nlohmann::json& list, const std::string& entry) {
    return list.is_array() && std::find(list.begin(), list.end(), entry) != list.end();
}

TEST(WoodsGourdRoad, TheTrunksSungPairByPairRevealTheSecondWoodsGourd) {
    RoadDir dir("lyrecast_trunks");
    const std::string out = playRoad(dir, "upslopewoods2", "trunks");
    expectInOrder(out, {
                           " sound play QOV/Lyrecast/LyrecastModeStart",
                           " sound play QOV/Lyrecast/LyrecastTreeSequence1",
                           " sound play QOV/Lyrecast/TreeSelected1",
                           " sound play QOV/Lyrecast/LyrecastTreeSequence2",
                           " sound play QOV/Lyrecast/TreeSelected2",
                           " sound play QOV/Lyrecast/LyrecastTreeSequence4",
                           " sound play QOV/Lyrecast/TreeSelected4",
                           " sound play QOV/Lyrecast/LyrecastTreeSequence3",
                           " sound play QOV/Lyrecast/TreeSelected3",
                           " sound play QOV/Lyrecast/GourdAppears",
                           " sound play QOV/Lyrecast/GourdCollected",
                           " log Starting story: GOURD_UPSLOPEWOODSTWO",
                           " log storydone",
                       });
    // Each pair's loop starts soft, its second trunk raises it, and the
    // gourd's coming stops it.
    for (int sound = 1; sound <= 4; ++sound) {
        const std::string play = " sound play QOV/Lyrecast/LyrecastTreeSequence" + std::to_string(sound) + " #";
        const std::size_t at = out.find(play);
        ASSERT_NE(at, std::string::npos) << play << "\n" << out;
        const std::size_t from = at + play.size();
        const std::string handle = "#" + out.substr(from, out.find_first_not_of("0123456789", from) - from);
        expectInOrder(out.substr(at), {" sound volume " + handle + " 0.6\n", " sound volume " + handle + " 1\n",
                                       " sound stop " + handle + "\n", " sound play QOV/Lyrecast/GourdCollected"});
    }
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["statdata"]["gourds"]["upslopewoods2"], "gold") << save.dump();
    EXPECT_EQ(save["common"]["statdata"]["newGourds"]["upslopewoods2"], "gold") << save.dump();
    EXPECT_TRUE(holds(save["common"]["logbook"]["DEDARUVA"]["entries"], "GCLUE_UPSLOPEWOODSTWO")) << save.dump();
}

TEST(WoodsGourdRoad, TheBirdsSungLetTheNestBoxsGourdOutAndTheGirlIsFoundOut) {
    RoadDir dir("lyrecast_birds");
    const std::string out = playRoad(dir, "upslopewoods1", "birds");
    expectInOrder(out, {
                           " sound play QOV/Lyrecast/LyrecastModeStart",
                           " sound play QOV/Lyrecast/LyrecastBirdSequence1",
                           " sound play QOV/Lyrecast/LyrecastBirdSequence2",
                           " sound play QOV/Lyrecast/LyrecastBirdSequence3",
                           " sound play QOV/Lyrecast/GourdAppears",
                           " sound play QOV/Lyrecast/GourdCollected",
                           " log Starting story: GOURD_UPSLOPEWOODSONE",
                           " log storydone",
                           " sound play QOV/Vododazuz/discovered",
                           " walker TSG_VododAzuz arrived 74",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["statdata"]["gourds"]["upslopewoods1"], "gold") << save.dump();
    EXPECT_EQ(save["common"]["statdata"]["newGourds"]["upslopewoods1"], "gold") << save.dump();
    EXPECT_TRUE(holds(save["common"]["logbook"]["GIRL"]["entries"], "GCLUE_UPSLOPEWOODSONE")) << save.dump();
}

}  // namespace
