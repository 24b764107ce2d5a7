// Registration of the characters' packages: the old bones, the talking ghosts,
// the dog and the woodcutter (and, as they come, the other companions and
// foes). registerGame calls it once per launch.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerCharacterPackages(GameRegistry& registry);

}  // namespace lyrecast
