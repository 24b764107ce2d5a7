/*
 * Sets up the zigzag path and the restart at its gate. The start routine hands two steps to the
 * shared adventure start, one run before the quests for sound, crosses and snow, and one after
 * them for the exits. The restart starter runs between the two and leaves its entry node in the
 * saved data, where it is ready before the exits are set up.
 */
#include "scenes/switchback/Switchback.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

namespace {

// Used both in the exit table and as the saved entry node of the restart; the two must agree for
// her to come in by the gate.
constexpr int kGateEnter = 0;
constexpr int kRestartZoom = 2;

void start(Runtime& rt) {
    AdventureStartOptions o;
    // The hero and the camera must already exist in the scene here, as the interests take plain
    // pointers to them.
    o.beforeQuests = [&rt](AdventureScene& s) {
        rt.engine().audio().loadSounds("QOV/ascent");
        for (const auto& [entity, info] : {std::pair{"leftCrossInterest", "INFO_CROSSMOUNTAINLEFT"},
                                           std::pair{"rightCrossInterest", "INFO_CROSSMOUNTAINRIGHT"}})
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(entity), std::string(info),
                                              zorv::Vector3{0, 50, 0}, s.hero.get(), s.camera.get());
        sceneEmitters(rt).setup("SnowFallWorldStorm", {zorv::Vector3{0, 0, -0.5}, zorv::Vector3{1000, -330, 0}});
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, switchbackExits());
    };
    startAdventure(rt, o);
}

void startEnterFromGateRezuze(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    camera->setZoom(kRestartZoom);
    // Follows setZoom, so that the camera takes up the level just set.
    camera->reinitZoom();
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.setMusicVolume(1);
    audio.setMusicParam("songState", 1);
    audio.beginMusicCue("ascent");
    // Health is optional on the hero, so a hero without it simply skips the refill.
    if (hero->health) hero->health->restoreFullHealth();
    rt.engine().persistence().common().set("enterNode", kGateEnter);
}

}  // namespace

void registerSwitchback(GameRegistry& registry) {
    registry.addScene(kSwitchbackScene, start);
    registerChasingGhoul(registry, kSwitchbackScene);
    registry.addStarter<void>(kSwitchbackScene, "startEnterFromGateRezuze", startEnterFromGateRezuze);
}

const ExitTable& switchbackExits() {
    // Static because a reference is returned: the table is built on the first call and outlives
    // every caller.
    static const ExitTable table = {
        {kGateEnter, 2, 1, "summittemple1", 27},
        {31, 29, 30, "summithead", 36},
    };
    return table;
}

}  // namespace lyrecast
