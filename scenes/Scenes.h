// Registers every scene's start and starters with the game's registry.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerAllScenes(GameRegistry& registry);

}  // namespace lyrecast
