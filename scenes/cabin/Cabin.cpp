/*
 * Sets up the clearing outside the cabin and registers the starters that quests call by name to
 * add a character, a tutorial or some sheep to it. `start` fills a set of step callbacks and hands
 * them to startAdventure; the starters then hang their behaviour on node, story and zoom events
 * through hookFunction. Characters are shared through the QuestManager: startChoppingDedaruva
 * registers "Dedaruva" and startControlsTutorial looks it up, so the woodcutter has to be started
 * first. The hooks test a stage number or a state name before they act, because the hero can cross
 * the same node again.
 */
#include "scenes/cabin/Cabin.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Value.h"
#include "game/adventure/TutorialText.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/songmagic/SheepAI.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/cabin/CabinLessons.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WeatherStarters.h"
#include "scenes/shared/WellStarters.h"

namespace lyrecast {

namespace cabin {

// The hero's onNode hook in startChoppingDedaruva scans this table at each node she reaches, so
// the volume follows her both ways: going from 11 back to 45 raises it from 0.01 to 0.05. Zero and
// a negative value differ: 0 at node 12 goes to setMusicVolume, while -1 at node 13 goes to
// stopMusic.
const std::vector<VolumeStep>& volumeSteps() {
    static const std::vector<VolumeStep> steps = {{3, 0.1}, {45, 0.05}, {11, 0.01}, {12, 0}, {13, -1}};
    return steps;
}

}  // namespace cabin

namespace {

constexpr const char* kDarkFlute = "Dark Flute";

// ---- the node table
constexpr int kDoorSign = 13;
constexpr int kLogChop = 33;
constexpr int kLogChopTalk[] = {32, 43};
constexpr int kLogStopTalk = 49;
constexpr int kLogStopTalkRezuze = 28;
// An exit takes four numbers. The first three are nodes of this scene, but the kEntranceIn number
// belongs to the target scene's own node graph. The 31 of kEntranceInMeadow is therefore a node of
// "mountainmeadow" and has nothing to do with kExitToUp1, which is 31 here.
constexpr int kExitToUp1 = 31, kWalkFromUp1 = 23, kWalkToUp1 = 30, kEntranceInUp1 = 0;
constexpr int kExitToEstate = 14, kWalkFromEstate = 51, kWalkToEstate = 50, kEntranceInEstate = 0;
constexpr int kExitToMeadow = 0, kWalkFromMeadow = 2, kWalkToMeadow = 1, kEntranceInMeadow = 31;
constexpr int kGroveThoughts = 9;

// Both ends are included, and `bare` puts the unnumbered name in front. With "shrubSmallA", 1, 14
// and true the result is shrubSmallA, then shrubSmallA1 to shrubSmallA14, 15 names in all. A
// `from` above `to` adds no numbered names.
std::vector<std::string> numbered(const std::string& prefix, int from, int to, bool bare = false) {
    std::vector<std::string> names;
    if (bare) names.push_back(prefix);
    for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// The ranges follow the entity names in the scene data, including the prickly shrubs that begin at
// 2. They add up to 27 + 8 + 21 + 31 + 15 = 102 names, which loadPlants receives as one list.
std::vector<std::string> shrubs() {
    std::vector<std::string> all;
    for (auto list : {numbered("shrubLargeA", 1, 27), numbered("shrubLargeDarkA", 1, 7, true),
                      numbered("shrubPricklyA", 2, 22), numbered("shrubSmallDarkA", 1, 30, true),
                      numbered("shrubSmallA", 1, 14, true)})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

// Character states take their arguments as script values, so a list of nodes has to be packed into
// one table value, even when it holds a single node.
zorv::Value nodes(std::initializer_list<int> list) {
    zorv::Value v = zorv::Value::table();
    for (int n : list) v.asTable().push(zorv::Value(n));
    return v;
}

// The lambdas describe the steps and are handed over together by startAdventure at the end;
// setting an option does nothing by itself. What a step needs from the adventure, such as the
// hero, the camera or the manager, comes through its AdventureScene argument, since none of it
// exists yet while the options are being filled.
void start(Runtime& rt) {
    loadPlants(rt, shrubs());
    loadAnimals(rt, {"rabbit1", "rabbit2"}, {});
    zorv::Scene& scene = rt.scene();
    AdventureStartOptions o;
    o.beforeQuests = [&rt, &scene](AdventureScene& s) {
        DialogStarterSetup sign;
        sign.dialogId = "SIGN_TADPOL";
        sign.talker = "doorSign";
        sign.camera = s.camera.get();
        sign.hero = s.hero.get();
        sign.talkNodes = {kDoorSign};
        auto signStarter = rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        signStarter->lineSettings->offset = {2, 1, -5};
        for (const auto& [entity, story, height] : {std::tuple{"wellInterest", "INFO_CABINWELL", 40.0},
                                                    std::tuple{"chimneyInterest", "INFO_CABINCHIMNEY", 64.0},
                                                    std::tuple{"woodInterest", "INFO_CABINWOODPILE", 40.0}})
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(entity), std::string(story),
                                              zorv::Vector3{0, height, 0}, s.hero.get(), s.camera.get());
        // Registered in the step before the quests, so that "CabinSign" is already in the manager
        // when they run.
        s.manager->set("CabinSign", signStarter);
        (void)scene;
    };
    o.adjustments = [&rt](AdventureScene&) {
        // The cue is checked first because setMusicVolume acts on whatever music is playing;
        // another track keeps its volume.
        zorv::AudioDriver& audio = rt.engine().audio();
        if (audio.isCueActive(kDarkFlute)) audio.setMusicVolume(0.1);
    };
    o.afterQuests = [&rt, &scene](AdventureScene& s) {
        TravellerRezuze& hero = *s.hero;
        setupExits(rt, hero, cabinExits());
        // The door's row is looked up by its name "door", so the door node and the exit table
        // share the same numbers: 51, 50 and 14, leading to node 0 of "estate".
        const ExitRow& door = exitRow(cabinExits(), "door");
        setupDoorTransitionNode(rt, hero, door.enter, door.walk, door.exit, door.target, door.entry,
                                scene.get("doorClosed"), true);
        // theme() may be empty. An empty optional differs from "gloom", so leaves also fall when
        // no theme is set.
        if (s.manager->theme() != std::optional<std::string>("gloom"))
            sceneEmitters(rt).setup("LeavesFallWorld", {zorv::Vector3{0, 0, -0.5}, zorv::Vector3{1000, -100, 0}});
        sceneEmitters(rt).setup("CabinSmoke", {scene.position("CabinSmoke"), 0.8});
    };
    o.afterSetup = [&rt, &scene](AdventureScene&) {
        makeSplash(rt);
        if (isJapanese(rt.engine().locale().getLanguage())) scene.get("TapAndHold").setPosition({474, -323, -10});
    };
    startAdventure(rt, o);
}

// ---- the woodcutter

void startChoppingDedaruva(Runtime& rt, QuestManager& manager, std::string dialog, bool leaveAfterDialog, bool chat) {
    // Runs the woodcutter through a chain of states, each link started by the event that ends the
    // one before: chopping at node 33, getting ready after his story, travelling to node 49, a
    // turn with a gesture, then standing there to talk. Without leaveAfterDialog the chain stays
    // at the chopping. The hooks hold raw pointers to him, and the shared pointer goes to the
    // manager at the end.
    TravellerRezuze* hero = manager.getRezuze();
    auto made = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, hero, manager.getCamera(),
                                                  std::optional<zorv::Colour>());
    TravellerDedaruva* d = made.get();
    d->snapToNode(kLogChop);
    d->setDialog(dialog);
    d->setStateWithName("ChoppingState", {nodes({kLogChopTalk[0], kLogChopTalk[1]})});
    zorv::AudioDriver* audio = &rt.engine().audio();

    // Ready: to the log pile's far side, a turn and a gesture, then he waits to talk.
    hookFunction(d, &TravellerDedaruva::onGotReady,
                 zorv::Fn<void()>([d] { d->setStateWithName("TravelState", {nodes({kLogStopTalk})}); }));
    hookFunction(d, &TravellerDedaruva::onNode, zorv::Fn<void(int, int)>([d](int node, int) {
                     // He also reports the nodes he merely passes, so other nodes are ignored. The
                     // state test keeps the gesture from playing again once he already stands
                     // talking at the log pile.
                     if (node != kLogStopTalk || d->getStateName() == std::optional<std::string>("standingTalk"))
                         return;
                     zorv::CutsceneThread& thread = d->getThread();
                     thread.setCurrent("TurnAroundAndGesture");
                     // The change of state waits for the end of the gesture's thread; made right
                     // after setCurrent, it would come while the gesture is still playing.
                     thread.onDead = zorv::Fn<void()>([d] {
                         d->setStateWithName("StandingTalkState", {zorv::Value("DEDARUVA_TADPOL_WAITING"),
                                                                   zorv::Value(false), zorv::Value(kLogStopTalkRezuze)});
                     });
                 }));
    hookFunction(d, &TravellerDedaruva::onStoryDone, zorv::Fn<void()>([d, audio, chat, leaveAfterDialog] {
                     if (chat) audio->playEvent("QOV/DedaruvaConversation/chat1", d->getEntity().worldPosition());
                     // The story he tells while waiting ends through this hook too. The test for
                     // "Chopping" keeps that second story from sending him through the get-ready
                     // and travel steps again.
                     if (leaveAfterDialog && d->getStateName() == std::optional<std::string>("Chopping"))
                         d->setStateWithName("GetReadyState");
                 }));
    // Only under "Dark Flute": the walk towards the cabin door steps the music
    // down, and the woods' path sends him on once he waits by the log pile.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([d, audio](int node, int) {
                     if (!audio->isCueActive(kDarkFlute)) return;
                     // Both conditions matter: the hero has reached node 30 on the way to the
                     // woods, and he already stands at node 49. If he is still chopping at node 33
                     // or walking over, he is left alone and goes on a later pass of node 30.
                     if (node == kWalkToUp1 && d->currentNode == kLogStopTalk)
                         d->setStateWithName("TravelState", {nodes({kExitToUp1})});
                     for (const cabin::VolumeStep& step : cabin::volumeSteps()) {
                         if (step.node != node) continue;
                         if (step.volume < 0)
                             audio->stopMusic();
                         else
                             audio->setMusicVolume(step.volume);
                     }
                 }));
    manager.set("Dedaruva", made);
}

