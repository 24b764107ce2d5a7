// Registration of what sets up and decorates an explorable scene: the
// adventure set-up with its touch shadow and hum, the texts in the world
// (echoes, inscriptions, the hint caption) and the interstitial screens (side
// transition, trigon collected). registerGame and the test fixtures call it.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerAdventurePackages(GameRegistry& registry);

}  // namespace lyrecast
