/*
 * Sets up the summit head and offers starters that put it into different stages of the wolf's
 * story: the wolf barring the way, the return from the battle beside its corpse, and the ghoul
 * that follows. The battle runs as a chain of hooks over a shared stage counter: the sword drawn
 * on the battle node, the sword ready, then the end of a cutscene thread, which reports onBattle
 * and fades to the duel. The scene's own start is handed to the shared adventure start as three
 * steps.
 */
#include "scenes/summithead/SummitHead.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/characters/TravellerGhoul.h"
#include "game/characters/TravellerWolf.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ChasingGhoul.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr int kBattleNode = 24;
constexpr int kWolfNode = 26;
constexpr int kClosedGroup = 2;
constexpr int kGhoulAfterBattle = 8;
constexpr int kSummitExit = 1;
constexpr const char* kWolfEntity = "wolf";
constexpr const char* kIntoCombat = "intoCombat";

// Beyond the wolf: a walk toward any of these goes to the talk node instead.
zorv::Value redirectNodes() {
    zorv::Value list = zorv::Value::table();
    for (int node : {0, 1, 2, 16, 17, 31, 32, 29, 50, 51, 46, 15, 41, 35, 47, 48, 49, 42})
        list.asTable().push(zorv::Value(node));
    return list;
}

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        for (const auto& [entity, info] :
             {std::pair{"poleInterest", "INFO_RIDGESKULLPOLE"}, std::pair{"crossInterest", "INFO_CROSSRIDGE"}})
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(entity), std::string(info),
                                              zorv::Vector3{0, 40, 0}, s.hero.get(), s.camera.get());
    };
    // The exits are built after the quests, so a starter the quests run can still switch off the
    // automatic entrance before they exist.
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, summitHeadExits());
    };
    o.afterSetup = [&rt](AdventureScene&) {
        sceneEmitters(rt).setup("SnowFallWorldStorm", {zorv::Vector3{100, 50, -0.5}, zorv::Vector3{900, -130, 0}});
    };
    startAdventure(rt, o);
}

// Shared by the living wolf and the corpse. The runtime keeps the wolf, so a caller may drop the
// returned pointer, as startWolfCorpse does; choosing the wolf's state is left to the caller.
std::shared_ptr<TravellerWolf> wolfOnNode(Runtime& rt, QuestManager& manager) {
    auto wolf = rt.loadObject<TravellerWolf>(TravellerWolf::kPackage, std::string(kWolfEntity), manager.getRezuze(),
                                             manager.getCamera());
    rt.keep(wolf);
    wolf->start();
    wolf->snapToNode(kWolfNode);
    return wolf;
}

// The battle of one visit: drawn on the battle node, then ready, then the
// thread into the duel; each step once.
struct WolfBattle {
    int stage = 0;  // 0 waiting for the draw on the node, 1 drawn, 2 into combat
    std::shared_ptr<BattleNode> marker;
    CB callbacks;
};

