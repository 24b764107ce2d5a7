// The second upslope wood ("upslopewoods2"): the log bridge between
// upslopewoods1 and upslopewoods3, a flag pole, a waterfall, the sign warning
// of the wolf and eight tree trunks hiding a gold gourd.
//
// Start: the hero, camera, bag, sword and quest manager; the touchable
// shrubs; the flag pole's story "INFO_FLAGPOLELOGBRIDGE"; the quests; the
// exits (0, 2, 1) to "upslopewoods1" at 37 and (61, 59, 60) to
// "upslopewoods3" at 0; the sign "SIGN_WOLF" (talk nodes 25 and 26); the
// waterfall and the falling leaves; the adventure set-up.
//
// The wolf at the log bridge (battle node 32, "combatwolfupslope"):
//   startWolfEncounter       the first meeting. Stages: 0 the party walks in,
//                            1 the dog has reached the bridge (node 14), 2 the
//                            hero stopped at node 20 and the wolf tour runs
//                            once the woodcutter stands on node 22, 3 she may
//                            fight. The tour's point "wolfWalk" sends the wolf
//                            to its ambush (onMoveToAmbush); a draw begun on
//                            32 in stage 3 leads into the battle (onBattle).
//   startAmbushWolfEncounter the wolf waiting at the bridge; a draw begun on
//                            31 or 32 leads into the battle.
//   startPostWolfEncounter   back from the battle: the outcome is the battle
//                            scene's battleResult ("leave" or "murdered" she
//                            survived, "won" she lost; her hearts only when
//                            it has none). The companions walk on; the first
//                            arrival of the visit at node 35 sends them on to
//                            the next wood (onResumeTour, once).
//   startResumableTour       the companions wait at 35 and 36 for that arrival.
// While the wolf threatens, her arrivals at 62, 31 and 32 make it growl, any
// other arrival makes it idle.
//
// startHidingGourd: four pairs of trunks ((6, 8), (5, 7), (1, 3), (2, 4)),
// tapped in song mode pair by pair; each pair's loop starts at 0.6 with its
// first trunk and rises to 1.0 with its second; a failure stops every loop;
// the fourth pair brings the gourd ("gourdAppear"). The help caption comes in
// 5 s after song mode begins (unless song mode ended meanwhile) and goes out
// 10 s later, when song mode ends or when the player drags the camera.
// The music, weather, prop, megatome-return and haunting families register
// their members for this scene.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kUpslopeWoods2Scene = "upslopewoods2";

// Its exits, the table its start and its starters build.
const ExitTable& upslopeWoods2Exits();
void registerUpslopeWoods2(GameRegistry& registry);

}  // namespace lyrecast
