// The alpine slope's right side ("alpineright"), two exits back to its left
// side.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kAlpineRightScene = "alpineright";

// Its exits, the table its start builds.
const ExitTable& alpineRightExits();
void registerAlpineRight(GameRegistry& registry);

}  // namespace lyrecast
