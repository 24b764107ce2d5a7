// The back of the summit ridge ("summitridgeback"): up to the summit tower and
// back to the summit head, with the chasing ghoul behind the hero.
//
// Start: the shared adventure start, the exits after the quests; after the
// adventure set-up the snow "SnowFallWorldStorm" at (100, 50, -0.5) with the
// ray (900, -130, 0).
// Starters: the family member startChasingGhoul (no delay of its own: the
// ghoul entity's Offscene rows by the saved distance) and startSickRezuze,
// which the quest asks of every ascent scene and which finds no sick spell
// here: it does nothing, so the quest's set-up runs on.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitRidgeBackScene = "summitridgeback";

// Its exits, the table its start builds.
const ExitTable& summitRidgeBackExits();
void registerSummitRidgeBack(GameRegistry& registry);

}  // namespace lyrecast
