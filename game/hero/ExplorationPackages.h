// Registration of the objects an explorable scene is built from after the
// hero: the travel camera, the exits, the sword and the battle marker. The
// runner and the test fixtures call it next to registerHeroPackages.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerExplorationPackages(GameRegistry& registry);

}  // namespace lyrecast
