// The start of the alpine path ("alpinestart"): on to the middle ridge line and
// down into the switchback, whose nodes 63 and 84 are no exits (she comes in
// where its data puts her, with no entrance walk).
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kAlpineStartScene = "alpinestart";

// Its exits, the table its start builds.
const ExitTable& alpineStartExits();
void registerAlpineStart(GameRegistry& registry);

}  // namespace lyrecast
