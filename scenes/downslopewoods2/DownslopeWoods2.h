// The second downslope wood ("downslopewoods2"), between the first and the
// third.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kDownslopeWoods2Scene = "downslopewoods2";

// Its exits, the table its start builds.
const ExitTable& downslopeWoods2Exits();
void registerDownslopeWoods2(GameRegistry& registry);

}  // namespace lyrecast
