#include "scenes/ExitGraph.h"

#include <algorithm>

#include "scenes/alpineleft/AlpineLeft.h"
#include "scenes/alpineridge/AlpineRidge.h"
#include "scenes/alpineright/AlpineRight.h"
#include "scenes/alpinestart/AlpineStart.h"
#include "scenes/downslopewoods1/DownslopeWoods1.h"
#include "scenes/downslopewoods2/DownslopeWoods2.h"
#include "scenes/downslopewoods3/DownslopeWoods3.h"
#include "scenes/forestpath/ForestPath.h"
#include "scenes/hilltopchasm/HilltopChasm.h"
#include "scenes/lakeshorestonebridge/LakeshoreStoneBridge.h"
#include "scenes/midridgeline/MidRidgeLine.h"
#include "scenes/pathdepth/PathDepth.h"
#include "scenes/summitheadcaves/SummitHeadCaves.h"
#include "scenes/summitridge/SummitRidge.h"
#include "scenes/summitridgeback/SummitRidgeBack.h"
#include "scenes/summittemple4/SummitTemple4.h"
#include "scenes/summittemple8/SummitTemple8.h"

namespace lyrecast {

namespace {

// The developers' scenes: no exit leads out of them, and none into them.
const ExitTable& noExits() {
    static const ExitTable table;
    return table;
}

}  // namespace

ExitGraph gameExitGraph() {
    ExitGraph graph;
    graph.scenes = {
        {kAlpineRidgeScene, &alpineRidgeExits()},       {kAlpineLeftScene, &alpineLeftExits()},
        {kAlpineRightScene, &alpineRightExits()},       {kAlpineStartScene, &alpineStartExits()},
        {kMidRidgeLineScene, &midRidgeLineExits()},     {kSummitTemple4Scene, &summitTemple4Exits()},
        {kDownslopeWoods1Scene, &downslopeWoods1Exits()}, {kDownslopeWoods2Scene, &downslopeWoods2Exits()},
        {kDownslopeWoods3Scene, &downslopeWoods3Exits()}, {kSummitTemple8Scene, &summitTemple8Exits()},
        {kForestPathScene, &forestPathExits()},         {kPathDepthScene, &pathDepthExits()},
        {kHilltopChasmScene, &hilltopChasmExits()},     {kLakeshoreStoneBridgeScene, &lakeshoreStoneBridgeExits()},
        {kSummitRidgeScene, &summitRidgeExits()},       {kSummitHeadCavesScene, &summitHeadCavesExits()},
        {kSummitRidgeBackScene, &summitRidgeBackExits()},
        {"emptytest", &noExits()},                      {"particletest", &noExits()},
        {"spritetest", &noExits()},                     {"warpzone", &noExits()},
    };
    // The alpine temple is entered at 60 and the well's upper temple at 5,
    // where neither has an exit, as the switchback at 63 and 84, the stag's
    // hall at 67 and the ridge's back at 40.
    graph.walkless = {{"switchback", 63},   {"switchback", 84},    {"summittemple6", 67},
                      {"summitridgeback", 40}, {"summittemple4", 60}, {"summittemple8", 5}};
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
            if (!there) continue;  // not in the graph yet: registered is all it can say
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
