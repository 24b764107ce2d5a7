// GourdIntro: the second chapter, the storm over the home region.
//
// After the megatome the storm rages over the home region: the narrator's
// chapter frames on his stage ("archetype": the gourd intro, the gourd outro
// once the meadow's trigon is won, then the trifecta intro), the warp back
// into upslopewoods1 (once), the song-mode tutorial with the tadpole gourd in
// the cabin and the megatome tutorial after it, the woodcutter and the story
// girl in the cabin interior ("estate") who speak of the storm and of the
// lost key, the right dream chair that sends the hero into the moon-phase
// world, the key by the lake there and the seat that brings her back, the
// waking in the cabin interior and the wall door of upslopewoods1 opened with
// the key. Its weather, theme, sky and ambiance claims hold over the home
// region until the gold gourds and the meadow's trigon are won: the storm
// until the cabin's gourd is collected, then rain until all five gold gourds
// are, and neither once the meadow's trigon is won.
//
// Data (common.Quest_Data.GourdIntro; defaults given at every collection):
//   tutorialState     0      0 the tadpoles only swim; 1 the song-mode
//                            tutorial plays in the cabin; 2 the megatome
//                            tutorial (cabin and upslopewoods1); 3 done
//   archetypeState    0      the narrator's next frame: 0 gourd intro, 1 gourd
//                            outro (once the meadow's trigon is won), 2
//                            trifecta intro, 3 nothing more
//   dreamState        0      0 not active, 1 dreaming (moon-phase world),
//                            2 the dream is over, waking up; 3 awake
//   pickedUpKey       false  the key was picked up by the lake
//   doorOpened        false  the wall door of upslopewoods1 was opened
//   warpedIn          false  the warp intro of upslopewoods1 was set up
//   lostKeyDedaruva   false  the woodcutter's lost-key story was heard
//   doDreamClue       false  that story was set up: the next cabin start
//                            gives the dream clue
//   didDedaruvaCheer  false  the woodcutter cheered the waking after the key
//   dogToGirlState    0      0 the dog stays at the cabin; 1 it is to go to the
//                            story girl; 2 it left for upslopewoods1; 3 it
//                            sits beside her
//   inEstate          false  the hero went in from the cabin, so the next
//                            cabin start knows she comes back out
//   dedaruvaInCabin   true   the woodcutter is in the interior at her waking
//   dreamLeft         false  she fell asleep in the left chair, wakes there
//
// Adds GoldGourds at every entry into "estate" (before its claims), and
// PinkGourds and BlueGourds when the hero falls asleep in the right dream
// chair (which also sets ChaseTheBoor's doTopWarp).
#pragma once

#include <string>

#include "game/runtime/Registry.h"

namespace lyrecast {

class QuestManager;

inline constexpr const char* kGourdIntroQuest = "GourdIntro";

void Quest_GourdIntro(const std::string& scene, SetupSlots& slots, QuestManager& manager);

}  // namespace lyrecast
