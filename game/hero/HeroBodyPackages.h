// Registration of the hero's song-mode entry, body effects, seats,
// unconsciousness, drowning and defeat routing. The runner and the test
// fixtures call it next to registerHeroPackages.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerHeroBodyPackages(GameRegistry& registry);

}  // namespace lyrecast
