// The final chapter: the ascent under the chasing ghoul ("DefeatTheGhoul").
//
// Added by Concert on the narrator's stage; the last quest of the list, so it
// is asked first and wins every slot it claims. In every scene it unlocks the
// song mode and keeps the companions (dedaruva, dog, vododazuz) and the graves
// of the two upper woods and the hollow tree out, except where it sets them up
// itself. The road: the narrator's chapter intro -> the safe room
// "summittemple2" (the hero wakes beaten, the woodcutter beside her) -> the
// trigon grove "summittowercaves" (the dog and the woodcutter by the
// pedestals; the warp) -> the antechamber "summittemple5" -> the ridge
// "lowridgeline" -> the first temple's gate "summittemple1" -> "switchback"
// -> "summithead" (the wolf) -> "summittower" (the finale) -> the epilogue
// and the narrator's outro.
//
// Captures (onKill of every ghoul this quest sets up; the registered Ghoul
// plays its catching sequence into the restart scene):
//   in summittower             gate open, wolf dead, RezuzeState 4 -> "summittower"
//   in switchback, summithead  gate open, wolf guards, RezuzeState 3 -> "switchback"
//   anywhere else              ascent reset, RezuzeState 2 -> "summittemple5"
//                              (the hero unconscious, the ghoul in ambush)
// The summit ridge and its back ("summitridge", "summitridgeback") have their
// chasing ghoul too (caught there: "summittemple5"), and the back its sick
// spells' starter like the switchback and the summit head.
// Ascent reset: templeGateLocked true, wolfState 0, RezuzeState 0.
// Save point: once the woodcutter goes to sit in the grove (saveState 1) every
// ascent scene start makes the grove the resume scene ("saveScene" of the
// engine branch); entering the grove clears it; warping out writes it again
// (and resets the ascent). A game resumed in the grove places the hero on
// the pedestal.
//
// Data (getData("DefeatTheGhoul")):
//   templeGateLocked  true   the first temple's song gate is locked
//   defeatedGhoul     false  the ghoul was killed in the finale
//   groveDogState     0      the grove dog's last reported state (apart from
//                            PostGoldGourds' field of that name)
//   wolfState         0      0 guarding, 1 battle entered, 2 dead
//   storyState        0      0 the hero wakes in the safe room, 1 the woodcutter
//                            waits there, 2 he went on to the grove
//   RezuzeState       0      0 warping in, 1 normal, 2 restart in the
//                            antechamber (unconscious), 3 restart in the
//                            switchback, 4 restart in the summit tower
//   saveState         0      1: the grove pedestal is the save point (stays 1)
// A saved RezuzeState or wolfState outside its values is said once on the
// log ("DefeatTheGhoul: the saved ... is none of ...") and read, and written
// back, as its default; the other fields are kept.
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kDefeatTheGhoulQuest = "DefeatTheGhoul";

void Quest_DefeatTheGhoul(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
