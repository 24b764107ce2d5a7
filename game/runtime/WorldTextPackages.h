// Registration of the texts in the world (echoes, inscriptions, the hint
// caption) and of the interstitial screens (side transition, trigon
// collected). The runner and the test fixtures call it.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerWorldTextPackages(GameRegistry& registry);

}  // namespace lyrecast
