// The top of the upslope woods ("upslopewoods4"): a chasm with a huge stone
// head on its far side, the woodsman's fire by a sitting rock, the tour's
// lookout, two rainbows hiding a gold gourd (Rainbow.h) and a grave. The
// head's tongue is the bridge over the chasm into its mouth, the way to
// "mountainpassback"; later in the story the mouth closes for good.
//
// Start: the hero, camera, bag and sword; four props with info texts (the
// huge head, registered as "HeadInterest", the flag pole, the sun's glow, the
// stone shelter); the quests; the chasm sign read from node 15; the falling
// leaves and the flower glow; the exits (enter 0, walk 2, exit 1) to
// "upslopewoods3" at node 34 and (43, 23, 42) to "mountainpassback" at node
// 0; the adventure set-up. Loaded with it: 99 touchable shrubs and the rabbit.
//
// Starters of its own:
//   startSittableRock(hasStory)  the seat at node 40 facing "W"; with a story,
//                                sitting down while the woodcutter sits by the
//                                fire plays his conversation, at most once in
//                                60 s of game clock
//   startExtendableTongue        the tongue bridge, one stage machine (below);
//                                callbacks onTongueExtended
//   startExtendedTongue          the tongue out, the bridge open
//   startClosedMouth             the closed mouth shown
// and the families' rows: the tour, the flag, the mushroom, the five-gourd
// sky, the rainbows.
//
// The tongue's stages (the lookout is node 16; its hint is the rotate icon and
// "tiltIn"/"tiltOut" on the thread "tiltThread"):
//
//   0 off the lookout --arrive at 16--> 1 on it (icon in after 5 s; the hint
//     goes again 11 s later)      1 --leave 16--> 0 (the hint goes)
//   1 --sword charged--> 3: the sword is stopped for 3 s (tilting does
//     nothing), her health full, the charged glow, the camera shaking; then
//     drawn again at once, she restarts when it closes
//   3 --sword put away (after the 3 s)--> 4 the tongue extends: no control,
//     no music, the action "extendTongue" under the camera commands with the
//     crop bars down; onTongueExtended; a seated woodcutter gets up; when it
//     has played: the bridge opens (node 17), the dog barks at 14 and the
//     woodcutter kneels at 13 and cheers --> 5
//   5 --he stands--> 6 he walks to 15 without his pack (crop bars up at 14)
//   6 --arrives at 15--> 7 "DEDARUVA_INTRO_CHASM", she faces "W"; 5 s after
//     the story: he goes to sit by the fire, the dog to its seat, she has
//     control again.
// Every opening or closing of the sword fades the hint out. Leaving the scene
// before stage 4 loses the progress. The companions are looked up when the
// tongue extends: without the woodcutter (a visit the tour has not set up)
// the bridge still opens and she gets her control back when it has played.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kStoneHeadScene = "upslopewoods4";

// Its exits, the table its start and its starters build.
const ExitTable& upslopeWoods4Exits();
void registerUpslopeWoods4(GameRegistry& registry);

}  // namespace lyrecast
