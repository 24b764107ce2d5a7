// The bone-soldier battle scene "bonesoldierbattle1": reached only through
// the defeat routing (RezuzeKiller::fadeToSkeleton). It opens with the hero
// in her intro pose (initiallyHit false), keeps the screen black for 2 s and
// starts the duel (game/combat/bonesoldier). Caught in "lowridgelineback",
// the stages alternate 1, 2, 1, 2, ... and both outcomes go back there;
// caught elsewhere, the stages are drawn, a victory goes back to the capture
// scene and a defeat to the cabin scene "estate". Every switch fades to black.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerBoneSoldierBattle1(GameRegistry& registry);

}  // namespace lyrecast
