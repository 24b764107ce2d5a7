// MeetDedaruva: the opening of a new game, from the meadow arrival to the
// woodcutter's leaving the cabin.
//
// In the meadow the arrival intro (first visit only), the dog that leads the
// hero to the cabin, the controls tutorial, the story girl on her rock
// ("GIRL_TONGUES"), the dark flute and the gate, locked with its trigon
// hidden. At the cabin the woodcutter chops wood ("DEDARUVA_INTRO_ADV") and,
// once his story is told, gets ready to leave: that adds UpslopeWoodsTour and
// sends him and the dog on to upslopewoods1. The dog met at the cabin the
// first time waits there on later visits; the controls tutorial plays its
// second half there. A tutorial or dog that waits for a companion this
// quest sets up is set up only where it sets that companion up: the cabin's
// dog and tutorial with the woodcutter (none once he has got ready, logScene
// no longer "cabin", whatever their own fields hold), the meadow's tutorial
// with the girl, the dog and the gate (none where a later quest took one of
// those slots). In the cabin interior ("estate") the two chairs and the
// cabin music.
//
// Data (common.Quest_Data.MeetDedaruva; defaults given at every collection):
//   meadowIntro    true             the meadow intro is still to play
//   tutorialScene  "mountainmeadow" the scene whose tutorial plays next:
//                                   "mountainmeadow", "cabin", then
//                                   "upslopewoods1" (which has none)
//   logScene       "cabin"          where the woodcutter is set up: "cabin",
//                                   then "upslopewoods1" (read by the tour)
//   dogScene       "mountainmeadow" where the dog is set up: "mountainmeadow",
//                                   "cabin", then "upslopewoods1"
//   dogState       0                1 once the dog was met at the cabin
// The scene fields move on when their slot runs, so leaving a scene in the
// middle of its tutorial does not replay it.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kMeetDedaruvaQuest = "MeetDedaruva";

void Quest_MeetDedaruva(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
