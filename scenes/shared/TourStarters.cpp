/*
 * Sets up the woodcutter, the dog, the hero and the tour camera for two scenes, and registers
 * these routines as the starters a quest calls by name. The woodcutter's starter has to run first:
 * the others fetch him from the quest manager under "Dedaruva" and dereference him, to copy his
 * pace, hook his node arrivals or drive the camera tour. Movement is described as instruction
 * lists handed to setStateWithName, where a number is a node to walk to and a record is a command.
 * Later steps hang on hooks for node arrivals and for the dropped pack. In the fourth wood the
 * woodcutter and the camera meet through a shared TourGuideHooks object.
 */
#include "scenes/shared/TourStarters.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace tour {

// The vector is static, so its rows keep their addresses; registerTourStarters relies on that when
// a starter captures a row pointer.
const std::vector<RezuzeRow>& rezuzeRows() {
    static const std::vector<RezuzeRow> rows = {
        {.scene = kThirdWood, .constantSpeed = true, .musicNode = 32, .songState = 3},
        {.scene = kFourthWood, .constantSpeed = false, .musicNode = 2, .songState = 4},
    };
    return rows;
}

// The dialog is read only for seated rows and goes straight into a std::string, so a seated row
// must not leave it null. When walks is set, seated is not looked at.
const std::vector<WoodcutterRow>& woodcutterRows() {
    static const std::vector<WoodcutterRow> rows = {
        {.initial = 1, .node = 16, .walks = true, .seated = false, .dialog = nullptr},
        {.initial = 2, .node = 16, .walks = false, .seated = false, .dialog = nullptr},
        {.initial = 3, .node = 31, .walks = false, .seated = true, .dialog = "DEDARUVA_HINT_SITTINGDOWN"},
        {.initial = 4, .node = 31, .walks = false, .seated = true, .dialog = "DEDARUVA_POSTTONGUE"},
    };
    return rows;
}

// Rows 3 and 4 begin where the hook in startTourDuvozidi4 brings the dog during play: at node 24,
// sitting, facing "W" and pettable. A change to one should be matched in the other.
const std::vector<DogRow>& dogRows() {
    static const std::vector<DogRow> rows = {
        {.initial = 1, .pettable = false, .node = 3, .walksToLock = true, .state = "BarkState", .facing = "E"},
        {.initial = 2, .pettable = false, .node = 17, .walksToLock = false, .state = "BarkState", .facing = "E"},
        {.initial = 3, .pettable = true, .node = 24, .walksToLock = false, .state = "SitState", .facing = "W"},
        {.initial = 4, .pettable = true, .node = 24, .walksToLock = false, .state = "SitState", .facing = "W"},
    };
    return rows;
}

}  // namespace tour

namespace {

// upslopewoods3
constexpr int kWalkIn3 = 2, kWaitNode3 = 30, kExitNode3 = 34, kDogStart3 = 3;
constexpr int kTriggers3[] = {29, 30, 31, 32};
// upslopewoods4
constexpr int kWalkIn4 = 2, kLookout = 16, kTongueLock = 17, kFireSeat = 31, kDogSeat = 24, kCamTrigger = 14;
// Same dialog as row 3 of woodcutterRows, so sitting down during play and loading in tour state 3
// leave him with the same words.
constexpr const char* kSittingDownDialog = "DEDARUVA_HINT_SITTINGDOWN";

// Builds a positional list in the given order. Nested calls give lists within lists, as the state
// arguments need.
zorv::Value listOf(std::initializer_list<zorv::Value> items) {
    zorv::Value list = zorv::Value::table();
    for (const zorv::Value& v : items) list.asTable().push(v);
    return list;
}

// An instruction record: the command, then its fields.
zorv::Value command(const char* name, std::initializer_list<std::pair<const char*, zorv::Value>> fields) {
    // The name takes the first position and the fields are set by key: command("wait",
    // {{"duration", 0.5}}) holds "wait" first and 0.5 under "duration".
    zorv::Value record = listOf({zorv::Value(name)});
    for (const auto& [k, v] : fields) record.set(k, v);
    return record;
}

// Placed last in a travel list, this changes the state once the walk before it is done; args is
// the whole argument list of the new state.
zorv::Value switchTo(const char* state, const zorv::Value& args) {
    return command("setState", {{"name", zorv::Value(state)}, {"args", args}});
}

zorv::Value triggers3() {
    zorv::Value t = zorv::Value::table();
    for (int n : kTriggers3) t.asTable().push(zorv::Value(n));
    return t;
}

// What the fourth wood's woodcutter keeps for the camera tour: set by his
// tour starter, run by setupTourCamera.
struct TourGuideHooks {
    // Compared in setupTourCamera with the woodcutter it found, so a routine left by another one
    // is not run.
    TravellerDedaruva* woodcutter = nullptr;
    zorv::Fn<void()> onCameraTour;
};

// Registers him under the name woodcutterOf looks up, so both woods and both ways of starting the
// third one share this path.
std::shared_ptr<TravellerDedaruva> makeWoodcutter(Runtime& rt, QuestManager& manager) {
    auto w = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(), manager.getCamera(),
                                               std::optional<zorv::Colour>());
    manager.set("Dedaruva", w);
    return w;
}

