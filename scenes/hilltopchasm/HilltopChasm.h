// The hilltop chasm ("hilltopchasm"), between the mountain pass and the ridge.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kHilltopChasmScene = "hilltopchasm";

// Its exits, the table its start builds.
const ExitTable& hilltopChasmExits();
void registerHilltopChasm(GameRegistry& registry);

}  // namespace lyrecast
