// The summit head ("summithead"): the ridge below the summit tower, where the
// wolf mother bars the way and is fought in "combatwolfmountain".
//
// Start (the shared adventure start): the interesting objects of the skull
// pole ("poleInterest", "INFO_RIDGESKULLPOLE") and the cross ("crossInterest",
// "INFO_CROSSRIDGE"), focus offset (0, 40, 0); the quests; the exits (enter
// 36, walk 28, exit 37 to "switchback" at 31; enter 0, walk 2, exit 1 to
// "summittower" at 0); the adventure set-up; the snow "SnowFallWorldStorm"
// at (100, 50, -0.5) with the ray (900, -130, 0).
//
// Starters:
//   startChasingGhoul, startSickRezuze  the family's members (3 s; the woozy
//                            spell at 13)
//   startWolf                the wolf on "wolf" at node 26 threatening: walks
//                            toward the nodes beyond it (the summit exit among
//                            them) go to the talk node 24 instead; node 26
//                            closed, the hero's ignoreUnreachable false; the
//                            battle marker on 24 (not stopping by itself,
//                            line 10 higher); registered as "Wolf". The sword
//                            drawn on node 24 (only there): the marker stops,
//                            and once the sword is ready the thread
//                            "intoCombat" plays its action with the sword
//                            stopped and its buttons off; at its end onBattle
//                            and the fade through white into the duel.
//   startWolfCorpse          the wolf dead on node 26 (the node stays open)
//   startAfterWolfBattle     the corpse; no entrance walk, the hero on 24,
//                            "songState" 2 and the cue "ascent", the sword
//                            open at once with her draw animation
//   startAfterWolfBattleGhoul  the family's ghoul, chasing at once from node 8
//                            toward the hero on 24, fully opaque; "Ghoul"
//   startExitSound           "QOV/ascent/summit" at every arrival at node 1
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kSummitHeadScene = "summithead";

// Its exits, the table its start and its starters build.
const ExitTable& summitHeadExits();
void registerSummitHead(GameRegistry& registry);

}  // namespace lyrecast
