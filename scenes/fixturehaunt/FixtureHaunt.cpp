/*
 * Joins two adventure scenes by an exit each way and sets a ghoul haunter loose in both. The
 * helper haunt runs between the adventure build and its finish, because it needs the built hero,
 * camera and manager. The scenes differ in the node the ghoul rises at and in whether a kill
 * reloads the scene.
 */
#include "scenes/fixturehaunt/FixtureHaunt.h"

#include <memory>
#include <optional>

#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

std::shared_ptr<GhoulHaunter> haunt(Runtime& rt, FixtureAdventure& b, int entrance, bool reloadOnKill) {
    auto haunter = rt.loadObject<GhoulHaunter>(GhoulHaunter::kPackage, static_cast<TravellerGhoul*>(nullptr),
                                               b.hero.get(), b.camera.get(), entrance,
                                               std::optional<zorv::Vector3>());
    // Set before start, so the haunter never runs with another choice.
    haunter->killRezuzeAndReloadScene = reloadOnKill;
    haunter->start();
    b.manager->set(GhoulHaunter::kPackage, haunter);
    auto cast = rt.sceneObject<FixtureHauntCast>([] { return std::make_shared<FixtureHauntCast>(); });
    // Assigns only the base part of the cast. The shared pointers are copied, so b stays whole for
    // the caller's finishFixtureAdventure.
    static_cast<FixtureAdventure&>(*cast) = b;
    cast->haunter = haunter;
    return haunter;
}

void startA(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    // Enter 6, walk 4, exit 5, arriving at 11; the exit in startB mirrors it, entering at 11 and
    // arriving at 6.
    setupTransitionNode(rt, *b.hero, 6, 4, 5, kFixtureHauntB, 11);
    haunt(rt, b, kFixtureHauntEntrance, true);
    finishFixtureAdventure(rt, b);
}

void startB(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    setupTransitionNode(rt, *b.hero, 11, 13, 12, kFixtureHaunt, 6);
    haunt(rt, b, kFixtureHauntBEntrance, false);
    finishFixtureAdventure(rt, b);
}

}  // namespace

void registerFixtureHaunt(GameRegistry& registry) {
    registry.addScene(kFixtureHaunt, startA);
    registry.addScene(kFixtureHauntB, startB);
}

}  // namespace lyrecast
