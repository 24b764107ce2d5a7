/*
 * Builds explorable scenes in two halves, with a scene's own exits and markers set up between
 * buildFixtureAdventure and finishFixtureAdventure. Where there is a battle, the marker must be in
 * the quest manager under "Battle" before "startBattle" is called, since the starter looks it up
 * there. The starter then hooks the sword's callback, and opening the sword on the marker's node
 * fades to the combat scene.
 */
#include "scenes/fixtureexit/FixtureExit.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/StoryPackages.h"
#include "scenes/shared/AdventureStart.h"

namespace lyrecast {

// The shared adventure start, its step 9 left to the fixture.
FixtureAdventure buildFixtureAdventure(Runtime& rt, const std::function<void(QuestManager&)>& beforeStart) {
    AdventureStartOptions options;
    // Without a beforeStart the option stays unset. Otherwise the callable is copied into the
    // hook, so the caller's own need not outlive this call, and it is handed only the scene's
    // manager.
    if (beforeStart) options.beforeQuests = [beforeStart](AdventureScene& s) { beforeStart(*s.manager); };
    return beginAdventure(rt, options);
}

void finishFixtureAdventure(Runtime& rt, FixtureAdventure& b) { endAdventure(rt, b); }

// Looks up the hero, sword and marker once and captures them as raw pointers, so all three must
// live as long as the sword's callback can fire. The scene name and beforeFade are copied, so the
// caller may pass temporaries.
void hookFixtureBattle(Runtime& rt, QuestManager& manager, const std::string& combatScene,
                       const zorv::Fn<void()>& beforeFade) {
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    BattleNode* battle = manager.get<BattleNode>("Battle");
    Runtime* r = &rt;
    hookFunction(sword, &AdventureSword::callback,
                 zorv::Fn<void(bool)>([r, hero, battle, combatScene, beforeFade](bool opened) {
                     // The callback's argument must be true and the hero must be on the marker's
                     // node. With the marker on 17, opening the sword on node 13 ends here without
                     // a log line or a fade.
                     if (!opened || hero->currentNode != battle->node()) return;
                     r->log().write("scene", "battle begins");
                     // Runs before the fade is asked for, so that what it stores is in place when
                     // the next scene starts. The default is an empty function, hence safeCall.
                     safeCall(beforeFade);
                     fadeToScene(*r, combatScene, "White");
                 }));
}

namespace {

void startA(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    // The node numbers go enter, walk, exit: here enter 1, walk 3, exit 2, arriving at node 11 of
    // the other scene.
    setupTransitionNode(rt, *b.hero, 1, 3, 2, "fixtureexitb", 11);
    setupTransitionNode(rt, *b.hero, 6, 4, 5, "fixtureexitb", 11);
    finishFixtureAdventure(rt, b);
}

void startB(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    setupTransitionNode(rt, *b.hero, 11, 13, 12, "fixtureexita", 6);
    auto battle = setupBattleNode(rt, *b.hero, 17, b.camera.get(), nullptr, true);
    b.manager->set("Battle", battle);
    rt.callStarter("startBattle", *b.manager);
    finishFixtureAdventure(rt, b);
}

// The battle starter: drawing the sword on the marker leads into the fight.
void startBattle(Runtime& rt, QuestManager& manager) {
    Runtime* r = &rt;
    hookFixtureBattle(rt, manager, "fixtureexita", zorv::Fn<void()>([r] {
                          // Node 6 is the enter node of fixtureexita's east exit, the same one the
                          // west exit of fixtureexitb leads to.
                          r->engine().persistence().common().set(kEnterNodeKey, 6);
                      }));
}

}  // namespace

void registerBattleFixture(GameRegistry& registry, const std::string& scene, const std::string& combatScene) {
    constexpr int kBattleNode = 4;
    registry.addScene(scene, [](Runtime& rt) {
        FixtureAdventure b = buildFixtureAdventure(rt);
        auto battle = setupBattleNode(rt, *b.hero, kBattleNode, b.camera.get(), nullptr, true);
        b.manager->set("Battle", battle);
        rt.callStarter("startBattle", *b.manager);
        finishFixtureAdventure(rt, b);
    });
    // Passes no beforeFade, so this starter stores no enter node before the fade. The scene name
    // is copied because the starter runs after registration has returned.
    registry.addStarter<void>(scene, "startBattle", [combatScene](Runtime& rt, QuestManager& manager) {
        hookFixtureBattle(rt, manager, combatScene);
    });
}

void registerFixtureExit(GameRegistry& registry) {
    // The bag the shared build makes (registering packages twice is harmless).
    registerStoryPackages(registry);
    registry.addScene("fixtureexita", startA);
    registry.addScene("fixtureexitb", startB);
    registry.addStarter<void>("fixtureexitb", "startBattle", startBattle);
}

}  // namespace lyrecast
