/*
 * Starts the lake shore scene and supplies the quest starters that play in it. The shore exit goes
 * into the quest manager before the quests run, and the starters fetch it, the owls and the
 * inventory from there by key. The gourd starter works on the owls another starter registered, so
 * that one has to run first. The key and chair starters share one sleep sequence, in which a sit
 * hook, a cutscene thread and timers hand over to each other until the scene fades to "estate";
 * both return the callbacks that sequence raises.
 */
#include "scenes/lakeshorelake/LakeshoreLake.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/Inventory.h"
#include "scenes/lakeshorelake/Owl.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/ShoreExit.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

constexpr double kLakeSongState = 6;
constexpr int kKeyNode = 10, kChairNode = 11, kShoreWalkNode = 3;
constexpr double kKeyEmphasis = 4, kChairDelay = 6, kBarsBack = 8;
constexpr double kOwlPuzzleStop = 0.2, kOwlFlightStep = 0.1;
// Indexed by the owl's place in the list, so this array must be as long as the list startOwls
// builds.
constexpr const char* kOwlNotes[] = {"QOV/Lyrecast/LyrecastOwlSequence1", "QOV/Lyrecast/LyrecastOwlSequence2",
                                     "QOV/Lyrecast/LyrecastOwlSequence3"};
// Searched in this order, and the first one present in the scene wins.
constexpr const char* kOverlays[] = {"PinkDawnOverlay", "DarkMoonOverlay", "BrightMoonOverlay"};

struct LakeOwls {
    std::vector<std::shared_ptr<Owl>> owls;
};

void start(Runtime& rt) {
    loadAudioFile(rt, kLakeSongState);
    loadPlants(rt, numberedNames({{"clumpRoundA", 3},
                                  {"shrubLargeA", 5},
                                  {"shrubLargeDarkA", 1},
                                  {"shrubPricklyA", 4},
                                  {"shrubSmallDarkA", 20}}));
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        // startKey and startChair dereference this entry without a check, so it has to be in place
        // before any quest can start them.
        s.manager->set(kShoreNodeKey, setupShoreNode(rt, *s.hero, shoreRow(lakeshoreLakeExits(), true)));
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, lakeshoreLakeExits());
        makeSplash(rt);
    };
    o.afterSetup = [&rt](AdventureScene&) {
        zorv::Scene& scene = rt.scene();
        if (!scene.find("gourdSpot"))
            if (zorv::Entity* reflection = scene.find("gourdSpotReflection")) reflection->setAlpha(0);
    };
    startAdventure(rt, o);
}

// ---- the owls

void startOwls(Runtime& rt, QuestManager& manager) {
    auto list = rt.keep(std::make_shared<LakeOwls>());
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // For i = 1 this is the entity "owl1" with the idle action "owl1Perched"; the owl is
        // started before it is given its first state.
        auto owl = rt.keep(std::make_shared<Owl>(rt, rt.scene().get("owl" + n), "owl" + n + "Perched"));
        owl->start();
        owl->setStateWithName(Owl::kPerched);
        list->owls.push_back(owl);
    }
    manager.set("Owls", list);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    // Needs startOwls to have run, as the list is used without a check.
    LakeOwls& owls = *manager.get<LakeOwls>("Owls");
    zorv::Scene& scene = rt.scene();
    std::shared_ptr<Gourd> gourd =
        setupSceneGourd(rt, manager, "pink", "GOURD_LAKESHORELAKE", "DEDARUVA", "GCLUE_LAKESHORELAKE");
    (void)hero;
    rt.loadPackage(PuzzleBase::kPackage);
    std::vector<Piece> pieces;
    for (const auto& owl : owls.owls) pieces.push_back(PuzzlePiece::of(std::static_pointer_cast<PieceObject>(owl)));
    auto puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", pieces, false);
    puzzle->setHighlightSettings(zorv::Vector3{0, 5, -2}, 0.4);
    zorv::AudioDriver* audio = &rt.engine().audio();
    // Lit taps and failed ones alike play the note of the owl they name.
    const auto note = zorv::Fn<void(const Piece&)>([audio, pieces](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (piece && piece == pieces[i]) audio->playEvent(kOwlNotes[i]);
    });
    puzzle->onSuccessfulTap = note;
    puzzle->onFailedTap = note;
    OrderedTapPuzzle* p = puzzle.get();
    Gourd* g = gourd.get();
    LakeOwls* o = &owls;
    Runtime* r = &rt;
    auto stop = rt.keep(std::make_shared<zorv::Fn<void()>>([p] { p->stop(); }));
    auto flights = rt.keep(std::make_shared<std::vector<zorv::Fn<void()>>>());
    // The closures are made up front and read the scene's positions only when they fire. For i = 2
    // the owl at index 1 flies by "owl2Fly1" and then "owl2Fly2".
    for (int i = 1; i <= 3; ++i)
        flights->push_back(zorv::Fn<void()>([r, o, i] {
            const std::string n = "owl" + std::to_string(i);
            o->owls[static_cast<std::size_t>(i - 1)]->setStateWithName(
                Owl::kFly, {zorv::vectorValue(r->scene().position(n + "Fly1")),
                            zorv::vectorValue(r->scene().position(n + "Fly2"))});
        }));
    puzzle->onCompleted = zorv::Fn<void()>([r, g, stop, flights] {
        g->appear();
        // The stop waits 0.2 s, so the puzzle is not stopped from inside its own completion
        // callback.
        r->timer().setTimeout(*stop, kOwlPuzzleStop);
        // Index 0 gives 0.1 s, index 1 gives 0.2 s and index 2 gives 0.3 s, so the owls leave one
        // after another.
        for (std::size_t i = 0; i < flights->size(); ++i)
            r->timer().setTimeout((*flights)[i], kOwlFlightStep * static_cast<double>(i + 1));
    });
    puzzle->start();
    (void)scene;
}

