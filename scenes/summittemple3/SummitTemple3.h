// The landing hall under the sick well ("summittemple3"): the hero falls in
// from the homecoming's well, and two passages lead on to the stag's hall
// ("summittemple6").
//
// Start: the hero and her camera (the player may zoom); the hero's sound
// folder "_well" and the time scale 0.75; the sign "INFO_WELLWHITESTAG" on
// torch1Sign, read from node 23, registered in the list "Signs"; the quests;
// the passages (enter 22, walk 20, exit 21 to node 3 there; enter 27, walk
// 25, exit 26 to node 24 there); "EvilBits", two "bubbles" and "WellWater";
// the adventure set-up; the underwater touches and the splash on WaterBox;
// automatic saving off; the fade-in.
//
// Its own starter, startFallingRezuze (the first entry after the dive): all
// of startUnderwaterRezuze; the health switched to oxygen before the gauge
// is set to 1 (the saved hearts are never touched), a point given back at 0,
// 2, 4 and 6 s; on the thread "fallingRezuze" the hero is placed on node 1
// and stopped, and her entity falls from node 37 (the top of the fall) to
// node 1 without lock 2, at travel speed 48 and with no slowing at the end,
// looping "mf_state_fallingE", the camera on it in cinema mode (interactive,
// not leading), one more "AirBubbles" above her. On arrival: lock 2, the
// travel speed and the slowing back, the loop ended,
// "QOV/theWell/DarkBounce" and the action rezuzeFallLand; when it ends she
// is started again and stands facing NE.
//
// The shared starters come from scenes/shared/WellHalls.
// Scene content: data/scenes/summittemple3.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple3Exits();
void registerSummitTemple3(GameRegistry& registry);

}  // namespace lyrecast
