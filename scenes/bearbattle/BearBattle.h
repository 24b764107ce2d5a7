// bearbattle: the bear duel's combat scene (the family in
// game/combat/bear/BearBattle.h).
//
// start: the packages "Combat", "Fades" and "ParticleEmitters", the clear
// colour (131, 150, 133, 255), "MainCamera" current, the scene's touch shadow
// started as its fingerShadow, "Fade_White" opaque; then transitionScene with
// battleIntro, which plays the quick fade from white on the thread "main" and
// at once runs battleStart: the bear's animation loop on, "MainCamera" started
// without user control or rubber band, persistence.common.volatile.resetMusic
// false (the music runs on across the next switch), the arena built and
// started, and stage 1 set.
//
// Scene data (data/scenes/bearbattle.json): "Rezuze" and "Boor" with the
// bear's animation lengths, "MainCamera", "CameraFocus", the buttons and their
// highlights, the bear's five health stars "BoorHealth1".."BoorHealth5", the
// phantoms, shadows, "Star", "BloodOverlay", "DeathOverlay"; the positions
// "RezuzeCombatUp", "BoorCombatUp", "BoorCombatDown" and "blockFX"; the HUD's
// actions, the bear's moves "BoorMoveUp", "BoorMoveDown", "BoorMoveDownFast",
// "fadeInDeathOverlay" and "MoveCameraForTheKill".
#pragma once

namespace lyrecast {

class GameRegistry;

void registerBearBattle(GameRegistry& registry);

}  // namespace lyrecast
