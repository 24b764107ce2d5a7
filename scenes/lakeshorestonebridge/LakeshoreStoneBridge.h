// The lakeshore's stone bridge ("lakeshorestonebridge"): back to the mountain
// lake and on to the bunny straightaway.
//
// Load: the rabbits Rabbit1 (at once) and Rabbit2 (2 s later), the line of
// ducks (LeadDuck swimming to "LeadDuckDest", "LeadDuckDestPoked" once
// tapped, FollowDuck1 to FollowDuck3 behind it) and the 45 touchable plants.
// Start: no quest manager (no pause menu, no sword, no quest set-up): the
// hero, her camera, the bag, the exits, the adventure set-up with no ambiance
// and no hero, a "Splash" at every tap on `WaterBox`, the fade-in.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kLakeshoreStoneBridgeScene = "lakeshorestonebridge";

// Its exits, the table its start builds.
const ExitTable& lakeshoreStoneBridgeExits();
void registerLakeshoreStoneBridge(GameRegistry& registry);

}  // namespace lyrecast