std::shared_ptr<TravellerDog> makeDog(Runtime& rt, QuestManager& manager) {
    return rt.setupObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
}

TravellerDedaruva& woodcutterOf(QuestManager& manager) { return *manager.get<TravellerDedaruva>("Dedaruva"); }

// The exit of the third wood: the wait at node 30 and the walk to 34; onExit
// at his arrival there once he is on his way out.
std::shared_ptr<StarterCallbacks> waitAndExit(Runtime& rt, TravellerDedaruva& w, const char* starter) {
    // The hook below holds the callbacks by raw pointer, so the runtime has to keep them alive.
    auto callbacks = makeStarterCallbacks(tour::kThirdWood, starter);
    rt.keep(callbacks);
    StarterCallbacks* cb = callbacks.get();
    TravellerDedaruva* wp = &w;
    auto raised = std::make_shared<bool>(false);
    // Reaching node 34 counts only in the state reported as "Travel", and only once: the shared
    // flag stops a second arrival from raising onExit again.
    hookFunction(wp, &TravellerDedaruva::onNode, zorv::Fn<void(int, int)>([cb, wp, raised](int node, int) {
                     if (*raised || node != kExitNode3 || wp->getStateName() != std::optional<std::string>("Travel"))
                         return;
                     *raised = true;
                     cb->raise("onExit");
                 }));
    return callbacks;
}

// Two entries: the trigger nodes, then the exit list holding node 34. startTourDedaruva3 passes
// them on as one list inside switchTo, while startWaitingTourDedaruva hands them over as separate
// arguments.
zorv::Value waitAndExitArgs() { return listOf({triggers3(), listOf({zorv::Value(kExitNode3)})}); }

std::shared_ptr<StarterCallbacks> startTourDedaruva3(Runtime& rt, QuestManager& manager) {
    auto w = makeWoodcutter(rt, manager);
    w->selectableWhenStopped = true;
    w->snapToNode(kWalkIn3);
    // The exit hook is in place before he starts to walk. It ignores his arrival at 30, since only
    // node 34 counts.
    auto callbacks = waitAndExit(rt, *w, "startTourDedaruva");
    const zorv::Value args = waitAndExitArgs();
    w->setStateWithName("TravelState",
                        {listOf({zorv::Value(kWaitNode3), switchTo("WaitAndExitState", args)})});
    return callbacks;
}

std::shared_ptr<StarterCallbacks> startWaitingTourDedaruva(Runtime& rt, QuestManager& manager) {
    auto w = makeWoodcutter(rt, manager);
    w->snapToNode(kWaitNode3);
    // The animation depends on the backpack: with it "travelStandingE", without it the frame with
    // the "nb_" prefix.
    w->getEntity().setAnimation(TravellerDedaruva::kView, w->hasBackpack ? "travelStandingE" : "nb_travelStandingE");
    auto callbacks = waitAndExit(rt, *w, "startWaitingTourDedaruva");
    const zorv::Value args = waitAndExitArgs();
    w->setStateWithName("WaitAndExitState", {args.get(1), args.get(2)});
    return callbacks;
}

void startTourDuvozidi3(Runtime& rt, QuestManager& manager) {
    TravellerDedaruva& w = woodcutterOf(manager);
    auto dog = makeDog(rt, manager);
    dog->shouldFetch = false;
    dog->snapToNode(kDogStart3);
    // The dog takes the woodcutter's pace before its walk is started, so he must already have been
    // set up.
    dog->setTravelSpeed(w.getTravelSpeed());
    dog->setStateWithName("TravelState", {listOf({zorv::Value(kExitNode3)})});
    manager.set("Duvozidi", dog);
}

