/*
 * Carries the hero across the lake by registering two starters for a bank, built from two rows of
 * its exit table. On the leaving side they replace the shore exit's doExit, startShoreExit
 * wrapping the old routine and the departure dropping it, so the order in which they run decides
 * what the exit does. The arriving side leaves doExit alone and drives an overlay thread and the
 * hero instead.
 */
#include "scenes/shared/ShoreExit.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/runtime/Timer.h"
#include "scenes/shared/ExitTable.h"

namespace lyrecast {

namespace {

// Segment 4 counts twice: it is needed for the way to the pedestal and, like segment 0, keeps the
// cue from cutting into music already playing.
constexpr int kShoreBrightMoon = 4, kShoreDarkMoon = 0;

// The exit must be registered under this key before a starter runs, since the pointer is
// dereferenced at once.
TransitionNode& shoreNode(QuestManager& manager) { return *manager.get<TransitionNode>(kShoreNodeKey); }

void startShoreExit(Runtime& rt, QuestManager& manager, const ShoreRow& bank) {
    TransitionNode& exit = shoreNode(manager);
    const ShoreRow row = bank;
    Runtime* r = &rt;
    TransitionNode* e = &exit;
    // replace() returns the old routine only once the new one is built, so the wrapper captures a
    // shared cell that is filled afterwards.
    auto kept = std::make_shared<zorv::Fn<void()>>();
    *kept = exit.doExit.replace(zorv::Fn<void()>([r, row, e, kept] {
        const ShoreDestination to = getShoreDestination(*r, row);
        e->setNextScene(to.scene, to.entryNode);
        safeCall(*kept);
    }));
}

// The words on the shore: shown at the first arrival at node 10, hidden at
// the first arrival at node 4 after that.
struct ShoreWords {
    int stage = 0;  // 0 waiting for node 10, 1 shown, 2 hidden
};

std::shared_ptr<StarterCallbacks> startBelieveDeparture(Runtime& rt, QuestManager& manager, const ShoreRow& bank) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    TransitionNode& exit = shoreNode(manager);
    zorv::Scene& scene = rt.scene();
    zorv::CutsceneThread* words = &scene.cutscenes().createThread("words");
    std::shared_ptr<CropBars> bars = loadCropBars(rt);
    // Kept by the scene: the exit raises onBelieve whether or not the caller holds them.
    auto callbacks = rt.keep(
        std::make_shared<StarterCallbacks>("startBelieve", std::vector<CallbackSpec>{{"onBelieve", {}}}));
    const ShoreRow row = bank;
    Runtime* r = &rt;
    StarterCallbacks* cb = callbacks.get();
    CropBars* b = bars.get();
    // Picks the destination when the fade fires, kBelieveFadeDelay seconds after the exit, so the
    // moon and the gourd share are read then.
    auto fade = std::make_shared<zorv::Fn<void()>>([r, row] {
        const ShoreDestination to = getShoreDestination(*r, row);
        r->engine().persistence().common().set(kEnterNodeKey, to.entryNode);
        fadeToScene(*r, to.scene, "White");
    });
    rt.keep(fade);
    zorv::Fn<void()>* f = fade.get();
    // The old routine is not kept, so the usual exit does not run; the fade routine has to store
    // the entry node and change the scene itself.
    exit.doExit.replace(zorv::Fn<void()>([r, hero, camera, cb, b, f] {
        zorv::AudioDriver& audio = r->engine().audio();
        const int moon = r->engine().moonSegment();
        if ((moon != kShoreDarkMoon && moon != kShoreBrightMoon) || !audio.isMusicPlaying())
            audio.beginMusicCue(kBelieveCue);
        hero->stopUserInteraction();
        hero->moveToNode(kBelieveWaterNode);
        b->setMode("Rezuze");
        if (camera) {
            camera->stopAutoZoom();
            camera->stopUserZoom();
        }
        r->scene().cutscenes().createThread("ZoomOutCamera").setCurrent("believe");
        cb->raise("onBelieve");
        r->timer().setTimeout(*f, kBelieveFadeDelay);
    }));
    auto state = rt.keep(std::make_shared<ShoreWords>());
    ShoreWords* w = state.get();
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([w, words](int node, int) {
                     // The stage makes the order count: arrivals at 4, 10, 10, 4, 10 show the
                     // words at the second, hide them at the fourth and do nothing else.
                     if (w->stage == 0 && node == kWordsShowNode) {
                         w->stage = 1;
                         words->setCurrent("showWords");
                     } else if (w->stage == 1 && node == kWordsHideNode) {
                         w->stage = 2;
                         words->setCurrent("hideWords");
                     }
                 }));
    return callbacks;
}

void startBelieveArrival(Runtime& rt, QuestManager& manager, const ShoreRow& bank) {
    TravellerRezuze* hero = manager.getRezuze();
    const ExitRow& row = bank.crossing;
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread("believe");
    const int walk = row.walk;
    auto overlaid = std::make_shared<bool>(false);
    thread->onDead = zorv::Fn<void()>([thread, hero, walk, overlaid] {
        // The fade-out plays on this same thread, so its end can raise onDead again; without the
        // flag the fade and the walk would start over.
        if (*overlaid) return;
        *overlaid = true;
        thread->setCurrent("fadeOutColourOverlay");
        hero->moveToNode(walk);
    });
    thread->setCurrent("doColourOverlay");
    hero->stopUserInteraction();
    hero->snapToNode(row.enter);
    auto back = std::make_shared<bool>(false);
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([hero, walk, back](int node, int) {
                     // Only the first arrival counts, so passing the walk node later cannot give
                     // control back while something else has taken it.
                     if (*back || node != walk) return;
                     *back = true;
                     hero->startUserInteraction();
                 }));
    rt.loadPackage(kTransitionNodePackage);
    TransitionNode_DisableAutoEntrance(rt);
}

}  // namespace

// ShoreRow holds references, and so do its copies inside the starters and handlers: the exit
// table's rows must outlive them all.
ShoreRow shoreRow(const ExitTable& exits, bool departure) {
    return {exitRow(exits, kShoreExit), exitRow(exits, kShorePedestalExit), departure};
}

ShoreDestination getShoreDestination(Runtime& rt, const ShoreRow& row) {
    // From "brisklywalking", segment 4 with a share of 1 leads to the pedestal scene at node 37; a
    // share of 0.9, or segment 3, leads to "lakeshorelake" at 14.
    if (rt.engine().moonSegment() == kShoreBrightMoon && getStats(rt)->getGourdPercentage("pink") >= 1)
        return {row.pedestal.target, row.pedestal.entry};
    return {row.crossing.target, row.crossing.entry};
}

std::shared_ptr<TransitionNode> setupShoreNode(Runtime& rt, TravellerRezuze& hero, const ShoreRow& row) {
    return setupExit(rt, hero, row.crossing);
}

void registerShoreStarters(GameRegistry& registry, const std::string& scene, const ShoreRow& row) {
    registry.addStarter<void>(scene, "startShoreExit",
                              [row](Runtime& rt, QuestManager& m) { startShoreExit(rt, m, row); });
    // The side is settled once, at registration: one name stands for two routines, and only the
    // departure hands callbacks to its caller.
    if (row.departure)
        registry.addStarter<std::shared_ptr<StarterCallbacks>>(
            scene, "startBelieve", [row](Runtime& rt, QuestManager& m) { return startBelieveDeparture(rt, m, row); });
    else
        registry.addStarter<void>(scene, "startBelieve",
                                  [row](Runtime& rt, QuestManager& m) { startBelieveArrival(rt, m, row); });
}

}  // namespace lyrecast
