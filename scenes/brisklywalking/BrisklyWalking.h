// The far shore of the lake ("brisklywalking"), a side-B scene between the
// lake crossing and "waterfalls": its shore exit "ShoreNode" (32, 28, 29)
// crosses back to "lakeshorelake" or, on the bright moon with every pink
// gourd, to the lake pedestal (scenes/shared/ShoreExit); its exit over 14,
// 10, 12 leads to "waterfalls" (entry node 0).
//
// Start: the hero; the crop bars placed in the mode "Rezuze" at once, then
// sliding out of view ("Disable"); the camera at zoom level 1 whatever the
// last scene had; the epitaph "Epitaph" (CrossText: kneeling at node 0
// facing NW, on the thread "CrossText"); the shore exit, registered before
// the quests; the bag and the sword; the quests; the exit to the falls; the
// adventure set-up; "ARCHETYPE_OTHERSIDEOFLAKE" offered to "ARCHETYPE"; a new
// "Splash" at every tap on "WaterBox" (pokeWater); the fade-in.
//
// startHidingGourd (dark moon): the blue gourd behind "clumpSolidA",
// "clumpSolidA1", "clumpSolidA3" and "clumpSolidA4" (spotlight offset
// (0, 9, -2), scale 1.4; the notes "QOV/Lyrecast/LyrecastPinkSequence1" to
// 4; story "GOURD_BRISKLYWALKING", clue in "DUVOZIDI").
// startGoldMasterRecover: the pink trigon's recovery (scenes/shared/TrigonFamily).
// The shore starters, the bright-moon dog, the rain, haunting, dawn music,
// drones and the running boor come from the shared families. Scene content:
// data/scenes/brisklywalking.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kBrisklyWalkingScene = "brisklywalking";

// Its exits, the table its start and its starters build (the shore's crossing as two rows, ShoreExit).
const ExitTable& brisklyWalkingExits();
void registerBrisklyWalking(GameRegistry& registry);

}  // namespace lyrecast
