// The mountain pass ("mountainpass"): a ledge path past a skull pole and a
// waterfall, from the cave behind the stone head to the ridge.
//
// Start: the hero, camera, bag, sword and quest manager; the interesting
// objects of the skull pole ("INFO_SKULLPOLE") and the trifecta symbol
// ("INFO_TRIFECTASYMBOL"); the quests; the ridge exit (the node table's
// exitToRidge, walkFromRidge, walkToRidge to "lowridgelineback" at
// entranceInRidge); the trespass text "Tresspass" at the node "text", shown
// once for the whole save with the sound "QOV/Ghoul/tresspass"; the cave exit
// (enter 0, walk 2, exit 1) to "mountainpassback" at node 16; the waterfall;
// a rock-ledge effect on every node of the lists rightLedges (12 to the
// right) and leftLedges (12 to the left) while the hero stands there; the
// adventure set-up.
//
// Starter: startPostMegatombMusic (the music family's member).
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kPassScene = "mountainpass";

// Its exits, the table its start and its starters build.
const ExitTable& mountainPassExits();
void registerMountainPass(GameRegistry& registry);

}  // namespace lyrecast
