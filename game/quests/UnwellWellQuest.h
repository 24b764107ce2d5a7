// The quest "UnwellWell": the secret of the sick well (the C++ name keeps it
// apart from the well set piece UnwellWell of game/songmagic).
//
// At the homecoming cabin of the moon-phase world, in moon segments 0, 2 and 6,
// the hero under the mushroom's effect can jump into the sick well and falls
// into the flooded temple (summittemple3); she wades on to the stag of
// summittemple6 and strikes it, the game ends at the title screen, and the
// next launch resumes at homecoming, where she climbs out of the well. While
// she is in the temples the resume scene ("saveScene" of the engine branch)
// is "homecoming"; the climb-out clears it. Drowning there brings her to the
// cabin interior ("estate"), which puts the well back to 0 and clears the
// resume scene as well, so that later launches open where the game was saved.
// The stag lights a notification on the title screen that leads to the bonus
// page ("comicszone").
//
// Data (common.Quest_Data.UnwellWell; defaults given at every collection):
//   state              0  0 outside the well; 1 in the flooded temples; 3 the
//                         stag puzzle is done (still in the well); 4 climbed
//                         out, the well is an ordinary well for good
//   notificationState  0  0 nothing to announce; 1 new content announced on
//                         the title screen; 2 the bonus page has been seen
//
// The quest manager inserts it right after "Base" in every list.
#pragma once

#include <string>

#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void Quest_UnwellWell(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
