// The runner plays the meadow's yellow trigon roads: the miracle from a save
// with the five gold gourds in (song mode on node 20, the sun dragged to its
// pole, the cliffs pulled apart, the sword drawn on node 52) into the battle;
// and from a prepared save of a won battle (the battle scene saved "defeated"), the sword put away, the
// victory song and the collect story, out to the narrator's stage; and the
// visit after, the recovery (up, sick, Dedaruva's story, the gate lit).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

TEST(MeadowTrigonRoad, TheMiracleRevealsTheTrigonAndTheSwordOnItsNodeLeadsIntoTheBattle) {
    RoadDir dir("lyrecast_meadowtrigon");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/meadowtrigon.json", dir.save());
    const std::string out = runRunner("--scene mountainmeadow --seconds 50 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/meadowmiracle.txt'");
    expectInOrder(out, {
                           " sound play QOV/Lyrecast/LyrecastModeStart",
                           " sound play QOV/miracles/sunSelected",
                           " sound play QOV/miracles/miraclesound1",
                           " sound play QOV/miracles/eyesGlow",
                           " sound play QOV/miracles/cliffrumble_auto",
                           " music param triangleState 1",
                           " sound play QOV/Lyrecast/LyrecastModeStop",
                           " walker TU_Rezuze arrived 52",
                           " scene switch mountainmeadow -> combatyellowgoldmaster",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["Quest_Data"]["GoldGourds"]["triangleState"], 2) << save.dump();
}

TEST(MeadowTrigonRoad, TheWonBattleEndsInTheVictorySongAndTheCollectedTrigon) {
    RoadDir dir("lyrecast_meadowvictory");
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/meadowvictory.json", dir.save());
    const std::string out = runRunner("--scene mountainmeadow --seconds 45 --save '" + dir.save() + "' --input '" +
                                      LYRECAST_DATA_DIR + "/input/meadowvictory.txt'");
    expectInOrder(out, {
                           " music begin triangleVictory",
                           " achievement unlocked ACHIEVEMENT_FIRST_TRIGON",
                           " log Starting story: YELLOWTRIGON_COLLECTED",
                           " scene switch mountainmeadow -> archetype",
                       });
    const auto save = dir.saved();
    EXPECT_EQ(save["common"]["statdata"]["newTriangles"]["mountainmeadow"], "gold") << save.dump();
    const auto& book = save["common"]["logbook"]["ARCHETYPE"]["entries"];
    EXPECT_NE(std::find(book.begin(), book.end(), "ARCHETYPE_YELLOWTRIGONCOLLECTED"), book.end()) << save.dump();
    EXPECT_EQ(save["common"]["Quest_Data"]["GoldGourds"]["triangleState"], 3) << save.dump();
}

// The recovery's sub-states by the log: up on a tap (the cue "Dark Flute 2"),
// the story 3.5 s after she is up, Dedaruva off to the cabin exit, and the
// gate lit only when she reaches node 19 after that; left untouched, she lies
// on and nothing of it comes.
TEST(MeadowTrigonRoad, TheRecoveryWakesTheHeroAndLightsTheGateOnlyAfterDedaruvaLeft) {
    struct Case {
        const char* name;
        const char* script;  // empty: the road's own
        bool woken;
    };
    const Case cases[] = {{"woken", "", true}, {"left lying", "# no touch: she lies where she woke\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadDir dir(std::string("lyrecast_meadowrecover_") + (c.woken ? "woken" : "lying"));
        std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/meadowrecover.json", dir.save());
        std::string input = std::string(LYRECAST_DATA_DIR) + "/input/meadowrecover.txt";
        if (*c.script) {
            input = (std::filesystem::path(dir.save()).parent_path() / "lying.txt").string();
            std::ofstream(input) << c.script;
        }
        const std::string out =
            runRunner("--scene mountainmeadow --seconds 40 --save '" + dir.save() + "' --input '" + input + "'");
        EXPECT_NE(out.find(" sound play QOV/trigon/megabeamscream"), std::string::npos);
        if (c.woken) {
            expectInOrder(out, {
                                   " music begin Dark Flute 2",
                                   " log Starting story: DEDARUVA_YELLOWTRIGONCOLLECTED",
                                   " walker TU_Rezuze arrived 19",
                                   " sound play QOV/miracles/eyesGlow",
                               });
        } else {
            EXPECT_EQ(out.find("Dark Flute 2"), std::string::npos);
            EXPECT_EQ(out.find("DEDARUVA_YELLOWTRIGONCOLLECTED"), std::string::npos);
            EXPECT_EQ(out.find("QOV/miracles/eyesGlow"), std::string::npos);
        }
        const auto save = dir.saved();
        EXPECT_EQ(save["common"]["Quest_Data"]["GoldGourds"]["triangleState"], 4) << save.dump();
    }
}

}  // namespace
