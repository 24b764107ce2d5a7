// The switchback ("switchback"): the zigzag path from the first temple's gate
// up to the summit head, climbed with the ghoul behind the hero.
//
// Start (the shared adventure start): the sound bank "QOV/ascent"; the
// interesting objects of the two crosses ("leftCrossInterest" with
// "INFO_CROSSMOUNTAINLEFT", "rightCrossInterest" with
// "INFO_CROSSMOUNTAINRIGHT", focus offset (0, 50, 0)); the snow "SnowFallWorldStorm"
// at (0, 0, -0.5) with the ray (1000, -330, 0); the quests; then the exits
// (enter 0, walk 2, exit 1 to "summittemple1" at 27; enter 31, walk 29,
// exit 30 to "summithead" at 36) and the adventure set-up.
//
// Starters: the family members startChasingGhoul (1 s, the ghoul forced off
// scene) and startSickRezuze (the woozy spell at 28, the vomit at 8), and
// startEnterFromGateRezuze: the restart at the gate after a capture or a lost
// wolf battle: the camera at zoom level 2 (re-read), the music at volume 1,
// "songState" 1 and the cue "ascent", full hearts, and the save's enterNode
// 0. It runs while the quest manager starts, before the exits are built, so
// the gate-side exit walks her in from node 0 and the ghoul enters there.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSwitchbackScene = "switchback";

// Its exits, the table its start and its starters build.
const ExitTable& switchbackExits();
void registerSwitchback(GameRegistry& registry);

}  // namespace lyrecast
