// The moon grotto ("mountainmeadowback"): a dark cave with a seat facing the
// moon and its reflection in the water.
//
// Start: the tinted hero, camera, bag, sword and quest manager; the glow
// wyrms; the seat on node 14 facing "E", registered as "SitNode"; the quests;
// a playing "Dark Flute" lowered to 0.2; the exit (enter 0, walk 2, exit 1)
// to "upslopewoods3" at its node 62; the adventure set-up and the splash on
// "WaterBox".
//
// Starters: startSecretMusic (the music family's member) and startMoonMagic:
// while the hero sits, the engine's moon segment steps on every 5 s (7 wraps
// to 0), "moon" and "moonref" show it, the statistics note the grotto's use
// and the camera shakes; sitting down puts the camera in cinema mode on
// "cameraFocus" (the thread "moonMagicCamera" plays "focusOnMoon"), standing
// up stops the steps, adds "ARCHETYPE_MOONGROTTO" to the narrator's book and
// gives the camera back. A double tap on "moon" while she sits makes her
// stand; her arrival at node 1 after a step adds the companions' comments.
#pragma once

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kMoonGrottoScene = "mountainmeadowback";

// Its exits, the table its start and its starters build.
const ExitTable& mountainMeadowBackExits();
void registerMountainMeadowBack(GameRegistry& registry);

}  // namespace lyrecast
