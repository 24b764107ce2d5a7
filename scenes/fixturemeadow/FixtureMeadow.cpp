#include "scenes/fixturemeadow/FixtureMeadow.h"

#include "engine/Scene.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    TravellerRezuzeOptions options;
    options.entityName = kFixtureMeadowHero;
    auto hero = rt.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, options);
    hero->snapToNode(rt.scene().namedNode("entry"), false);
    // The markers of her interest line fade when she reaches them.
    hero->interestLine->watch(hero->getName());
}

}  // namespace

void registerFixtureMeadow(GameRegistry& registry) {
    // The packages its start makes (registering them twice is harmless).
    registerHeroPackages(registry);
    registry.addScene("fixturemeadow", start);
}

}  // namespace lyrecast
