/*
 * Sets up the antechamber and the special ways a visit can begin in it. The start places signs,
 * exits and emitters around the quests. Of the starters written here, one calls the chasing
 * ghoul's starter and puts the ghoul in ambush, one lays the hero down unconscious, and the warp
 * stages her arrival with a ghoul that must already be registered. Waking up and warping in both
 * lead to beginAscent. Two of them return their callback object to the quest, which can attach to
 * the moments it waits for.
 */
#include "scenes/summittemple5/SummitTemple5.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ArchetypeGhost.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr int kWarpSpot = 30, kAmbushNode = 21, kMegatombDoor = 33;
constexpr double kWarpZoom = 50;

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.tint = zorv::Colour(150, 150, 150, 255);
    o.zoomLevel = 2;
    o.beforeQuests = [&rt](AdventureScene& s) {
        for (const auto& [dialog, talker, node] :
             {std::tuple{"SIGN_ANTECHAMBERLEFT", "doorSign", 3}, std::tuple{"SIGN_ANTECHAMBERRIGHT", "doorSign2", 18}}) {
            DialogStarterSetup sign;
            sign.dialogId = dialog;
            sign.talker = talker;
            sign.camera = s.camera.get();
            sign.hero = s.hero.get();
            sign.talkNodes = {node};
            rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        }
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        TravellerRezuze& hero = *s.hero;
        // The named row is set up singly here, ahead of the emitters; the other rows follow in
        // setupExits.
        setupExit(rt, hero, exitRow(summitTemple5Exits(), "ridge"));
        ParticleEmitters& emitters = sceneEmitters(rt);
        emitters.setup("EvilBits", {zorv::Vector3{90, -269, 12}, zorv::Vector3{760, 0, 0}});
        emitters.setup("EvilBits", {zorv::Vector3{360, -189, 24}, zorv::Vector3{230, 0, 0}});
        setupExits(rt, hero, summitTemple5Exits());
    };
    startAdventure(rt, o);
}

// The parameter goes in before the cue begins, so "ascent" starts with "songState" 0.
void beginAscent(zorv::AudioDriver& audio) {
    audio.setMusicVolume(1);
    audio.setMusicParam("songState", 0);
    audio.beginMusicCue("ascent");
}

CB startGhoulFromMegatome(Runtime& rt, QuestManager& manager, bool useCallback) {
    // The last argument, false, leaves the ghoul without a state, which makes room for the
    // AmbushState set next.
    CB callbacks = rt.callStarter<CB>("startChasingGhoul", manager, static_cast<bool>(useCallback), false);
    // The ghoul can be looked up only now that the starter above has registered it. It waits for
    // the hero to reach node 21 and comes out at node 33.
    manager.get<TravellerGhoul>(chasing::kGhoul)->setStateWithName("AmbushState",
                                                                   {zorv::Value(kAmbushNode), zorv::Value(kMegatombDoor)});
    return callbacks;
}

CB startUnconsciousRezuze(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // The runtime keeps the callbacks, so the plain pointer taken below stays valid even if the
    // quest lets go of its copy.
    CB callbacks = rt.keep(makeStarterCallbacks(kAntechamberScene, "startUnconsciousRezuze"));
    rt.loadPackage(UnconsciousController::kPackage);
    std::shared_ptr<Unconscious_Idle> idle = UnconsciousController::install(rt, *hero);
    hero->snapToNode(kWarpSpot, false);
    camera->setPosition(hero->getPosition());
    TransitionNode_DisableAutoEntrance(rt);
    zorv::AudioDriver* audio = &rt.engine().audio();
    StarterCallbacks* c = callbacks.get();
    hookFunction(idle.get(), &Unconscious_Idle::onGotUp, zorv::Fn<void()>([audio, c] {
                     beginAscent(*audio);
                     // The slot is looked up when she is up, so a quest may attach to it any time
                     // before; with no listener nothing is raised.
                     if (c->slot("onGotUp")) c->raise("onGotUp");
                 }));
    return callbacks;
}

