// BlueGourds: the dark-moon half of the moon-phase world.
//
// It hides the five blue gourds, which show only under the dark moon (moon
// segment 0): mountainside, secret1_footofmountain, brisklywalking,
// waterfalls and mountaintop. It plays the dark-moon song and runs the blue
// trigon at the huge tree from its miracle to the recovery.
//
// Added by GourdIntro (after PinkGourds) when the hero first dreams; adds no
// quest.
//
// Data (common.Quest_Data.BlueGourds; defaults given at every collection):
//   triangleState      0  the blue trigon: 0 hidden, 1 revealed, 2 in battle,
//                         3 lost, 4 won (the victory plays), 5 after the
//                         recovery
//   gourdExodusState   0  1 once the blue exodus has flown
//   triangleLostCount  0  blue battles lost so far
//
// At collection, in every scene: under the dark moon, in a scene that holds
// the entity "DarkMoonSong", the sound bank "QOV/darkmoonsong" is loaded and
// the entity starts the song (the event kDarkMoonSongEvent, played where the
// entity stands), except while a battle's result is pending (state 2). In the
// scenes of the blue trigon's music the trigon ambiance begins at once while
// the blue gourds are complete and the trigon waits.
//
// The huge tree's machine reads the battle's outcome from the hero's hearts
// (0: lost) only on the return at state 2, the tree's scene start having
// forced the dark moon first (setMoonSegmentInTrigonBattle); a load at state
// 3 (lost) lays her down again and counts no second loss, whatever her
// hearts. A saved triangleState outside 0 to 5 is logged once and read as 0.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kBlueGourdsQuest = "BlueGourds";
inline constexpr const char* kDarkMoonSongEntity = "DarkMoonSong";
inline constexpr const char* kDarkMoonSongBank = "QOV/darkmoonsong";
inline constexpr const char* kDarkMoonSongEvent = "QOV/darkmoonsong/DarkMoonSong";

void Quest_BlueGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
