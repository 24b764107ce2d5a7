/*
 * Plays the trigon's victory as callbacks on one shared object. playTrigonVictory dresses the
 * scene and hooks the sword and the trigon's thread; the first sheathing then builds the song
 * clock, whose timed steps drive the cutscene threads, the hero and the camera. The absorb waits
 * for two events, the clock's step and the end of the flight, and whichever comes second runs it.
 * TrigonVictoryState is shared by all these callbacks, and its stage, absorbed and flashes keep a
 * repeated callback from running its step twice.
 */
#include "scenes/shared/TrigonVictory.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/adventure/CollectTriangleScreen.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/Concert.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/TriangleHeartBeat.h"
#include "game/story/LogbookDatabase.h"
#include "game/story/Storyteller.h"
#include "scenes/shared/SongClock.h"

namespace lyrecast {

// Null entries are skipped, so a starter may leave a slot of the list empty.
void SceneExits::block(bool closed) {
    for (const auto& exit : exits)
        if (exit) exit->block(closed);
}

// Kept alive by the runtime (rt.keep in playTrigonVictory), because the hooks hold a plain pointer
// to it. The clock and timer routines are bound through lifeline_ instead, so they are tied to
// this object's own life.
struct TrigonVictory {
    Runtime* rt = nullptr;
    QuestManager* manager = nullptr;
    TrigonVictoryValues v;
    TrigonVictoryState state;
    std::shared_ptr<CropBars> crop;
    std::shared_ptr<TriangleHeartBeat> heartBeat;
    std::shared_ptr<SongClock> clock;
    std::shared_ptr<CollectTriangleScreen> screen;
    zorv::CutsceneThread* thread = nullptr;
    zorv::CutsceneThread* camera = nullptr;
    zorv::CutsceneThread* heroThread = nullptr;
    zorv::Fn<void(bool)> sword;
    zorv::Fn<void(const std::string&)> flightEnd, holdUpEnd;
    // True from the clock's absorb step until absorb() runs; it tells flightEnd that the clock has
    // already passed and the absorb is waiting for it.
    bool absorbDue = false;

    TravellerRezuze& hero() const { return *manager->getRezuze(); }
    zorv::Scene& scene() const { return rt->scene(); }

