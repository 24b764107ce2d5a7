/*
 * Registers the summit tower scene with its start, the chasing ghoul and the finale under one
 * scene name. The start only fills in the hook that the shared adventure start runs before the
 * quests.
 */
#include "scenes/summittower/SummitTower.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ChasingGhoul.h"
#include "scenes/summittower/GhoulFinale.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        rt.engine().audio().loadSounds("QOV/ascent");
        setupExits(rt, *s.hero, summitTowerExits());
    };
    startAdventure(rt, o);
}

}  // namespace

void registerSummitTower(GameRegistry& registry) {
    registry.addScene(kSummitTowerScene, start);
    registerChasingGhoul(registry, kSummitTowerScene);
    registerGhoulFinale(registry, kSummitTowerScene);
}

const ExitTable& summitTowerExits() {
    // Built on the first call and kept, so the returned reference stays valid afterwards.
    static const ExitTable table = {
        {0, 2, 1, "summithead", 0},
    };
    return table;
}

}  // namespace lyrecast
