// The world between the yellow trigon and the last chapter ("PostGoldGourds").
//
// GoldGourds puts this quest right after itself when the yellow trigon's
// recovery begins, so PinkGourds, BlueGourds, Concert and DefeatTheGhoul
// (asked before it) win the slots they claim. It adds no quest. It gives:
//   - the guiding dog, which fetches the hero from the cabin through the
//     meadow gate to the trigon grove whenever a won trigon waits for its
//     pedestal (dogState below);
//   - the ghoul's haunting of fourteen quiet scenes (not in the stone
//     shelter under a moon other than dark, and nowhere from the third trigon
//     until DefeatTheGhoul is in the list), with the haunted grave of the log
//     bridge, the haunted door and the grotto-exit ghoul of the third wood,
//     each only in a start this quest haunted ("haunted here");
//   - the three talking graves; once all have talked the girl's book gains
//     "GIRL_SUPERMOTHERTREE" and the cabin's talks follow the moon;
//   - the cabin talks of the woodcutter and the story girl: a special talk
//     for the trigons won (once), then the regular one;
//   - the estate's two chairs as dream chairs again (each dream leads to the
//     moon side: gourd intro's dreamLeft, dreamState 1, dedaruvaInCabin false;
//     the boor chase's doTopWarp; the pink gourds' believeStage 0);
//   - the music of the cabin, the estate, the first wood and the grove.
// A resume from the title screen with all graves talked adds the narrator's
// moon entry of the present segment.
//
// Data (getData("PostGoldGourds")):
//   discoveredGrove      false  the hero has been in the safe room "summittemple2"
//   discoveredGrotto     false  the hero has been in the grotto "mountainmeadowback"
//   didMeadowThoughts    false  the cabin's meadow-thoughts entries are added
//   shouldGrottoHaunting false  the next entry of the third wood meets the ghoul
//                               at the grotto exit (when that start is haunted)
//   talkedToGrave  {false, false, false}  the graves of the grove
//                               ("summittowercaves"), the log bridge
//                               ("upslopewoods2") and the chasm ("upslopewoods4")
//   dogState             0      0 meadow, 1 fetching at the cabin, 2 came through
//                               the estate, 3 came through the first wood,
//                               4 safe room, 5 grove
//   groveDogState        0      the grove dog's last reported state
// Read, never written: the grove's branch (goldActive, pinkActive,
// blueActive), DefeatTheBoor's pickedUpKey, GourdIntro's dreamState, the
// statistics, the engine's moon segment and lastSceneName.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kPostGoldGourdsQuest = "PostGoldGourds";

void Quest_PostGoldGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
