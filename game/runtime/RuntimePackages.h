// Registers every package of the runtime with the game's registry: the
// screen objects, the state machine, persistent timer, waiting sequence, song-magic mode switch and the
// quest manager with its base quest.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerRuntimePackages(GameRegistry& registry);

}  // namespace lyrecast
