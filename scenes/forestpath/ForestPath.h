// The forest path ("forestpath"): no exits; reaching node 4 fades through
// black into "pathdepth".
//
// Start: no quest manager (no pause menu, no sword, no quest set-up): the
// hero with her node listener, her camera, the bag, the adventure set-up with
// no ambiance and no hero, the fade-in.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kForestPathScene = "forestpath";

// Its exits, the table its start builds.
const ExitTable& forestPathExits();
void registerForestPath(GameRegistry& registry);

}  // namespace lyrecast
