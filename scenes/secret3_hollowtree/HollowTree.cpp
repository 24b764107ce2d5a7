/*
 * Builds the hollow tree room and the two ways its boor can be met: a duel that leads off to
 * "bearbattle", or a beaten boor who is killed or spared. The scene start loads the room, makes
 * the cutscene threads and hands over to the shared adventure start; the quest starters then add
 * what the visit needs. Each boor starter keeps one small state object with a stage number, and
 * its hooks on the sword, the hero and the cutscene threads move that stage on. The stage checks
 * make a late or repeated event harmless. The begging boor depends on the key starter, whose
 * pickup item it fetches by name.
 */
#include "scenes/secret3_hollowtree/HollowTree.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

namespace {

using namespace hollowtree;
using TreeCB = std::shared_ptr<StarterCallbacks>;

std::vector<std::string> treeShrubs() {
    return numberedNames({{"shrubTree", 12}});  // thirteen shrubs
}

// The threads are made before the adventure start because startFightingBoor looks "boorThread" up
// by name while the quests run. The exits wait for the hook after the quests, which is also where
// the hero is at hand.
void start(Runtime& rt) {
    requireEntities(rt, {kBoor, kGear, kKey});
    loadAudioFile(rt, kSongState);
    loadPlants(rt, treeShrubs());
    rt.scene().cutscenes().createThread("boorThread");
    rt.scene().cutscenes().createThread("rezuzeThread");
    AdventureStartOptions o;
    o.zoomLevel = kZoomLevel;
    o.sceneZoomable = false;
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, hollowTreeExits());
    };
    startAdventure(rt, o);
}

// Makes the named entity fully opaque whatever its alpha was, and returns it so that a starter can
// pose it in the same expression.
zorv::Entity& shown(Runtime& rt, const char* name) {
    zorv::Entity& e = rt.scene().get(name);
    e.setAlpha(1);
    return e;
}

// The way into the duel for one visit: 0 waiting for the draw on node 8,
// 1 drawn there, 2 into combat. The music fades at node 1 but for the
// arrival of the entrance walk.
struct TreeBattle {
    int stage = 0;
    // Set by the first arrival at the exit node, whether or not that arrival was the one let off.
    // Later arrivals therefore fade the music even when the hero is not under user control.
    bool entranceArrivalSkipped = false;
    int dancing = 0;  // the dancing sound's handle
    std::shared_ptr<BattleNode> marker;
    TreeCB callbacks;
};

// Three events must follow each other: the draw on the battle node (stage 1), the sword being
// ready (stage 2), and the end of the "intoCombat" cutscene, which raises onBattle and starts the
// fade.
TreeCB startFightingBoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    zorv::Entity& boor = shown(rt, kBoor);
    zorv::AudioDriver* audio = &rt.engine().audio();

    auto battle = std::make_shared<TreeBattle>();
    // The hooks below capture only the raw pointer, so the runtime has to hold the state after
    // this function returns.
    rt.keep(battle);
    TreeBattle* b = battle.get();
    b->callbacks = makeStarterCallbacks(kHollowTreeScene, "startFightingBoor");
    b->marker = setupBattleNode(rt, *hero, kBattleNode, camera, &boor, false);
    b->marker->lineSettings.offset.y = kBattleLineY;
    audio->loadSounds("QOV/Boor");
    b->dancing = audio->playEvent("QOV/Boor/Dancing", boor.getPosition());

    Runtime* r = &rt;
    zorv::CutsceneThread* into = &rt.scene().cutscenes().createThread("intoCombat");
    into->onDead = zorv::Fn<void()>([r, b, into] {
        // Only the end of the thread that follows a proper draw may leave the scene; at stage 0 or
        // 1 it is ignored.
        if (b->stage != 2) return;
        into->onDead.clear();
        b->callbacks->raise("onBattle");
        fadeToScene(*r, "bearbattle", "White", zorv::Fn<void()>([r] {
                        zorv::AudioDriver& a = r->engine().audio();
                        if (a.ambianceIsPlaying()) a.stopEvent(a.getAmbiance());
                    }));
    });
    hookFunction(sword, &AdventureSword::callback, zorv::Fn<void(bool)>([b, hero](bool opened) {
                     // A draw elsewhere, say on node 2, leaves the stage at 0, so the ready hook
                     // below does nothing either. She has to draw again on node 8.
                     if (!opened || b->stage != 0 || hero->currentNode != kBattleNode) return;
                     b->stage = 1;
                     b->marker->stop();
                 }));
    hookFunction(sword, &AdventureSword::onRezuzeReady, zorv::Fn<void()>([r, b, sword, into, audio] {
                     if (b->stage != 1) return;
                     // The stage is raised before the cutscene starts, since its onDead handler
                     // returns unless it finds 2. The dance and its sound are ended first so that
                     // they don't run on under the new cutscene.
                     b->stage = 2;
                     r->scene().cutscenes().thread("boorThread")->clear();
                     audio->stopEvent(b->dancing);
                     into->setCurrent("intoCombat");
                     sword->stop();
                     sword->buttonsDisabled = true;
                 }));
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, b, hero, audio](int node, int) {
                     if (node != kExitNode) return;
                     // The entrance walk (no control yet) passes the exit node once;
                     // after a lost duel, or a start on a node of her own, there is
                     // no entrance walk to pass it.
                     const bool entranceWalk = !hero->userControl && !TransitionNode_autoEntranceDisabled(*r);
                     // On a normal visit the walk in reaches node 1 without user control and
                     // returns here; her next arrival there fades the music. After a lost duel the
                     // automatic entrance is disabled, so the very first arrival fades it.
                     if (!b->entranceArrivalSkipped && entranceWalk) {
                         b->entranceArrivalSkipped = true;
                         return;
                     }
                     b->entranceArrivalSkipped = true;
                     audio->fadeOutMusic();
                 }));

    zorv::NodeGraph& map = rt.scene().splineMap();
    map.setLockGroup(kBoorNode, kClosedGroup);
    map.setLockGroup(kDogWay, kClosedGroup);
    audio->beginMusicCue(kEncounterCue);
    rt.scene().cutscenes().thread("boorThread")->setCurrent("boorDance");
    PinkDawnMusic_unsetLastCue(rt);
    return b->callbacks;
}

