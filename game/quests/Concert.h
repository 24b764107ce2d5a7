// The concert under the held dark moon ("Concert").
//
// Added by the victory that completes the three trigons. In concert time (all
// trigons collected and the outro on the narrator's stage not yet begun):
//   - every scene start sees moon segment 0: the quest sets it at collection,
//     and being asked first (while DefeatTheGhoul is absent) it does so before
//     any other quest reads the moon;
//   - the homecoming's door is locked and its well cannot be jumped into; the
//     cabin's well is the plain one (the unwell-well quest's wells stay out);
//   - the boor beckons at the homecoming (from node 19 to node 3 when the hero
//     comes near, remembered in homecomingState) and at the huge tree, and
//     leads the hero to the glowing door of the seventh temple, which opens
//     onto the amphitheatre.
// The amphitheatre plays the concert (the gourd intro's dreamState becomes 3
// there); its end fades to the narrator's stage, where the chapter outro runs
// once and adds DefeatTheGhoul.
//
// Data (getData("Concert")):
//   outroDone        false  the trifecta outro has begun; the concert is over
//   homecomingState  0      the homecoming boor waits at node 19 (0) or node 3 (1)
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kConcertQuest = "Concert";

void Quest_Concert(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
