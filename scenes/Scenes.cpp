#include "scenes/Scenes.h"

#include "game/runtime/Registry.h"
#include "scenes/fixtureexit/FixtureExit.h"
#include "scenes/fixturefade/FixtureFade.h"
#include "scenes/fixturemeadow/FixtureMeadow.h"
#include "scenes/fixturequest/FixtureQuest.h"
#include "scenes/emptytest/EmptyTest.h"
#include "scenes/particletest/ParticleTest.h"
#include "scenes/spritetest/SpriteTest.h"
#include "scenes/warpzone/WarpZone.h"

namespace lyrecast {

void registerAllScenes(GameRegistry& registry) {
    registerFixtureMeadow(registry);
    registerFixtureQuest(registry);
    registerFixtureFade(registry);
    registerFixtureExit(registry);
    registerEmptyTest(registry);
    registerParticleTest(registry);
    registerSpriteTest(registry);
    registerWarpZone(registry);
}

}  // namespace lyrecast