// The begging of one visit: 0 begging, 1 killed or running away, 2 key taken.
struct Begging {
    int stage = 0;
    bool slayTextOut = false, settled = false, keyTaken = false;
    int crying = 0;
    TreeCB callbacks;
};

// Sets up the choice between killing and sparing. Both outcomes end in pickKey: at the sword's
// close after a kill, or at the end of the boor's run after sparing him.
TreeCB startBeggingBoor(Runtime& rt, QuestManager& manager) {
    // This item is registered under "Key" by startKey.
    PickupableItem* key = manager.get<PickupableItem>("Key");
    TravellerRezuze* hero = manager.getRezuze();
    AdventureSword* sword = manager.get<AdventureSword>("AdvSword");
    zorv::Engine* engine = &rt.engine();
    zorv::AudioDriver* audio = &engine->audio();
    zorv::Entity* boor = &shown(rt, kBoor);

    auto begging = std::make_shared<Begging>();
    rt.keep(begging);
    Begging* b = begging.get();
    b->callbacks = makeStarterCallbacks(kHollowTreeScene, "startBeggingBoor");
    audio->loadSounds("QOV/Boor");
    // The handle is kept because either outcome has to stop the crying.
    b->crying = audio->playEvent(kCryingSound, boor->getPosition());
    zorv::CutsceneThread* run = &rt.scene().cutscenes().createThread("beggingBoor");
    zorv::CutsceneThread* slay = &rt.scene().cutscenes().createThread("slay");
    boor->setAnimation("onkneesGrateful_loop");
    boor->setAnimationLoop(true);
    shown(rt, kGear);
    slay->setCurrent("slayTextIn");
    hero->snapToNode(kBoorNode);
    sword->quickStart();
    audio->beginMusicCue(kBeggingCue);
    // The hero has just been placed beside the boor, and an entrance walk would take her away from
    // him.
    TransitionNode_DisableAutoEntrance(rt);

    // Copied into two places, but the guard lives in the shared state, so the key is picked up
    // once whichever copy runs. Control is given back here because the sparing path takes it away
    // during the run.
    const zorv::Fn<void()> pickKey([b, hero, key] {
        if (b->keyTaken) return;
        b->keyTaken = true;
        hero->startUserInteraction();
        key->doPickup();
        b->stage = 2;
    });
    sword->swordCallback = zorv::Fn<bool()>([b, engine, audio, boor, slay] {
        // Once he is killed or running away, further swings change nothing; without this check a
        // second swing would repeat the log entries and the callback.
        if (b->stage != 0) return true;
        addLogBookEntry(*engine, "ARCHETYPE", "ARCHETYPE_KILLBOOR");
        addLogBookEntry(*engine, "REZUZE", "SCYTHIAN_KILLBOOR");
        audio->stopEvent(b->crying);
        b->callbacks->raise("onBoorKilled");
        boor->setAnimation("onkneesMurdered");
        // The kneeling animation was looping, and this one has to play through once.
        boor->setAnimationLoop(false);
        slay->setCurrent("slayTextOut");
        b->stage = 1;
        return true;
    });
    hookFunction(sword, &AdventureSword::onPreClose, zorv::Fn<void()>([b, slay] {
                     if (b->slayTextOut) return;
                     b->slayTextOut = true;
                     slay->setCurrent("slayTextOut");
                 }));
    // Traced for a kill: the swing sets stage 1, the close finds it non-zero and pickKey sets 2.
    // For sparing: the close finds 0, starts the run and sets 1, and pickKey sets 2 when the run
    // ends.
    hookFunction(sword, &AdventureSword::callback,
                 zorv::Fn<void(bool)>([b, hero, engine, audio, boor, run, pickKey](bool opened) {
                     if (opened || b->settled) return;
                     // The first close settles the choice; later ones change nothing.
                     b->settled = true;
                     // Unlocked before the branch, so killing and sparing both earn it.
                     engine->platform().unlockAchievement(kAchievement);
                     if (b->stage != 0) {
                         pickKey();
                         return;
                     }
                     hero->stopUserInteraction();
                     addLogBookEntry(*engine, "ARCHETYPE", "ARCHETYPE_SPAREBOOR");
                     addLogBookEntry(*engine, "REZUZE", "SCYTHIAN_SPAREBOOR");
                     audio->stopEvent(b->crying);
                     b->callbacks->raise("onBoorSpared");
                     boor->setAnimationLoop(false);
                     // Assigned before the run starts, so that its end cannot be missed.
                     run->onDead = pickKey;
                     run->setCurrent("boorRunAway");
                     b->stage = 1;
                 }));
    return b->callbacks;
}

