/*
 * Carries the trigon battles of a few scenes through their stages: the hero lying defeated, the
 * hand-over to the battle scene when she opens her sword, the values for the victory, and the
 * recovery afterwards. What differs between scenes sits in static tables, looked up by scene name,
 * and the routines walk through a row in a fixed order. Callbacks keep pointers to these rows,
 * which therefore have to outlive them. The defeat ends by arming the hand-over, and the recovery
 * first repeats the victory's records, so both depend on rows of another table.
 */
#include "scenes/shared/TrigonFamily.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

constexpr int kFamilyClosedGroup = 2;
constexpr const char* kFamilyFocus = "IntroFocus";
constexpr const char* kFamilyCameraEntity = "MainCamera";

// Has to stay above kDefeats, which copies it while the statics of this source are initialised in
// order. victoryValues also uses it, for both scenes.
const std::vector<std::string> kFamilyTrigonLights = {"illumination", "hugetreeLeftillumination",
                                                "hugetreeRightillumination"};

// The firstLooks are applied before the zoom and before the hero is laid down, the trigonLooks
// after. The goldMaster scale of 0.075 matches its trigonScale in kTrigons.
const DefeatRow kDefeats[] = {
    {.scene = "hugetree",
     .member = HandOver::BlueDefeat,
     .exitsFirst = true,
     .autoEntranceOff = true,
     .firstLooks = {},
     .zoom = zorv::Vector3{2, 2, 1},
     .lyingNode = 11,
     .trigonLooks = {{"beam", 0.8, zorv::Vector3{1, 5.5, 1}},
                     {"goldMaster", 1, zorv::Vector3{0.075, 0.075, 1}, "goldmasterDest"}},
     .closedNodes = {},
     .pulsing = kFamilyTrigonLights,
     .hidden = {"treesplitmask"}},
    {.scene = "islandcave",
     .member = HandOver::PinkDefeat,
     .exitsFirst = false,
     .autoEntranceOff = false,
     .firstLooks = {{"beam", 0.8}, {"triangle", 1}, {"goldMasterGroundGlow", 1}},
     .zoom = std::nullopt,
     .lyingNode = 17,
     .trigonLooks = {},
     .closedNodes = {20},
     .pulsing = {},
     .hidden = {}},
};

// The two rows name each other in otherMoonScene, which decides the health reward. The logbook
// entries for hugetree are added by the victory's dress routine; those for islandcave are left to
// the recovery row of brisklywalking, its next scene.
const TrigonRow kTrigons[] = {
    {.scene = "hugetree",
     .trigon = "goldMaster",
     .colourName = "blue",
     .otherMoonScene = "islandcave",
     .battleNode = 35,
     .beforeNode = 36,
     .underNode = 40,
     .trigonScale = 0.075,
     .stopMusicFirst = true,
     .progressId = "GOT_BLUE_TRIGON",
     .achievement = "ACHIEVEMENT_BLUE_TRIGON",
     .dialog = "BLUETRIGON_COLLECTED",
     .screenColour = {140, 255, 255, 255},
     .nextScene = "hugetree",
     .setupEntries = {{"REZUZE", "MIRACLE3_DARKMOONTRIGONCOLLECTED"},
                      {"ARCHETYPE", "ARCHETYPE_DARKMOONTRIGONCOLLECTED"}},
     .stopPulsing = {}},
    {.scene = "islandcave",
     .trigon = "triangle",
     .colourName = "pink",
     .otherMoonScene = "hugetree",
     .battleNode = 19,
     .beforeNode = 20,
     .underNode = 21,
     .trigonScale = 0.06,
     .stopMusicFirst = false,
     .progressId = "GOT_PINK_TRIGON",
     .achievement = "ACHIEVEMENT_PINK_TRIGON",
     .dialog = "MIRACLE2_PINKTRIGONCOLLECTED",
     .screenColour = {255, 205, 170, 255},
     .nextScene = "brisklywalking",
     .setupEntries = {},
     .stopPulsing = {"foreground1illumination", "backgroundillumination1"}},
};

