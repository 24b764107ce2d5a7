// The megatomb ("megatomb"): the hall where the ghoul sleeps with the
// megatome in its lap. The hero strikes the book loose with the sword, picks
// it up, the room darkens, and on her way out the ghoul wakes and chases her.
//
// Start (the shared adventure start): the hero tinted (150, 150, 150, 255),
// the camera at zoom level 2; the interests on "trifectaInterest"
// ("INFO_MEGATOMBTRIFECTA", focus offset (0, 64, 0)) and "ghoulHeadInterest"
// ("INFO_GOGOLITHICMASS", (0, 24, 0)) built, not started, and registered as
// "TrifectaInterest" and "HeadInterest" before the quests; then the exit
// (enter 0, walk 2, exit 1 to "summittemple5" at 33) and the adventure set-up.
//
// startMegaTome(autoGrab) returns the slot onGotMegatome (raised once the
// hero holds the book). The heist's state, for this run only:
//
//   0 the ghoul holds it --swing on node 9--> 1 dropped --sword closed,
//   pick-up 0.5 s later--> 3 dark, eyes open --a way-out node--> (4) --> 5 up
//   and chasing
//
// There is no state 2. With autoGrab (back after a capture) the heist starts
// at 1 and the pick-up runs at once, inside the starter, before the quest
// has hooked onGotMegatome (the quest counts that taking itself).
//   - A walk request for node 9 in state 0 passes on without its interest
//     line; one made while she stands on node 9 replays the attempt at once.
//   - State 0, arrival at node 9 under an automatic walk: "tryGetMegatome" on
//     her thread, then the story "INFO_MEGATOMESTUCK".
//   - A swing anywhere but on node 9, or in another state, is a plain swing;
//     a second close of the sword, or one outside state 1, does nothing.
//   - The pick-up: the ghoul "sittingNoMegatome"; the achievement
//     "ACHIEVEMENT_GET_MEGATOME" and the item "megatomeItem" when the bag
//     lacks it; onGotMegatome; "pickUpMegatome" on her thread, at its end the
//     ambiance "QOV/env/envTemple", the seal "squaresealon" going out and her
//     control back; the thread "darkenRoom" playing its action; 4.5 s later
//     "MegatombMagic" and two "Rubble"; the music faded, "songState" 1 and
//     "Doomsock"; state 3.
//   - The waking (state 3, arrival at 30, 31, 36, 38 or 39): the thread
//     "ghoulAwaken" plays "standGhoul", whose point "startMovingGhoul" starts
//     the ghoul chasing (its camera off); at its end she has control, the
//     camera in user mode at zoom level 1; "songState" 3, state 5. In state
//     5 an arrival at 12 or 34 turns the chasing ghoul's camera on.
// startGrabMegatomeRezuze: no automatic entrance walk (startMegaTome places
// her on node 9).
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kMegatombSceneName = "megatomb";

// Its exits, the table its start and its starters build.
const ExitTable& megatombExits();
void registerMegatomb(GameRegistry& registry);

}  // namespace lyrecast
