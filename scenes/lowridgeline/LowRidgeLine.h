// The ridge ("lowridgeline"): the open ridge between the ridge's back, the
// temple gate and the antechamber, with the cave that glows on the climb
// and, in the final chapter, the locked gate that bars the way back.
//
// Start (the shared adventure start; the camera keeps the previous scene's
// zoom level): the exit to the ridge's back (enter 53, walk 54, exit 52 to
// "lowridgelineback" at 12) built and registered as "GateNode" before the
// quests, so it has already begun its entrance walk when the starters run;
// the quests; then the exits to "summittemple1" (enter 55, walk 57, exit 56
// at 31; enter 79, walk 77, exit 78 at 0) and to "summittemple5" (enter 48,
// walk 61, exit 47 at 0) and the adventure set-up.
//
// Starters:
//   startPreMegatombMusic   the music family's member ("songState" 3 at node
//                           40 while "CarpenterUp" plays)
//   startCaveGlow           the first start of the music's segment 188 in
//                           this load: 2 s later the thread "caveGlow" plays
//                           the action "caveGlow" and is let go at once (the
//                           action plays on); later starts do nothing
//   startPostMegatombMusic  no music: the hero placed on her saved entry node
//                           (common "enterNode"); from the ridge's back the
//                           entrance walk already begun goes on to node 54,
//                           where she gets control back; a saved node the
//                           ridge lacks places her nowhere
//   startLockedGate         "GateNode" blocked (node 52 closed, its dots
//                           stopped), "LockedGate" fully opaque, and a
//                           dialog-less walk-to target on it (talk node 54,
//                           facing "N", line scale 0.5, offset (0.5, 19, -5))
//   startArchetypeGhost     the narrator's figure (scenes/shared/ArchetypeGhost)
//   startChasingGhoul       the chasing-ghoul family's member (4 s)
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kRidgeScene = "lowridgeline";

// Its exits, the table its start and its starters build.
const ExitTable& lowRidgeLineExits();
void registerLowRidgeLine(GameRegistry& registry);

}  // namespace lyrecast
