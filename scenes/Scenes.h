// Registers the game with its registry: registerAllScenes the scenes' starts
// and starters, registerGame every package of every subsystem and then the
// scenes. The runner and the end-to-end tests call registerGame.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerAllScenes(GameRegistry& registry);
void registerGame(GameRegistry& registry);

}  // namespace lyrecast
