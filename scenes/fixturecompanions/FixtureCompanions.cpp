#include "scenes/fixturecompanions/FixtureCompanions.h"

#include "engine/Value.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "engine/Scene.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/HeroStories.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    auto cast = rt.sceneObject<FixtureCompanionsCast>([] { return std::make_shared<FixtureCompanionsCast>(); });
    FixtureCompanionsCast& c = *cast;
    FixtureAdventure b = buildFixtureAdventure(rt);
    c.hero = b.hero;
    c.camera = b.camera;
    c.manager = b.manager;
    HeroStories::of(rt, *c.hero, c.camera.get());
    zorv::Scene& scene = rt.scene();
    c.hero->snapToNode(scene.namedNode("entry"), false);

    c.dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, c.hero.get());
    c.dog->snapToNode(scene.namedNode("dogStart"));
    c.dog->leadDestination = scene.namedNode("leadEnd");
    c.dog->thoughts = kFixtureDogThoughts;
    c.dog->setStateWithName("FetchState");
    c.manager->set("Duvozidi", c.dog);

    c.woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, c.hero.get(), c.camera.get(),
                                                     std::optional<zorv::Colour>());
    c.woodcutter->snapToNode(scene.namedNode("woodcutterStart"));
    c.woodcutter->setDialog(std::string(kFixtureWoodcutterDialog));
    c.woodcutter->selectableWhenStopped = true;
    zorv::Value talk = zorv::Value::table();
    talk.asTable().push(scene.namedNode("woodcutterTalk"));
    c.woodcutter->setStateWithName("ChoppingState", {talk});
    c.manager->set("Dedaruva", c.woodcutter);
    finishFixtureAdventure(rt, b);
}

}  // namespace

void registerFixtureCompanions(GameRegistry& registry) { registry.addScene(kFixtureCompanionsScene, start); }

}  // namespace lyrecast
