// The white stag's hall under the sick well ("summittemple6"): the deer
// pedestal gives breath back but closes the way out, and cutting the stag's
// statue with the sword ends the well chapter at the title screen.
//
// Start: the hero and her camera; the sound folder "_well"; the passages
// (enter 3, walk 32, exit 4 to node 22 of "summittemple3"; enter 24, walk 22,
// exit 23 to node 27 there) as "Exits"; "EvilBits" at (-143, -349, 12) and
// (700, -349, 12), started, as "EvilBits"; the signs "INFO_WELLWHITESTAG" on
// torch1Sign (nodes 19, 5) and torch2Sign (node 20) as "Signs";
// "WellPedestalBubbles" at wellPedestalBubbles1 (started) and
// wellPedestalBubbles2 (not) as "PedestalBubbles"; "Ember" at torch1 and
// torch2 as "TorchSmoke"; a story-less walk-to on deerCenter from node 16;
// the time scale 0.75; the quests; the adventure set-up, the underwater
// touches, the splash on WaterBox and the fade-in.
//
// startDeerPedestal (needs EvilBits, PedestalBubbles, Exits, RezuzeDrowner,
// StagPuzzleEvents): the pedestal is active while she stands on it (arrival
// at 19 or 20; off at 36 or 21). Its first activation fades the music out
// (long), stops the drowner (the song's marks and drowning no longer apply),
// plays "QOV/theWell/DeerAmbiance" at deerStatue, starts the pedestal
// bubbles, stops the evil bits, blocks the exits and starts the 2 s ticks,
// counted from 0: on the pedestal a point of breath back while below 5; off
// it, on every tick whose count is a multiple of 3, a point lost, and at 0
// the drowner started again and the hero drowned. The statue's cut stops
// the deer sound.
//
// startStagPuzzle (needs Exits, Signs, PedestalBubbles, TorchSmoke; returns
// onPuzzleCompleted and onPuzzleStart; registers StagPuzzleEvents), stages:
//   0 the stag watches  (deerStatue "buckR_AlertLookL" while she is on node
//                        16, "buckR_Alert" when she leaves it)
//     -> 1 the sword drawn while she stands on node 16
//   1 sword out  -> 2 at the first swing, wherever she stands: the platform
//                   achievement ACHIEVEMENT_CHOP_THE_DEER, the sword leaves her
//                   stopped when sheathed and restores zoom 2, she can no
//                   longer drown, "buckR_murdered", onStatueCut and
//                   onPuzzleCompleted, questionMarkFadeIn on "StagPuzzle"
//   2 cut        -> 3 at the sheathe: lookAtStag; the touch shadow's
//                   underwater touches end, the signs stop, the stars go for
//                   good, she stops; music volume 1, "songState" 2, cue
//                   "triangleVictory"; onPuzzleStart (returned and events);
//                   the pedestal bubbles and the torch smoke stop, the exits
//                   block; the title 42 s later. At the point onLookAtStag
//                   (once) questionMarkSpawn, blackOutScene and a
//                   "LyrecastRipple" at questionMark; once the thread ends the
//                   question mark may be tapped.
//   3 the ending: each tap (release) on the question mark, one per bounce:
//                 "QOV/Lyrecast/GourdTapped<n>", a ripple, questionMarkBounce on
//                 "questionButton"; after the third bounce the title 0.5 s
//                 later (taps meanwhile are ignored). The title is faded to
//                 once ("Black").
//
// Scene content: data/scenes/summittemple6.json.
#pragma once

#include "engine/Callback.h"
#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

// The stag's events, registered as "StagPuzzleEvents".
struct StagPuzzleEvents {
    zorv::Slot<void()> onStatueCut, onPuzzleStart;
};

inline constexpr double kStagEndingTimeout = 42;
inline constexpr double kQuestionMarkFadeDelay = 0.5;
inline constexpr double kPedestalTick = 2;

// Its exits, the table its start and its starters build.
const ExitTable& summitTemple6Exits();
void registerSummitTemple6(GameRegistry& registry);

}  // namespace lyrecast
