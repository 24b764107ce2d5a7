/*
 * Builds the well scene in one start function. The shared adventure comes first, because the
 * well's setup takes pointers to its hero and camera. The well follows, and then two hooks tie the
 * well's bottom and the mushroom node to what happens there. The shared finishing call runs last,
 * on the same built set.
 */
#include "scenes/fixturewell/FixtureWell.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/UnwellWell.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    auto cast = rt.sceneObject<FixtureWellCast>([] { return std::make_shared<FixtureWellCast>(); });
    FixtureWellCast& c = *cast;
    zorv::Scene& scene = rt.scene();
    FixtureAdventure built = buildFixtureAdventure(rt);
    c.hero = built.hero;
    c.camera = built.camera;
    c.manager = built.manager;
    c.hero->snapToNode(scene.namedNode("entry"), false);

    UnwellWellSetup setup;
    setup.entities = {"Well_interest", "Well_interior", "Well_reflection", "Well_front", std::nullopt};
    setup.wellNode = scene.namedNode("well");
    setup.dialog = kFixtureWellDialog;
    setup.offset = {0, 40, 0};
    setup.points = {scene.position("waterline"), scene.position("underwater"), scene.position("bottom")};
    // The setup takes raw pointers, while the cast holds the owning ones.
    setup.hero = c.hero.get();
    setup.camera = c.camera.get();
    c.well = rt.setupObject<UnwellWell>(UnwellWell::kPackage, setup);
    Runtime* r = &rt;
    hookFunction(c.well.get(), &UnwellWell::onHitBottom,
                 zorv::Fn<void()>([r] { r->engine().switchScene(kFixtureWellBottomScene); }));

    TravellerRezuze* hero = c.hero.get();
    const int mushroom = scene.namedNode("mushroom");
    // An arrival counts only while she is not already affected, so coming back to the node during
    // the effect does not feed her a second one.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, hero, mushroom](int node, int) {
                     if (node == mushroom && !hero->beingAffectedByMushroom)
                         TravellerRezuze_Effects::of(*r, *hero)->eatMushroom();
                 }));
    finishFixtureAdventure(rt, built);
}

}  // namespace

void registerFixtureWell(GameRegistry& registry) { registry.addScene(kFixtureWellScene, start); }

}  // namespace lyrecast
