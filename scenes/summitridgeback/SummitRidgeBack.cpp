#include "scenes/summitridgeback/SummitRidgeBack.h"

#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

const ExitTable& summitRidgeBackExits() {
    static const ExitTable table = {
        {45, 43, 44, "summithead", 0},
        {0, 2, 1, "summittower", 0},
    };
    return table;
}

namespace {

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.afterSetup = [&rt](AdventureScene&) {
        sceneEmitters(rt).setup("SnowFallWorldStorm", {zorv::Vector3{100, 50, -0.5}, zorv::Vector3{900, -130, 0}});
    };
    startWithExits(rt, summitRidgeBackExits(), o);
}

}  // namespace

void registerSummitRidgeBack(GameRegistry& registry) {
    registry.addScene(kSummitRidgeBackScene, start);
    registerChasingGhoul(registry, kSummitRidgeBackScene);
    // The ascent's quest asks every scene of the climb for its sick spells; this one has none.
    registry.addStarter<void>(kSummitRidgeBackScene, "startSickRezuze", [](Runtime&, QuestManager&) {});
}

}  // namespace lyrecast
