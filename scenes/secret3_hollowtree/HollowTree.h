// The hollow tree ("secret3_hollowtree"): the room inside the huge tree where
// the boor's run ends. One exit, over 0, 2, 1 back to "hugetree" (node 5),
// made once the quests have run; the camera at zoom level 2, not zoomable.
// The music hand-over sets "songState" 10.5 and lets the music carry on.
//
// Starters of its own (the DefeatTheBoor quest picks them by boorState):
//   startFightingBoor  the boor dancing by the battle node 8 ("boorThread"
//                      plays "boorDance", "QOV/Boor/Dancing" at him, the cue
//                      "TheBoorEncounter", nodes 9 and 13 closed). The sword
//                      drawn on node 8 stops the marker; once it is ready the
//                      thread "intoCombat" plays "intoCombat", then onBattle
//                      and a white fade into "bearbattle". Arrivals at node 1
//                      fade the music out, but for the one that belongs to
//                      the entrance walk (none after a lost duel).
//   startBeggingBoor   asks for "Key" first. The beaten boor on his knees, the
//                      hero on node 9 with the sword drawn at once, the slay
//                      text in, the cue "pinkDawnAftermath". Stage 0 begging:
//                      a swing kills him (onBoorKilled, stage 1); the sword's
//                      close spares him (onBoorSpared, he runs away, stage 1,
//                      then the key). A close at stage 1 picks the key up at
//                      once (stage 2). The first close of the visit settles
//                      the choice and unlocks "ACHIEVEMENT_BOOR_BATTLE";
//                      later closes change nothing. No other input ends the
//                      begging.
//   startMurderedBoor  the body ("boorMurderedPose"); startBoorGear the gear.
//   startKey           the key on node 9 facing "NE", emphasised after 10 s
//                      if it still lies there, registered as "Key".
//   startRezuzeReadyForBattle  back from a lost duel: no entrance walk, the
//                      hero on node 8 facing NE with one heart (saved).
// The grave (with its dialog by moon and shares) and the bright-moon dog
// come from the shared families.
// Scene content: data/scenes/secret3_hollowtree.json.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kHollowTreeScene = "secret3_hollowtree";

namespace hollowtree {
inline constexpr int kEnterNode = 0, kWalkNode = 2, kExitNode = 1;
inline constexpr int kBattleNode = 8, kBoorNode = 9, kDogWay = 13;
inline constexpr int kClosedGroup = 2;
inline constexpr int kZoomLevel = 2;
inline constexpr double kSongState = 10.5;
inline constexpr double kKeyEmphasis = 10;
inline constexpr double kBattleLineY = 16;
inline constexpr const char* kBoor = "Boor";
inline constexpr const char* kGear = "boorGear";
inline constexpr const char* kKey = "key";
inline constexpr const char* kEncounterCue = "TheBoorEncounter";
inline constexpr const char* kBeggingCue = "pinkDawnAftermath";
inline constexpr const char* kCryingSound = "QOV/Boor/Crying";
inline constexpr const char* kAchievement = "ACHIEVEMENT_BOOR_BATTLE";
}  // namespace hollowtree

// Its exits, the table its start and its starters build.
const ExitTable& hollowTreeExits();
void registerHollowTree(GameRegistry& registry);

}  // namespace lyrecast
