#include "scenes/fixtureexit/FixtureExit.h"

#include <memory>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/adventure/AdventureSetup.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"
#include "game/story/StoryPackages.h"

namespace lyrecast {

// The hero, the camera, the sword and the started quest manager.
FixtureAdventure buildFixtureAdventure(Runtime& rt, const std::function<void(QuestManager&)>& beforeStart) {
    FixtureAdventure b;
    b.hero = rt.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, TravellerRezuzeOptions{});
    b.camera = setupTravelCamera(rt, rt.scene().getAs<zorv::Camera>("MainCamera"), b.hero.get());
    b.camera->startUserMode();
    // The bag, right after the hero and her camera, as in every adventure scene.
    b.inventory = setupInventory(rt, *b.hero, b.camera.get());
    // Her song-mode side and her body effects, once the camera is hers.
    TravellerRezuze_Lyrecast::of(rt, *b.hero, b.camera.get());
    TravellerRezuze_Effects::of(rt, *b.hero);
    b.sword = setupAdventureSword(rt, *b.hero, b.camera.get());
    b.manager = rt.loadObject<QuestManager>(kQuestManagerPackage, b.hero, b.camera);
    TravellerRezuze* hero = b.hero.get();
    AdventureSword* sword = b.sword.get();
    PauseHero pause;
    pause.userControl = zorv::Fn<bool()>([hero] { return hero->userControl; });
    pause.stopUserInteraction = zorv::Fn<void()>([hero] { hero->stopUserInteraction(); });
    pause.startUserInteraction = zorv::Fn<void()>([hero] { hero->startUserInteraction(); });
    pause.hasSword = zorv::Fn<bool()>([] { return true; });
    pause.swordDrawn = zorv::Fn<bool()>([sword] { return sword->drawn; });
    pause.lockSword = zorv::Fn<void(bool)>([sword](bool locked) {
        sword->canClose = !locked;
        sword->buttonsDisabled = locked;
    });
    b.manager->pauseHero = pause;
    lendCameraTo(*b.manager, b.camera);
    b.manager->set("AdvSword", b.sword);
    b.manager->setInventory(b.inventory);
    if (beforeStart) beforeStart(*b.manager);
    b.manager->start();
    return b;
}

void finishFixtureAdventure(Runtime& rt, FixtureAdventure& b) {
    AdventureSetupArgs args;
    args.ambiance = b.manager->ambiance();
    args.hero = b.hero.get();
    adventureSetup(rt, args);
    transitionScene(rt);
}

void hookFixtureBattle(Runtime& rt, QuestManager& manager, const std::string& combatScene,
                       const zorv::Fn<void()>& beforeFade) {
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    BattleNode* battle = manager.get<BattleNode>("Battle");
    Runtime* r = &rt;
    hookFunction(sword, &AdventureSword::callback,
                 zorv::Fn<void(bool)>([r, hero, battle, combatScene, beforeFade](bool opened) {
                     if (!opened || hero->currentNode != battle->node()) return;
                     r->log().write("scene", "battle begins");
                     safeCall(beforeFade);
                     fadeToScene(*r, combatScene, "White");
                 }));
}

namespace {

void startA(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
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
