// The middle ridge line ("midridgeline"): back to the alpine path's start and
// up to the summit tower's node 13.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kMidRidgeLineScene = "midridgeline";

// Its exits, the table its start builds.
const ExitTable& midRidgeLineExits();
void registerMidRidgeLine(GameRegistry& registry);

}  // namespace lyrecast