// Here scene is where the hero wakes, and victoryScene is the key into kTrigons for the battle she
// won. They differ for the pink trigon, won in islandcave and recovered from in brisklywalking.
const RecoverRow kRecovers[] = {
    {.scene = "hugetree",
     .victoryScene = "hugetree",
     .entries = {},
     .thread = "goldMasterRecover",
     .autoEntranceOff = true,
     .lyingNode = 11},
    {.scene = "brisklywalking",
     .victoryScene = "islandcave",
     .entries = {{"REZUZE", "MIRACLE2_BRIGHTMOONTRIGONCOLLECTED"}, {"ARCHETYPE", "ARCHETYPE_BRIGHTMOONTRIGONCOLLECTED"}},
     .thread = "GoldMasterRecover",
     .autoEntranceOff = false,
     .lyingNode = 28},
};

// The what text only completes the message, for example "no trigon defeat for the scene 'x'". A
// missing row throws, so callers can use the reference without a check.
template <class Row, std::size_t N>
const Row& rowOf(const Row (&rows)[N], const std::string& scene, const char* what) {
    for (const Row& r : rows)
        if (scene == r.scene) return r;
    throw zorv::GameError(std::string("no trigon ") + what + " for the scene '" + scene + "'");
}

// Where the manager returns no exits, there is nothing to block and the call does nothing.
void blockExits(QuestManager& manager) {
    if (auto* exits = manager.get<SceneExits>("Exits", true)) exits->block(true);
}

// Shared by defeat and recovery. She is put on the node first and the controller is installed
// last, with user interaction already on.
void layDown(Runtime& rt, QuestManager& manager, int node) {
    TravellerRezuze& hero = *manager.getRezuze();
    hero.snapToNode(node);
    hero.startUserInteraction();
    UnconsciousController::install(rt, hero);
}

void addEntries(Runtime& rt, const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& [book, entry] : entries) addLogBookEntry(rt.engine(), book, entry);
}

}  // namespace

// ---------------------------------------------------------------- hand-over

const HandOverRow& handOverRow(HandOver member) {
    for (const HandOverRow& r : kHandOvers)
        if (r.member == member) return r;
    throw zorv::GameError("no trigon hand-over of that member");
}

// The battle node comes from the same hand-over row that armHandOver tests against, so the marker
// and the place where the sword starts the battle agree.
std::shared_ptr<BattleNode> placeBattleMarker(Runtime& rt, QuestManager& manager, const HandOverRow& row) {
    auto marker = setupBattleNode(rt, *manager.getRezuze(), row.battleNode, manager.getCamera(),
                                  &rt.scene().get(row.enemy), true);
    rt.keep(marker);
    return marker;
}

// Arms the start of the battle on the sword's callback. An empty ready means no extra condition.
// The runtime keeps the returned object because the hook holds it by raw pointer, and the row is
// held the same way.
std::shared_ptr<BattleHandOver> armHandOver(Runtime& rt, QuestManager& manager, const HandOverRow& row,
                                            zorv::Fn<bool()> ready, zorv::Fn<void()> onBattle) {
    auto handOver = std::make_shared<BattleHandOver>();
    rt.keep(handOver);
    BattleHandOver* h = handOver.get();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    Runtime* r = &rt;
    const HandOverRow* w = &row;
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([=](bool opened) {
                     // The sword must be opening, the battle not yet begun and the hero on the
                     // battle node. Since begun is set only after ready agrees, a refusal here
                     // leaves her free to try again by opening the sword once more.
                     if (!opened || h->begun || hero->currentNode != w->battleNode) return;
                     if (ready && !ready()) return;
                     h->begun = true;
                     if (w->lockSword) sword->canClose = false;
                     zorv::Scene& scene = r->scene();
                     zorv::Entity& focus = scene.get(kFamilyFocus);
                     // Puts the focus where the main camera already is, so cinema mode takes over
                     // without a jump.
                     focus.setPosition(scene.get(kFamilyCameraEntity).worldPosition());
                     if (camera) camera->startCinemaMode(&focus);
                     // Reuses a thread of that name if the scene has one, since it may be busy
                     // with an action that a behindPlaying row must wait for.
                     zorv::CutsceneThread* thread = scene.cutscenes().thread(w->thread);
                     if (!thread) thread = &scene.cutscenes().createThread(w->thread);
                     hookFunction(thread, &zorv::CutsceneThread::onActionEnd,
                                  zorv::Fn<void(const std::string&)>([r, w, onBattle](const std::string& action) {
                                      // Other actions may end on this thread too. Only the end of
                                      // the battle camera move runs onBattle and then fades to the
                                      // target scene.
                                      if (action != kBattleCameraAction) return;
                                      safeCall(onBattle);
                                      fadeToScene(*r, w->target, kBattleFade);
                                  }));
                     // Starts at once when the row does not ask to wait or when nothing is
                     // playing; otherwise the onDead hook below starts the move.
                     if (!w->behindPlaying || !thread->isPlaying()) {
                         thread->setCurrent(kBattleCameraAction);
                         return;
                     }
                     // Behind what plays: the camera move starts once the thread runs empty.
                     auto started = std::make_shared<bool>(false);
                     // The thread runs empty again after the camera move itself, and without the
                     // flag that would start the move a second time.
                     hookFunction(thread, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([thread, started] {
                                      if (*started) return;
                                      *started = true;
                                      thread->setCurrent(kBattleCameraAction);
                                  }));
                 }));
    return handOver;
}

