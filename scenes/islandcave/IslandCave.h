// The cave in the island the pink miracle raises ("islandcave"): the pink
// trigon hangs in its beam above the battle node 19; its one exit (0, 2, 1)
// leads back to the lake pedestal (entry node 8 there). One frame after the
// hero has come in at state 0 the way back is closed, and the only way on is
// the battle in "combatpinkgoldmaster", whose outcomes both lead back here.
//
// Start: the hero tinted (210, 180, 180, 255); her camera at zoom level 2,
// not zoomable; the sword; the quest manager with the trigon battle's moon
// forced (setMoonSegmentInTrigonBattle); the exit, registered in "Exits";
// the bag; the quests; the adventure set-up; the pink waterfalls
// ("MiraclePinkWaterfall" and four "WaterfallSmallPink"); the fade-in.
//
// Starters (the pink members of scenes/shared/TrigonFamily):
//   startGoldMasterPuzzle   the approach: "beam" 0.8, "triangle" and
//                           "goldMasterGroundGlow" 1, node 20 closed, the
//                           battle marker on 19 and the pink approach's
//                           hand-over (the sword stays free); on the next
//                           frame the exit blocked. Returns onBattle.
//   startGoldMasterDefeat   the pink defeat set-up (the hero unconscious on
//                           node 17, the marker and hand-over again, the
//                           exit blocked). Returns onBattle.
//   startGoldMasterVictory  the pink victory, on to "brisklywalking".
// The drone comes from the shared music family. Scene content:
// data/scenes/islandcave.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kIslandCaveScene = "islandcave";

// Its exits, the table its start and its starters build.
const ExitTable& islandCaveExits();
void registerIslandCave(GameRegistry& registry);

}  // namespace lyrecast
