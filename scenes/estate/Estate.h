// The cabin's inside ("estate"): a hearth, a record player with its record,
// two chairs by the fire and one door back out to the clearing ("cabin").
//
// Start: the hero, the camera at zoom level 2 without player zoom, the bag,
// the sword; the interesting objects of the record ("RecordInterest",
// "INFO_CABINRECORD", focus offset (0, 24, 0)) and the hearth
// ("HearthInterest", "INFO_CABINHEARTH", (0, 64, 0)) before the quests; a
// playing "Dark Flute" fades out; the exit over nodes 0, 1, 7 to "cabin"
// (entry node 14 there), whose exit routine also plays
// "QOV/13cabin/DoorCabinOpen" right after it has begun; the adventure set-up.
//
// Chairs and sitters (the quests choose which run):
//   startLeftSittableChair / startRightSittableChair  seats (node 12 facing E,
//       node 13 facing W, one heart every 3 s) as "LeftChair" / "RightChair";
//   startLeftDedaruvaChair(dialog)  the woodcutter darkened, seated on node 12
//       (talk nodes 2, 9), his log pile shown at node 4; the first arrival
//       ever at node 1 makes him wave (save key dedaruvaStoodUp);
//   startLostKeyDedaruva(dialog)    the same, standing upset beside his chair;
//   startRightChairVododAzuz(dialog) the story girl sitting down on node 13
//       (talk nodes 6, 10, 3); the first arrival ever at node 1 makes her
//       stand up and sit again 4 s later (save key vododazuzStoodUp).
// A sitter's story under "UnsettledMood" sets "songState" (2 the woodcutter,
// 3 the girl) and its end sets it back to 1; under any other music nothing
// changes. The woodcutter's chair node is locked (group 2).
//
// The chapter's end (startMegatomeExit), the dream chairs
// (startLeftSittableDreamChair, startRightSittableDreamChair), waking
// (startWakingRezuze), the dream (startDreamCutscene) and the unconscious
// hero (startUnconsciousRezuze) are described in Estate.cpp at each starter.
// Scene content: data/scenes/estate.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEstateScene = "estate";

// Its exits, the table its start and its starters build.
const ExitTable& estateExits();
void registerEstate(GameRegistry& registry);

}  // namespace lyrecast
