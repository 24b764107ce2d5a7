// The third downslope wood ("downslopewoods3"): back up to the second, down to
// the cabin's inside.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kDownslopeWoods3Scene = "downslopewoods3";

// Its exits, the table its start builds.
const ExitTable& downslopeWoods3Exits();
void registerDownslopeWoods3(GameRegistry& registry);

}  // namespace lyrecast
