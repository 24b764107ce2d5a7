/*
 * Opens the bear duel behind a white screen and hands it over to the combat arena. The scene's
 * start loads packages and prepares camera and touch shadow, then passes battleIntro to the scene
 * transition as its follow-up. That routine begins the fade and the battle together, so the duel
 * does not wait for the white to clear.
 */
#include "scenes/bearbattle/BearBattle.h"

#include <memory>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/adventure/AdventureSetup.h"
#include "game/adventure/TouchShadow.h"
#include "game/combat/bear/BearBattle.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void battleStart(Runtime& rt) {
    rt.scene().get("Boor").setAnimationLoop(true);
    zorv::Camera& camera = rt.scene().getAs<zorv::Camera>("MainCamera");
    camera.start();
    camera.stopUserControl();
    camera.stopRubberband();
    rt.engine().persistence().commonVolatile().set("resetMusic", false);
    auto arena = bear::Arena::make(rt);
    arena->start();
    // The stage is set last, on an arena that has already started.
    arena->setState(bear::BattleStage1(*arena));
}

void battleIntro(Runtime& rt) {
    Fades_quickFromWhite(rt, rt.scene().cutscenes().createThread("main"));
    battleStart(rt);
}

void start(Runtime& rt) {
    rt.loadPackage("Combat");
    rt.loadPackage(kFadesPackage);
    rt.loadPackage("ParticleEmitters");
    setClearColour(rt.engine(), {131, 150, 133, 255});
    rt.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    auto shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    setFingerShadow(rt, shadow.get());
    // White must be opaque before the transition, since the quick fade in battleIntro starts from
    // it.
    rt.scene().get("Fade_White").setAlpha(1);
    Runtime* r = &rt;
    transitionScene(rt, zorv::Fn<void()>([r] { battleIntro(*r); }));
}

}  // namespace

void registerBearBattle(GameRegistry& registry) { registry.addScene(bear::kScene, start); }

}  // namespace lyrecast
