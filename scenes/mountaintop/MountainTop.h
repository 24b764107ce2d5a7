// The summit of the moon-phase world ("mountaintop"), where the estate's
// dream chair fades in; its one exit leads down to "mountainside".
//
// Start: the audio file ("songState" 1, the music playing carries on); the
// touchable plants; the hero and her camera; the exit over nodes 8, 4, 10 to
// "mountainside" (entry node 0 there), made before the quests; the bag and
// the sword; the quests; the adventure set-up; the fade-in.
//
// Starters of its own:
//   startIntro        the arrival after a dream: full health, the hero on
//                     node 0 and stopped, the bank "QOV/Teleport", the exits'
//                     entrance walk off, full crop bars ("Crop"), the camera
//                     at zoom 1 in cinema mode on "IntroFocus", the thread
//                     "intro" playing "intro" and the music faded out. At
//                     the action's point startIntroText (once): volume 1 and
//                     the moon's theme: "BrightMoon" under "brightmoon",
//                     "Maelstrom" under "darkmoon", else "songState" 0 and
//                     "pinkDawn", the registered dawn music (asked for away
//                     from the dark and the bright moon) re-checking; the
//                     thread "introText" plays "introText" and goes when it
//                     has nothing left. When "intro" has nothing left (once):
//                     the zoom level re-derived, the camera and the hero
//                     given back, the bars off, the thread gone.
//   startHidingGourd  the three shrubs "shrubLargeA", "shrubLargeA2" and
//                     "shrubLargeA3" as a tap puzzle in any order, each once
//                     (spotlight offset (0, 10, -2), scale 1), each tap that
//                     counts playing its "QOV/Lyrecast/LyrecastPinkSequence1"
//                     to 3; the hint marks "redpixel1" to 3 shown; done, the
//                     thread "fadeOutRedPixels" plays "pixelOut", the puzzle
//                     stops 2.5 s later and the blue gourd appears (story
//                     "GOURD_MOUNTAINTOP", clue "GCLUE_MOUNTAINTOP" in
//                     "DUVOZIDI"; registered as "Gourd").
// The rain, haunting and dawn music rows come from the shared families.
// Scene content: data/scenes/mountaintop.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kMountainTopScene = "mountaintop";

// Its exits, the table its start and its starters build.
const ExitTable& mountainTopExits();
void registerMountainTop(GameRegistry& registry);

}  // namespace lyrecast
