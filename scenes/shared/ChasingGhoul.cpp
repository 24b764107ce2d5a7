/*
 * Builds the pursuer and the hero's sick spells for the scene being registered, each from a table
 * row. registerChasingGhoul picks the rows and stores starters that hold pointers into the static
 * tables; nothing is built until a starter runs. The common form goes through chasingGhoul, which
 * hands back the ghoul with its callback table, and the starter then gives it a state and
 * registers it. The haunter form and the sick spells instead listen to the hero's onNode and keep
 * their first-arrival flags in shared pointers, so each start begins with fresh flags.
 */
#include "scenes/shared/ChasingGhoul.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace chasing {

const std::vector<GhoulRow>& ghoulRows() {
    static const std::vector<GhoulRow> rows = {
        {"lowridgeline", 4, Third::None},
        {"summithead", 3, Third::None},
        {"summitridge", std::nullopt, Third::None},
        {"summitridgeback", std::nullopt, Third::None},
        {"summittemple1", 7, Third::None},
        {"summittemple5", 2, Third::GoOffscene},
        {"summittower", 9, Third::ForceOffscreen},
        {"switchback", 1, Third::ForceOffscreen},
    };
    return rows;
}

const std::vector<LowRidgeRow>& lowRidgeRows() {
    static const std::vector<LowRidgeRow> rows = {{"lowridgelineback", 60, 53, "ghoulAppear", "CarpenterUp"}};
    return rows;
}

const std::vector<SickRow>& sickRows() {
    static const std::vector<SickRow> rows = {
        {"summithead", 13, "woozy"},
        {"switchback", 8, "vomit"},
        {"switchback", 28, "woozy"},
    };
    return rows;
}

// The ghoul comes back started but with no state set, so the caller chooses one, and registration
// is left to the caller too.
std::pair<std::shared_ptr<TravellerGhoul>, std::shared_ptr<StarterCallbacks>> chasingGhoul(
    Runtime& rt, QuestManager& manager, const std::string& starter, bool useCallback) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto ghoul = rt.loadObject<TravellerGhoul>(TravellerGhoul::kPackage, hero, camera, &manager);
    ghoul->start();
    auto callbacks = makeStarterCallbacks(rt.scene().name(), starter);
    if (useCallback) {
        TravellerGhoul* g = ghoul.get();
        StarterCallbacks* c = callbacks.get();
        // The table is the ghoul's: it goes with it.
        ghoul->onKill = zorv::Fn<void()>([g, c, keep = callbacks] {
            if (c->slot("onKill"))
                c->raise("onKill");
            else
                g->builtInDeath();
        });
    }
    return {ghoul, callbacks};
}

}  // namespace chasing

