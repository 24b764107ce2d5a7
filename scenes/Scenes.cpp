#include "scenes/Scenes.h"

#include "game/runtime/Registry.h"
#include "scenes/fixturefade/FixtureFade.h"
#include "scenes/fixturemeadow/FixtureMeadow.h"

namespace lyrecast {

void registerAllScenes(GameRegistry& registry) {
    registerFixtureMeadow(registry);
    registerFixtureFade(registry);
}

}  // namespace lyrecast
