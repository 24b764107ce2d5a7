/*
 * Registers the cave's load routine and the three starters of its trigon: approach, defeat and
 * victory. The load sets up the exit ahead of the quests, because the approach starter fetches it
 * from the quest manager to block it, and adds the waterfalls after them. The approach and defeat
 * starters return a callbacks object whose onBattle is raised when the shared trigon code hands
 * over to the battle. The looks, hand-over and victory values come from shared rows, looked up by
 * scene name or hand-over kind.
 */
#include "scenes/islandcave/IslandCave.h"

#include <memory>
#include <string>

#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/TrigonFamily.h"
#include "scenes/shared/TrigonVictory.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr int kCaveClosedNode = 20;

struct CaveFall {
    const char* emitter;
    zorv::Vector3 origin, ray;
};
// The four small falls share one emitter and one ray and differ only in origin.
const CaveFall kCaveFalls[] = {{"MiraclePinkWaterfall", {395, -140, 21}, {50, 0, 0}},
                               {"WaterfallSmallPink", {90, -45, 0}, {2, -10, 0}},
                               {"WaterfallSmallPink", {140, -32, 0}, {2, -10, 0}},
                               {"WaterfallSmallPink", {210, -52, 0}, {2, -10, 0}},
                               {"WaterfallSmallPink", {230, -50, 0}, {2, -10, 0}}};

void start(Runtime& rt) {
    // The moon of the trigon battle comes back before the hero starts, so that
    // her hearts are read under it (a changed moon heals her).
    setMoonSegmentInTrigonBattle(rt.engine());
    AdventureStartOptions o;
    o.tint = zorv::Colour{210, 180, 180, 255};
    o.zoomLevel = 2;
    o.sceneZoomable = false;
    o.beforeQuests = [&rt](AdventureScene& s) {
        auto exits = std::make_shared<SceneExits>();
        exits->exits = setupExits(rt, *s.hero, islandCaveExits());
        s.manager->set("Exits", exits);
    };
    o.afterQuests = [&rt](AdventureScene&) {
        // Origin and ray are passed as one list, in that order.
        for (const CaveFall& f : kCaveFalls) sceneEmitters(rt).setup(f.emitter, {f.origin, f.ray});
    };
    startAdventure(rt, o);
}

// The callbacks of a starter that hands over to the battle, and the routine
// that raises their onBattle.
CB battleCallbacks(const char* starter) {
    return std::make_shared<StarterCallbacks>(starter, std::vector<CallbackSpec>{{"onBattle", {}}});
}
zorv::Fn<void()> raiseBattle(const CB& callbacks) {
    // The routine holds a raw pointer and keeps nothing alive. Both users therefore pass their
    // callbacks through rt.keep before handing the routine on.
    StarterCallbacks* c = callbacks.get();
    return zorv::Fn<void()>([c] { c->raise("onBattle"); });
}

// The approach: the trigon shown, the marker and the hand-over armed; the
// exit blocked from the next frame.
CB startGoldMasterPuzzle(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    // Registered by the load's beforeQuests callback, which must have run by now.
    auto* exits = manager.get<SceneExits>("Exits");
    // The looks are read from the defeat row, so changing its firstLooks changes the approach too.
    applyLooks(rt, defeatRow(kIslandCaveScene).firstLooks);
    rt.scene().splineMap().setLockGroup(kCaveClosedNode, 2);
    const HandOverRow& member = handOverRow(HandOver::PinkApproach);
    placeBattleMarker(rt, manager, member);
    CB callbacks = rt.keep(battleCallbacks("startGoldMasterPuzzle"));
    armHandOver(rt, manager, member, {}, raiseBattle(callbacks));
    // The raw pointer stays good as long as the manager holds its share of the exits.
    rt.timer().setTimeout(zorv::Fn<void()>([exits] { exits->block(true); }), 0);
    return callbacks;
}

// Unlike the approach it places no marker and blocks no exit itself; the row and the battle
// routine go to the shared defeat.
CB startGoldMasterDefeat(Runtime& rt, QuestManager& manager) {
    CB callbacks = rt.keep(battleCallbacks("startGoldMasterDefeat"));
    startTrigonDefeat(rt, manager, defeatRow(kIslandCaveScene), {}, raiseBattle(callbacks));
    return callbacks;
}

// No battle follows a victory, so the callbacks object has no entries and, with no routine
// pointing at it, needs no rt.keep.
CB startGoldMasterVictory(Runtime& rt, QuestManager& manager) {
    playTrigonVictory(rt, manager, victoryValues(rt, trigonRow(kIslandCaveScene)));
    return std::make_shared<StarterCallbacks>("startGoldMasterVictory", std::vector<CallbackSpec>{});
}

}  // namespace

void registerIslandCave(GameRegistry& registry) {
    registry.addScene(kIslandCaveScene, start);
    registerMusicStarters(registry, kIslandCaveScene);
    registry.addStarter<CB>(kIslandCaveScene, "startGoldMasterPuzzle", startGoldMasterPuzzle);
    registry.addStarter<CB>(kIslandCaveScene, "startGoldMasterDefeat", startGoldMasterDefeat);
    registry.addStarter<CB>(kIslandCaveScene, "startGoldMasterVictory", startGoldMasterVictory);
}

// One exit: entered at node 0, walked by 2 to 1, leading to entry 8 of "lakecrosspedestal".
const ExitTable& islandCaveExits() {
    static const ExitTable table = {
        {0, 2, 1, "lakecrosspedestal", 8},
    };
    return table;
}

}  // namespace lyrecast