// ---- the controls tutorial

struct ControlsTutorial {
    // Two independent sequences share this record, one for the camera captions and one for the
    // way-out arrows. Each stage only moves forward, so a late timer or a second visit to a node
    // finds its stage passed and does nothing.
    int cameraStage = 0;     // 0 active, 1 done
    int dedaruvaStage = 0;   // 0 tap to talk, 1 first way out, 2 second way out, 3 done
    bool swipeCancelled = false;
    bool swipeArmed = false;
    bool swipeScheduled = false;
    zorv::Fn<void()> swipeHint, zoomTimeout, secondWay;
};

// Teaches zooming and swiping on one caption, and talking to the woodcutter and walking on with
// the other. The camera part begins at node 45 and ends with a zoom to level 1, a 10 second
// timeout or the arrival at node 11, whichever comes first; the swipe hint follows the zoom alone.
void startControlsTutorial(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto* dedaruva = manager.get<TravellerDedaruva>("Dedaruva");
    zorv::Scene& scene = rt.scene();
    zorv::Entity* screen = &scene.get("tutorialScreen");
    zorv::CutsceneThread* cameraThread = &scene.cutscenes().createThread("tutorialCamera", "tutorialScreen");
    auto caption = rt.setupObject<TutorialText>(TutorialText::kPackage);
    TutorialText* text = caption.get();
    zorv::LocaleStrings* locale = &rt.engine().locale();
    text->fadeIn(locale->getString("TIP_TAP_ARROW_LEFT"), scene.position("tutorialText"));

    auto state = std::make_shared<ControlsTutorial>();
    // The hooks and the stored callbacks capture the plain pointer `t`, so the runtime has to keep
    // the record after this function returns. Capturing the shared pointer in callbacks that the
    // record itself stores would make it own itself.
    rt.keep(state);
    ControlsTutorial* t = state.get();
    Timer* timer = &rt.timer();
    auto fadeCamera = [cameraThread](bool in) { cameraThread->setCurrent(in ? "tutorialIn" : "tutorialOut"); };

    t->zoomTimeout = zorv::Fn<void()>([t, fadeCamera] {
        if (t->cameraStage != 0) return;
        t->cameraStage = 1;
        fadeCamera(false);
    });
    t->swipeHint = zorv::Fn<void()>([t, screen, locale, fadeCamera, timer] {
        // Disarming comes first, so a tap after this moment no longer counts as a cancel. A tap on
        // the screen entity during the 5 second wait has set swipeCancelled, and the hint is then
        // dropped.
        t->swipeArmed = false;
        if (t->swipeCancelled) return;
        screen->setText(locale->getString("LOOK_CONTROLS_2"));
        fadeCamera(true);
        timer->setTimeout(zorv::Fn<void()>([fadeCamera] { fadeCamera(false); }), 4);
    });
    hookFunction(screen, &zorv::Entity::onClick, zorv::Fn<void()>([t] {
                     if (t->swipeArmed) t->swipeCancelled = true;
                 }));
    hookFunction(camera, &TravelCamera::onZoomLevelChanged,
                 zorv::Fn<void(int)>([t, cameraThread, fadeCamera, timer](int level) {
                     if (level != 1 || t->cameraStage != 0) return;
                     t->cameraStage = 1;
                     fadeCamera(false);
                     // The swipe hint waits until the zoom caption has faded out, because both use
                     // the same text entity and the same thread. From the end of that fade it
                     // takes 5 seconds to appear and then stays for 4.
                     cameraThread->onDead = zorv::Fn<void()>([t, timer] {
                         if (t->swipeScheduled) return;  // the hint's own fades end the thread too
                         t->swipeScheduled = true;
                         t->swipeArmed = true;
                         timer->setTimeout(t->swipeHint, 5);
                     });
                 }));
    t->secondWay = zorv::Fn<void()>([t, text] {
        // Each finished story starts its own 10 second timer. The first one to fire moves stage 1
        // to 2 and shows the arrow at node 27; later ones find another stage and return.
        if (t->dedaruvaStage != 1) return;
        t->dedaruvaStage = 2;
        text->fadeIn("> >", 27, "left");
    });
    hookFunction(dedaruva, &TravellerDedaruva::onStoryStart, zorv::Fn<bool()>([t, text] {
                     if (t->dedaruvaStage == 0) {
                         t->dedaruvaStage = 1;
                         text->fadeOut();
                     }
                     return true;
                 }));
    hookFunction(dedaruva, &TravellerDedaruva::onStoryDone,
                 zorv::Fn<void()>([t, timer] { timer->setTimeout(t->secondWay, 10); }));
    hookFunction(hero, &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([t, screen, locale, fadeCamera, timer, text](int node, int) {
                     if (node == 45 && t->cameraStage == 0) {
                         screen->setText(locale->getString("ZOOM_CONTROLS"));
                         fadeCamera(true);
                         timer->setTimeout(t->zoomTimeout, 10);
                     } else if (node == 11 && t->cameraStage == 0) {
                         // Reaching node 11 closes the camera part even if no zoom was made. A
                         // zoomTimeout still running from node 45 then finds stage 1 and does not
                         // fade the caption a second time.
                         t->cameraStage = 1;
                         fadeCamera(false);
                     }
                     // The arrow moves ahead of the hero: at node 24 it goes from node 27 to node
                     // 30, and at node 30 it fades. Stage 2 is required, so crossing node 24
                     // before the arrow has been shown changes nothing.
                     if (node == 24 && t->dedaruvaStage == 2) {
                         t->dedaruvaStage = 3;
                         text->fadeIn("> >", kWalkToUp1, "left");
                     } else if (node == kWalkToUp1 && t->dedaruvaStage == 3) {
                         text->fadeOut();
                     }
                 }));
}

