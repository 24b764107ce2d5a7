/*
 * Builds the shared adventure, restores the hero's place after a capture, then sets the battle
 * marker and hooks the sword. Nothing more happens until the sword's callback runs the hook, which
 * compares the hero's node with the marker's and hands over to RezuzeKiller.
 */
#include "scenes/fixturecapture/FixtureCapture.h"

#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

constexpr const char* kScene = "fixturecapture";
constexpr int kCaptureNode = 4;

void start(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    RezuzeKiller killer(rt);
    killer.start();
    // A capture remembered for another scene, or one without a node, leaves the hero where the
    // shared build put her.
    if (killer.rememberedScene() == std::string(kScene))
        if (const auto node = killer.getRezuzeAdventureNode()) b.hero->snapToNode(*node);

    auto capture = setupBattleNode(rt, *b.hero, kCaptureNode, b.camera.get(), nullptr, true);
    b.manager->set("Battle", capture);
    TravellerRezuze* hero = b.hero.get();
    BattleNode* marker = capture.get();
    Runtime* r = &rt;
    hookFunction(b.sword.get(), &AdventureSword::callback, zorv::Fn<void(bool)>([r, hero, marker](bool opened) {
                     // Only a draw on the marker's node counts: with the hero on node 2 and the
                     // marker on 4, this returns before logging.
                     if (!opened || hero->currentNode != marker->node()) return;
                     r->log().write("scene", "caught");
                     RezuzeKiller(*r).fadeToSkeleton(hero->currentNode);
                 }));
    finishFixtureAdventure(rt, b);
}

}  // namespace

void registerFixtureCapture(GameRegistry& registry) { registry.addScene(kScene, start); }

}  // namespace lyrecast