// ---- the key, the chair and the sleep to side A

// What the sleep keeps: the seat, its thread and the quest's callbacks.
struct SideASleep {
    std::shared_ptr<SitNode> seat;
    std::shared_ptr<CropBars> bars;
    zorv::CutsceneThread* thread = nullptr;
    CB callbacks;
    zorv::Fn<void()> barsBack;
    std::shared_ptr<Emitter> letters;
};

// Node 3 is the middle number of the shore row {14, 3, 4}, so a change to that row must reach
// kShoreWalkNode too. Neither starter that calls this opens the shore again.
void closeShore(Runtime& rt, TransitionNode& shore) {
    shore.block(true);
    rt.scene().splineMap().setLockGroup(kShoreWalkNode, 2);
}

// The chair on node 11 that sends the sleeping hero back to side A.
void goToSideBeWhenSit(Runtime& rt, SideASleep& s, TravellerRezuze* hero, TravelCamera* camera) {
    s.bars = loadCropBars(rt);
    rt.loadPackage("SideTransitionScreen");
    s.seat->setCanSleep(true);
    Runtime* r = &rt;
    // The closures below hold this raw pointer, so the SideASleep has to outlive the seat's hook,
    // the thread's handler and the timer; makeSleep hands it to rt.keep for that.
    SideASleep* sp = &s;
    s.barsBack = zorv::Fn<void()>([sp] { sp->bars->setLevel(0); });
    hookFunction(s.seat.get(), &SitNode::onSat, zorv::Fn<void()>([r, sp, hero, camera] {
                     zorv::Scene& scene = r->scene();
                     hero->stopUserInteraction();
                     if (camera) {
                         zorv::Entity& focus = scene.get("cameraFocus");
                         focus.setPosition(camera->getPosition());
                         camera->startCinemaMode(&focus, false, false);
                     }
                     sp->bars->setLevel(1);
                     scene.get("STScreen_sideDisplay").setText(r->engine().locale().getString("SIDE_B"));
                     // The offset is added to her position: a hero at (100, 40, 3) gets her
                     // letters at (105, 60, 3).
                     sp->letters = sceneEmitters(*r).setup(
                         "SleepingZ", {hero->getPosition() + zorv::Vector3{5, 20, 0}});
                     for (const char* overlay : kOverlays)
                         if (scene.find(overlay)) {
                             // Taken by reference, so the scene's own action is changed; with no
                             // overlay present its elements keep the subject they had.
                             for (auto& e : scene.cutscenes().action("transitionFadeOutOverlay").elements)
                                 e.subject = overlay;
                             break;
                         }
                     r->engine().takeScreenshotForSave();
                     sp->thread->onDead = zorv::Fn<void()>([r, sp] {
                         // Emptied first, so a later end of the thread cannot raise the callback
                         // and start the scene change again.
                         sp->thread->onDead = {};
                         sp->callbacks->raise("onTransitionToA");
                         r->engine().persistence().common().set(kTransitionColourKey, "Black");
                         fadeToScene(*r, "estate");
                     });
                     sp->thread->setCurrent("transitionToA");
                     r->timer().setTimeout(sp->barsBack, kBarsBack);
                 }));
}