// ---- sheep, thoughts and the story girl

void sheep(Runtime& rt, QuestManager& manager, int count) {
    // The names run from sheep1 to the count, so startSomeSheep uses the first five of the eight
    // that startSheep takes. A name without an entity in the scene is skipped before it gets a
    // story or is made visible.
    TravellerRezuze* hero = manager.getRezuze();
    std::vector<std::pair<std::string, std::string>> grazing;
    for (int i = 1; i <= count; ++i) grazing.emplace_back("sheep" + std::to_string(i), "E");
    loadSheep(rt, grazing);
    for (const auto& [name, facing] : grazing) {
        zorv::Entity* entity = rt.scene().find(name);
        if (!entity) continue;
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, name, std::string("INFO_CABINSHEEP"),
                                          zorv::Vector3{0, 48, 0}, hero, manager.getCamera());
        entity->setAlpha(1);
    }
}

void startTrigonGroveThoughts(Runtime& rt, QuestManager& manager) {
    zorv::Engine* engine = &rt.engine();
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([engine](int node, int) {
                     if (node == kGroveThoughts) addLogBookEntry(*engine, "ARCHETYPE", "ARCHETYPE_TRIGONGROVE");
                 }));
}

// Shared by the two starters that place her. Both register under "VododAzuz", so a lookup by that
// name does not depend on whether she is at the well or on the rock.
std::shared_ptr<TravellerVododAzuz> girl(Runtime& rt, QuestManager& manager, const std::string& dialog) {
    auto made = rt.setupObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, manager.getRezuze(),
                                                   manager.getCamera());
    made->setDialog(dialog);
    manager.set("VododAzuz", made);
    return made;
}

