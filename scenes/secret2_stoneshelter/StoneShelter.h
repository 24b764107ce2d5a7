// The stone shelter ("secret2_stoneshelter"), the second secret glade of the
// moon-phase world: the musician Pell strums by the fire, five glowing
// butterflies hide about the glade and a rock on node 10 is a seat. Its only
// exit leads back to "secret1_footofmountain".
//
// Start: the 41 touchable plants (the eleven note bushes among them); the hero
// and her camera; the exit over 0, 4, 3 to "secret1_footofmountain" (node 7);
// the bag and the sword; the quests; the music faded out (the long fade) off
// the dark moon; the adventure set-up; the fade-in.
//
// Starters of its own:
//   startPell            the idle musician (talk sound "QOV/pelljam/hey2",
//                        dialog "PELL_PINKDAWN" at node 11).
//   startSittableRock    the seat on node 10 facing "W", a heart every 3 s,
//                        no sleep, registered as "SitNode". The hero's walk to
//                        node 10 with an interest line aims the line at the
//                        node shifted by (5, 5) at scale 0.5 and walks on
//                        without it; every other request passes on.
//   startButterflies(visible)
//                        the five butterflies "glowworm1" to "glowworm5"
//                        (notes 1, 8, 3, 10, 12), flying when visible, else
//                        hidden, registered as "Butterflies".
//   startHidingGourd     the melody musician (dialog "PELL_BRIGHTMOON", the
//                        melody 1, 8, 3, 10, 12) and the butterfly puzzle: the
//                        first song-mode start of the visit reveals the
//                        butterflies in order, one every 2 s; tapped in order
//                        in song mode they are selected, a wrong one (or song
//                        mode ending) sends the selected ones flying again;
//                        the fifth reveals the pink gourd (story
//                        "GOURD_SECRET2_STONESHELTER", clue
//                        "GCLUE_SECRET2_STONESHELTER" in "DEDARUVA"). Song mode
//                        stands the musician up; its end gives him
//                        "PELL_POSTLYRECAST" and sits him back into the melody
//                        3 s later. The gourd caught, the melody musician goes
//                        and startPostGourdPell runs at once.
//   startPostGourdPell   the jam musician ("PELL_POSTGOURD", talk sound
//                        "QOV/pelljam/hey"), the embers; the hero sitting down
//                        on the rock starts the jam once a visit
//                        ("QOV/pelljam/letsrock", the cue "PellSong" 2 s
//                        later with its timetable of 197 s, at the end of which
//                        she is stood up, "ACHIEVEMENT_JAM_WITH_PELL" unlocks
//                        and he answers "PELL_POSTSONG"); while she sits the
//                        camera frames the jam and the eleven note bushes play
//                        "QOV/pelljam/note<n>".
//   startThoughts        every arrival at node 7 adds "DEDARUVA_PELLTHOUGHTS"
//                        to the "DEDARUVA" book.
// The rain and haunting rows come from the shared families.
// Scene content: data/scenes/secret2_stoneshelter.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kStoneShelterScene = "secret2_stoneshelter";

// Its exits, the table its start and its starters build.
const ExitTable& stoneShelterExits();
void registerSecret2StoneShelter(GameRegistry& registry);

}  // namespace lyrecast
