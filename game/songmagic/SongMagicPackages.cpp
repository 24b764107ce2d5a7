#include "game/songmagic/SongMagicPackages.h"

#include "game/runtime/Registry.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/songmagic/TriangleHeartBeat.h"

namespace lyrecast {

void registerSongMagicPackages(GameRegistry& registry) {
    registerPinkDawnMusic(registry);
    registerTriangleHeartBeat(registry);
}

}  // namespace lyrecast