void startWarpInSequence(Runtime& rt, QuestManager& manager) {
    // The ghoul first: until its starter has run this raises the retryable error.
    auto* ghoul = manager.get<TravellerGhoul>(chasing::kGhoul);
    // The lookup above precedes every change, so a retry begins with the scene untouched.
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("WarpIn");
    allowCropBars(rt, *thread);
    allowCameraControl(rt, *thread, manager.cameraCommands);
    ghoul->stop();
    zorv::AudioDriver* audio = &rt.engine().audio();
    audio->loadSounds("QOV/Finale");
    TransitionNode_DisableAutoEntrance(rt);
    scene.get("trifectaGlow").setBaseAlpha(10);
    rt.timer().setTimeout(TimerRoutine([audio] { audio->playEvent("QOV/Finale/TeleportIn-Finale"); }), 0);
    hero->stop();
    hero->snapToNode(kWarpSpot);
    zorv::Entity& body = hero->getEntity();
    body.setAnimation("showMegatomeflashing");
    body.setAnimationLoop(true);
    // The animation already loops while she is hidden, so she appears in the middle of it when
    // "onShowRezuze" fires.
    body.setVisible(false);
    scene.get("TeleportGroup").setBaseAlpha(0.5);
    zorv::Entity& focus = scene.get("cameraFocus");
    focus.setPosition(scene.position("trifectaGlow"));
    camera->startCinemaMode(&focus, false, false);
    scene.getAs<zorv::Camera>("MainCamera").setZoom(kWarpZoom);

    zorv::Entity* shown = &body;
    Runtime* r = &rt;
    thread->point("onShowRezuze") = zorv::Fn<void()>([shown] { shown->setVisible(true); });
    thread->point("glowRipple") = zorv::Fn<void()>([r] {
        sceneEmitters(*r).setup("LyrecastRipple", {r->scene().get("trifectaGlow").worldPosition()});
    });
    // The ghoul, stopped at the top of the starter, is started again here; the delay of 0 brings
    // it to the megatomb door at once.
    thread->point("onGhoulEnter") = zorv::Fn<void()>([ghoul] {
        ghoul->start();
        ghoul->setStateWithName("OffsceneState", {zorv::Value(0), zorv::Value(kMegatombDoor)});
    });
    // Chains the two actions by name. The handler clears itself at the end of the second, so
    // actions played later on this thread do not start her again.
    thread->onActionEnd = zorv::Fn<void(const std::string&)>([thread, hero, audio](const std::string& action) {
        if (action == "warpIn") {
            beginAscent(*audio);
            hero->stopUserInteraction();
            thread->setCurrent("warpInWithGhoul");
        } else if (action == "warpInWithGhoul") {
            thread->onActionEnd.clear();
            hero->start();
        }
    });
    thread->setCurrent("warpIn");
}

}  // namespace

void registerSummitTemple5(GameRegistry& registry) {
    registry.addScene(kAntechamberScene, start);
    registerChasingGhoul(registry, kAntechamberScene);
    registerArchetypeGhost(registry, kAntechamberScene);
    registry.addStarter<CB, bool>(kAntechamberScene, "startGhoulFromMegatome", startGhoulFromMegatome);
    registry.addStarter<CB>(kAntechamberScene, "startUnconsciousRezuze", startUnconsciousRezuze);
    registry.addStarter<void>(kAntechamberScene, "startWarpInSequence", startWarpInSequence);
}

// The two side doors point at each other: leaving by 38 arrives at node 40, and leaving by 36
// arrives at node 39, both in this same scene.
const ExitTable& summitTemple5Exits() {
    static const ExitTable table = {
        {0, 2, 1, "lowridgeline", 48, "ridge"},
        {33, 31, 34, "megatomb", 0},
        {39, 37, 38, kAntechamberScene, 40},
        {40, 18, 36, kAntechamberScene, 39},
    };
    return table;
}

}  // namespace lyrecast
