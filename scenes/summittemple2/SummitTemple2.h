// The safe room ("summittemple2"): the temple court between the meadow's
// trigon gate and the trigon grove. A safe room, where the hero heals; the
// final chapter opens here with her lying beaten and Dedaruva beside her.
//
// Start (the shared adventure start, the camera at zoom level 2): the exit to
// the meadow (enter 0, walk 2, exit 1 to "mountainmeadow" at 47) before the
// quests, the exit to the grove (enter 29, walk 27, exit 28 to
// "summittowercaves" at 0) after them. At the load its 31 shrubs and trees
// are touchable.
//
// Starters (they read the grove's lit keys; a grove never visited has none):
//   startTrifectaMusic    music volume 0.6; unless "Trifecta_Fade" plays, it
//                         begins with "trigonState" the lit count; entered
//                         from the grove (node 29), each arrival at node 18
//                         while it plays fades it at the medium rate
//   startPedestalBeams    the beam of each lit pedestal fully shown
//                         ("triangle1beam" pink, "triangle2beam" gold,
//                         "triangle3beam" blue)
//   startLeadingDog       the dog 2 s in at node 0 (entered there) or 29, to
//                         node 28, then fetching her and leading her to node
//                         29, where it vanishes
//   startAscentRezuze     the hero beaten on node 27 (one heart at most, none
//                         left), no entrance walk; the camera from
//                         "unconsciousCameraStart" out ("zoomCameraOut" with
//                         "moveCameraGate" on the thread "Ascent"), the beam's
//                         scream; a tap wakes her (a walk asked while she lies
//                         only wakes her); up, she is sick facing "SE" and
//                         3.5 s later Dedaruva's "DEDARUVA_GHOUL" plays;
//                         registers "Unconscious"
//   startAscentDedaruva   (manager, she lies unconscious): Dedaruva at node 19,
//                         kneeling until she gets up (then standing), talking
//                         standing once she is up ("DEDARUVA_GHOUL", talk node
//                         27); without her lying, talking standing at once
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSafeRoomScene = "summittemple2";

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple2Exits();
void registerSummitTemple2(GameRegistry& registry);

}  // namespace lyrecast
