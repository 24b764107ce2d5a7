// The ravine of five falls ("waterfalls") between "brisklywalking" and
// "hugetree" in the moon-phase world.
//
// Start (no audio file: it sets neither "songState" nor the music
// carry-over): the touchable plants; the rabbit "Rabbit1"; the hero and her
// camera; the exits over 0, 7, 6 to "brisklywalking" (node 14) and over 4,
// 27, 29 to "hugetree" (node 0); three "WaterfallSmall" emitters and one
// "Waterfall"; the bag and the sword; the quests; the adventure set-up; the
// fade-in.
//
// Starter of its own:
//   startHidingGourd  the blue gourd behind the strum of "waterfallStrum2",
//                     4, 5, 1, 3 (their sounds
//                     "QOV/Lyrecast/LyrecastWaterfallSequence3", 1, 4, 2, 5;
//                     story "GOURD_WATERFALLS", clue "GCLUE_WATERFALLS" in
//                     "GIRL"): scenes/shared/StrumGourd.
// The rain, haunting, dawn music, trigon drones, bright-moon dog and running
// boor rows come from the shared families.
// Scene content: data/scenes/waterfalls.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kWaterfallsScene = "waterfalls";

// Its exits, the table its start and its starters build.
const ExitTable& waterfallsExits();
void registerWaterfalls(GameRegistry& registry);

}  // namespace lyrecast