void startTourRezuze(Runtime& rt, QuestManager& manager, const tour::RezuzeRow& row) {
    TravellerDedaruva& w = woodcutterOf(manager);
    TravellerRezuze* hero = manager.getRezuze();
    hero->setTravelSpeed(w.getTravelSpeed());
    hero->getEntity().setConstantSpeed(row.constantSpeed);
    hero->getEntity().setSlowCurves(false);
    zorv::AudioDriver* audio = &rt.engine().audio();
    // Node and state are copied into the hook, which therefore does not depend on the row
    // afterwards. It has no once-only flag, so each arrival at that node sets the parameter again.
    const int node = row.musicNode;
    const double state = row.songState;
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([audio, node, state](int n, int) {
                     if (n == node) audio->setMusicParam("songState", state);
                 }));
}

// Finds a row by its tour state, not by its position in the table. An unknown state throws rather
// than falling back: 5 gives "startTourDedaruva: tour state 5 is not one of 1 to 4".
template <class Row>
const Row& rowOf(const std::vector<Row>& rows, int initial, const char* starter) {
    auto it = std::find_if(rows.begin(), rows.end(), [initial](const Row& r) { return r.initial == initial; });
    if (it == rows.end())
        throw zorv::GameError(std::string(starter) + ": tour state " + std::to_string(initial) +
                              " is not one of 1 to 4");
    return *it;
}

// The flag tells SitState whether he is seated from the start (true, when the scene loads with him
// by the fire) or has yet to sit down (false, after the pack is dropped). The inner list holds
// node 24.
zorv::Value seatedArgs(bool alreadySitting) { return listOf({zorv::Value(alreadySitting), listOf({kDogSeat})}); }

void startTourDedaruva4(Runtime& rt, QuestManager& manager, int initial) {
    const tour::WoodcutterRow& row = rowOf(tour::woodcutterRows(), initial, "startTourDedaruva");
    auto w = makeWoodcutter(rt, manager);
    if (row.walks) {
        w->snapToNode(kWalkIn4);
        w->setStateWithName("TravelState", {listOf({zorv::Value(row.node)})});
        w->selectableWhenStopped = true;
    } else if (!row.seated) {
        w->setStateWithName("StandState", {zorv::Value(row.node), zorv::Value("E")});
        w->selectableWhenStopped = true;
    } else {
        w->snapToNode(row.node);
        w->setDialog(std::string(row.dialog));
        w->setStateWithName("SitState", seatedArgs(true).asTable().list);
    }
    TravellerDedaruva* wp = w.get();
    // setupTourCamera asks for the same scene object, and the factory lets whichever starter comes
    // first create it.
    auto hooks = rt.sceneObject<TourGuideHooks>([] { return std::make_shared<TourGuideHooks>(); });
    hooks->woodcutter = wp;
    // First link of a chain: a 0.5 s wait, the gesture, 8 s more, the walk to node 31, then
    // DropBackpackState. The onDropPack hook below takes over from there and seats him. Both are
    // installed for each tour state, including those that begin seated.
    hooks->onCameraTour = zorv::Fn<void()>([wp] {
        wp->setStateWithName(
            "TravelState",
            {listOf({command("wait", {{"duration", zorv::Value(0.5)}}),
                     command("animation", {{"state", zorv::Value("gestureforwardSE")}}),
                     command("wait", {{"duration", zorv::Value(8)}}), zorv::Value(kFireSeat),
                     switchTo("DropBackpackState", zorv::Value::table())})});
    });
    hookFunction(wp, &TravellerDedaruva::onDropPack, zorv::Fn<void()>([wp] {
                     wp->setDialog(std::string(kSittingDownDialog));
                     wp->setStateWithName("SitState", seatedArgs(false).asTable().list);
                     wp->selectableWhenStopped = false;
                 }));
}

