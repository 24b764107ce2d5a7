/*
 * Chains the scene through thread endings: the end of the entering walk calls afterEntering, and
 * the end of the upward walk fades to the next scene. In between, one button plays and pauses the
 * upward walk while a helper thread switches its animation in step. The scene runs without a quest
 * manager and has an empty exit table, so that fade is the way out.
 */
#include "scenes/pathdepth/PathDepth.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

const ExitTable& pathDepthExits() {
    static const ExitTable table;
    return table;
}

namespace {

constexpr double kSongState = 11, kLaterSongState = 12;
constexpr double kLaterSongDelay = 8;
constexpr const char* kButton = "UpButton";
constexpr const char* kHomecoming = "homecoming";

// Once she has come in: the words, the walk up waiting for the button, and the
// button holding it on.
void afterEntering(Runtime& rt) {
    zorv::CutsceneManager& cuts = rt.scene().cutscenes();
    cuts.createThread("words").setCurrent("ShowWords");
    zorv::CutsceneThread* walk = &cuts.createThread("moveUp");
    walk->setCurrent("userWalkUp");
    // Must follow setCurrent, which sets the walk going; the thread then waits for the first
    // press.
    walk->stop();
    zorv::CutsceneThread* anim = &cuts.createThread("animHelper");
    anim->setCurrent("animWalkUpOff");
    // The end can only come while the walk plays, so letting go of the button just before it holds
    // the fade back too.
    walk->onDead = zorv::Fn<void()>([&rt] { fadeToScene(rt, kHomecoming, "Black"); });
    // Hooked here and not in start, so a press during the entering walk moves nothing.
    zorv::Entity& button = rt.scene().get(kButton);
    hookFunction(&button, &zorv::Entity::onClick, zorv::Fn<void()>([walk, anim] {
                     walk->play();
                     anim->setCurrent("animWalkUpOn");
                 }));
    hookFunction(&button, &zorv::Entity::onClickUp, zorv::Fn<void()>([walk, anim] {
                     walk->stop();
                     anim->setCurrent("animWalkUpOff");
                 }));
}

void start(Runtime& rt) {
    loadAudioFile(rt, kSongState);
    requireEntities(rt, {kButton});
    zorv::Scene& scene = rt.scene();
    scene.getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    Fades_quickFromBlack(rt, scene.cutscenes().createThread("pathdepth_Fade"));
    zorv::CutsceneThread& moveIn = scene.cutscenes().createThread("moveIn");
    moveIn.setCurrent("userEnters");
    moveIn.onDead = zorv::Fn<void()>([&rt] { afterEntering(rt); });
    AdventureStartOptions o;
    o.questManager = false;
    o.beforeQuests = [&rt](AdventureScene& s) {
        s.hero->stopIdle();
        s.camera->stop();
        // The 8 seconds count from this set-up callback, not from the end of the entering walk.
        rt.timer().setTimeout(
            zorv::Fn<void()>([&rt] { rt.engine().audio().setMusicParam("songState", kLaterSongState); }),
            kLaterSongDelay);
    };
    startWithExits(rt, pathDepthExits(), o);
}

}  // namespace

void registerPathDepth(GameRegistry& registry) { registry.addScene(kPathDepthScene, start); }

}  // namespace lyrecast
