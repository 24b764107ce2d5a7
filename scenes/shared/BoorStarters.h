// The running boor of the chase (startRunningBoor): one routine over a table
// of rows by scene, and the mountainside's own form.
//
// The common form (runners()): a TravellerBoor on "TB_Boor", started, with
// the row's spook delay (seconds from the hero entering his range to the
// startle) and exit node; where the row gives a radius, his range listener's
// ranges take it; where it gives a depth, his entity gets it. He dances
// ("idletravelDancing1") on the row's start node in IdleState and is
// registered as "Boor". The row's node delays: each arrival of the hero at
// one of their nodes sets his spook delay to its value. What follows is the
// boor's own: the startle, the run to the exit node (onDone as he sets off)
// and his exit there.
//
// The mountainside form draws its boor with the scene's entity "BoorWalker"
// and its actions, and registers nothing. Its record (the scene object
// SlopeBoor) is made fresh at every load: the spook delay (3 s), the cancel
// flag, the done flag and the dance sound's handle.
//   start        "BoorWalker" opaque; its range entry, range exit and tap
//                heard; the thread "dance" plays "boorDance"; the bank
//                "QOV/Boor" loaded and "QOV/Boor/Dancing" played at him.
//   range entry  the alarm after the spook delay, the cancel flag cleared;
//   range exit   the cancel flag set; a tap: the alarm after 0.5 s, the
//                cancel flag cleared.
//   arrivals     14: delay 2 and, once a launch (the scene's volatile
//                "mountainsideShowedText"), the thread "words" plays
//                "ShowWords"; 27: delay 1; 30 or 39: the alarm at once and
//                delay 0.
//   alarm        nothing while the cancel or the done flag is set; else done,
//                "dance" plays "boorSpooked", the dance sound stops and
//                0.75 s later "BoorWalker" is given depth 3. When the spooked
//                action has ended he is hidden and 0.5 s later
//                "QOV/other/fx/waterSplashing" plays.
// The alarm is one routine, so a second alarm replaces a pending one; it
// spooks at most once a visit.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace boor {

struct Runner {
    const char* scene;
    double spookedDelay;
    int exitNode;
    int startNode;
    std::optional<double> range = {};  // his range listener's radius
    std::optional<double> z = {};      // his entity's depth
    std::vector<std::pair<int, double>> nodeDelays = {};  // hero's arrival -> spook delay
};

const std::vector<Runner>& runners();

inline constexpr const char* kDance = "idletravelDancing1";
inline constexpr const char* kBoorRegistered = "Boor";

// The mountainside's boor.
inline constexpr const char* kSlopeScene = "mountainside";
inline constexpr const char* kSlopeBoor = "BoorWalker";
inline constexpr const char* kDanceThread = "dance";
inline constexpr const char* kDanceAction = "boorDance";
inline constexpr const char* kSpookedAction = "boorSpooked";
inline constexpr const char* kWordsThread = "words";
inline constexpr const char* kWordsAction = "ShowWords";
inline constexpr const char* kShowedTextKey = "mountainsideShowedText";
inline constexpr const char* kSplash = "QOV/other/fx/waterSplashing";
inline constexpr double kSlopeDelay = 3;
inline constexpr double kTapAlarm = 0.5;
inline constexpr double kDepthAfter = 0.75;
inline constexpr double kSpookedDepth = 3;
inline constexpr double kSplashAfter = 0.5;

}  // namespace boor

// Registers the scene's startRunningBoor (none when it has no row).
void registerBoorStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
