// The cabin ("cabin"): the clearing outside the hero's cabin, where the
// woodcutter chops wood, the dog waits, the story girl sits on her rock or
// stands by the well and sheep graze; three exits lead to the meadow, the
// upslope woods and, through the cabin door, the cabin's inside ("estate").
//
// Start, in this order: the hero and her camera; the door sign (a story of
// "SIGN_TADPOL" on `doorSign`, talked to from node 13, registered as
// "CabinSign"); the bag, sword and quest manager; the interesting well,
// chimney and wood pile; the quests; a playing "Dark Flute" lowered to 0.1;
// the exits (meadow over 0, 2, 1 to its node 31; woods over 31, 23, 30 to
// its node 0; the unlocked cabin door `doorClosed` over 14, 51, 50 to the
// estate's node 0); the falling leaves (not under the "gloom" theme) and the
// chimney smoke; the adventure set-up with the quests' ambiance; the splash
// on `WaterBox`; `TapAndHold` moved for Japanese; the fade-in. At load the
// shrubs get their touchable controllers and the two rabbits theirs.
//
// Its own starters: startChoppingDedaruva (registers "Dedaruva"),
// startControlsTutorial, startSheep, startSomeSheep, startTrigonGroveThoughts,
// startWellVododAzuz and startRockVododAzuz (register "VododAzuz"). The
// families' members of the cabin (music, weather, dogs) are registered with
// it, and so are the song-mode lessons, the tadpole gourd and the well of
// their own file pairs.
//
// The woodcutter's starter steps a playing "Dark Flute" down as the hero
// walks from node 3 towards the cabin door: 3 to 0.1, 45 to 0.05, 11 to 0.01,
// 12 to 0, and 13 stops it (volumeSteps()).
#pragma once

#include <vector>

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kCabinScene = "cabin";

namespace cabin {

struct VolumeStep {
    int node;
    double volume;  // a negative volume stops the music
};
const std::vector<VolumeStep>& volumeSteps();

}  // namespace cabin

// Its exits, the table its start and its starters build.
const ExitTable& cabinExits();
void registerCabin(GameRegistry& registry);

}  // namespace lyrecast
