// ChaseOldBones: the way up to the megatomb and the heist there.
//
// It opens a new game on the narrator's stage (the game intro, which ends in
// the meadow), plays the ridge's music on the way up, and sets up the
// megatomb, where the hero strikes the sleeping ghoul with her sword, takes
// the megatome from it and wakes it. Taking the megatome adds ReturnMegatome
// (the flight home). When the ghoul catches her on the way home it removes
// ReturnMegatome and takes the megatome back; the next megatomb set-up then
// hands it straight to her and adds ReturnMegatome anew.
//
// Scenes and slots (claimed only while still empty):
//   archetype         archetype  startGameIntro
//   lowridgeline      music      startPreMegatombMusic and startCaveGlow
//   lowridgelineback  statue     startNoticeStatue     } only while the list
//                     ghoul      startChasingGhoul     } holds ReturnMegatome
//                     music      startPreMegatombMusic
//   megatomb          megatome   (boneScene "megatomb") startMegaTome(gotCaught);
//                                its onGotMegatome counts the taking, sets
//                                gotCaught, unlocks "GOT_MEGATOME" and adds
//                                ReturnMegatome on the next frame
//                     Rezuze     after a capture (count above 0 and gotCaught):
//                                startGrabMegatomeRezuze, counts the taking,
//                                adds ReturnMegatome at once, "GOT_MEGATOME"
// On a capture's return startMegaTome(true) hands the megatome over inside
// the call, before onGotMegatome is filled, so only the Rezuze slot counts.
// While ReturnMegatome is in the list it claims the megatomb's and the
// ridge's music slots first, so these routines do not run there.
//
// Data (Quest_Data.ChaseOldBones), missing fields given their defaults at
// every collection:
//   boneScene         "megatomb"  the scene whose set-up hands out the megatome
//                                 (the test value's boneScene replaces it at
//                                 every collection)
//   gotMegatomeCount  0           how many times the hero took the megatome
//   gotCaught         false       true from the first taking on
// The quest never removes itself and has no end state.
#pragma once

#include <string>

#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

inline constexpr const char* kChaseOldBonesQuest = "ChaseOldBones";

void Quest_ChaseOldBones(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