// ---------------------------------------------------------------- looks

void applyLooks(Runtime& rt, const std::vector<EntityLook>& looks) {
    // Alpha is set for each entry, while an entry without a scale or position leaves the entity's
    // own. The position is a name resolved by the scene, as with "goldmasterDest".
    zorv::Scene& scene = rt.scene();
    for (const EntityLook& look : looks) {
        zorv::Entity& e = scene.get(look.entity);
        e.setAlpha(look.alpha);
        if (look.scale) e.setScale(*look.scale);
        if (look.position) e.setPosition(scene.position(look.position));
    }
}

// ---------------------------------------------------------------- defeat

const DefeatRow& defeatRow(const std::string& scene) { return rowOf(kDefeats, scene, "defeat"); }

// Runs the row's steps in the numbered order, after the caller's optional layout. The exits are
// blocked near the start for hugetree and as the last step for islandcave, as exitsFirst says.
std::shared_ptr<BattleHandOver> startTrigonDefeat(Runtime& rt, QuestManager& manager, const DefeatRow& row,
                                                  const std::function<void()>& layout, zorv::Fn<void()> onBattle) {
    zorv::Scene& scene = rt.scene();
    // 1
    if (layout) layout();
    if (row.exitsFirst) blockExits(manager);
    if (row.autoEntranceOff) TransitionNode_DisableAutoEntrance(rt);
    applyLooks(rt, row.firstLooks);
    // 2
    if (row.zoom) {
        // The scene camera takes the new zoom before the travel camera reinitialises its own.
        // Either camera may be absent.
        if (zorv::Camera* c = scene.camera()) c->setZoom(*row.zoom);
        if (TravelCamera* camera = manager.getCamera()) camera->reinitZoom();
    }
    // 3
    layDown(rt, manager, row.lyingNode);
    // 4
    applyLooks(rt, row.trigonLooks);
    for (int node : row.closedNodes) scene.splineMap().setLockGroup(node, kFamilyClosedGroup);
    // 5
    const HandOverRow& member = handOverRow(row.member);
    placeBattleMarker(rt, manager, member);
    // 6
    for (const std::string& name : row.pulsing) {
        zorv::Entity& light = scene.get(name);
        light.setBaseAlpha(1);
        light.doPulse(1, 1, 1);
    }
    // 7
    auto handOver = armHandOver(rt, manager, member, {}, std::move(onBattle));
    // 8
    for (const std::string& name : row.hidden) scene.get(name).setAlpha(0);
    if (!row.exitsFirst) blockExits(manager);
    return handOver;
}

// ---------------------------------------------------------------- victory

const TrigonRow& trigonRow(const std::string& scene) { return rowOf(kTrigons, scene, "victory"); }

