// The well's upper temple ("summittemple8"): into the white stag's hall (whose
// node 67 is no exit: no entrance walk there) and out to the first downslope
// wood.
//
// Start: the shared adventure start with the exits built before the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitTemple8Scene = "summittemple8";

// Its exits, the table its start builds.
const ExitTable& summitTemple8Exits();
void registerSummitTemple8(GameRegistry& registry);

}  // namespace lyrecast
