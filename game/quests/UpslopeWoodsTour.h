// UpslopeWoodsTour: the woodcutter's guided tour through the four upslope
// woods, added by MeetDedaruva when he gets ready to leave the cabin.
//
//   upslopewoods1  the wall door: he and the dog walk in and wait at it
//                  (tourState 1 -> 2 on the next frame), he opens it when the
//                  hero tries it or his story ends (3, "OPEN_WALL_DOOR"), it
//                  closes behind her (4: neither tour nor door again);
//   upslopewoods2  the wolf at the log bridge (wolfState, below), the wind
//                  chimes, the grave and the tour music (after the wolf once
//                  the battle began);
//   upslopewoods3  he waits at the exit (tourState3 1 -> 2 on the next frame,
//                  3 once he left); the dog and the hero's tour pace on the
//                  first entry only; the locked door (doorState3 2 once the
//                  hero opened it with the key); entering adds ExtendTongue;
//   upslopewoods4  the stone head: he walks in (tourState4 1 -> 2 on the next
//                  frame), the camera tour (3, done), after the tongue he sits
//                  with his after-tongue dialog (4); the seat rock, the dog,
//                  the grave and the hero's pace until done.
// The wolf machine: 1 at the bridge (startWolfEncounter: onMoveToAmbush -> 2,
// onBattle -> 3); 2 at the ambush (startAmbushWolfEncounter: onBattle -> 3);
// 3 back from the battle, won or lost (startPostWolfEncounter, then 4;
// onResumeTour -> 5); 4 the wolf gone (startResumableTour, then 5); 5 done.
//
// Data (common.Quest_Data.UpslopeWoodsTour; defaults at every collection):
//   done false, wolfState 1, tourState 1, tourState3 1, tourState4 1,
//   doorState3 1. The test value "UpslopeWoodsTour" true sets done at every
//   collection.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kUpslopeWoodsTourQuest = "UpslopeWoodsTour";

void Quest_UpslopeWoodsTour(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
