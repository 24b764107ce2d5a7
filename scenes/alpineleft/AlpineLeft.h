// The alpine slope's left side ("alpineleft"): exits to the start of the alpine
// path, to its right side and four ways into the alpine temple's node 60.
//
// Start (the shared adventure start, the exits after the quests); the music
// playing on entry goes on (resetMusic false).
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kAlpineLeftScene = "alpineleft";

// Its exits, the table its start builds.
const ExitTable& alpineLeftExits();
void registerAlpineLeft(GameRegistry& registry);

}  // namespace lyrecast
