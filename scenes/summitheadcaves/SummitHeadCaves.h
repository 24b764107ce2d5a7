// The caves under the summit head ("summitheadcaves"): out to the summit ridge's
// back (whose node 40 is no exit: no entrance walk there) and into the trigon
// grove.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitHeadCavesScene = "summitheadcaves";

// Its exits, the table its start builds.
const ExitTable& summitHeadCavesExits();
void registerSummitHeadCaves(GameRegistry& registry);

}  // namespace lyrecast
