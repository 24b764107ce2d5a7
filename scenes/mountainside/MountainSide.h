// The slope below the summit ("mountainside"), with three small falls: it
// joins "mountaintop" above, the glade "secret1_footofmountain" and
// "mountainlakeshore" below, and is the first leg of the boor's chase.
//
// Start: the audio file ("songState" 2, the music playing carries on); the
// touchable plants; the rabbits "Rabbit1" (at once) and "Rabbit2" (2 s
// later); the hero and her camera; the exits over 0, 7, 6 to "mountaintop"
// (node 8), over 5, 19, 42 to "secret1_footofmountain" (node 0) and over 35,
// 40, 41 to "mountainlakeshore" (node 0); three "WaterfallSmall" emitters;
// the bag and the sword; the quests; the adventure set-up; the fade-in.
//
// Starters of its own:
//   startHidingGourd  the blue gourd behind the strum of "waterfall3",
//                     "waterfall1", "waterfall2" (sounds
//                     "QOV/Lyrecast/LyrecastWaterfallSequence1" to 3 in that
//                     order; story "GOURD_MOUNTAINSIDE", clue
//                     "GCLUE_MOUNTAINSIDE" in "GIRL"): scenes/shared/StrumGourd.
//   startKeyThoughts  each arrival at node 3 adds
//                     "DEDARUVA_MORELOSTKEYTHOUGHTS" to "DEDARUVA" (the
//                     logbook keeps it once).
// The boor is the scene's own "BoorWalker" (scenes/shared/BoorStarters); the
// rain, haunting and dawn music rows come from the shared families.
// Scene content: data/scenes/mountainside.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kMountainSideScene = "mountainside";

// Its exits, the table its start and its starters build.
const ExitTable& mountainSideExits();
void registerMountainSide(GameRegistry& registry);

}  // namespace lyrecast