CB startWolf(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    auto wolf = wolfOnNode(rt, manager);
    wolf->setStateWithName("ThreatenState", {kBattleNode, redirectNodes()});
    hero->ignoreUnreachable = false;
    rt.scene().splineMap().setLockGroup(kWolfNode, kClosedGroup);
    manager.set("Wolf", wolf);

    auto battle = std::make_shared<WolfBattle>();
    // The hooks below hold only the plain pointer b, so the runtime has to keep the battle alive
    // after this function returns.
    rt.keep(battle);
    WolfBattle* b = battle.get();
    b->callbacks = makeStarterCallbacks(kSummitHeadScene, "startWolf");
    b->marker = setupBattleNode(rt, *hero, kBattleNode, camera, &wolf->getEntity(), false);
    b->marker->lineSettings.offset.y = 10;
    Runtime* r = &rt;
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread(kIntoCombat);
    thread->onDead = zorv::Fn<void()>([r, b, thread] {
        // An end of the thread before stage 2 is ignored and leaves the hook in place. At stage 2
        // the hook is cleared first, so onBattle and the fade happen once.
        if (b->stage != 2) return;
        thread->onDead.clear();
        b->callbacks->raise("onBattle");
        fadeToScene(*r, "combatwolfmountain", "White");
    });
    // Ready counts only after a draw that passed the check in the next hook: after a draw on node
    // 16 the stage is still 0 and nothing happens. The stage goes to 2 before the thread begins,
    // so that onDead accepts its end and a second ready cannot restart it.
    hookFunction(sword, &AdventureSword::onRezuzeReady, zorv::Fn<void()>([b, sword, thread] {
                     if (b->stage != 1) return;
                     b->stage = 2;
                     thread->setCurrent(kIntoCombat);
                     sword->stop();
                     sword->buttonsDisabled = true;
                 }));
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([b, hero](bool opened) {
                     // Closing the sword, drawing it again later or drawing it on another node is
                     // passed over; only an opening on node 24 at stage 0 moves the battle on.
                     if (!opened || b->stage != 0 || hero->currentNode != kBattleNode) return;
                     b->stage = 1;
                     b->marker->stop();
                 }));
    return b->callbacks;
}

// Unlike startWolf, this neither registers the wolf with the manager nor changes the lock group of
// its node.
void startWolfCorpse(Runtime& rt, QuestManager& manager) { wolfOnNode(rt, manager)->setStateWithName("DeadState"); }

void startAfterWolfBattle(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    startWolfCorpse(rt, manager);
    // Without this an entrance walk could take her away from the battle node she is put on next.
    TransitionNode_DisableAutoEntrance(rt);
    hero->snapToNode(kBattleNode);
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.setMusicParam("songState", 2);
    audio.beginMusicCue("ascent");
    sword->quickStart();
}

CB startAfterWolfBattleGhoul(Runtime& rt, QuestManager& manager, bool useCallback) {
    TravellerRezuze* hero = manager.getRezuze();
    // The callbacks returned at the end are the ones chasingGhoul makes, and useCallback is passed
    // straight on to it.
    auto [ghoul, callbacks] = chasing::chasingGhoul(rt, manager, "startAfterWolfBattleGhoul", useCallback);
    // Only the node number is written here, with no snap. It is set before ChaseState so that the
    // chase begins with her counted as on node 24.
    hero->currentNode = kBattleNode;
    ghoul->snapToNode(kGhoulAfterBattle);
    ghoul->setStateWithName("ChaseState");
    ghoul->setOpaque();
    manager.set(chasing::kGhoul, ghoul);
    return callbacks;
}

void startExitSound(Runtime& rt, QuestManager& manager) {
    Runtime* r = &rt;
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r](int node, int) {
                     if (node == kSummitExit) r->engine().audio().playEvent("QOV/ascent/summit");
                 }));
}

}  // namespace

void registerSummitHead(GameRegistry& registry) {
    registry.addScene(kSummitHeadScene, start);
    registerChasingGhoul(registry, kSummitHeadScene);
    // The template arguments have to match the function: its result first, then any flags that
    // follow the runtime and the manager.
    registry.addStarter<CB>(kSummitHeadScene, "startWolf", startWolf);
    registry.addStarter<void>(kSummitHeadScene, "startWolfCorpse", startWolfCorpse);
    registry.addStarter<void>(kSummitHeadScene, "startAfterWolfBattle", startAfterWolfBattle);
    registry.addStarter<CB, bool>(kSummitHeadScene, "startAfterWolfBattleGhoul", startAfterWolfBattleGhoul);
    registry.addStarter<void>(kSummitHeadScene, "startExitSound", startExitSound);
}

// The second row uses kSummitExit, the same constant startExitSound compares with, so the sound
// stays on the exit's node if the number changes.
const ExitTable& summitHeadExits() {
    static const ExitTable table = {
        {36, 28, 37, "switchback", 31},
        {0, 2, kSummitExit, "summittower", 0},
    };
    return table;
}

}  // namespace lyrecast
