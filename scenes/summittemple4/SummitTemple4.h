// The alpine temple ("summittemple4"), entered from the alpine slope at node 60,
// its one exit into the safe room.
//
// Start: the shared adventure start, the exits after the quests.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitTemple4Scene = "summittemple4";

// Its exits, the table its start builds.
const ExitTable& summitTemple4Exits();
void registerSummitTemple4(GameRegistry& registry);

}  // namespace lyrecast