void startMurderedBoor(Runtime& rt, QuestManager&) { shown(rt, kBoor).setAnimation("boorMurderedPose"); }

void startBoorGear(Runtime& rt, QuestManager&) { shown(rt, kGear); }

// Wraps the scene entity "key" in a pickup item and registers that item as "Key"; the two names
// differ in case and mean different objects.
TreeCB startKey(Runtime& rt, QuestManager& manager) {
    // The cast is unchecked, so the inventory entity must hold an ItemInventory.
    auto* inventory = static_cast<ItemInventory*>(manager.get<Inventory>(kInventoryEntity));
    auto key = rt.setupObject<PickupableItem>(PickupableItem::kPackage, &rt.scene().get(kKey), manager.getRezuze(),
                                              std::string("NE"), kBoorNode, inventory, std::vector<int>{});
    TreeCB callbacks = makeStarterCallbacks(kHollowTreeScene, "startKey");
    rt.keep(callbacks);
    StarterCallbacks* c = callbacks.get();
    PickupableItem* k = key.get();
    hookFunction(k, &PickupableItem::onPickedUp, zorv::Fn<void()>([c] { c->raise("onPickedUpKey"); }));
    rt.timer().setTimeout(zorv::Fn<void()>([k] {
                              // The key may have been taken during the ten seconds, hence the
                              // check when the timer fires.
                              if (k->active()) k->emphasise();
                          }),
                          kKeyEmphasis);
    manager.set("Key", key);
    return callbacks;
}

// Disabling the automatic entrance also matters to startFightingBoor, whose exit node hook then
// lets no arrival pass without fading the music.
void startRezuzeReadyForBattle(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TransitionNode_DisableAutoEntrance(rt);
    hero->snapToNode(kBattleNode);
    hero->setStandingFrame("NE");
    hero->health->setHealth(1);
}

}  // namespace

// The names given here are the ones quests ask for. The type argument must match the starter's
// return type: TreeCB where there are callbacks to raise, void where there are none.
void registerHollowTree(GameRegistry& registry) {
    registry.addScene(kHollowTreeScene, start);
    registerHauntingStarters(registry, kHollowTreeScene);
    registerDogStarters(registry, kHollowTreeScene);
    registry.addStarter<TreeCB>(kHollowTreeScene, "startFightingBoor", startFightingBoor);
    registry.addStarter<TreeCB>(kHollowTreeScene, "startBeggingBoor", startBeggingBoor);
    registry.addStarter<void>(kHollowTreeScene, "startMurderedBoor", startMurderedBoor);
    registry.addStarter<void>(kHollowTreeScene, "startBoorGear", startBoorGear);
    registry.addStarter<TreeCB>(kHollowTreeScene, "startKey", startKey);
    registry.addStarter<void>(kHollowTreeScene, "startRezuzeReadyForBattle", startRezuzeReadyForBattle);
}

const ExitTable& hollowTreeExits() {
    // Static, so the returned reference stays valid after the call and every caller shares one
    // table.
    static const ExitTable table = {
        {kEnterNode, kWalkNode, kExitNode, "hugetree", 5},
    };
    return table;
}

}  // namespace lyrecast
