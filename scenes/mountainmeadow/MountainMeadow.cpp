/*
 * Sets up the mountain meadow: start loads plants and sheep, then gives startAdventure callbacks
 * that add exits and stories, adjust music and glow, and finish with effects. The quest starters
 * add content on top of that, such as the teleport intro, the leading dog and the girl on her
 * rock. They share objects through names in the QuestManager, so startControlsTutorial depends on
 * the girl, the dog and the gate's story being registered already. The exit table serves both the
 * scene's own setup and the gate.
 */
#include "scenes/mountainmeadow/MountainMeadow.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"
#include "scenes/mountainmeadow/ControlsTutorial.h"
#include "scenes/mountainmeadow/MeadowGate.h"
#include "scenes/mountainmeadow/YellowMiracle.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

// Returns the scene's one cast, made on first use. Its hero and camera are filled in by start's
// beforeQuests step, so earlier callers find them unset.
MeadowCast& MeadowCast::of(Runtime& rt) {
    return *rt.sceneObject<MeadowCast>([] { return std::make_shared<MeadowCast>(); });
}

namespace {

// kExitToCabin has two uses: it is the cabin row's enter node in the exit table and the node to
// which the opening's dog leads the hero.
constexpr int kExitToCabin = 31, kWalkFromCabin = 28, kWalkToCabin = 30, kEntranceInCabin = 0;
constexpr int kTeleportNode = 9;
constexpr int kDogStart = 38, kDogLeadNode = 37;
constexpr double kPetLeadDelay = 1.1;
constexpr int kGirlRock = 1, kGirlTalkNode = 6, kGirlStandNode = 41, kGirlSitNode = 40;
constexpr int kIntroZoom = 2;
constexpr double kCarriedFluteVolume = 0.2;

struct Prop {
    const char* entity;
    const char* dialog;
    zorv::Vector3 offset;
};
const Prop kProps[] = {
    {"flagpolething", "INFO_MEADOWSUNSTICK", {0, 95, 0}},
    {"eyeglowL", "INFO_BIRDEYESCULPTURE", {0, 28, 0}},
    {"eyeglowR", "INFO_BIRDEYESCULPTURE", {0, 28, 0}},
    {"sun1", "INFO_MEADOWSUN", {0, 28, 0}},
};

// Built once, on the first call: shrubSmallDarkA1 to 9, the unnumbered shrubLargeA, then
// shrubLargeA1 to 3, thirteen names in all.
const std::vector<std::string>& shrubs() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= 9; ++i) n.push_back("shrubSmallDarkA" + std::to_string(i));
        n.push_back("shrubLargeA");
        for (int i = 1; i <= 3; ++i) n.push_back("shrubLargeA" + std::to_string(i));
        return n;
    }();
    return names;
}

// Plants and sheep are loaded before startAdventure because the quest starters need them: the
// sheep puzzle throws when one of the eight is missing.
void start(Runtime& rt) {
    loadPlants(rt, shrubs());
    std::vector<std::pair<std::string, std::string>> sheep;
    // The facing table counts from 0 and the names from 1, so sheep3 gets kMeadowSheepFacing[2],
    // which is "E".
    for (int i = 0; i < kMeadowSheepCount; ++i) sheep.emplace_back(meadowSheepName(i + 1), kMeadowSheepFacing[i]);
    loadSheep(rt, sheep);

    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        // Filled before the quests start, since startGourdExodus takes its camera from here.
        MeadowCast& cast = MeadowCast::of(rt);
        cast.hero = s.hero;
        cast.camera = s.camera;
        auto exits = std::make_shared<SceneExits>();
        exits->exits = setupExits(rt, *s.hero, mountainMeadowExits());
        for (const Prop& p : kProps)
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(p.entity), std::string(p.dialog),
                                              p.offset, s.hero.get(), s.camera.get());
        s.manager->set("Exits", exits);
    };
    o.adjustments = [&rt](AdventureScene& s) {
        zorv::AudioDriver& audio = rt.engine().audio();
        // A "Dark Flute" cue still active on arrival goes on at volume 0.2; other music keeps its
        // level.
        if (audio.isCueActive("Dark Flute")) audio.setMusicVolume(kCarriedFluteVolume);
        if (s.manager->theme() == std::optional<std::string>("day")) rt.scene().get("GlowGroup").setBaseAlpha(1);
    };
    o.afterSetup = [&rt](AdventureScene& s) {
        zorv::Scene& scene = rt.scene();
        for (int i = 1; i <= kMeadowSheepCount; ++i) {
            const std::string name = meadowSheepName(i);
            zorv::Entity* entity = scene.find(name);
            // A hide starter may have removed this sheep by now, so one that is gone or marked as
            // deleted gets no story.
            if (!entity || entity->isDeleted()) continue;
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, name, std::string("INFO_MEADOWSHEEP"),
                                              zorv::Vector3{0, 64, 0}, s.hero.get(), s.camera.get());
        }
        // The theme is optional. Without one the scene is not "day", so GlowGroup is left alone
        // above, but it is not "gloom" either, so the flowers still get their particles.
        if (s.manager->theme() != std::optional<std::string>("gloom")) {
            sceneEmitters(rt).setup("GlowFlowerBits", {zorv::Vector3{340, -330, -0.5}, zorv::Vector3{300, -80, 0}});
            sceneEmitters(rt).setup("GlowFlowerBits", {zorv::Vector3{110, -405, -0.5}, zorv::Vector3{120, -10, 0}});
        }
        makeSplash(rt);
    };
    startAdventure(rt, o);
}

