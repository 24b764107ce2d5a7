/*
 * Builds the court between meadow and grove and offers the quests five starters that dress it for
 * the visit at hand. The common start loads the plants and sets up the two exits on either side of
 * the quests. The music and the dog also depend on the node the visit began at, read from
 * persistence. For the final chapter startAscentRezuze lays the hero down and registers
 * "Unconscious"; startAscentDedaruva hooks that object, so it has to run second when told that she
 * lies there.
 */
#include "scenes/summittemple2/SummitTemple2.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/LyrecastStone.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WalkLists.h"

namespace lyrecast {

namespace {

using zorv::Value;

constexpr int kMeadowEntry = 0, kGroveEntry = 29, kLieNode = 27, kToGrove = 28, kFadeNode = 18, kDedaruvaNode = 19;
constexpr double kDogDelay = 2, kSickSeconds = 3.5, kFarIn = 100;

// Gives node 0 when no number is stored under "enterNode", so a visit without one counts as coming
// from the meadow.
int enteredAt(Runtime& rt) {
    const Value n = rt.engine().persistence().common().get("enterNode");
    return n.isNumber() ? static_cast<int>(n.asNumber()) : kMeadowEntry;
}

void start(Runtime& rt) {
    loadPlants(rt, rangedNames({{"shrubLargeA", true, {{1, 6}}},
                                {"shrubPricklyA", true, {{1, 2}}},
                                {"shrubSmallA", false, {{1, 6}}},
                                {"shrubSmallDarkA", false, {{1, 6}}},
                                {"shrubLargeDarkA", false, {{2, 6}}},
                                {"tree", true, {{2, 4}}}}));
    AdventureStartOptions o;
    o.zoomLevel = 2;
    o.beforeQuests = [&rt](AdventureScene& s) { setupExits(rt, *s.hero, summitTemple2Exits()); };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExit(rt, *s.hero, exitRow(summitTemple2Exits(), "grove"));
    };
    startAdventure(rt, o);
}

// Counts the lit pedestals first, so the cue begins with its parameter already right: with pink
// and blue lit and gold dark, "trigonState" is 2. A cue that is already running keeps the value it
// has.
void startTrifectaMusic(Runtime& rt, QuestManager& manager) {
    zorv::AudioDriver* audio = &rt.engine().audio();
    audio->setMusicVolume(0.6);
    if (!audio->isCueActive("Trifecta_Fade")) {
        int lit = 0;
        for (const char* key : {"pinkActive", "goldActive", "blueActive"}) lit += groveLit(rt, key) ? 1 : 0;
        audio->setMusicParam("trigonState", lit);
        audio->beginMusicCue("Trifecta_Fade");
    }
    if (enteredAt(rt) != kGroveEntry) return;
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([audio](int node, int) {
                     // The cue is asked for again at each arrival, since it may have ended after
                     // the hook was set.
                     if (node == kFadeNode && audio->isCueActive("Trifecta_Fade")) audio->fadeOutMusicMedium();
                 }));
}

void startPedestalBeams(Runtime& rt, QuestManager&) { showPedestalBeams(rt); }

// Any entry other than the meadow's is treated as the grove's, so the dog appears at node 0 or
// node 29 and nowhere else.
void startLeadingDog(Runtime& rt, QuestManager& manager) {
    const int from = enteredAt(rt) == kMeadowEntry ? kMeadowEntry : kGroveEntry;
    // Hidden in the scene data until it comes in.
    auto dog = rt.loadObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
    dog->leadDestination = kGroveEntry;
    TravellerDog* d = dog.get();
    // The callback holds a plain pointer, so the dog must outlive the local shared pointer. Alpha
    // goes up only after the snap, which keeps the dog out of sight until it stands at its entry
    // node.
    rt.timer().setTimeout(zorv::Fn<void()>([d, from] {
                              d->start();
                              d->snapToNode(from);
                              d->getEntity().setBaseAlpha(1);
                              d->setStateWithName("TravelState",
                                                  {walk::list({Value(kToGrove), walk::state("FetchState")})});
                          }),
                          kDogDelay);
    hookFunction(d, &TravellerDog::onNode, zorv::Fn<void(int, int)>([d](int node, int) {
                     if (node == kGroveEntry) d->getEntity().setBaseAlpha(0);
                 }));
}

