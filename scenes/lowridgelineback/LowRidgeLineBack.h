// The ridge's back ("lowridgelineback"): the dark hall between the mountain
// pass and the ridge, climbed under "CarpenterUp" on the way to the megatomb
// and fled through with the megatome, the ghoul rising out of the floor.
//
// Start (the shared adventure start): the hero tinted (150, 150, 150, 255),
// the camera at zoom level 2 and not zoomable; the sign post "sign" read
// with "SIGN_ANTECHAMBERLEFT" (talk node 56, facing "N"); "EvilBits" at
// (90, -369, 12) with the ray (760, 0, 0); the quests; then the exits (enter
// 0, walk 2, exit 1 to "mountainpass" at 42; enter 12, walk 10, exit 11 to
// "lowridgeline" at 53) and the adventure set-up.
//
// Starters:
//   startPreMegatombMusic, startPostMegatombMusic  the music family's members
//                        ("CarpenterUp" begun at node 2, carried on; the
//                        walk down under "CarpenterDown", quieter node by node)
//   startChasingGhoul    the chasing-ghoul family's haunter form
//   startNoticeStatue    at the hero's first arrival at node 53 in this load,
//                        the statue's eye "skeletonStatueEye" blinks once
//                        ("skeletonStatueEyeBlinks"); later arrivals do nothing
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kRidgeBackScene = "lowridgelineback";

// Its exits, the table its start and its starters build.
const ExitTable& lowRidgeLineBackExits();
void registerLowRidgeLineBack(GameRegistry& registry);

}  // namespace lyrecast
