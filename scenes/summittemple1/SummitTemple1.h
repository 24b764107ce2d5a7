// The temple gate ("summittemple1"): the barred gate of the three trigons
// between the ridge and the switchback. In the final chapter the hero lifts
// the bars with song magic by holding the gold trigon.
//
// Start (the shared adventure start, zoom level 2, zoomable): the interests
// on "goldMaster" ("INFO_MOUNTAINGATETRIGON", focus offset (0, 64, 0),
// registered as "GateInterest") and "gateInterest" ("INFO_MOUNTAINGATE",
// (0, 128, 0)) before the quests; then the exits to "lowridgeline" (enter 0,
// walk 2, exit 1 at 79; enter 31, walk 29, exit 30 at 55) and the set-up.
//
// Starters:
//   startGate(locked)    the song gate on "gate" (lift distance 90) before
//                        the exit to "switchback" (enter 27, walk 10, exit 26
//                        at 0), built but started only when the gate opens;
//                        the three trigons tinted, the gate interest's story
//                        "INFO_MOUNTAINGATETRIGONACTIVE"; a touch on
//                        "goldMaster" lifts the bars and starts the ripple
//                        "trigonGateOutlineRipple" only in song mode, its
//                        release lets a lift fall and stops the ripple;
//                        nodes 26 and 27 closed (lock group 2) until
//                        onOpened. Unlocked at set-up (locked false) the
//                        bars stand up and the exit is started at once,
//                        before the quest hooks onOpened. Every arrival at
//                        node 26 begins "ascent" ("songState" 1, volume 1)
//                        and plays "QOV/ascent/gatecrossed". Registered as
//                        "Gate".
//   startArchetypeGhost  the narrator's figure (scenes/shared/ArchetypeGhost)
//   startChasingGhoul    the chasing-ghoul family's member (7 s)
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kTempleGateScene = "summittemple1";

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple1Exits();
void registerSummitTemple1(GameRegistry& registry);

}  // namespace lyrecast