void startWellVododAzuz(Runtime& rt, QuestManager& manager, std::string dialog) {
    auto g = girl(rt, manager, dialog);
    g->snapToNode(10);
    g->setStateWithName("StandState", {zorv::Value("S"), nodes({9})});
}

// The rock girl stands up as the hero comes near and sits down again as she goes.
void startRockVododAzuz(Runtime& rt, QuestManager& manager, std::string dialog, bool) {
    auto made = girl(rt, manager, dialog);
    TravellerVododAzuz* g = made.get();
    g->snapToNode(52);
    // `already` is true for the first placement, where she is to be found seated, and false when
    // the hero walks away and she sits down from standing.
    auto sitDown = [g](bool already) {
        g->setStateWithName("SitState", {zorv::Value("SW"), nodes({18, 20}), zorv::Value(already), zorv::Value(false)});
    };
    sitDown(true);
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([g, sitDown](int node, int) {
                     // The cast gives null in any state other than sitting, so nodes 44 and 20
                     // raise her just when she sits. Nodes 16 and 32 in turn need the state
                     // "Stand", which leaves other states uninterrupted.
                     auto* sitting = dynamic_cast<TravellerVododAzuz::SitState*>(g->currentState().get());
                     if ((node == 44 || node == 20) && sitting)
                         sitting->stand();
                     else if ((node == 16 || node == 32) && g->getStateName() == std::optional<std::string>("Stand"))
                         sitDown(false);
                 }));
}

}  // namespace

