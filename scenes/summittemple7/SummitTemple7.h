// The temple court of the glowing door ("summittemple7"), between "hugetree"
// and "homecoming" in the moon-phase world.
//
// Start: the hero and her camera; the exits over 14, 12, 13 to "hugetree"
// (node 3) and over 31, 30, 8 to "homecoming" (node 0), registered as
// "Exits"; the quests; the mushroom on node 40 (19 and 41 near it); the
// adventure set-up; the fade-in.
//
// startLeadingBoor (the Concert quest, until its outro is done): both exits
// blocked for the visit; the boor on node 11 beckoning west when the hero came
// in at node 14, else on node 29 beckoning east. Stage 0: her arrival at 45
// or 28 sends him to the door (node 19, "travelStandingW", beckoning "SW"),
// stage 1. Stage 1: her arrival at 17 starts the door sequence, timed from
// that arrival, one routine per step:
//    0 s   "leadingBoor" plays "cameraMove", her control taken, crop bars 1
//    2 s   he walks to 46; 1.5 s after his arrival the knock
//          ("QOV/Boor/DoorKnock", "travelStandingNEknock")
//    7 s   "doorGlowIn" beside it, "doorshut" plays "dooropens"
//   11.5 s he walks to 47 and fades out
//   12 s   the door exit (47, 19, 46 to "amphitheatre", node 0), live at once;
//          her control back, the camera the player's, crop bars 0; stage 2
// Stage 2 is final for the visit; nothing is saved.
// The haunting, dawn music, blue drone and rain rows come from the families.
// Scene content: data/scenes/summittemple7.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitTemple7Scene = "summittemple7";

namespace glowingdoor {
inline constexpr int kTreeEnter = 14, kCallNodeA = 45, kCallNodeB = 28, kDoorNode = 17;
inline constexpr int kBoorTreeSide = 11, kBoorHomeSide = 29, kBoorByDoor = 19, kBoorKnock = 46, kBoorInside = 47;
inline constexpr int kMushroomNode = 40;
inline constexpr double kWalkToDoor = 2, kKnockWait = 1.5, kDoorOpens = 7, kBoorGoesIn = 11.5, kDoorExit = 12;
inline constexpr const char* kThread = "leadingBoor";
inline constexpr const char* kDoor = "doorshut";
inline constexpr const char* kKnockSound = "QOV/Boor/DoorKnock";
}  // namespace glowingdoor

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple7Exits();
void registerSummitTemple7(GameRegistry& registry);

}  // namespace lyrecast
