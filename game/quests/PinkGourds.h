// PinkGourds: the bright-moon half of the moon-phase world.
//
// It hides the five pink gourds, which show only under the bright moon (moon
// segment 4): mountainlakeshore, secret2_stoneshelter, hugetree,
// lakeshorebunnystraightaway and lakeshorelake. It runs the walk on the water
// of the lake, the pink trigon's miracle at the lake pedestal, its battle in
// the island cave and the recovery on the far shore (brisklywalking), and it
// steers the bright-moon dog.
//
// Added by GourdIntro (before BlueGourds) when the hero first dreams; adds no
// quest.
//
// Data (common.Quest_Data.PinkGourds; defaults given at every collection):
//   believeStage       0  the walk on the water: 0 ready, 1 done at the lake,
//                         2 the arrival at the brisk walk shown (the dream
//                         chairs of PostGoldGourds set it back to 0)
//   triangleState      0  the pink trigon: 0 before the battle, 1 in battle,
//                         2 lost (the hero lies beaten in the island cave),
//                         3 won (the victory plays), 4 after the recovery;
//                         a saved value that is none of these reads as 0,
//                         logged once ("PinkGourds: triangleState ...")
//   gourdExodusState   0  1 once the pink exodus has flown
//   triangleLostCount  0  pink battles lost so far
// Also the common key brightDogStage (the bright-moon dog's progress along the
// shore; the scenes' startBrightMoonDog reads and advances it): 0 at any
// collection while triangleState is 3; otherwise 6 at a cabin collection once
// the island cave's trigon is collected.
//
// The island cave works at collection, before any slot: the battle's outcome
// is read from the hero's hearts (0: lost), the cave's scene start having
// forced the bright moon first (setMoonSegmentInTrigonBattle). A game resumed
// in the cave after a lost battle (state 2) finds the defeat set up again, its
// battle node armed, so the trigon can still be fought.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kPinkGourdsQuest = "PinkGourds";
inline constexpr const char* kBrightDogStageKey = "brightDogStage";

void Quest_PinkGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
