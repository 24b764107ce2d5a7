// The trigon grove ("summittowercaves"): three pedestals, one a trigon colour,
// the warp between them, the grave ghost, the dog and, in the final chapter,
// Dedaruva. A safe room; its only exit leads back to the safe room.
//
// Start (the shared adventure start, the camera keeping the zoom level it
// had): the exit (enter 0, walk 11, exit 1 to "summittemple2" at 29) and the
// two skull interests ("INFO_TRIGONGROVESKULLSTICK" on "leftSkullInterest"
// with the focus offset (-8, 30, 0) and on "rightSkullInterest" with
// (8, 30, 0)) before the quests. At the load the 102 shrubs and trees of the
// grove are touchable.
//
// Starters:
//   startLyrecastBlocks   the pedestals, visions and warp (TrigonGrove)
//   startLeadingDog       the dog (GroveCompanions), (manager, state)
//   startAscentDedaruva   Dedaruva (GroveCompanions)
//   startGraveGhost       the grave ghost on "groveGhost" (HauntingStarters'
//                         row; its spume at "graveGround")
//   startPedestalRezuze   the resumed hero on the warp pedestal: node 31,
//                         standing facing "SW" with control, no entrance
//                         walk, the camera at zoom level 1
//   startTrifectaMusic    nothing here: the pedestals begin the music
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kTrigonGroveScene = "summittowercaves";

// Its exits, the table its start and its starters build.
const ExitTable& summitTowerCavesExits();
void registerSummitTowerCaves(GameRegistry& registry);

}  // namespace lyrecast
