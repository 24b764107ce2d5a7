/*
 * Forwards one registry to the register function of each package listed here, so that the caller
 * needs a single call; a package that is not in this list has to be registered elsewhere before it
 * can be loaded.
 */
#include "game/songmagic/SongMagicPackages.h"

#include "game/runtime/Registry.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/GourdExodus.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/songmagic/TriangleHeartBeat.h"
#include "game/songmagic/Waterfall.h"

namespace lyrecast {

void registerSongMagicPackages(GameRegistry& registry) {
    registerOrderedTapPuzzle(registry);
    registerWaterfall(registry);
    registerGourd(registry);
    registerGourdExodus(registry);
    registerSimpleLyrecastGate(registry);
    registerPinkDawnMusic(registry);
    registerTriangleHeartBeat(registry);
}

}  // namespace lyrecast
