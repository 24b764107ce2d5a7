// The antechamber ("summittemple5"): the hall between the ridge and the
// megatomb, with two side doors that lead into each other. The grove's warp
// sets the hero down here in the final chapter; a hero caught low on the
// mountain wakes here with the ghoul waiting in the megatomb.
//
// Start (the shared adventure start): the hero tinted (150, 150, 150, 255),
// the camera at zoom level 2; the door signs "doorSign" ("SIGN_ANTECHAMBERLEFT",
// talk node 3) and "doorSign2" ("SIGN_ANTECHAMBERRIGHT", talk node 18),
// facing "N"; the quests; then the exit to the ridge (enter 0, walk 2, exit 1
// to "lowridgeline" at 48), "EvilBits" at (90, -269, 12) with the ray
// (760, 0, 0) and at (360, -189, 24) with (230, 0, 0), the exit to the
// megatomb (enter 33, walk 31, exit 34 at 0) and the side doors (enter 39,
// walk 37, exit 38 to this scene at 40; enter 40, walk 18, exit 36 at 39).
//
// Starters:
//   startChasingGhoul         the family's member (2 s; false keeps the ghoul
//                             without a state for its caller)
//   startGhoulFromMegatome    the family's ghoul without its entrance, then
//                             in ambush: the hero reaching node 21 brings it
//                             out of the megatomb door (node 33) 1 s later
//   startUnconsciousRezuze    the hero lying unconscious on node 30 (the
//                             camera on her, no entrance walk) until a tap;
//                             once up: music volume 1, "songState" 0,
//                             "ascent"; onGotUp
//   startWarpInSequence       needs "Ghoul" (retryable until registered): the
//                             thread "WarpIn" (crop bars, camera control)
//                             plays "warpIn" with the hero hidden on node 30
//                             and the camera in on "trifectaGlow"; its points
//                             "onShowRezuze" show her, "glowRipple" ripples
//                             the glow, "onGhoulEnter" brings the ghoul in at
//                             node 33 at once; at its end "ascent" begins and
//                             "warpInWithGhoul" plays without her control,
//                             which she gets back at its end
//   startArchetypeGhost       the narrator's figure (scenes/shared/ArchetypeGhost)
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kAntechamberScene = "summittemple5";

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple5Exits();
void registerSummitTemple5(GameRegistry& registry);

}  // namespace lyrecast
