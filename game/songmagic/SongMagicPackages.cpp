#include "game/songmagic/SongMagicPackages.h"

#include "game/runtime/Registry.h"
#include "game/songmagic/ChimeSound.h"
#include "game/songmagic/DeerAI.h"
#include "game/songmagic/DuckAI.h"
#include "game/songmagic/DuckPuzzleAI.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/GourdExodus.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/songmagic/RabbitAI.h"
#include "game/songmagic/SheepAI.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/songmagic/TriangleHeartBeat.h"
#include "game/songmagic/UnwellWell.h"
#include "game/songmagic/Waterfall.h"
#include "game/songmagic/WindManager.h"

namespace lyrecast {

void registerSongMagicPackages(GameRegistry& registry) {
    registerOrderedTapPuzzle(registry);
    registerWaterfall(registry);
    registerGourd(registry);
    registerGourdExodus(registry);
    registerSimpleLyrecastGate(registry);
    registerPinkDawnMusic(registry);
    registerTriangleHeartBeat(registry);
    registerRabbitAI(registry);
    registerSheepAI(registry);
    registerDeerAI(registry);
    registerDuckAI(registry);
    registerDuckPuzzleAI(registry);
    registerWindManager(registry);
    registerChimeSound(registry);
    registerUnwellWell(registry);
}

}  // namespace lyrecast
