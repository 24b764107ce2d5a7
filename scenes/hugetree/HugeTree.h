// The clearing round the huge tree ("hugetree") at the far end of the
// lakeshore chain in the moon-phase world; its hollow leads into
// "secret3_hollowtree".
//
// Start: the moon of a trigon battle kept (setMoonSegmentInTrigonBattle,
// before the hero starts: her hearts are read under the battle's moon); the
// hero and her camera; the quest manager; the exits (enter, walk,
// exit node -> scene, entry) 0, 8, 7 -> "waterfalls" 4; 3, 19, 20 ->
// "summittemple7" 14; 30, 26, 31 -> "homecoming" 44, registered as "Exits"
// (the trigon starters block them), and the hollow tree's entrance 5, 4, 23
// -> "secret3_hollowtree" 0 as "TreeEntrance"; the quests; the 81 plants;
// "GIRL_HUGETREETHOUGHTS" in "GIRL"; the adventure set-up; the fade-in.
//
// At every arrival of the hero: on a node of the scene data's
// "nodes.waterNodes" her reflection "RezuzeReflection" splashes at alpha 0.5,
// elsewhere it is hidden without splashes; node 11 adds
// "DEDARUVA_HUGETREETHOUGHTS" to "DEDARUVA" (once: the logbook keeps one).
//
// Starters of its own:
//   introStart        the boor's arrival: the hero hidden on node 0 without
//                     control; crop bars "Camera"; no entrance walk; the boor
//                     (registered as "Boor") on node 8 with exit node 5; the
//                     thread "main" plays "Intro" with the camera in cinema
//                     mode on "IntroFocus". 3.5 s later he runs 11, waits
//                     1 s, runs to 5 and exits into the tree (onDone raised as
//                     the run is given); 1 s after he reaches 5 the camera is
//                     the player's again, the hero shows, walks to 34 and is
//                     given control; the crop bars go off.
//   interactStart     the hero's control and the camera's user mode.
//   startInviterBoor  the boor beckoning toward the temple exit, stage 0 on
//                     node 13 (gesturing "SW"); arrival at 1: stage 1, he
//                     goes to 20 and beckons again; then at 19: stage 2,
//                     onDone, he goes to 3 and fades out. Not registered.
//   startHidingGourd  the pink gourd among the six singing trunks, paired
//                     (3, 4), (2, 6), (1, 5) (scenes/shared/MusicTrunk); all
//                     three pairs bring the gourd out at once and silence the
//                     loops 1 s later.
//   startGourdExodus  the five blue gourds gather at "exodus1" to "exodus5"
//                     and fly off, the camera at "exodusCamera"
//                     (game/songmagic/GourdExodus, 3 s in this scene).
// The trigon's starters: scenes/hugetree/BlueMiracle.
// The rain, haunting, dawn music, trigon drones and bright-moon dog rows come
// from the shared families.
// Scene content: data/scenes/hugetree.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kHugeTreeScene = "hugetree";

namespace hugetree {
inline constexpr int kThoughtNode = 11;
inline constexpr const char* kThoughtBook = "DEDARUVA";
inline constexpr const char* kThoughtEntry = "DEDARUVA_HUGETREETHOUGHTS";
inline constexpr const char* kGirlBook = "GIRL";
inline constexpr const char* kGirlEntry = "GIRL_HUGETREETHOUGHTS";
inline constexpr const char* kReflection = "RezuzeReflection";
inline constexpr double kReflectionAlpha = 0.5;
inline constexpr double kBoorRunDelay = 3.5, kBoorWait = 1, kEntranceDelay = 1;
inline constexpr int kHeroStart = 0, kBoorStart = 8, kBoorPause = 11, kBoorExit = 5, kHeroEntrance = 34;
inline constexpr int kInviterStart = 13, kInviterCall = 1, kInviterSecond = 20, kInviterSendOff = 19,
                     kInviterExit = 3;
inline constexpr double kInviterFade = 0.5;
inline constexpr double kLoopsAfterCompletion = 1;
}  // namespace hugetree

// Its exits, the table its start and its starters build.
const ExitTable& hugeTreeExits();
void registerHugeTree(GameRegistry& registry);

}  // namespace lyrecast
