// The first upslope wood ("upslopewoods1"): the wood between the cabin and the
// log bridge, cut across by a stone wall with a locked wooden door ("door" on
// node 13; node 14 behind it starts in lock group 2).
//
// Start: the hero, camera, bag, sword and quest manager; the touchable
// shrubs; the nest-box story "INFO_NESTBOX" (talk node 6, a double tap on the
// box walks her there) and the wall sign "SIGN_WALL" (node 72); a playing
// "Dark Flute" faded out; the splash on "WaterBox" and "WaterBox2"; the
// quests; the exits (0, 2, 1) to "cabin" at 31 and (37, 35, 36) to
// "upslopewoods2" at 0; the falling leaves unless the theme is "gloom"; the
// adventure set-up.
//
// Starters of this folder:
//   startTourIntro(stage)   the companions walk the hero to the wall door and
//                           open it: stage 1 they walk in, 2 they stand ready,
//                           3 the door is open. A try of the locked door or
//                           the end of the woodcutter's story opens it once;
//                           onDoorOpened when he has opened it, onDoorClosed
//                           when she has gone through (a walk ending on 14
//                           goes on to 15, node 13 closes behind her). The tip
//                           "TIP_TAP_QUESTION" shows at her first arrival at
//                           node 9 of the visit and fades when the door opens.
//   startTourDoor           the locked door (the key opens it), as "Door";
//   startOpenDoor           the door held open, node 14 open;
//   startMissingKey         every try of the locked door tells
//                           "INFO_LOCKEDDOORSTONEWALL";
//   startWelcomeNotes       every arrival at node 1 plays the welcome theme;
//   startWarpIntro          the hero warped in on node 69, inactive until the
//                           cutscene "intro" has played out ("Crop" registered);
//   startLakeVododAzuz(dialog)  the story girl standing by the lake (node 53);
//   startMoveToGirlDuvozidi / startGirlDuvozidi  the dog goes to / sits by her;
//   startHidingGourd        the bird puzzle (Bird, BirdHouse) and its gourd;
//   startAmbushWolfEncounter(stage) / startPostWolfEncounter  the wolf behind
//                           the wall door: 0 not sprung, 1 sprung, 2 after a
//                           lost battle ("combatwolfupslope1" on node 23).
// The music, weather, dog, megatome-lesson and megatome-return families
// register their members for this scene.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kUpslopeWoods1Scene = "upslopewoods1";

// Its exits, the table its start and its starters build.
const ExitTable& upslopeWoods1Exits();
void registerUpslopeWoods1(GameRegistry& registry);

}  // namespace lyrecast