// The health depends on which moon trigon comes second: in hugetree it looks at islandcave, and
// the other way round. This trigon's own completion is not consulted, so recording it twice does
// not change the result by itself.
int victoryMaxHealth(Runtime& rt, const TrigonRow& row) {
    return getStats(rt)->isTriangleCompleted(row.otherMoonScene) ? kLastMoonTrigonHealth : kMoonTrigonHealth;
}

// Fills in the row together with what both scenes share, such as the lights and thread names. One
// row colour serves as both colour and screenColour, and openNodes holds just the underNode, so
// hugetree gives {40}.
TrigonVictoryValues victoryValues(Runtime& rt, const TrigonRow& row) {
    TrigonVictoryValues v;
    v.scene = row.scene;
    v.trigon = row.trigon;
    v.colourName = row.colourName;
    v.colour = row.screenColour;
    v.battleNode = row.battleNode;
    v.beforeNode = row.beforeNode;
    v.underNode = row.underNode;
    v.openNodes = {row.underNode};
    v.trigonScale = row.trigonScale;
    v.illuminations = kFamilyTrigonLights;
    v.maxHealth = victoryMaxHealth(rt, row);
    v.thread = "goldMasterVictory";
    v.cameraThread = "victoryCamera";
    v.progressId = row.progressId;
    v.achievement = row.achievement;
    v.stopMusicFirst = row.stopMusicFirst;
    v.dialog = row.dialog;
    v.screenColour = row.screenColour;
    v.nextScene = row.nextScene;
    const TrigonRow* w = &row;
    // Reads the row when it is called, not now, so the logbook entries and the stopped pulses wait
    // until the victory runs it.
    v.dress = [w](Runtime& r) {
        addEntries(r, w->setupEntries);
        for (const std::string& name : w->stopPulsing) r.scene().get(name).stopPulse();
    };
    return v;
}

void recordTrigon(Runtime& rt, QuestManager& manager, const TrigonRow& row) {
    recordVictory(rt, manager, victoryValues(rt, row));
}

// ---------------------------------------------------------------- recovery

const RecoverRow& recoverRow(const std::string& scene) { return rowOf(kRecovers, scene, "recovery"); }

// Wakes the hero after a victory. The records come first because the choice of the opening action
// further down asks the statistics whether all triangles are complete, and this one should be
// counted.
void startTrigonRecover(Runtime& rt, QuestManager& manager, const RecoverRow& row,
                        const std::function<void()>& layout) {
    zorv::Scene& scene = rt.scene();
    // A victory cut off before its absorb left the records undone.
    recordTrigon(rt, manager, trigonRow(row.victoryScene));
    if (layout) layout();
    addEntries(rt, row.entries);
    zorv::CutsceneThread& thread = scene.cutscenes().createThread(row.thread);
    if (zorv::Camera* c = scene.camera()) c->setZoom(kRecoverZoom);
    TravelCamera* camera = manager.getCamera();
    if (camera) camera->stopUserZoom();
    zorv::CutsceneThread* t = &thread;
    // With all triangles complete two actions play in turn: the end of kFlashColours starts
    // kRecoverAction, and only the end of that one gives the zoom back to the player. Without a
    // travel camera the chain still runs and the zoom step is skipped.
    thread.onActionEnd = zorv::Fn<void(const std::string&)>([camera, t](const std::string& action) {
        if (action == kFlashColours) t->setCurrent(kRecoverAction);
        if (action != kRecoverAction || !camera) return;
        camera->reinitZoom();
        camera->startUserZoom();
    });
    thread.setCurrent(getStats(rt)->allTrianglesComplete() ? kFlashColours : kRecoverAction);
    // One flag picks between two steps: hugetree turns off the automatic entrance and leaves the
    // music alone, while brisklywalking fades the music out and keeps the entrance.
    if (row.autoEntranceOff)
        TransitionNode_DisableAutoEntrance(rt);
    else
        rt.engine().audio().fadeOutMusic();
    TravellerRezuze& hero = *manager.getRezuze();
    // Her health is emptied before the unconscious controller is installed by layDown; a hero
    // without a health object is still laid down.
    if (hero.health) hero.health->setHealth(0);
    layDown(rt, manager, row.lyingNode);
}

}  // namespace lyrecast
