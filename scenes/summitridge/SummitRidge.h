// The summit ridge ("summitridge"), from the switchback up to the summit head,
// with the chasing ghoul behind the hero.
//
// Start: the shared adventure start, the exits after the quests.
// Starters: the family member startChasingGhoul (no delay of its own: the
// ghoul entity's Offscene rows by the saved distance).
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitRidgeScene = "summitridge";

// Its exits, the table its start builds.
const ExitTable& summitRidgeExits();
void registerSummitRidge(GameRegistry& registry);

}  // namespace lyrecast
