// The cabin's song-mode lesson and its tadpole gourd puzzle, with the
// tadpoles' idle swim before the lesson. Registered for the cabin by
// registerCabinLessons (the megatome lesson comes with them, from
// scenes/shared/MegatomeTutorial).
//
// startLyrecastTutorial (returns onOpenMegatome): four narrator ghosts bar
// the clearing's paths. The left, right and bottom ones stand at once; the
// top one waits unstarted.
//
//   ghost    entity           blocks  walks turned into talk            dialog                talk at
//   left     archetypeLeft    7       5 4 3 2 1 0                       "ARCHETYPE_TADPOLES"  46 47
//   right    archetypeRight   36      37 38 39 21 22 25 24 27 28 49 29  "ARCHETYPE_TADPOLES"  35
//                                     26 23 30 31
//   bottom   archetypeBottom  41      none                              "ARCHETYPE_LYRECAST"  8
//   top      archetypeTop     51      15 16 20 18 44 32 33 43 6 52 34   "ARCHETYPE_TADPOLES"  13
//                                     35 36                             (from the lesson's start)
//
//   the bottom ghost's story ends -> the lesson is on: she loses control, the
//       ambiance loop goes to 0.2 and "tutorialStart" plays on the thread
//       "lyrecastTutorial" (camera and crop-bar commands allowed);
//   that action ends -> song mode unlocked for good, taps work only in song
//       mode (onlyLyrecast), control back, ambiance 0.4, the right ghost
//       leaves and the top one stands;
//   the first song-mode start of the lesson -> "tutorialEnd", TapAndHold fades
//       out over 1 s, onlyLyrecast off, she cannot leave song mode by a double
//       tap (canStopLyrecastMode false), "QOV/Lyrecast/Select", and the bottom
//       ghost fades out. A song-mode start before the bottom ghost has spoken
//       changes nothing;
//   the gourd ("Gourd") collected -> the four ghosts leave, the storm's
//       ("Storm") lightning ends where one rages (the lesson waits only for
//       the gourd: under a clear sky there is nothing to end), she may leave
//       song mode again, and the cabin's megatome lesson starts; its
//       onOpenMegatome is this lesson's.
//
// startHidingGourd (registers "Gourd"): two tadpoles, pressed in song mode
// and dragged to the hidden gold gourd's spot (the gourd entity's ranges
// "nearTadpole1" for leftTadpole and "nearTadpole2" for rightTadpole),
// reveal it once both are there, in either order; the statistics record the
// cabin's "gold" star. Glows (GourdGlow) follow the picked tadpole, the puzzle
// base's spotlights mark it, and the cabin's song-mode captions (TutorialText)
// show the next thing to do: press the left tadpole, then (once the left is
// home) the right one, drag the picked one, tap the gourd. A range entry plays
// "QOV/Lyrecast/TadpoleCollected" followed by the count of entries (1, then 2
// for every later one). Before the gourd shows, TapAndHold fades out at
// every song-mode start and back in at every stop, and, once song mode has
// been entered, in at the hero's arrival at node 8 and out on her way on.
//
// startNonInteractiveTadpoles: both tadpoles wander in their rectangles and
// splash every 4 to 10 s (each its own interval).
//
// Both starters build into the scene's one puzzle record and share its
// tadpoles: whichever comes first makes them, the other uses them (a quest
// may run both in one scene load: the lesson not begun and the gourd still
// hidden), and a starter run twice builds nothing more.
//
// Everything lives for one scene load (the scene object CabinLessonState).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/Callback.h"

namespace lyrecast {

class ArchetypeGhost;
class GameRegistry;
class Gourd;
class LyrecastMode;
class PuzzleBase;
class Runtime;
class StarterCallbacks;
class UnifiedScript;

namespace cabin {

inline constexpr const char* kSongLessonDialog = "ARCHETYPE_LYRECAST";
inline constexpr const char* kGhostDialog = "ARCHETYPE_TADPOLES";
inline constexpr const char* kLessonThread = "lyrecastTutorial";
inline constexpr const char* kGourdDialog = "GOURD_CABIN";
inline constexpr const char* kGourdColour = "gold";
inline constexpr const char* kCollectedSound = "QOV/Lyrecast/TadpoleCollected";
inline constexpr const char* kSelectedSound = "QOV/Lyrecast/TadpoleSelected";

class GourdGlow;
class Tadpole;
class TutorialText;

// The ghosts in the table's order.
enum GhostIndex { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };

struct Lesson {
    std::array<std::shared_ptr<ArchetypeGhost>, 4> ghosts;
    bool active = false;  // from the bottom ghost's story to the first song-mode start
    bool ended = false;
    std::shared_ptr<StarterCallbacks> callbacks;
    std::shared_ptr<StarterCallbacks> megatome;
};

struct HidingGourd {
    std::shared_ptr<LyrecastMode> mode;
    std::shared_ptr<TutorialText> touchLeft, touchRight, dragLeft, dragRight, gourdTip;
    std::shared_ptr<GourdGlow> glow1, glow2;
    std::shared_ptr<Tadpole> left, right;
    std::shared_ptr<PuzzleBase> base;
    std::shared_ptr<Gourd> gourd;
    std::shared_ptr<UnifiedScript> script;
    bool signalled = false, touchedLeft = false, touchedRight = false;
    bool revealed = false;
    bool idleSplashes = false;  // startNonInteractiveTadpoles has run
    int collected = 0;  // range entries, held at 2
    zorv::Fn<void()> restartTip, touchHint, dragCaption;
};

// The lesson's and the puzzle's objects of the running scene.
struct CabinLessonState {
    std::shared_ptr<Lesson> lesson;
    std::shared_ptr<HidingGourd> puzzle;
    static CabinLessonState& of(Runtime& rt);
};

}  // namespace cabin

// Registers the cabin's startLyrecastTutorial, startMegatomeTutorial,
// startHidingGourd and startNonInteractiveTadpoles.
void registerCabinLessons(GameRegistry& registry);

}  // namespace lyrecast
