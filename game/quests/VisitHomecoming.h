// VisitHomecoming: a visit to homecoming followed by an entry into the cabin
// interior ("estate") plays the dream, which ends at the title screen. Once
// GourdIntro is in the list it claims the interior's dream slot on every
// start, and this dream no longer plays (shouldDream keeps its value).
//
// Data (common.Quest_Data.VisitHomecoming; defaults given at every collection):
//   shouldDream  false  homecoming was entered since the last dream to the
//                       title screen
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kVisitHomecomingQuest = "VisitHomecoming";

void Quest_VisitHomecoming(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
