// The cave behind the stone head ("mountainpassback"): entered through the
// stone head's mouth from "upslopewoods4", it leads on into the mountain pass.
//
// Start: the tinted hero, the camera at zoom level 2 without player zoom, the
// bag, the sword and the quests; a playing "Knots" (the ghoul chase) fades
// out; the exits (enter 0, walk 2, exit 1) to "upslopewoods4" at node 43 and
// (enter 16, walk 14, exit 15) to "mountainpass" at node 0; the adventure
// set-up.
//
// Starters: startPostMegatombMusic (the music family's member) and
// startDragMoveTutorial: the thread "dragMove" plays "moveTextIn" at once and
// "moveTextOut" at the hero's first arrival at node 3.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kPassCaveScene = "mountainpassback";

// Its exits, the table its start and its starters build.
const ExitTable& mountainPassBackExits();
void registerMountainPassBack(GameRegistry& registry);

}  // namespace lyrecast
