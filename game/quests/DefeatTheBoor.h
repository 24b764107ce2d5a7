// The boor in the hollow tree ("DefeatTheBoor"), the end of his chase.
//
// Works only in "secret3_hollowtree". The boor machine by boorState:
//   0 ready to fight: the boor dancing at the battle node (drawing the sword
//     there leads into the boor battle "bearbattle"); no boor under the dark
//     or the bright moon;
//   1 begging (the battle was won): kill him with a swing (-> 2) or sheathe
//     the sword to spare him (-> 3); the hero then picks up his key;
//   2 killed: his body;  3 spared: the gear he left behind.
//   0 --won battle, first entry not under moon 0 or 4--> 1 --> 2 or 3 (final)
// The battle's outcome is the battle scene's own "battleResult" ("defeated":
// the boor was beaten; "won": the hero fell). It is applied at collection, so
// the begging boor, his key and the grave come in one scene start whatever the
// order the slots run in. After a lost battle the hero stands at the battle
// node with one heart and the result is cleared, so the next entry starts from
// the dancing boor again. The grave ghost stands once he is no longer ready
// to fight, or whenever the boor is away (dark or bright moon). A saved
// result that is neither outcome is logged, read as none and cleared.
//
// Data (getData("DefeatTheBoor")):
//   boorState    0      above; the epilogue reads it for its ending
//   pickedUpKey  false  the hero has picked up his key (the cabin talks read it)
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kDefeatTheBoorQuest = "DefeatTheBoor";

void Quest_DefeatTheBoor(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