void startAscentRezuze(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    TransitionNode_DisableAutoEntrance(rt);
    // Health may be absent. With a maximum of 1 and nothing left she has one empty heart.
    if (hero->health) {
        hero->health->setMaxHealth(1);
        hero->health->setHealth(0);
    }
    hero->snapToNode(kLieNode);
    hero->startUserInteraction();
    // Holds until onGotUp below clears it; meanwhile a requested walk only wakes her.
    hero->onlyInterruptIdle = true;
    camera->startCameraMoveMode();
    scene.getAs<zorv::Camera>("MainCamera").setZoom(kFarIn);
    Runtime* r = &rt;
    rt.timer().setTimeout(zorv::Fn<void()>([r] {
                              zorv::Scene& s = r->scene();
                              s.get("MainCamera").setPosition(s.position("unconsciousCameraStart"));
                          }),
                          0);
    zorv::CutsceneThread& thread = scene.cutscenes().createThread("Ascent");
    thread.setCurrent("zoomCameraOut");
    thread.addCurrent("moveCameraGate");
    zorv::AudioDriver* audio = &rt.engine().audio();
    rt.timer().setTimeout(zorv::Fn<void()>([audio] { audio->playEvent("QOV/trigon/megabeamscream"); }), 0);

    rt.loadPackage(UnconsciousController::kPackage);
    std::shared_ptr<Unconscious_Idle> idle = UnconsciousController::install(rt, *hero);
    DialogStarterSetup ghoulTalk;
    ghoulTalk.dialogId = "DEDARUVA_GHOUL";
    ghoulTalk.camera = camera;
    ghoulTalk.hero = hero;
    ghoulTalk.defaultDirection = "W";
    auto story = rt.loadObject<DialogStarter>(DialogStarter::kPackage, ghoulTalk);
    // Runs once she is on her feet: normal walking is allowed again, she is stopped facing SE for
    // the sick animation, and the talk waits 3.5 seconds. Capturing the shared pointer keeps the
    // story alive until then.
    hookFunction(idle.get(), &Unconscious_Idle::onGotUp, zorv::Fn<void()>([r, hero, story] {
                     hero->onlyInterruptIdle = false;
                     hero->currentDirection = "SE";
                     hero->stop();
                     hero->getEntity().setAnimation("idleSEVomitBlood");
                     r->timer().setTimeout(zorv::Fn<void()>([story] { story->startStory(); }), kSickSeconds);
                 }));
    manager.set("Unconscious", idle);
}

void startAscentDedaruva(Runtime& rt, QuestManager& manager, bool unconscious) {
    // The lookup is made only when she lies there, because "Unconscious" comes from
    // startAscentRezuze.
    Unconscious_Idle* idle = unconscious ? manager.get<Unconscious_Idle>("Unconscious") : nullptr;
    auto woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(),
                                                        manager.getCamera(), std::optional<zorv::Colour>());
    woodcutter->snapToNode(kDedaruvaNode);
    TravellerDedaruva* w = woodcutter.get();
    const auto talk = [w] {
        w->setStateWithName("StandingTalkState", {Value("DEDARUVA_GHOUL"), Value(false), walk::nodes({kLieNode})});
    };
    if (!idle) {
        talk();
        w->getEntity().setAnimation("nb_travelStandingSE");
        return;
    }
    w->setStateWithName("KneelState", {Value(false)});
    // Two moments are hooked: as she gets up the woodcutter stands, and once she is up the talk
    // state starts. The name check limits stand() to a woodcutter who is still kneeling.
    hookFunction(idle, &Unconscious_Idle::onGetUp, zorv::Fn<void()>([w] {
                     if (w->getStateName() == std::optional<std::string>("Kneel")) w->stand();
                 }));
    hookFunction(idle, &Unconscious_Idle::onGotUp, zorv::Fn<void()>(talk));
}

}  // namespace

void registerSummitTemple2(GameRegistry& registry) {
    registry.addScene(kSafeRoomScene, start);
    registry.addStarter<void>(kSafeRoomScene, "startTrifectaMusic", startTrifectaMusic);
    registry.addStarter<void>(kSafeRoomScene, "startPedestalBeams", startPedestalBeams);
    registry.addStarter<void>(kSafeRoomScene, "startLeadingDog", startLeadingDog);
    registry.addStarter<void>(kSafeRoomScene, "startAscentRezuze", startAscentRezuze);
    registry.addStarter<void, bool>(kSafeRoomScene, "startAscentDedaruva", startAscentDedaruva);
}

// Each row reads enter, walk and exit node, then the target scene and the node there: the first is
// entered at 0, walked to 2 and left by 1 for node 47. The table is built on the first call and
// lasts until the program ends, so references to it stay valid.
const ExitTable& summitTemple2Exits() {
    static const ExitTable table = {
        {0, 2, 1, "mountainmeadow", 47},
        {kGroveEntry, kLieNode, kToGrove, "summittowercaves", 0, "grove"},
    };
    return table;
}

}  // namespace lyrecast
