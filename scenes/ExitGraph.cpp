#include "scenes/ExitGraph.h"

#include <algorithm>

#include "scenes/alpineleft/AlpineLeft.h"
#include "scenes/alpineridge/AlpineRidge.h"
#include "scenes/alpineright/AlpineRight.h"
#include "scenes/alpinestart/AlpineStart.h"
#include "scenes/brisklywalking/BrisklyWalking.h"
#include "scenes/cabin/Cabin.h"
#include "scenes/downslopewoods1/DownslopeWoods1.h"
#include "scenes/downslopewoods2/DownslopeWoods2.h"
#include "scenes/downslopewoods3/DownslopeWoods3.h"
#include "scenes/estate/Estate.h"
#include "scenes/forestpath/ForestPath.h"
#include "scenes/hilltopchasm/HilltopChasm.h"
#include "scenes/homecoming/Homecoming.h"
#include "scenes/hugetree/HugeTree.h"
#include "scenes/islandcave/IslandCave.h"
#include "scenes/lakecrosspedestal/LakeCrossPedestal.h"
#include "scenes/lakeshorebunnystraightaway/BunnyStraightaway.h"
#include "scenes/lakeshorelake/LakeshoreLake.h"
#include "scenes/lakeshorestonebridge/LakeshoreStoneBridge.h"
#include "scenes/lowridgeline/LowRidgeLine.h"
#include "scenes/lowridgelineback/LowRidgeLineBack.h"
#include "scenes/megatomb/Megatomb.h"
#include "scenes/midridgeline/MidRidgeLine.h"
#include "scenes/mountainlakeshore/MountainLakeshore.h"
#include "scenes/mountainmeadow/MountainMeadow.h"
#include "scenes/mountainmeadowback/MountainMeadowBack.h"
#include "scenes/mountainpass/MountainPass.h"
#include "scenes/mountainpassback/MountainPassBack.h"
#include "scenes/mountainside/MountainSide.h"
#include "scenes/mountaintop/MountainTop.h"
#include "scenes/pathdepth/PathDepth.h"
#include "scenes/secret1_footofmountain/FootOfMountain.h"
#include "scenes/secret2_stoneshelter/StoneShelter.h"
#include "scenes/secret3_hollowtree/HollowTree.h"
#include "scenes/summithead/SummitHead.h"
#include "scenes/summitheadcaves/SummitHeadCaves.h"
#include "scenes/summitridge/SummitRidge.h"
#include "scenes/summitridgeback/SummitRidgeBack.h"
#include "scenes/summittemple1/SummitTemple1.h"
#include "scenes/summittemple2/SummitTemple2.h"
#include "scenes/summittemple3/SummitTemple3.h"
#include "scenes/summittemple4/SummitTemple4.h"
#include "scenes/summittemple5/SummitTemple5.h"
#include "scenes/summittemple6/SummitTemple6.h"
#include "scenes/summittemple7/SummitTemple7.h"
#include "scenes/summittemple8/SummitTemple8.h"
#include "scenes/summittower/SummitTower.h"
#include "scenes/summittowercaves/SummitTowerCaves.h"
#include "scenes/switchback/Switchback.h"
#include "scenes/upslopewoods1/UpslopeWoods1.h"
#include "scenes/upslopewoods2/UpslopeWoods2.h"
#include "scenes/upslopewoods3/UpslopeWoods3.h"
#include "scenes/upslopewoods4/UpslopeWoods4.h"
#include "scenes/waterfalls/Waterfalls.h"

