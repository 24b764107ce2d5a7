// The runner plays the cabin inside's roads, each on a copy of its prepared
// save: the first chapter's end (megatomeexit), the dream chair into the
// moon-phase world (dreamchair) and the waking back in the chair (waking).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/apps/RunnerRig.h"

namespace {

using runnertest::expectInOrder;
using runnertest::RoadDir;
using runnertest::runRunner;

struct EstateRoad {
    const char* name;
    double seconds;
    std::vector<std::string> road;
};

// Runs the road on a copy of data/saves/<name>.json; returns the saved tree.
nlohmann::json play(const EstateRoad& r) {
    RoadDir dir(std::string("lyrecast_estate_") + r.name);
    std::filesystem::copy_file(std::string(LYRECAST_DATA_DIR) + "/saves/" + r.name + ".json", dir.save());
    const std::string out = runRunner("--scene estate --seconds " + std::to_string(r.seconds) + " --save '" +
                                      dir.save() + "' --input '" + LYRECAST_DATA_DIR + "/input/" + r.name + ".txt'");
    expectInOrder(out, r.road);
    return dir.saved();
}

TEST(EstateRoads, TheCabinsInsideEndsTheChapterDreamsAndWakes) {
    const EstateRoad roads[] = {
        {"megatomeexit", 80,
         {" music begin triangleVictory", " sound play QOV/Lyrecast/TadpoleCollected1",
          " log Starting story: QUESTCOMPLETE_MEGATOME", " scene switch estate -> archetype"}},
        {"dreamchair", 45,
         {" sound play QOV/UI/recordflip1", " log new mission: PinkGourds", " scene switch estate -> mountaintop"}},
        {"waking", 30, {" sound play QOV/UI/recordflip2", " walker TU_Rezuze arrived"}},
    };
    for (const EstateRoad& r : roads) {
        SCOPED_TRACE(r.name);
        const nlohmann::json save = play(r);
        // A key the save lacks reads as null (each road's save holds only its own quests' branches).
        const auto field = [&save](const char* path) {
            const nlohmann::json::json_pointer at(path);
            return save.contains(at) ? save.at(at) : nlohmann::json();
        };
        const std::string name = r.name;
        if (name == "waking") {
            EXPECT_EQ(field("/common/Quest_Data/GourdIntro/dreamState"), 3) << save.dump();
        } else if (name == "dreamchair") {
            EXPECT_EQ(field("/common/Quest_Data/GourdIntro/dreamState"), 1) << save.dump();
        } else {
            EXPECT_EQ(field("/common/Quest_Data/ReturnMegatome/didMegatomeExit"), true) << save.dump();
        }
    }
}

}  // namespace
