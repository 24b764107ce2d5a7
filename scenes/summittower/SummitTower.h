// The summit tower ("summittower"): the top of the mountain and the end of
// the last chapter. The hero arrives from "summithead" at node 0 with the
// ghoul behind her.
//
// Start (the shared adventure start): the sound bank "QOV/ascent" and the
// exit (enter 0, walk 2, exit 1 to "summithead" at 0) before the quests;
// then the adventure set-up.
//
// Starters: the family member startChasingGhoul (9 s, the ghoul forced off
// scene on a restart after a capture here) and startGhoulFinale (GhoulFinale:
// the stones, the pedestal, the charged sword and the ending into
// "endscene1"; its table's onKilledGhoul).
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitTowerScene = "summittower";

// Its exits, the table its start and its starters build.
const ExitTable& summitTowerExits();
void registerSummitTower(GameRegistry& registry);

}  // namespace lyrecast
