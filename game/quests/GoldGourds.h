// GoldGourds: the home region from the first visit to the cabin's interior
// until the yellow trigon of the meadow is won and the meadow gate to the
// trigon grove stands open.
//
// It hides the five gold gourds (mountainmeadow, cabin, upslopewoods1, 2 and
// 4), places the dog that fetches the hero after the meadow's or the first
// wood's gourd, runs the meadow's trigon miracle, the battle hand-over and the
// defeat hints, shows the gate after the victory, plays the wolf ambush of the
// first upslope wood and picks the woods' music by gold progress.
//
// Added by GourdIntro on the first entry into "estate". Adds PostGoldGourds
// directly after itself when the recovery after the yellow victory begins;
// from then on PostGoldGourds is asked first and wins the meadow's `dog`,
// `sheep` and `beams`.
//
// Data (common.Quest_Data.GoldGourds; defaults given at every collection):
//   triangleState      0  the yellow trigon: 0 hidden, 1 revealed, 2 in battle,
//                         3 won (the victory plays), 4 after the recovery
//   triangleLostCount  0  yellow battles lost so far
//   meadowGateState    0  0 not shown yet, 1 to show locked without the
//                         trigon, 2 locked with the trigon, 3 opened
//   gourdExodusState   0  1 once the gold exodus has flown
//   wolfState          0  the first wood's wolf: 0 ambush ahead, 1 waiting at
//                         its battle node, 2 in battle, 3 won, 4 gone
//   puzzleDogState     0  where the cabin dog comes from: 0 seated, 1 from the
//                         meadow, 2 from the first upslope wood
// Read, never written: GourdIntro's dreamState, tutorialState, pickedUpKey and
// doorOpened; the statistics; the key battleResult of the yellow battle's
// branch "combatyellowgoldmaster" ("defeated": the hero survived; no branch:
// a battle lost); the wolf battle's outcome, the key battleResult of
// "combatwolfupslope1" ("leave" or "murdered": survived, "won": lost), and
// the hero's hearts only where that branch holds none (the battle returns to
// the wood either way; a moon refill may have restored the hearts of a lost
// one).
//
// The meadow's day group (dreamState 3 and the gold gourds complete, both at
// collection) claims goldMaster, sheep, theme, music, gate, dog and exodus.
// The victory's scene start still sees triangleState 2 in every slot (the
// change to 3 waits for the next frame): all eight sheep hidden, no gate.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kGoldGourdsQuest = "GoldGourds";

void Quest_GoldGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
