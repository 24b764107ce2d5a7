// The foot of the mountain ("secret1_footofmountain"), the first secret glade
// of the moon-phase world and the crossroads to the second one: it joins
// "mountainside", "mountainlakeshore" and the stone shelter
// "secret2_stoneshelter".
//
// Start: the audio file ("songState" 0, the music playing carries on); the
// 80 touchable plants (the four puzzle trees among them); the rabbits
// "Rabbit1" (at once), "Rabbit2" (1 s later) and "Rabbit3" (1.5 s later) and
// the buck "Buck1"; the hero and her camera; the exits over 0, 1, 11 to
// "mountainside" (node 5), over 7, 29, 30 to "secret2_stoneshelter" (node 0)
// and over 51, 48, 49 to "mountainlakeshore" (node 7); the bag and the sword;
// the quests; the "EvilBits" motes along the ground; the music restore (below);
// the mushroom on node 31; the adventure set-up; the fade-in.
//
// Starters of its own:
//   startHidingGourd   the four trees "treeLittleRoundA",
//                      "treeTinyRoundASmall3", "treeTinyRoundASmall4" and
//                      "treeTinyRoundASmall", each tapped once in song mode,
//                      in any order (each sounding
//                      "QOV/Lyrecast/LyrecastPinkSequence<n>"); a tree tapped
//                      twice or leaving song mode starts the attempt over.
//                      The blue gourd then appears (story
//                      "GOURD_SECRET1_FOOTOFMOUNTAIN", clue
//                      "GCLUE_SECRET1_FOOTOFMOUNTAIN" in "DUVOZIDI"). The hint
//                      "ShowWords" plays on the thread "words" at the hero's
//                      arrival at node 32, once a launch (the flag
//                      secret1ShowedText of the scene's volatile branch) and
//                      never once the puzzle is solved.
//   startRestoreMusicFromSecret2
//                      marks the visit for the music restore (the registered
//                      flag "restoreMusicFromSecret2"); off the dark and the
//                      bright moon it also makes the registered dawn music
//                      re-check, when the visit set one up (the dawn music is
//                      looked up may-fail: it only exists when the dawn-music
//                      starter ran, and both come from the one slot "music").
// The restore, after the quests: the music stops and the theme's cue begins
// ("pinkdawn": "pinkDawn" with "themeState" 1; "darkmoon": "Maelstrom";
// "brightmoon": "BrightMoon"; no theme: the music stays stopped).
// The rain, haunting and dawn music rows come from the shared families.
// Scene content: data/scenes/secret1_footofmountain.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kFootOfMountainScene = "secret1_footofmountain";

// Its exits, the table its start and its starters build.
const ExitTable& footOfMountainExits();
void registerSecret1FootOfMountain(GameRegistry& registry);

}  // namespace lyrecast
