// The boor's chase on the moon side of the world ("ChaseTheBoor").
//
// In a new game's list from the start, it gives every moon-side scene the
// pink-dawn theme, plays the mountaintop arrival after each dream, and lets
// the boor run ahead of the hero one scene at a time:
//   mountainside -> mountainlakeshore -> lakeshorebunnystraightaway ->
//   brisklywalking -> waterfalls -> hugetree -> secret3_hollowtree
// He waits in the scene boorScene names, never under the dark or the bright
// moon (segments 0 and 4). The mountainside moves him on as soon as he is set
// up; the shore scenes and the huge tree when he has run off (the registered
// Boor's onDone, which this quest sets by plain assignment, replacing what
// the starter put there). In the hollow tree DefeatTheBoor takes over.
// The stone shelter has the musician (by the fire, or his jam once the
// shelter's gourd is collected) and his thoughts entry under any moon but
// dark, and always the rock to sit on; leaving it, the foot of the mountain
// hands the music back once.
//
// Data (getData("ChaseTheBoor")):
//   doTopWarp           true           the next mountaintop entry plays the arrival
//                                      (every dream sets it again)
//   boorScene           "mountainside" where the boor waits (above); never goes back
//   shouldRestoreMusic  false          set by every stone-shelter entry, cleared by
//                                      the next entry of the foot of the mountain
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kChaseTheBoorQuest = "ChaseTheBoor";

void Quest_ChaseTheBoor(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
