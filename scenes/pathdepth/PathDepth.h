// The depth of the path ("pathdepth"): a walk upward under one held button.
//
// Audio: "songState" 11, the playing music goes on (resetMusic false).
// Start: "MainCamera" current; a quick fade from black on the thread
// "pathdepth_Fade"; the thread "moveIn" playing "userEnters"; then the
// start without a quest manager (no pause menu, no sword, no quest set-up):
// the hero with her idle stopped, her camera stopped, the bag, 8 s later
// "songState" 12, the adventure set-up with no ambiance and no hero, the
// fade-in.
// When "moveIn" ends: the thread "words" plays "ShowWords", the thread
// "moveUp" is made with "userWalkUp" and paused at once, the thread
// "animHelper" plays "animWalkUpOff", and `UpButton` takes presses: held, the
// walk goes on ("moveUp" played, "animWalkUpOn"); let go, it stops where it
// is ("moveUp" paused, "animWalkUpOff"). Once "userWalkUp" has played to its
// end the scene fades through black into "homecoming".
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kPathDepthScene = "pathdepth";

// Its exits, the table its start builds.
const ExitTable& pathDepthExits();
void registerPathDepth(GameRegistry& registry);

}  // namespace lyrecast
