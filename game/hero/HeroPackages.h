// Registration of the hero's packages: the hero traveller and the objects she
// is made of (her health, her interest line, her default idle) and the
// song-mode switch she holds. The runner and the test fixtures call it.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerHeroPackages(GameRegistry& registry);

}  // namespace lyrecast
