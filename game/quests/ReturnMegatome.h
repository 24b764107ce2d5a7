// ReturnMegatome: the flight home with the megatome, to the end of chapter one.
//
// Added by ChaseOldBones when the hero takes the megatome; removed, with its
// data, by the ghoul when it catches her (so a new add starts from the
// defaults). Its road home:
//   the ridge and the passes: the ghoul chasing (lowridgeline, summittemple1,
//     summittemple5) and the post-megatomb music, played only where the music
//     token musicScene points and then passed on:
//       lowridgelineback -> mountainpass -> lowridgeline -> mountainpassback
//       -> mountainpass -> ...
//   the stone head (upslopewoods4): the woodcutter, the dog and the stalking
//     wolf wait; the head closes its mouth behind the hero ("BACK_TO_DEDARUVA");
//     once his downslope story is done he sets off (onDedaruvaExit);
//   the woods down: the woodcutter leads her through upslopewoods3 and 2 (the
//     scene field moves on the next frame, so the dog of the same set-up still
//     finds him), the rain begins in upslopewoods3 (onRain) and the storm
//     breaks in upslopewoods2 (onStorm); in upslopewoods1 he holds the wall
//     door open and closes it behind her (upslope1State 1 coming in, 2 holding
//     it, 3 gone), with the stalking wolf until then;
//   the cabin: he waits at the door ("BACK_TO_CABIN") with the return music;
//   the cabin interior ("estate"): the megatome exit set piece, started during
//     collection (outside the retry of slots), which fades to the narrator's
//     stage, where the megatome outro ends the chapter (done, adds GourdIntro).
// Weather of the way home in upslopewoods1 to 3, the cabin and the meadow:
// slot rain (startStorm once the storm broke, else startRain once the rain
// began) and the rain ambiance until the meadow's trigon is completed; then,
// in those scenes and upslopewoods4, the quiet forest ambiance if no one
// claimed one. Outside side B the theme is "gloom" (slot theme), for the rest
// of the game unless a later quest claims it: the quest never removes itself.
//
// Data (Quest_Data.ReturnMegatome), missing fields given their defaults at
// every collection:
//   done             false               the megatome outro has begun
//   hasRain          false               the oncoming rain has begun (upslopewoods3)
//   hasStorm         false               the storm has broken (upslopewoods2)
//   didMegatomeExit  false               the estate's exit set piece has begun
//   musicScene       "lowridgelineback"  where the post-megatomb music plays next
//   dedaruvaScene    "upslopewoods4"     where the woodcutter waits or leads: upslopewoods4,
//                                        3, 2, 1, "cabin", then "estate" for good
//                                        (an absent one takes the test value's first)
//   upslope1State    1                   the woodcutter at the wall door (above)
#pragma once

#include <string>

#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

inline constexpr const char* kReturnMegatomeQuest = "ReturnMegatome";

void Quest_ReturnMegatome(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