// Builds what the key and chair starters share. The seat is hooked but not started: the caller
// does that, at once for the chair and after the fade-in for the key, so the hook is in place
// before she can sit.
std::shared_ptr<SideASleep> makeSleep(Runtime& rt, QuestManager& manager, const char* starter,
                                      std::vector<CallbackSpec> slots, const char* thread) {
    auto s = rt.keep(std::make_shared<SideASleep>());
    s->callbacks = std::make_shared<StarterCallbacks>(starter, std::move(slots));
    s->thread = &rt.scene().cutscenes().createThread(thread);
    s->seat = rt.loadObject<SitNode>(SitNode::kPackage, manager.getRezuze(), std::string("SW"), kChairNode,
                                     SitNode::kDefaultHealInterval, false);
    goToSideBeWhenSit(rt, *s, manager.getRezuze(), manager.getCamera());
    return s;
}

CB startKey(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TransitionNode& shore = *manager.get<TransitionNode>(kShoreNodeKey);
    auto* inventory = manager.get<Inventory>("Inventory");
    auto s = makeSleep(rt, manager, "startKey", {{"onPickedUpKey", {}}, {"onTransitionToA", {}}}, "keythread");
    auto key = rt.setupObject<PickupableItem>(PickupableItem::kPackage, &rt.scene().get("Key"), hero, std::string("NE"),
                                              kKeyNode, static_cast<ItemInventory*>(inventory), std::vector<int>{});
    closeShore(rt, shore);
    PickupableItem* k = key.get();
    // If the key is no longer active when the 4 s are over, it is left alone.
    rt.timer().setTimeout(zorv::Fn<void()>([k] {
                              if (k->active()) k->emphasise();
                          }),
                          kKeyEmphasis);
    Runtime* r = &rt;
    SideASleep* sp = s.get();
    auto chair = rt.keep(std::make_shared<zorv::Fn<void()>>([r, sp] {
        r->engine().audio().playEvent("QOV/lakeshorelake/seatappears");
        // The seat starts only when the fade-in has ended. The handler is removed before that,
        // which leaves the slot free for the one the sit hook puts there.
        sp->thread->onDead = zorv::Fn<void()>([sp] {
            sp->thread->onDead = {};
            sp->seat->start();
        });
        sp->thread->setCurrent("fadeInChair");
    }));
    // The pickup raises the callback at once and the chair follows: picked up at 10 s, the sound
    // and the fade-in come at 16 s.
    hookFunction(k, &PickupableItem::onPickedUp, zorv::Fn<void()>([r, sp, chair] {
                     sp->callbacks->raise("onPickedUpKey");
                     r->timer().setTimeout(*chair, kChairDelay);
                 }));
    return s->callbacks;
}

CB startChair(Runtime& rt, QuestManager& manager) {
    TransitionNode& shore = *manager.get<TransitionNode>(kShoreNodeKey);
    auto s = makeSleep(rt, manager, "startChair", {{"onTransitionToA", {}}}, "goToSideA");
    s->seat->start();
    zorv::Entity& seat = rt.scene().get("seatL");
    // No fade-in runs here, so both alpha values are set to opaque by hand.
    seat.setBaseAlpha(1);
    seat.setAlpha(1);
    closeShore(rt, shore);
    return s->callbacks;
}

}  // namespace

void registerLakeshoreLake(GameRegistry& registry) {
    registry.addScene(kLakeshoreLakeScene, start);
    registerMusicStarters(registry, kLakeshoreLakeScene);
    registerWeatherStarters(registry, kLakeshoreLakeScene);
    registerHauntingStarters(registry, kLakeshoreLakeScene);
    registerShoreStarters(registry, kLakeshoreLakeScene, shoreRow(lakeshoreLakeExits(), true));
    registry.addStarter<void>(kLakeshoreLakeScene, "startOwls", startOwls);
    registry.addStarter<void>(kLakeshoreLakeScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<CB>(kLakeshoreLakeScene, "startKey", startKey);
    registry.addStarter<CB>(kLakeshoreLakeScene, "startChair", startChair);
}

// The sixth field marks the two shore rows, which share the nodes 14, 3, 4 and differ in where
// they lead. The straightaway row enters at 5, the first number of that scene's own row back here.
const ExitTable& lakeshoreLakeExits() {
    static const ExitTable table = {
        {14, 3, 4, "brisklywalking", 32, kShoreExit},
        {14, 3, 4, kLakePedestalScene, 0, kShorePedestalExit},
        {0, 8, 1, "lakeshorebunnystraightaway", 5},
    };
    return table;
}

}  // namespace lyrecast
