// The alpine ridge ("alpineridge"), between the mountain pass and the temple gate; its
// two ends join: leaving at node 7 enters it again at node 9, leaving at node 10
// at node 8.
//
// Start: no quest manager (no pause menu, no sword, no quest set-up) and no
// bag: the hero, her camera, the exits, the adventure set-up with the breeze
// ("env", "envBreeze"), the fade-in.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kAlpineRidgeScene = "alpineridge";

// Its exits, the table its start builds.
const ExitTable& alpineRidgeExits();
void registerAlpineRidge(GameRegistry& registry);

}  // namespace lyrecast
