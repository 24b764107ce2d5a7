/*
 * Builds the shared adventure with five companions around the hero, each placed or given a state
 * that the scene can show at once. The start creates the cast as a scene object and fills it in
 * place, the shared part first, because the companions take their hero and camera from it. The
 * shared build is finished only when the whole cast stands.
 */
#include "scenes/fixturecompanions/FixtureCompanions.h"

#include "engine/Value.h"
#include "game/characters/TravellerBoor.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/characters/TravellerWolf.h"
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
    // The cast extends FixtureAdventure, so this assigns the shared part alone and leaves the
    // companion members untouched.
    static_cast<FixtureAdventure&>(c) = buildFixtureAdventure(rt);
    HeroStories::of(rt, *c.hero, c.camera.get());
    zorv::Scene& scene = rt.scene();
    c.hero->snapToNode(scene.namedNode("entry"), false);

    c.dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, c.hero.get());
    c.dog->snapToNode(scene.namedNode("dogStart"));
    // Destination and thoughts are set before FetchState is entered, so the state can find them
    // from its beginning.
    c.dog->leadDestination = scene.namedNode("leadEnd");
    c.dog->thoughts = kFixtureDogThoughts;
    c.dog->setStateWithName("FetchState");
    c.manager->set("Duvozidi", c.dog);

    c.woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, c.hero.get(), c.camera.get(),
                                                     std::optional<zorv::Colour>());
    c.woodcutter->snapToNode(scene.namedNode("woodcutterStart"));
    c.woodcutter->setDialog(std::string(kFixtureWoodcutterDialog));
    c.woodcutter->selectableWhenStopped = true;
    // The state takes its talk nodes as a table, even for a single node.
    zorv::Value talk = zorv::Value::table();
    talk.asTable().push(scene.namedNode("woodcutterTalk"));
    c.woodcutter->setStateWithName("ChoppingState", {talk});
    c.manager->set("Dedaruva", c.woodcutter);

    c.girl = rt.setupObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, c.hero.get(), c.camera.get());
    c.girl->setDialog(std::string(kFixtureGirlDialog));
    c.girl->snapToNode(scene.namedNode("girlSeat"));
    zorv::Value girlTalk = zorv::Value::table();
    // These talk nodes are given by number, 5 and 6, not looked up by name.
    for (int n : {5, 6}) girlTalk.asTable().push(zorv::Value(n));
    c.girl->setStateWithName("SitState", {zorv::Value("SW"), girlTalk});
    c.manager->set("VododAzuz", c.girl);

    c.boor = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    c.boor->exitNode = scene.namedNode("boorExit");
    // The boor is not snapped to a node: his place goes to the state as its first argument, with
    // the animation second.
    c.boor->setStateWithName("IdleState", {zorv::Value(scene.namedNode("boorIdle")), zorv::Value("idletravelDancing1")});
    c.manager->set("Boor", c.boor);

    // Unlike the other four, the wolf is not entered in the manager and is given no state here;
    // the cast holds him.
    c.wolf = rt.setupObject<TravellerWolf>(TravellerWolf::kPackage, std::string(kFixtureWolf), c.hero.get(),
                                           c.camera.get());
    c.wolf->snapToNode(scene.namedNode("wolfStand"));
    finishFixtureAdventure(rt, c);
}

}  // namespace

void registerFixtureCompanions(GameRegistry& registry) { registry.addScene(kFixtureCompanionsScene, start); }

}  // namespace lyrecast
