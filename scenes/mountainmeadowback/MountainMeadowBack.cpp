/*
 * Builds the moon grotto and, through a separate starter, makes the moon move on while the hero
 * sits there. The start passes its scene-specific work to startAdventure as hooks, and one of them
 * stores the seat in the quest manager. The starter fetches that seat and attaches handlers to the
 * seat, the moon and the hero. These handlers share one MoonMagic object, which records whether
 * she is sitting and whether the moon has changed during the visit.
 */
#include "scenes/mountainmeadowback/MountainMeadowBack.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

namespace {

constexpr int kSeatNode = 14;
constexpr int kTellNode = 1;
constexpr double kMoonStep = 5;
constexpr double kShake = 2;
constexpr double kShakeTime = 0.15;

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.tint = zorv::Colour{100, 100, 100, 255};
    o.beforeQuests = [&rt](AdventureScene& s) {
        sceneEmitters(rt).setup("GlowWyrms", {zorv::Vector3{434, -316, 21}, zorv::Vector3{220, 0, 0}});
        auto seat = rt.setupObject<SitNode>(SitNode::kPackage, s.hero.get(), std::string("E"), kSeatNode,
                                            SitNode::kDefaultHealInterval, false);
        // startMoonMagic looks the seat up under this same string, so the two names must match and
        // the seat must be stored before that starter runs.
        s.manager->set("SitNode", seat);
    };
    o.adjustments = [&rt](AdventureScene&) {
        zorv::AudioDriver& audio = rt.engine().audio();
        if (audio.isCueActive("Dark Flute")) audio.setMusicVolume(0.2);
    };
    o.afterQuests = [&rt](AdventureScene& s) { setupExits(rt, *s.hero, mountainMeadowBackExits()); };
    o.afterSetup = [&rt](AdventureScene&) { makeSplash(rt); };
    startAdventure(rt, o);
}

// The moon magic's state for the visit.
struct MoonMagic {
    bool sitting = false;
    bool changed = false;
    zorv::Fn<void()> step;
};

void startMoonMagic(Runtime& rt, QuestManager& manager) {
    SitNode* seat = manager.get<SitNode>("SitNode");
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("moonMagicCamera");
    auto magic = std::make_shared<MoonMagic>();
    // The handlers below capture only the raw pointer, so the runtime must keep the object alive
    // for them. Capturing the shared pointer in step instead would make the object own itself and
    // never be freed.
    rt.keep(magic);
    Runtime* r = &rt;
    MoonMagic* m = magic.get();

    m->step = zorv::Fn<void()>([r, m, camera] {
        zorv::Engine& engine = r->engine();
        // Counts on from the engine's own segment, not from a local counter, so a second sitting
        // continues where the moon last stood: 2 becomes 3.
        const int segment = (engine.moonSegment() + 1) % zorv::Moon::kSegments;
        engine.setMoonSegment(segment);
        for (const char* name : {"moon", "moonref"}) r->scene().getAs<zorv::Moon>(name).setPhase(segment);
        getStats(*r)->setUsedMoonGrotto();
        if (camera) camera->doIncreasedShake(kShake, kShakeTime);
        m->changed = true;
    });
    hookFunction(seat, &SitNode::onSat, zorv::Fn<void()>([r, m, camera, thread] {
                     m->sitting = true;
                     r->timer().setTimer(m->step, kMoonStep);
                     zorv::Entity& focus = r->scene().get("cameraFocus");
                     // The focus takes the camera's current position before cinema mode starts to
                     // follow it, so the shot begins from where the view already is.
                     focus.setPosition(r->scene().get("MainCamera").worldPosition());
                     if (camera) camera->startCinemaMode(&focus, false, false);
                     thread->setCurrent("focusOnMoon");
                 }));
    hookFunction(seat, &SitNode::onStand, zorv::Fn<void()>([r, m, camera] {
                     m->sitting = false;
                     // Names the same step that sitting down armed; without this the moon would go
                     // on changing after she has left the seat.
                     r->timer().clearTimer(m->step);
                     addLogBookEntry(r->engine(), "ARCHETYPE", "ARCHETYPE_MOONGROTTO");
                     if (camera) camera->startUserMode();
                 }));
    hookFunction(&scene.get("moon"), &zorv::Entity::onClick, zorv::Fn<void()>([r, m, seat] {
                     // Only asks the seat to stand; the timer, the book entry and the camera are
                     // left to the onStand handler.
                     if (m->sitting && r->engine().input().tapCount() == 2) seat->stand();
                 }));
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, m](int node, int) {
                     // Arriving before the first step adds nothing, because only step sets the
                     // changed flag.
                     if (node != kTellNode || !m->changed) return;
                     addLogBookEntry(r->engine(), "GIRL", "GIRL_MOONGROTTOCOMMENT");
                     addLogBookEntry(r->engine(), "DEDARUVA", "DEDARUVA_MOONGROTTOCOMMENT");
                 }));
}

}  // namespace

void registerMountainMeadowBack(GameRegistry& registry) {
    registry.addScene(kMoonGrottoScene, start);
    registerMusicStarters(registry, kMoonGrottoScene);
    registry.addStarter<void>(kMoonGrottoScene, "startMoonMagic", startMoonMagic);
}

const ExitTable& mountainMeadowBackExits() {
    static const ExitTable table = {
        {0, 2, 1, "upslopewoods3", 62},
    };
    return table;
}

}  // namespace lyrecast