// ---- the teleport intro

void startIntro(Runtime& rt, QuestManager& manager) {
    // Hero, camera and hooks are all prepared before setCurrent starts the thread near the end, so
    // no event of its first action is missed. The hero stays stopped until the action "intro"
    // ends.
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();

    hero->currentDirection = "SE";
    hero->getEntity().setAnimation("travelStandingSE");
    hero->snapToNode(kTeleportNode);
    hero->stop();

    rt.engine().audio().loadSounds("QOV/Teleport");
    // The hero has just been put on the teleport node, and an automatic entrance would compete
    // with that placement.
    TransitionNode_DisableAutoEntrance(rt);

    auto crop = loadCropBars(rt, std::string("RezuzeCamera"));
    manager.set("Crop", crop);

    camera->setZoom(kIntroZoom);
    camera->reinitZoom();
    camera->startCinemaMode(&scene.get("IntroFocus"));

    zorv::CutsceneManager& cutscenes = scene.cutscenes();
    zorv::CutsceneThread* intro = &cutscenes.createThread("intro");
    // Shared with the hook, which runs after this function has returned. It lets the text start
    // once, even if the point is reached again.
    auto textStarted = std::make_shared<bool>(false);
    zorv::Slot<void()>& textPoint = intro->point("startIntroText");
    // The slot's current function goes into hookFunction and the result is stored back, so the
    // text start is added to the point instead of replacing what it held.
    textPoint = hookFunction(textPoint, zorv::Fn<void()>([&rt, textStarted] {
                     if (*textStarted) return;
                     *textStarted = true;
                     zorv::CutsceneThread& text = rt.scene().cutscenes().createThread("introText");
                     text.setCurrent("introText");
                     hookFunction(&text, &zorv::CutsceneThread::onActionEnd,
                                  zorv::Fn<void(const std::string&)>([&rt](const std::string& action) {
                                      if (action != "introText") return;
                                      // Not from inside its own event.
                                      rt.timer().setTimeout(zorv::Fn<void()>([&rt] {
                                                                rt.scene().cutscenes().destroyThread("introText");
                                                            }),
                                                            0);
                                  }));
                 }));
    hookFunction(intro, &zorv::CutsceneThread::onActionEnd,
                 zorv::Fn<void(const std::string&)>([&rt, hero, camera, crop](const std::string& action) {
                     // The end of another action on this thread must not hand back control, so
                     // only "intro" gets through to release camera and hero and disable the crop
                     // bars.
                     if (action != "intro") return;
                     camera->startUserMode();
                     hero->start();
                     crop->setMode("disable");
                     // The zero timeout serves the same purpose as for the text thread: the thread
                     // is not destroyed during its own event.
                     rt.timer().setTimeout(
                         zorv::Fn<void()>([&rt] { rt.scene().cutscenes().destroyThread("intro"); }), 0);
                 }));
    intro->setCurrent("intro");
    rt.engine().audio().fadeOutMusic();
}

// ---- the opening's dog

void startDog(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    auto dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, hero);
    dog->snapToNode(kDogStart);
    dog->currentNode = kDogStart;
    dog->setStateWithName("BarkState", {zorv::Value("W")});
    TravellerDog* d = dog.get();
    auto lead = zorv::Fn<void()>([d] {
        // Both triggers below end here, and the check lets only the first one count. If the hero
        // pets the dog and reaches node 37 half a second later, the dog leads at once, and the pet
        // timer at 1.1 seconds finds it no longer barking and does nothing.
        if (d->getStateName() != "Bark") return;
        d->setStateWithName("LeadState", {zorv::Value(kExitToCabin)});
    });
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([lead](int node, int) {
                     if (node == kDogLeadNode) lead();
                 }));
    hookFunction(hero, &TravellerRezuze::onPetDog, zorv::Fn<void()>([&rt, d, lead] {
                     if (d->getStateName() == "Bark") rt.timer().setTimeout(lead, kPetLeadDelay);
                 }));
    manager.set("Duvozidi", dog);
}

