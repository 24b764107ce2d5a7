// The first of the downslope woods ("downslopewoods1"): up to the well's
// temple, down to the second wood. The first time in a visit that the hero
// reaches node 35 the music cue "UnsettledMood" begins.
//
// Start: the shared adventure start (her node listener hooked as soon as her
// camera is built), the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kDownslopeWoods1Scene = "downslopewoods1";

// Its exits, the table its start builds.
const ExitTable& downslopeWoods1Exits();
void registerDownslopeWoods1(GameRegistry& registry);

}  // namespace lyrecast