void startTourDuvozidi4(Runtime& rt, QuestManager& manager, int initial) {
    const tour::DogRow& row = rowOf(tour::dogRows(), initial, "startTourDuvozidi");
    TravellerDedaruva& w = woodcutterOf(manager);
    auto dog = makeDog(rt, manager);
    dog->isPettable = row.pettable;
    dog->snapToNode(row.node);
    const zorv::Value facing(row.facing);
    // Tour state 1 snaps to node 3, walks to 17 and only there switches to barking. The other rows
    // are snapped to their final node and enter their state directly.
    if (row.walksToLock)
        dog->setStateWithName("TravelState", {listOf({zorv::Value(kTongueLock), switchTo(row.state, listOf({facing}))})});
    else
        dog->setStateWithName(row.state, {facing});
    TravellerDog* dp = dog.get();
    // The second argument is the node he came from. Leaving the lookout is noticed at his next
    // arrival, whichever node that is, and this sends the dog to its seat.
    hookFunction(&w, &TravellerDedaruva::onNode, zorv::Fn<void(int, int)>([dp](int, int from) {
                     if (from != kLookout) return;
                     dp->isPettable = true;
                     dp->setStateWithName("TravelState",
                                          {listOf({zorv::Value(kDogSeat), switchTo("SitState", listOf({"W"}))})});
                 }));
    dog->setTravelSpeed(w.getTravelSpeed());
    manager.set("Duvozidi", dog);
}

std::shared_ptr<StarterCallbacks> setupTourCamera(Runtime& rt, QuestManager& manager) {
    TravellerDedaruva* w = &woodcutterOf(manager);
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    auto callbacks = makeStarterCallbacks(tour::kFourthWood, "setupTourCamera");
    rt.keep(callbacks);
    StarterCallbacks* cb = callbacks.get();
    zorv::Scene* scene = &rt.scene();
    // Created at setup, long before the action plays; the hook looks it up by name and checks that
    // it still exists.
    scene->cutscenes().createThread(tour::kCameraThread);
    auto hooks = rt.sceneObject<TourGuideHooks>([] { return std::make_shared<TourGuideHooks>(); });
    TourGuideHooks* hp = hooks.get();
    zorv::AudioDriver* audio = &rt.engine().audio();
    // Shared by the copies of the hook, so the tour starts at most once per setup even when she
    // passes node 14 again.
    auto toured = std::make_shared<bool>(false);
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([=](int node, int) {
                     if (node != kCamTrigger || *toured) return;
                     *toured = true;
                     zorv::Entity& focus = scene->get(tour::kCameraFocus);
                     // The focus entity is moved onto the camera before cinema mode begins, so the
                     // view stays where it is instead of jumping to the entity's old place.
                     focus.setPosition(camera->getPosition());
                     camera->startCinemaMode(&focus, false);
                     if (hp->woodcutter == w && hp->onCameraTour) hp->onCameraTour();
                     hero->stopUserInteraction();
                     audio->setMusicParam("songState", 5);
                     audio->beginMusicCue(tour::kTourEndCue);
                     zorv::CutsceneThread* thread = scene->cutscenes().thread(tour::kCameraThread);
                     zorv::check(thread != nullptr, "setupTourCamera: the thread \"cameratour\" is gone");
                     // Set before the action starts, so its end finds the handler ready. This is
                     // what undoes the tour: without it she would stay without control and the
                     // camera would stay in cinema mode.
                     thread->onDead = zorv::Fn<void()>([scene, hero, camera] {
                         scene->cutscenes().destroyThread(tour::kCameraThread);
                         hero->startUserInteraction();
                         camera->reinitZoom();
                         camera->startUserMode();
                     });
                     thread->setCurrent(tour::kCameraAction);
                     cb->raise("onTour");
                 }));
    return callbacks;
}

}  // namespace

// Both woods share starter names, but the signatures differ: the third wood's startTourDedaruva
// takes no tour state and returns callbacks, while the fourth wood's takes an int and returns
// nothing.
void registerTourStarters(GameRegistry& registry, const std::string& scene) {
    using CB = std::shared_ptr<StarterCallbacks>;
    for (const tour::RezuzeRow& row : tour::rezuzeRows()) {
        if (scene != row.scene) continue;
        const tour::RezuzeRow* r = &row;
        registry.addStarter<void>(scene, "startTourRezuze",
                                  [r](Runtime& rt, QuestManager& m) { startTourRezuze(rt, m, *r); });
    }
    if (scene == tour::kThirdWood) {
        registry.addStarter<CB>(scene, "startTourDedaruva", startTourDedaruva3);
        registry.addStarter<CB>(scene, "startWaitingTourDedaruva", startWaitingTourDedaruva);
        registry.addStarter<void>(scene, "startTourDuvozidi", startTourDuvozidi3);
    } else if (scene == tour::kFourthWood) {
        registry.addStarter<void, int>(scene, "startTourDedaruva", startTourDedaruva4);
        registry.addStarter<void, int>(scene, "startTourDuvozidi", startTourDuvozidi4);
        registry.addStarter<CB>(scene, "setupTourCamera", setupTourCamera);
    }
}

}  // namespace lyrecast