    void sheathed();
    void absorb();
    void afterAbsorb();
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The header only declares TrigonVictory, so outside code reads the state through this reference,
// which is valid as long as the victory is.
const TrigonVictoryState& victoryState(const TrigonVictory& v) { return v.state; }

// Entered at stage 0 only, from the sword hook. Setting stage to 1 below is what shuts that hook,
// so a second sheathing cannot build a second clock.
void TrigonVictory::sheathed() {
    state.startTime = rt->currentTime();
    zorv::AudioDriver& audio = rt->engine().audio();
    if (v.stopMusicFirst) audio.stopMusic();
    audio.setMusicVolume(1);
    audio.setParameter("songState", 0);
    audio.beginMusicCue(victory::kCue);
    TravellerRezuze& h = hero();
    h.stopUserInteraction();
    zorv::Entity& focus = scene().get(v.focus);
    focus.setFollow(v.trigon);
    if (TravelCamera* cam = manager->getCamera()) {
        cam->startCinemaMode(&focus);
        cam->stopUserZoom();
    }
    state.stage = 1;
    crop->setLevel(1);

    clock = std::make_shared<SongClock>(*rt, state.startTime);
    clock->at(victory::kWalkBefore, lifeline_.bind([this] {
                  state.stage = 2;
                  hero().moveToNode(v.beforeNode);
              }));
    clock->at(victory::kFly, lifeline_.bind([this] {
                  thread->setCurrent("collectTriangle");
                  camera->setCurrent("collectCamera");
                  heartBeat->liftOff();
                  // This delay runs on the timer from the moment the fly step fires, not on the
                  // song clock: 4 + 2.5 puts the walk at about T 6.5.
                  rt->timer().setTimeout(lifeline_.bind([this] { hero().moveToNode(v.underNode); }),
                                         victory::kWalkUnderDelay);
              }));
    clock->at(victory::kHoldUp, lifeline_.bind([this] {
                  heroThread->setCurrent("holdUpMegatome");
                  heroThread->onActionEnd = holdUpEnd;
              }));
    // absorbDue is set before flightDone is tested, so the absorb is not lost in either order. A
    // flight ended at T 15 is absorbed here at 16.5; one ending at T 18 finds absorbDue set and is
    // absorbed from flightEnd at 18.
    clock->at(victory::kAbsorb, lifeline_.bind([this] {
                  state.stage = 3;
                  absorbDue = true;
                  if (state.flightDone) absorb();
              }));
    clock->at(victory::kSwordFlash, lifeline_.bind([this] {
                  zorv::Entity& body = hero().getEntity();
                  body.setAnimation("swordupposeholdflashing");
                  body.setAnimationLoop(true);
                  camera->setCurrent("collectZoomInSword");
              }));
    clock->at(victory::kScreen, lifeline_.bind([this] {
                  crop->setLevel(0);
                  screen = rt->setupObject<CollectTriangleScreen>(CollectTriangleScreen::kPackage, v.dialog,
                                                                  v.screenColour,
                                                                  storytellerMaker(*rt, manager->getCamera()));
                  // The callback copies the runtime pointer and the scene's name instead of
                  // capturing this, so leaving the scene reads nothing from the victory.
                  Runtime* r = rt;
                  const std::string next = v.nextScene;
                  screen->onDone = zorv::Fn<void()>([r, next] { fadeToScene(*r, next, "Black"); });
              }));
}

void TrigonVictory::absorb() {
    // Both the clock step and flightEnd can call this; the flag is raised before anything else, so
    // the records, the ripple and the timers below are made once.
    if (state.absorbed) return;
    state.absorbed = true;
    absorbDue = false;
    thread->setCurrent("absorbTriangle");
    heartBeat->shrink();
    ParticleEmitters& emitters = sceneEmitters(*rt);
    // The position is read at the moment of the absorb, so the ripple starts where the flight has
    // left the trigon.
    emitters.setup("LyrecastRipple", {scene().get(v.trigon).worldPosition(), 1.0, 1.0, v.colour});
    recordVictory(*rt, *manager, v);
    if (!v.entry.empty()) addLogBookEntry(rt->engine(), v.book, v.entry);
    rt->timer().setTimeout(lifeline_.bind([this] {
                               hero().getEntity().setAnimation("swordupposehold");
                               thread->setCurrent("collectIlluminationDown");
                           }),
                           victory::kHoldPoseDelay);
    // The post-collect step waits two seconds after the absorb, late or not.
    rt->timer().setTimeout(lifeline_.bind([this] { afterAbsorb(); }), victory::kPostCollectDelay);
}

void recordVictory(Runtime& rt, QuestManager& manager, const TrigonVictoryValues& v) {
    const auto stats = getStats(rt);
    // Has to come before the test for all triangles: with two already recorded, adding the third
    // here is what lets the same call open the quest.
    if (!stats->isTriangleCompleted(v.scene)) stats->addTriangle(v.scene, v.colourName);
    // The third trigon opens the concert.
    if (stats->allTrianglesComplete() && !manager.hasQuest(kConcertQuest)) manager.addQuest(kConcertQuest);
    // A record already made is not made (nor logged) again.
    const auto progress = ProgressAchievements::of(rt);
    if (!progress->isUnlocked(v.progressId)) progress->unlock(v.progressId);
    rt.engine().platform().unlockAchievement(v.achievement);
}

// Emptying the slot first means later ends on the hero's thread no longer reach holdUpEnd. With
// the absorb at T 16.5 this runs at about 18.5.
void TrigonVictory::afterAbsorb() {
    heroThread->onActionEnd = {};
    thread->setCurrent("postCollectTriangle");
}

// The manager must already hold the hero and a sword under "AdvSword", since both are used without
// a test; the camera and the hero's health may be missing. The caller may drop the returned
// pointer, as the runtime keeps the object.
std::shared_ptr<TrigonVictory> playTrigonVictory(Runtime& rt, QuestManager& manager, TrigonVictoryValues values) {
    auto v = std::make_shared<TrigonVictory>();
    rt.keep(v);
    v->rt = &rt;
    v->manager = &manager;
    // values is empty from here on, so the rest of the set-up reads p->v.
    v->v = std::move(values);
    TrigonVictory* p = v.get();
    zorv::Scene& scene = rt.scene();
    TravellerRezuze& hero = *manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");

    v->crop = loadCropBars(rt);
    v->thread = &scene.cutscenes().createThread(p->v.thread);
    v->camera = &scene.cutscenes().createThread(p->v.cameraThread);
    v->heroThread = &scene.cutscenes().createThread(p->v.thread + "Rezuze", hero.getEntity().name());
    if (hero.health) hero.health->setMaxHealth(p->v.maxHealth);

    hero.snapToNode(p->v.battleNode);
    sword->quickStart();
    for (int node : p->v.openNodes) scene.splineMap().setLockGroup(node, 0);
    zorv::Entity& focus = scene.get(p->v.focus);
    focus.setPosition(scene.position(p->v.cameraPosition));
    if (TravelCamera* cam = manager.getCamera()) cam->startCinemaMode(&focus);
    for (const auto& name : p->v.illuminations) {
        zorv::Entity& light = scene.get(name);
        light.setBaseAlpha(0);
        light.doPulse(1, 1, 1);
    }
    zorv::Entity& trigon = scene.get(p->v.trigon);
    trigon.setAlpha(1);
    trigon.setScale(zorv::Vector3{p->v.trigonScale, p->v.trigonScale, 1});
    trigon.setPosition(scene.position(p->v.pickupPosition));
    // Runs after the trigon's alpha, scale and position are set, so a scene's dressing can
    // override them, and before the heartbeat is attached to the trigon.
    if (p->v.dress) p->v.dress(rt);
    v->heartBeat = rt.setupObject<TriangleHeartBeat>(TriangleHeartBeat::kPackage, &trigon);

    p->flightEnd = zorv::Fn<void(const std::string&)>([p](const std::string& action) {
        // The same thread later plays the absorb, the light and the post-collect actions; the name
        // test keeps their ends from counting as the flight's.
        if (action != "collectTriangle") return;
        p->state.flightDone = true;
        if (p->absorbDue) p->absorb();
    });
    hookFunction(p->thread, &zorv::CutsceneThread::onActionEnd, p->flightEnd);
    // The hold-up's end brings the flash and the rising light once; the step
    // after the absorb clears the slot.
    p->holdUpEnd = zorv::Fn<void(const std::string&)>([p](const std::string& action) {
        // The flash started below ends on this same thread and comes back here under another name,
        // so it does not start itself again.
        if (action != "holdUpMegatome" || p->state.flashes > 0) return;
        ++p->state.flashes;
        p->heroThread->setCurrent("holdUpMegatomeFlash");
        // Added behind what the thread plays, so a flight still running when the hold-up ends
        // keeps its turn and flightEnd still hears of its end.
        p->thread->addCurrent("collectIlluminationUp");
    });
    p->sword = zorv::Fn<void(bool)>([p](bool opened) {
        // Drawing the sword passes true and is ignored; only the first sheathing finds stage 0.
        if (opened || p->state.stage != 0) return;
        p->sheathed();
    });
    hookFunction(sword, &AdventureSword::callback, p->sword);
    return v;
}

}  // namespace lyrecast