// ---- the story girl on her rock

zorv::ScriptArgs girlSitting(bool alreadySitting) {
    // The talk nodes are passed as a table, here with node 6 alone. The flag is true when the girl
    // is first placed on the rock and false when she sits down again after standing.
    zorv::Value talk = zorv::Value::table();
    talk.asTable().push(zorv::Value(kGirlTalkNode));
    return {zorv::Value("SW"), talk, zorv::Value(alreadySitting), zorv::Value(true)};
}

void startRockVododazuz(Runtime& rt, QuestManager& manager, std::string dialog) {
    TravellerRezuze* hero = manager.getRezuze();
    auto girl = rt.setupObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, hero, manager.getCamera());
    girl->setDialog(dialog);
    girl->snapToNode(kGirlRock);
    girl->setStateWithName("SitState", girlSitting(true));
    TravellerVododAzuz* g = girl.get();
    // Remembers whether she has been told to stand, so repeated steps on the same node change
    // nothing. Node 41 makes her stand, and node 40 seats her again only after that.
    auto standing = std::make_shared<bool>(false);
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([g, standing](int node, int) {
                     if (node == kGirlStandNode && !*standing) {
                         auto* sit = g->currentAs<TravellerVododAzuz::SitState>();
                         // She may be in another state when the hero passes. The flag then stays
                         // false, so a later step on 41 tries again and node 40 does not force her
                         // into SitState.
                         if (!sit) return;
                         *standing = true;
                         sit->stand();
                     } else if (node == kGirlSitNode && *standing) {
                         *standing = false;
                         g->setStateWithName("SitState", girlSitting(false));
                     }
                 }));
    manager.set("Vododazuz", girl);
}

// ---- the controls tutorial

void startControlsTutorial(Runtime& rt, QuestManager& manager) {
    // These names have to be registered already, as startRockVododazuz, startDog and startGate do.
    // The tutorial takes references to all three objects, so none of them may be null, whereas the
    // camera is checked.
    auto* girl = manager.get<TravellerVododAzuz>("Vododazuz");
    auto* dog = manager.get<TravellerDog>("Duvozidi");
    auto* gate = manager.get<InterestingObject>("GateInterest");
    TravelCamera* camera = manager.getCamera();
    if (camera) camera->sceneZoomable = false;
    TravellerRezuze* hero = manager.getRezuze();
    // Held by the scene, because the local pointer ends with this call while the tutorial goes on.
    auto tutorial = rt.sceneObject<ControlsTutorial>(
        [&] { return std::make_shared<ControlsTutorial>(rt, *hero, *dog, *girl, *gate); });
    tutorial->start();
}

}  // namespace

void registerMountainMeadow(GameRegistry& registry) {
    // The starters go in under the same scene name as start, and the shared groups are given that
    // name so that theirs join this scene too.
    registry.addScene(kMeadowScene, start);
    registry.addStarter<void>(kMeadowScene, "startIntro", startIntro);
    registry.addStarter<void>(kMeadowScene, "startDog", startDog);
    registry.addStarter<void, std::string>(kMeadowScene, "startRockVododazuz", startRockVododazuz);
    registry.addStarter<void>(kMeadowScene, "startControlsTutorial", startControlsTutorial);
    registerMeadowGate(registry);
    registerYellowMiracle(registry);
    registerMusicStarters(registry, kMeadowScene);
    registerWeatherStarters(registry, kMeadowScene);
    registerPropStarters(registry, kMeadowScene);
    registerDogStarters(registry, kMeadowScene);
}

// The columns are enter, walk, exit, target scene, entry and a name that may be left out.
// startGate asks for the row named "gate" and gets 47, 19 and 46, leading to entry 0 of
// "summittemple2", so renaming that row breaks its lookup. The table is static because callers
// hold references into it.
const ExitTable& mountainMeadowExits() {
    static const ExitTable table = {
        {kExitToCabin, kWalkFromCabin, kWalkToCabin, "cabin", kEntranceInCabin},
        {47, 19, 46, "summittemple2", 0, "gate"},
    };
    return table;
}

}  // namespace lyrecast
