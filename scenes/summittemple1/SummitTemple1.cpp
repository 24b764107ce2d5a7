/*
 * Builds the mountain gate, which is lifted by pressing its gold trigon in lyrecast mode, and the
 * exit behind it. The scene's start makes the interesting objects before the quests run, because
 * startGate fetches one of them from the quest manager. startGate then joins trigon, gate, ripple
 * and exit through hooks: a press lifts, a release during the lift lets the gate fall, and opening
 * it frees the exit's nodes.
 */
#include "scenes/summittemple1/SummitTemple1.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ArchetypeGhost.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

namespace {

constexpr int kGateEnter = 27, kGateWalk = 10, kGateExit = 26;
constexpr int kClosedToHero = 2;
constexpr double kLiftDistance = 90;
const zorv::Colour kTrigonGateRipple{255, 240, 170, 255};

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.zoomLevel = 2;
    o.beforeQuests = [&rt](AdventureScene& s) {
        auto trigon = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("goldMaster"),
                                                        std::string("INFO_MOUNTAINGATETRIGON"),
                                                        zorv::Vector3{0, 64, 0}, s.hero.get(), s.camera.get());
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("gateInterest"),
                                          std::string("INFO_MOUNTAINGATE"), zorv::Vector3{0, 128, 0}, s.hero.get(),
                                          s.camera.get());
        // What is stored is the gold trigon's object, not the gate's own, so startGate later
        // changes the trigon's dialog.
        s.manager->set("GateInterest", trigon);
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, summitTemple1Exits());
    };
    startAdventure(rt, o);
}

// Puts both outer nodes of the gateway into one lock group: 2 while the gate is shut, 0 once it
// has opened. The walk node 10 is left as it is.
void closeGateway(zorv::Scene& scene, int group) {
    for (int node : {kGateExit, kGateEnter}) scene.splineMap().setLockGroup(node, group);
}

void startGate(Runtime& rt, QuestManager& manager, bool locked) {
    auto* interest = manager.get<InterestingObject>("GateInterest");
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    // The gate and the click hook hold the mode as a plain pointer, so the runtime has to keep it;
    // the same goes for the ripple below.
    std::shared_ptr<LyrecastMode> mode = rt.keep(LyrecastMode::of(rt));

    // Found by name, so nodes 27, 10 and 26 and the target come from the exit table and are not
    // written out a second time.
    const ExitRow& way = exitRow(summitTemple1Exits(), "gate");
    auto exit = rt.loadObject<TransitionNode>(kTransitionNodePackage, hero, way.enter, way.walk, way.exit,
                                              std::string(way.target), way.entry, true);
    auto gate = rt.loadObject<SimpleLyrecastGate>(SimpleLyrecastGate::kPackage, &scene.get("gate"), hero, camera,
                                                  exit.get(), mode.get());
    gate->distance = kLiftDistance;
    gate->entranceHelper = "gateEntranceHelper";
    gate->entranceCursor = SimpleLyrecastGate::Cursor{0.5, zorv::Vector3{0, 0, -5}};
    gate->start();
    for (const auto& [trigon, colour] : {std::pair{"goldMaster", zorv::Colour(255, 255, 185, 154)},
                                         std::pair{"pinkMaster", zorv::Colour(255, 225, 185, 154)},
                                         std::pair{"blueMaster", zorv::Colour(195, 235, 255, 154)}})
        scene.get(trigon).setColour(colour);
    interest->setDialog("INFO_MOUNTAINGATETRIGONACTIVE");

    zorv::Entity& gold = scene.get("goldMaster");
    auto ripple = rt.keep(sceneEmitters(rt).make("trigonGateOutlineRipple", {gold.worldPosition(), kTrigonGateRipple}));
    SimpleLyrecastGate* g = gate.get();
    LyrecastMode* m = mode.get();
    Emitter* r = ripple.get();
    // Outside lyrecast mode a press does nothing, neither lift nor ripple.
    hookFunction(&gold, &zorv::Entity::onClick, zorv::Fn<void()>([g, m, r] {
                     if (!m->active()) return;
                     g->lift();
                     r->start();
                 }));
    // Only a gate still in its "lift" state falls on release; in another state it is left alone.
    // The ripple is stopped either way, even when the press never started it.
    hookFunction(&gold, &zorv::Entity::onClickUp, zorv::Fn<void()>([g, r] {
                     if (g->state == "lift") g->fall();
                     r->stop();
                 }));
    closeGateway(scene, kClosedToHero);
    zorv::Scene* s = &scene;
    hookFunction(g, &SimpleLyrecastGate::onOpened, zorv::Fn<void()>([s] { closeGateway(*s, 0); }));
    // Unlocking waits until the click and opening hooks are on. A locked gate gets the same
    // set-up, lacking just this call, and is also stored as "Gate", where other code can reach it.
    if (!locked) gate->unlock();

    zorv::AudioDriver* audio = &rt.engine().audio();
    // Runs on every arrival at node 26, so a second crossing begins the cue and plays the event
    // again. The volume is set to 1 before the cue begins.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([audio](int node, int) {
                     if (node != kGateExit) return;
                     audio->setMusicVolume(1);
                     audio->beginMusicCue("ascent");
                     audio->setMusicParam("songState", 1);
                     audio->playEvent("QOV/ascent/gatecrossed");
                 }));
    manager.set("Gate", gate);
}

}  // namespace

void registerSummitTemple1(GameRegistry& registry) {
    registry.addScene(kTempleGateScene, start);
    registerChasingGhoul(registry, kTempleGateScene);
    registerArchetypeGhost(registry, kTempleGateScene);
    registry.addStarter<void, bool>(kTempleGateScene, "startGate", startGate);
}

const ExitTable& summitTemple1Exits() {
    static const ExitTable table = {
        {0, 2, 1, "lowridgeline", 79},
        {31, 29, 30, "lowridgeline", 55},
        {kGateEnter, kGateWalk, kGateExit, "switchback", 0, "gate"},
    };
    return table;
}

}  // namespace lyrecast