namespace {

using namespace chasing;
using CB = std::shared_ptr<StarterCallbacks>;

CB startChasingGhoul(Runtime& rt, QuestManager& manager, const GhoulRow& row, bool useCallback, bool third) {
    // Asked for first, so a retried slot repeats nothing.
    manager.getRezuze();
    manager.getCamera();
    if (row.third == Third::ForceOffscreen && third) TravellerGhoul_resetPosition(rt);
    auto [ghoul, callbacks] = chasingGhoul(rt, manager, "startChasingGhoul", useCallback);
    // With third false, "summittemple5" skips this and its ghoul stays without a state; the other
    // rows enter it whatever third is. "lowridgeline" passes 4, while "summitridge" has no delay
    // and passes an empty value.
    if (row.third != Third::GoOffscene || third)
        ghoul->setStateWithName("OffsceneState", {row.delay ? zorv::Value(*row.delay) : zorv::Value()});
    manager.set(kGhoul, ghoul);
    return callbacks;
}

void startHaunterGhoul(Runtime& rt, QuestManager& manager, const LowRidgeRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // Taken before anything below changes the hearts, since restoreFullHealth would hide the
    // defeat. A hero without a health object counts as not struck down, which also makes the later
    // use of hero->health valid.
    const bool struckDown = hero->health && hero->health->getHealth() <= 0;
    auto haunter = rt.loadObject<GhoulHaunter>(GhoulHaunter::kPackage, static_cast<TravellerGhoul*>(nullptr), hero,
                                               camera, row.entrance, std::optional<zorv::Vector3>());
    rt.keep(haunter);
    // The four flags are set before start(), so they are already in place when the haunter begins.
    haunter->shouldHaunt = false;
    haunter->shouldRestoreFromCombat = !struckDown;
    haunter->killRezuzeAndReloadScene = true;
    haunter->doTiltHint = true;
    haunter->start();
    if (struckDown) {
        hero->health->restoreFullHealth();
        zorv::AudioDriver& audio = rt.engine().audio();
        audio.setMusicParam("songState", 1);
        audio.beginMusicCue(row.cue);
    }
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread(row.action);
    allowCameraControl(rt, *thread, manager.cameraCommands);
    allowCropBars(rt, *thread);
    // A raw pointer is enough for the spawn point, because rt.keep above holds the haunter.
    GhoulHaunter* h = haunter.get();
    thread->point(kSpawnPoint) = zorv::Fn<void()>([h] { h->spawnGhoul(); });
    auto shown = std::make_shared<bool>(false);
    const int node = row.showNode;
    const std::string action = row.action;
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([hero, thread, shown, node, action](int at, int) {
                     // The flag is shared by copies of the listener, so a second arrival at node
                     // 53 neither takes control again nor restarts the action.
                     if (at != node || *shown) return;
                     *shown = true;
                     hero->stopUserInteraction();
                     // The end handler is in place before setCurrent starts the action, so even a
                     // very short action gives control back.
                     thread->onDead = zorv::Fn<void()>([hero, thread] {
                         thread->onDead.clear();
                         hero->startUserInteraction();
                     });
                     thread->setCurrent(action);
                 }));
}

void startSickRezuze(QuestManager& manager, const std::vector<const SickRow*>& rows) {
    TravellerRezuze* hero = manager.getRezuze();
    // One flag per row, at the same index as in rows. On "switchback" node 8 sets only the first
    // flag, so node 28 can still bring its own spell later.
    auto done = std::make_shared<std::vector<bool>>(rows.size(), false);
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([hero, rows, done](int node, int) {
                     for (std::size_t i = 0; i < rows.size(); ++i) {
                         if (rows[i]->node != node || (*done)[i]) continue;
                         (*done)[i] = true;
                         hero->onWoozyOrVomit(std::optional<std::string>(rows[i]->kind));
                     }
                 }));
}

}  // namespace

// No scene stands in both ghoulRows and lowRidgeRows, so "startChasingGhoul" is registered once
// per scene although its two forms take different arguments. A new row must keep the tables apart.
void registerChasingGhoul(GameRegistry& registry, const std::string& scene) {
    if (const GhoulRow* r = sceneRow(ghoulRows(), scene))
        registry.addStarter<CB, bool, bool>(scene, "startChasingGhoul",
                                            [r](Runtime& rt, QuestManager& manager, bool useCallback, bool third) {
                                                return startChasingGhoul(rt, manager, *r, useCallback, third);
                                            });
    if (const LowRidgeRow* r = sceneRow(lowRidgeRows(), scene))
        registry.addStarter<void>(scene, "startChasingGhoul",
                                  [r](Runtime& rt, QuestManager& manager) { startHaunterGhoul(rt, manager, *r); });
    // sceneRow yields a single row, but a scene may have several sick nodes, so these are gathered
    // by hand into one starter.
    std::vector<const SickRow*> sick;
    for (const SickRow& row : sickRows())
        if (scene == row.scene) sick.push_back(&row);
    if (!sick.empty())
        registry.addStarter<void>(scene, "startSickRezuze",
                                  [sick](Runtime&, QuestManager& manager) { startSickRezuze(manager, sick); });
}

}  // namespace lyrecast