// The template arguments are the return type and then the parameters that follow Runtime and
// QuestManager; they have to match the starter's signature. The name strings are what callers use
// to find a starter, so renaming a function here leaves its key as it is.
void registerCabin(GameRegistry& registry) {
    registry.addScene(kCabinScene, start);
    registry.addStarter<void, std::string, bool, bool>(kCabinScene, "startChoppingDedaruva", startChoppingDedaruva);
    registry.addStarter<void>(kCabinScene, "startControlsTutorial", startControlsTutorial);
    registry.addStarter<void>(kCabinScene, "startSheep",
                              [](Runtime& rt, QuestManager& m) { sheep(rt, m, 8); });
    registry.addStarter<void>(kCabinScene, "startSomeSheep",
                              [](Runtime& rt, QuestManager& m) { sheep(rt, m, 5); });
    registry.addStarter<void>(kCabinScene, "startTrigonGroveThoughts", startTrigonGroveThoughts);
    registry.addStarter<void, std::string>(kCabinScene, "startWellVododAzuz", startWellVododAzuz);
    registry.addStarter<void, std::string, bool>(kCabinScene, "startRockVododAzuz", startRockVododAzuz);
    registerMusicStarters(registry, kCabinScene);
    registerWeatherStarters(registry, kCabinScene);
    registerDogStarters(registry, kCabinScene);
    registerMegatomeReturnStarters(registry, kCabinScene);
    registerWellStarters(registry, kCabinScene);
    registerCabinLessons(registry);
}

const ExitTable& cabinExits() {
    // The columns are the exit node, the two walking nodes, the target scene and the entry node
    // there. The last row also carries the key "door", which `start` needs to find it.
    static const ExitTable table = {
        {kExitToMeadow, kWalkFromMeadow, kWalkToMeadow, "mountainmeadow", kEntranceInMeadow},
        {kExitToUp1, kWalkFromUp1, kWalkToUp1, "upslopewoods1", kEntranceInUp1},
        {kExitToEstate, kWalkFromEstate, kWalkToEstate, "estate", kEntranceInEstate, "door"},
    };
    return table;
}

}  // namespace lyrecast
