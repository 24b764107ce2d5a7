// The lake shore of the lakeshore chain ("lakeshorelake"), a side-B scene of
// the moon-phase world: it joins "lakeshorebunnystraightaway" (over 0, 8, 1;
// entry node 5 there) and, by its shore exit "ShoreNode" (14, 3, 4), the far
// shore "brisklywalking" or, on the bright moon with every pink gourd, the
// lake pedestal (scenes/shared/ShoreExit).
//
// Start: the audio file ("songState" 6, the music carries on); the 38
// touchable plants; the hero and her camera (the last scene's zoom); the
// shore exit, registered before the quests; the bag and the sword; the
// quests; the exit to the straightaway; the splash on "WaterBox"; the
// adventure set-up; "gourdSpotReflection" made transparent when the scene
// has no "gourdSpot"; the fade-in.
//
// Starters of its own:
//   startOwls         the owls "owl1" to "owl3" (Owl) perched, registered
//                     as "Owls" in the order 1, 2, 3
//   startHidingGourd  the owl puzzle: in song mode the owls lit in any order
//                     (spotlight offset (0, 5, -2), scale 0.4), each lit owl
//                     playing its note "QOV/Lyrecast/LyrecastOwlSequence<i>";
//                     a lit owl tapped again restarts it; the third shows the
//                     pink gourd (story "GOURD_LAKESHORELAKE", clue
//                     "GCLUE_LAKESHORELAKE" in "DEDARUVA"), the puzzle stops
//                     0.2 s later and owl i flies off by "owl<i>Fly1" and
//                     "owl<i>Fly2" after i x 0.1 s
//   startKey          the key "Key" on node 10 (facing NE, into the bag), the
//                     shore exit blocked with node 3 closed, the key's
//                     emphasis after 4 s; once picked up (onPickedUpKey),
//                     6 s later "QOV/lakeshorelake/seatappears" and
//                     "fadeInChair" on "keythread", then the chair works
//   startChair        the chair at once ("seatL" opaque) on "goToSideA", the
//                     shore exit blocked with node 3 closed
// Both chairs go through goToSideBeWhenSit: the seat on node 11 (facing SW)
// lets her sleep; when she has sat: control off, the camera in cinema mode
// on "cameraFocus", the crop bars to 1, "SIDE_B" on the side display, the
// sleeping letters, the first overlay of "PinkDawnOverlay",
// "DarkMoonOverlay", "BrightMoonOverlay" the scene holds as the subject of
// "transitionFadeOutOverlay", the screenshot, "transitionToA" on the thread,
// then onTransitionToA and a black switch to "estate"; the bars back to 0
// 8 s after she sat.
// The shore starters, rain, haunting, music and drones come from the shared
// families. Scene content: data/scenes/lakeshorelake.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kLakeshoreLakeScene = "lakeshorelake";

// Its exits, the table its start and its starters build (the shore's crossing as two rows, ShoreExit).
const ExitTable& lakeshoreLakeExits();
void registerLakeshoreLake(GameRegistry& registry);

}  // namespace lyrecast
