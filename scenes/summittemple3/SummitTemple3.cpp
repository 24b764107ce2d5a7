/*
 * Runs the landing hall, where the hero falls in from the well above. The scene start leans on the
 * shared well-hall steps before the quests and after the set-up, and adds the sign, exits and
 * emitters between them. startFallingRezuze then stages the drop: the hero waits at the landing
 * node while her entity falls to it alone, and the arrival hook restores what the fall changed and
 * plays the landing action. A Fall object, kept by the runtime, carries the state these callbacks
 * share.
 */
#include "scenes/summittemple3/SummitTemple3.h"

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/WellHalls.h"

namespace lyrecast {

namespace {

using wellhalls::kLandingHall;

constexpr int kSignNode = 23;
constexpr int kFallTop = 37, kLandingNode = 1;
constexpr int kHeroLock = 2;
constexpr double kFallSpeed = 48;
constexpr double kRefillTimes[] = {0, 2, 4, 6};


struct EmitterPlace {
    const char* name;
    zorv::Vector3 origin, ray;
};
const EmitterPlace kEmitters[] = {
    {"EvilBits", {90, -809, 12}, {890, 0, 0}},
    {"bubbles", {220, -279, 12}, {190, 0, 0}},
    {"bubbles", {90, -709, 12}, {890, 300, 0}},
    {"WellWater", {-100, -879, -12}, {1290, 0, 0}},
};

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        wellHallBeforeQuests(rt, s);
        auto signs = std::make_shared<SignList>();
        signs->signs.push_back(wellSign(rt, s, "torch1Sign", {kSignNode}));
        s.manager->set("Signs", signs);
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, summitTemple3Exits());
        for (const EmitterPlace& e : kEmitters) sceneEmitters(rt).setup(e.name, {e.origin, e.ray});
    };
    o.afterSetup = [&rt](AdventureScene& s) {
        wellHallAfterSetup(rt, s);
        rt.engine().persistence().setAutoSave(false);
    };
    startAdventure(rt, o);
}

// The fall of one visit: the gauge's refills and the landing.
struct Fall {
    // Holds the callbacks handed to the timer, so they live as long as the visit's Fall.
    std::vector<zorv::Fn<void()>> refills;
    // The speed she had before the fall, put back on landing.
    double travelSpeed = 0;
    bool landed = false;
};

void startFallingRezuze(Runtime& rt, QuestManager& manager) {
    goUnderwater(rt, manager);
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto fall = std::make_shared<Fall>();
    rt.keep(fall);
    Fall* f = fall.get();

    // Oxygen first: the gauge's setting never reaches the saved hearts.
    RezuzeHealth* oxygen = &breathe(*hero);
    // The gauge starts at 1 and four refills at 0, 2, 4 and 6 seconds each give a point, so with
    // no loss and no cap it would climb to 5.
    oxygen->setHealth(1);
    for (double at : kRefillTimes) {
        f->refills.push_back(zorv::Fn<void()>([oxygen] { oxygen->heal(1); }));
        rt.timer().setTimeout(f->refills.back(), at);
    }

    zorv::Scene& scene = rt.scene();
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("fallingRezuze", hero->getName());
    // The hero goes to the landing node first and is stopped there; only her entity is then moved
    // up to node 37, to come down and meet her.
    hero->snapToNode(kLandingNode);
    hero->stop();

    zorv::Walker* body = &hero->getEntity();
    // Read before kFallSpeed replaces it.
    f->travelSpeed = body->getTravelSpeed();
    body->setAnimation("Rezuze", "mf_state_fallingE");
    body->setAnimationLoop(true);
    // The lock is off for the length of the fall only; the landing adds it again.
    body->removeLock(kHeroLock);
    body->snapToNode(kFallTop);
    body->setSlowToStop(false);
    body->setTravelSpeed(kFallSpeed);
    body->moveToNode(kLandingNode);
    camera->startCinemaMode(body, true, false);
    startAirBubbles(rt, *hero);

    zorv::AudioDriver* audio = &rt.engine().audio();
    hookFunction(body, &zorv::Walker::onArrivedAt,
                 zorv::Fn<void(int, int)>([f, body, hero, thread, audio](int node, int) {
                     // Other nodes are ignored, and landed makes the rest run once, since the hook
                     // stays in place and she may come back to node 1 later.
                     if (f->landed || node != kLandingNode) return;
                     f->landed = true;
                     body->addLock(kHeroLock);
                     body->setTravelSpeed(f->travelSpeed);
                     body->setSlowToStop(true);
                     body->setAnimationLoop(false);
                     audio->playEvent("QOV/theWell/DarkBounce");
                     // Set before the action begins, so its end cannot be missed; clearing itself
                     // keeps later actions on this thread from running it again.
                     thread->onDead = zorv::Fn<void()>([thread, hero, body] {
                         thread->onDead.clear();
                         hero->start();
                         body->forceStop();
                         hero->setStandingFrame("NE");
                     });
                     thread->setCurrent("rezuzeFallLand");
                 }));
}

}  // namespace

void registerSummitTemple3(GameRegistry& registry) {
    registry.addScene(kLandingHall, start);
    registerWellHallStarters(registry, kLandingHall);
    registry.addStarter<void>(kLandingHall, "startFallingRezuze", startFallingRezuze);
}

const ExitTable& summitTemple3Exits() {
    static const ExitTable table = {
        {22, 20, 21, wellhalls::kStagHall, 3},
        {27, 25, 26, wellhalls::kStagHall, 24},
    };
    return table;
}

}  // namespace lyrecast
