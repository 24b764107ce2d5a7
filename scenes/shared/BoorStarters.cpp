#include "scenes/shared/BoorStarters.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Ranges.h"
#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

namespace boor {

// Sorted by scene.
const std::vector<Runner>& runners() {
    static const std::vector<Runner> table = {
        {.scene = "brisklywalking", .spookedDelay = 2, .exitNode = 14, .startNode = 0, .range = 256},
        {.scene = "lakeshorebunnystraightaway", .spookedDelay = 3, .exitNode = 41, .startNode = 40, .z = 2},
        {.scene = "mountainlakeshore", .spookedDelay = 3, .exitNode = 41, .startNode = 37,
         .nodeDelays = {{14, 2}, {20, 1}}},
        {.scene = "waterfalls", .spookedDelay = 1, .exitNode = 4, .startNode = 8, .range = 256},
    };
    return table;
}

}  // namespace boor

namespace {

using namespace boor;

void startRunner(Runtime& rt, QuestManager& manager, const Runner& row) {
    TravellerRezuze* hero = manager.getRezuze();
    auto runner = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    TravellerBoor* b = runner.get();
    b->spookedDelay = row.spookedDelay;
    b->exitNode = row.exitNode;
    if (row.range) rt.scene().ranges().setRangeListenerRange(TravellerBoor::kEntity, *row.range);
    if (row.z) {
        zorv::Vector3 p = b->getEntity().getPosition();
        p.z = *row.z;
        b->getEntity().setPosition(p);
    }
    b->setStateWithName("IdleState", {zorv::Value(row.startNode), zorv::Value(kDance)});
    if (!row.nodeDelays.empty()) {
        const Runner* r = &row;
        hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, b](int node, int) {
                         for (const auto& [at, delay] : r->nodeDelays)
                             if (node == at) b->spookedDelay = delay;
                     }));
    }
    manager.set(kBoorRegistered, runner);
}

// The mountainside's boor for one visit.
struct SlopeBoor {
    double delay = kSlopeDelay;
    bool cancel = false;
    bool done = false;
    int danceSound = 0;
    TimerRoutine alarm, depth, splash;
};

void startSlopeBoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    zorv::Entity& walker = scene.get(kSlopeBoor);
    // Fresh at every load: the record is a scene object.
    SlopeBoor* s = rt.sceneObject<SlopeBoor>([] { return std::make_shared<SlopeBoor>(); }).get();
    Runtime* r = &rt;
    zorv::Entity* w = &walker;
    zorv::CutsceneThread* dance = &scene.cutscenes().createThread(kDanceThread);

    s->depth = TimerRoutine([w] {
        zorv::Vector3 p = w->getPosition();
        p.z = kSpookedDepth;
        w->setPosition(p);
    });
    s->splash = TimerRoutine([r] { r->engine().audio().playEvent(kSplash); });
    s->alarm = TimerRoutine([r, s, dance] {
        if (s->cancel || s->done) return;
        s->done = true;
        dance->setCurrent(kSpookedAction);
        r->engine().audio().stopEvent(s->danceSound);
        r->timer().setTimeout(s->depth, kDepthAfter);
    });
    hookFunction(dance, &zorv::CutsceneThread::onActionEnd, zorv::Fn<void(const std::string&)>([r, s, w](const std::string& a) {
                     if (a != kSpookedAction) return;
                     w->setVisible(false);
                     r->timer().setTimeout(s->splash, kSplashAfter);
                 }));

    walker.setAlpha(1);
    walker.onInRange = zorv::Fn<void(const std::string&, const zorv::Vector3&)>([r, s](const std::string&, const zorv::Vector3&) {
        r->timer().setTimeout(s->alarm, s->delay);
        s->cancel = false;
    });
    walker.onOutOfRange =
        zorv::Fn<void(const std::string&, const zorv::Vector3&)>([s](const std::string&, const zorv::Vector3&) { s->cancel = true; });
    walker.onClick = zorv::Fn<void()>([r, s] {
        r->timer().setTimeout(s->alarm, kTapAlarm);
        s->cancel = false;
    });
    dance->setCurrent(kDanceAction);
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.loadSounds(TravellerBoor::kBank);
    s->danceSound = audio.playEvent(TravellerBoor::kDancingSound, walker.getPosition());

    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, s](int node, int) {
                     if (node == 14) {
                         s->delay = 2;
                         zorv::Value shown = r->engine().persistence().volatileScene();
                         if (!shown.get(kShowedTextKey).truthy()) {
                             shown.set(kShowedTextKey, true);
                             r->scene().cutscenes().createThread(kWordsThread).setCurrent(kWordsAction);
                         }
                     } else if (node == 27) {
                         s->delay = 1;
                     } else if (node == 30 || node == 39) {
                         s->alarm();
                         s->delay = 0;
                     }
                 }));
}

}  // namespace

void registerBoorStarters(GameRegistry& registry, const std::string& scene) {
    if (scene == kSlopeScene) {
        registry.addStarter<void>(scene, "startRunningBoor", startSlopeBoor);
        return;
    }
    for (const Runner& row : runners()) {
        if (scene != row.scene) continue;
        const Runner* r = &row;
        registry.addStarter<void>(scene, "startRunningBoor",
                                  [r](Runtime& rt, QuestManager& manager) { startRunner(rt, manager, *r); });
    }
}

}  // namespace lyrecast
