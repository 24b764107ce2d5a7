// Registration of the characters' packages: the old bones, the ghosts, the dog
// and the woodcutter (and, as they come,
// the companions, foes and talking ghosts). registerGame calls it once per launch.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerCharacterPackages(GameRegistry& registry);

}  // namespace lyrecast
