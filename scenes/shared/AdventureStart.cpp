#include "scenes/shared/AdventureStart.h"

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "game/adventure/AdventureSetup.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"

namespace lyrecast {

namespace {

// What the pause menu needs of the hero and her sword.
PauseHero pauseViewOf(TravellerRezuze* hero, AdventureSword* sword) {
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
    return pause;
}

}  // namespace

AdventureScene beginAdventure(Runtime& rt, const AdventureStartOptions& options) {
    AdventureScene s;
    TravellerRezuzeOptions heroOptions;
    if (options.tint) heroOptions.colour = *options.tint;
    s.hero = rt.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, heroOptions);
    s.camera = setupTravelCamera(rt, rt.scene().getAs<zorv::Camera>("MainCamera"), s.hero.get(), options.zoomLevel);
    s.camera->sceneZoomable = options.sceneZoomable;
    s.camera->startUserMode();
    // The bag right after the hero and her camera; her song-mode side and her
    // body effects once the camera is hers.
    if (options.inventory) s.inventory = setupInventory(rt, *s.hero, s.camera.get());
    TravellerRezuze_Lyrecast::of(rt, *s.hero, s.camera.get());
    TravellerRezuze_Effects::of(rt, *s.hero);
    if (!options.questManager) {
        safeCall(options.beforeQuests, s);
        safeCall(options.adjustments, s);
        return s;
    }
    s.sword = setupAdventureSword(rt, *s.hero, s.camera.get());

    s.manager = rt.loadObject<QuestManager>(kQuestManagerPackage, s.hero, s.camera);
    s.manager->pauseHero = pauseViewOf(s.hero.get(), s.sword.get());
    lendCameraTo(*s.manager, s.camera);
    if (s.inventory) s.manager->setInventory(s.inventory);
    s.manager->set("AdvSword", s.sword);
    safeCall(options.beforeQuests, s);
    s.manager->start();
    safeCall(options.adjustments, s);
    return s;
}

void endAdventure(Runtime& rt, AdventureScene& s, const AdventureStartOptions& options) {
    AdventureSetupArgs args;
    if (s.manager) {
        args.ambiance = s.manager->ambiance();
        args.hero = s.hero.get();
    } else {
        args.ambiance = options.ambiance;
    }
    s.setup = adventureSetup(rt, args);
    safeCall(options.afterSetup, s);
    transitionScene(rt);
}

AdventureScene startAdventure(Runtime& rt, const AdventureStartOptions& options) {
    AdventureScene s = beginAdventure(rt, options);
    safeCall(options.afterQuests, s);
    endAdventure(rt, s, options);
    return s;
}

}  // namespace lyrecast