namespace lyrecast {

namespace {

// A scene with no exits: the developers' scenes, and the scenes left by a
// story, a fade or a battle's end.
const ExitTable& noExits() {
    static const ExitTable table;
    return table;
}

}  // namespace

ExitGraph gameExitGraph() {
    ExitGraph graph;
    graph.scenes = {
        {"alpineleft", &alpineLeftExits()},
        {"alpineridge", &alpineRidgeExits()},
        {"alpineright", &alpineRightExits()},
        {"alpinestart", &alpineStartExits()},
        {"brisklywalking", &brisklyWalkingExits()},
        {"cabin", &cabinExits()},
        {"downslopewoods1", &downslopeWoods1Exits()},
        {"downslopewoods2", &downslopeWoods2Exits()},
        {"downslopewoods3", &downslopeWoods3Exits()},
        {"estate", &estateExits()},
        {"forestpath", &forestPathExits()},
        {"hilltopchasm", &hilltopChasmExits()},
        {"homecoming", &homecomingExits()},
        {"hugetree", &hugeTreeExits()},
        {"islandcave", &islandCaveExits()},
        {"lakecrosspedestal", &lakeCrossPedestalExits()},
        {"lakeshorebunnystraightaway", &bunnyStraightawayExits()},
        {"lakeshorelake", &lakeshoreLakeExits()},
        {"lakeshorestonebridge", &lakeshoreStoneBridgeExits()},
        {"lowridgeline", &lowRidgeLineExits()},
        {"lowridgelineback", &lowRidgeLineBackExits()},
        {"megatomb", &megatombExits()},
        {"midridgeline", &midRidgeLineExits()},
        {"mountainlakeshore", &mountainLakeshoreExits()},
        {"mountainmeadow", &mountainMeadowExits()},
        {"mountainmeadowback", &mountainMeadowBackExits()},
        {"mountainpass", &mountainPassExits()},
        {"mountainpassback", &mountainPassBackExits()},
        {"mountainside", &mountainSideExits()},
        {"mountaintop", &mountainTopExits()},
        {"pathdepth", &pathDepthExits()},
        {"secret1_footofmountain", &footOfMountainExits()},
        {"secret2_stoneshelter", &stoneShelterExits()},
        {"secret3_hollowtree", &hollowTreeExits()},
        {"summithead", &summitHeadExits()},
        {"summitheadcaves", &summitHeadCavesExits()},
        {"summitridge", &summitRidgeExits()},
        {"summitridgeback", &summitRidgeBackExits()},
        {"summittemple1", &summitTemple1Exits()},
        {"summittemple2", &summitTemple2Exits()},
        {"summittemple3", &summitTemple3Exits()},
        {"summittemple4", &summitTemple4Exits()},
        {"summittemple5", &summitTemple5Exits()},
        {"summittemple6", &summitTemple6Exits()},
        {"summittemple7", &summitTemple7Exits()},
        {"summittemple8", &summitTemple8Exits()},
        {"summittower", &summitTowerExits()},
        {"summittowercaves", &summitTowerCavesExits()},
        {"switchback", &switchbackExits()},
        {"upslopewoods1", &upslopeWoods1Exits()},
        {"upslopewoods2", &upslopeWoods2Exits()},
        {"upslopewoods3", &upslopeWoods3Exits()},
        {"upslopewoods4", &upslopeWoods4Exits()},
        {"waterfalls", &waterfallsExits()},
        // Scenes no exit leaves: the front end, the narrator's stage and the credits, the battles,
        // the concert and the epilogue, each left by a story, a fade or a battle's end.
        {"amphitheatre", &noExits()},
        {"archetype", &noExits()},
        {"bearbattle", &noExits()},
        {"bonesoldierbattle1", &noExits()},
        {"combatbluegoldmaster", &noExits()},
        {"combatpinkgoldmaster", &noExits()},
        {"combatwolfmountain", &noExits()},
        {"combatwolfupslope", &noExits()},
        {"combatwolfupslope1", &noExits()},
        {"combatyellowgoldmaster", &noExits()},
        {"comicszone", &noExits()},
        {"credits", &noExits()},
        {"endscene1", &noExits()},
        {"endscene22", &noExits()},
        {"endscene3", &noExits()},
        {"endscene4", &noExits()},
        {"endscene5", &noExits()},
        {"endscene6", &noExits()},
        {"quickstart", &noExits()},
        {"settings", &noExits()},
        {"titlescreen", &noExits()},
        // The developers' scenes, opened only by their names.
        {"emptytest", &noExits()},
        {"particletest", &noExits()},
        {"spritetest", &noExits()},
        {"warpzone", &noExits()},
    };
    // Entries with no exit there: the hero comes in where the scene's data
    // puts her, with no entrance walk, and every exit there is usable at once.
    graph.walkless = {
        // The path scenes lead out into the story's scenes at nodes that no
        // exit there is entered by (none of those scenes leads back): the
        // switchback from the alpine start, the mountain pass from the alpine
        // ridge and the hilltop chasm, the ridge from the chasm, the mountain
        // lakeshore from the stone bridge, the summit from the mid ridge line.
        {"switchback", 63},
        {"switchback", 84},
        {"mountainpass", 54},
        {"mountainpass", 237},
        {"lowridgeline", 63},
        {"mountainlakeshore", 41},
        {"summittower", 13},
        // Within the path groups: the ridge's back from the summit head's
        // caves, the alpine temple from the alpine slope's four doors, the
        // well's upper temple from the first downslope wood.
        {"summitridgeback", 40},
        {"summittemple4", 60},
        {"summittemple8", 5},
        // The stag's hall from the well's upper temple: the hall's exits lead
        // only back to the landing hall.
        {"summittemple6", 67},
        // The amphitheatre from the glowing door: the concert has no exits,
        // its intro walks her in.
        {"amphitheatre", 0},
    };
    return graph;
}

std::vector<std::string> exitGraphFaults(const ExitGraph& graph,
                                         const std::function<bool(const std::string&)>& registered) {
    auto tableOf = [&graph](const std::string& scene) -> const ExitTable* {
        for (const ExitGraphScene& s : graph.scenes)
            if (s.scene == scene) return s.exits;
        return nullptr;
    };
    std::vector<std::string> faults;
    for (const ExitGraphScene& s : graph.scenes) {
        for (const ExitRow& row : *s.exits) {
            const std::string exit = s.scene + " exit " + std::to_string(row.exit) + " -> " + row.target + " at " +
                                     std::to_string(row.entry) + ": ";
            if (!registered(row.target)) {
                faults.push_back(exit + row.target + " is no registered scene");
                continue;
            }
            const ExitTable* there = tableOf(row.target);
            if (!there) {
                faults.push_back(exit + row.target + " is not in the exit graph");
                continue;
            }
            const bool entered = std::any_of(there->begin(), there->end(),
                                             [&row](const ExitRow& r) { return r.enter == row.entry; });
            const bool walkless = std::find(graph.walkless.begin(), graph.walkless.end(),
                                            std::pair<std::string, int>(row.target, row.entry)) != graph.walkless.end();
            if (!entered && !walkless)
                faults.push_back(exit + row.target + " has no exit entered at " + std::to_string(row.entry));
        }
    }
    return faults;
}

}  // namespace lyrecast
