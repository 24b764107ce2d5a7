/*
 * Makes the dog for each scene's starters and drives it by named states: it sits, barks, travels,
 * leads or fetches. registerDogStarters joins three tables (seats, members and bright rows), and
 * the starters it stores build a dog only when run. Most routines place the dog and then move it
 * on from listeners on the hero, the dog or the gourd, with small stage counters or flags in
 * shared pointers so that repeated events do nothing. The bright-moon routines also share a saved
 * stage, which each reads before choosing what the dog does and then usually moves on.
 */
#include "scenes/shared/DogStarters.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Random.h"
#include "engine/Value.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"

namespace lyrecast {

namespace dogs {

// registerDogStarters keeps pointers to these rows inside the starters, so the table must stay
// static and unchanged.
const std::vector<Seat>& seats() {
    static const std::vector<Seat> table = {
        {.scene = "cabin", .starter = "startCabinDuvozidi", .node = 15, .direction = "SE", .registers = "Dog"},
        {.scene = "cabin", .starter = "startWellDuvozidi", .node = 10, .direction = "SE", .registers = "Dog"},
        {.scene = "estate", .starter = "startSittingDog", .node = 4, .direction = "NE", .registers = "Dog",
         .darkened = true},
    };
    return table;
}

// Sorted by scene.
const std::vector<BrightRow>& brightRows() {
    // The two cases cover stages 0 and 1 to 4 without overlap. Stages 5 and 6 match neither, so no
    // dog is made at the waterfalls then.
    static const std::vector<BrightRow> table = {
        {.scene = "waterfalls",
         .cases = {{.fromStage = 0, .toStage = 0, .node = 6, .travelTo = 8,
                    .tour = {{7, 12}, {1, 21}, {19, 27}, {25, 4}}},
                   {.fromStage = 1, .toStage = 4, .delay = 2, .node = 4, .lead = 4, .fetch = true}},
         .stageAfter = 1},
    };
    return table;
}

}  // namespace dogs

namespace {

using zorv::Value;
using DogPtr = std::shared_ptr<TravellerDog>;

// The tutorial stage is kept in the save's root, the bright stage and the enter node in its common
// branch; reading a key from the other branch would give 0.
constexpr const char* kTutorialStageKey = "tutorialDogStage";
constexpr const char* kBrightStageKey = "brightDogStage";
constexpr const char* kEnterNodeKey = "enterNode";
constexpr int kHollowDogStartNode = 2, kHollowDogGraveNode = 13;

// ---- instruction lists and states

Value stateItem(const char* state, Value args) {
    // An instruction inside a travel list: "setState" is the first positional entry, and the
    // state's name and arguments are named fields beside it.
    Value item = Value::table();
    item.asTable().push(Value("setState"));
    item.set("name", state);
    item.set("args", std::move(args));
    return item;
}

// Without a direction the list is empty rather than holding an empty value, so the state is given
// no argument at all.
Value args(std::optional<const char*> direction) {
    Value list = Value::table();
    if (direction) list.asTable().push(Value(*direction));
    return list;
}

// A walk to the node, ending in the state (with its direction) when one is given.
void travel(TravellerDog& dog, int node, const char* endState = nullptr,
            std::optional<const char*> direction = std::nullopt) {
    // The whole walk is one argument, a list. travel(dog, 40, "SitState", "SE") passes 40 followed
    // by the item that sets SitState with "SE"; with no end state the list is just the node.
    Value list = Value::table();
    list.asTable().push(Value(node));
    if (endState) list.asTable().push(stateItem(endState, args(direction)));
    dog.setStateWithName("TravelState", {list});
}

void sit(TravellerDog& dog, const char* direction) { dog.setStateWithName("SitState", {Value(direction)}); }
void bark(TravellerDog& dog, const char* direction) { dog.setStateWithName("BarkState", {Value(direction)}); }
void lead(TravellerDog& dog, int node) { dog.setStateWithName("LeadState", {Value(node)}); }
void fetchTo(TravellerDog& dog, int destination) {
    // FetchState takes no argument here, so the destination is left on the dog beforehand.
    // Routines that enter FetchState by name or at the end of a walk must set leadDestination
    // themselves.
    dog.leadDestination = destination;
    dog.setStateWithName("FetchState");
}
// getStateName answers "Sit" for the state that is set as "SitState". A dog with no state name
// compares unequal and so is not sitting.
bool sitting(const TravellerDog& dog) { return dog.getStateName() == std::optional<std::string>("Sit"); }

// ---- making the dog

DogPtr setupDog(Runtime& rt, QuestManager& manager) {
    return rt.setupObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
}
// Each routine that takes its dog from here calls start() itself, often after a delay; those using
// setupDog never do. Swapping the two calls means changing that as well.
DogPtr loadDog(Runtime& rt, QuestManager& manager) {
    return rt.loadObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
}

// A missing or non-numeric entry reads as 0, so a fresh save begins at stage 0; a fraction is cut
// toward zero.
int savedInt(const Value& branch, const char* key) {
    const Value v = branch.get(key);
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

zorv::Persistence& saved(Runtime& rt) { return rt.engine().persistence(); }

// The hero's arrivals and the dog's arrivals and stand-ups, each one listener.
void onHeroNode(QuestManager& manager, zorv::Fn<void(int)> act) {
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([act](int node, int) { act(node); }));
}
void onDogNode(TravellerDog& dog, zorv::Fn<void(int)> act) {
    hookFunction(&dog, &TravellerDog::onNode, zorv::Fn<void(int, int)>([act](int node, int) { act(node); }));
}

// ---- the seated members

void seat(Runtime& rt, QuestManager& manager, const dogs::Seat& row) {
    DogPtr dog = setupDog(rt, manager);
    if (row.darkened) dog->darken();
    dog->snapToNode(row.node);
    sit(*dog, row.direction);
    manager.set(row.registers, dog);
}

// ---- the cabin

void startMeetDog(Runtime& rt, QuestManager& manager) {
    auto* dedaruva = manager.get<TravellerDedaruva>("Dedaruva");
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    // Starts at node 4 and leads to 34, where the arrival listener makes it sit. Dedaruva may get
    // ready during the lead or after it, and the helper below handles both.
    d->snapToNode(4);
    lead(*d, 34);
    onDogNode(*d, zorv::Fn<void(int)>([d](int node) {
        if (node == 34) sit(*d, "W");
    }));
    dogWalkWhenDedaruvaGetsReady(*d, *dedaruva);
    manager.set("Duvozidi", dog);
}

void startWaitingDog(Runtime& rt, QuestManager& manager) {
    auto* dedaruva = manager.get<TravellerDedaruva>("Dedaruva");
    DogPtr dog = setupDog(rt, manager);
    dog->snapToNode(34);
    sit(*dog, "W");
    // The pose matches the end of startMeetDog, node 34 facing W, but here fetching is also
    // switched off.
    dog->shouldFetch = false;
    dogWalkWhenDedaruvaGetsReady(*dog, *dedaruva);
    manager.set("Duvozidi", dog);
}

void startLeadGateDog(Runtime& rt, QuestManager& manager, int stage) {
    // Checked before the dog is loaded, so a bad stage leaves nothing half made.
    if (stage < 0 || stage > 3)
        throw zorv::GameError("startLeadGateDog: no stage " + std::to_string(stage) + " (0 to 3)");
    TravellerRezuze* hero = manager.getRezuze();
    DogPtr dog = loadDog(rt, manager);
    TravellerDog* d = dog.get();
    // Stages 0 to 2: it comes in from the left, the right or the cabin door to fetch her.
    constexpr int kFetchFrom[] = {0, 29, 13};
    // The closure is built for stage 3 too, where it is never run; the test keeps the index inside
    // the three entries. Stage 2, for example, places the dog at 13 and fetches toward 0.
    auto comeIn = zorv::Fn<void()>([d, node = kFetchFrom[stage < 3 ? stage : 0]] {
        d->snapToNode(node);
        d->start();
        fetchTo(*d, 0);
    });
    if (stage == 0) {
        d->getEntity().setAlpha(0);
        rt.timer().setTimeout(comeIn, 8);
        return;
    }
    if (stage < 3) {
        comeIn();
        return;
    }
    // Stage 3: sitting by the door, then a tour along her walk to the gate.
    d->start();
    // Set now for the FetchState entered when the hero reaches node 20, which names no destination
    // of its own.
    d->leadDestination = 0;
    sit(*d, "W");
    d->snapToNode(15);
    auto tour = rt.setupObject<TourGuide>(TourGuide::kPackage, static_cast<TourGuideCharacter*>(d), hero,
                                          std::vector<std::pair<int, int>>{{13, 11}, {12, 45}, {9, 46}, {45, 4}, {5, 1}});
    TourGuide* t = tour.get();
    auto toured = std::make_shared<bool>(false);
    onHeroNode(manager, zorv::Fn<void(int)>([d, t, toured](int node) {
        if (node != 20 || *toured) return;
        *toured = true;
        // The tour is stopped before the state changes, so it cannot send the dog elsewhere while
        // it fetches.
        t->stop();
        d->setStateWithName("FetchState");
    }));
    // Hooked before the timer below makes the dog get up, so that standing up sends it to node 12,
    // where it barks.
    hookFunction(d, &TravellerDog::onStand, zorv::Fn<void()>([d] { travel(*d, 12, "BarkState", "E"); }));
    rt.timer().setTimeout(zorv::Fn<void()>([d] { d->getUp(); }), 0.8);
}

void startCabinPuzzleFetchDog(Runtime& rt, QuestManager& manager, int stage) {
    DogPtr dog = setupDog(rt, manager);
    switch (stage) {
        case 0:
            dog->snapToNode(40);
            sit(*dog, "E");
            break;
        case 1:  // from the meadow
        case 2:  // from upslopewoods1
            // Stage 1 enters at node 1 and stage 2 at node 30; both walk to 40 and end in the same
            // pose as stage 0.
            dog->snapToNode(stage == 1 ? 1 : 30);
            travel(*dog, 40, "SitState", "E");
            break;
        default: break;  // made and left where the scene has it
    }
}

// Stages: 0 sitting, 1 standing up, 2 walking to node 18, 3 fetching,
// 4 walking out, 5 waiting to fetch (she came from the woods).
void startCabinKeyDog(Runtime& rt, QuestManager& manager) {
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    Timer* timer = &rt.timer();
    auto stage = std::make_shared<int>(0);
    // The counter begins at 5 or 0 depending on where the hero entered, and both routes meet at
    // stage 3. From 5 she triggers the fetch at node 21; from 0 node 51 makes the dog stand, and
    // it walks to 18 before fetching.
    if (savedInt(saved(rt).common(), kEnterNodeKey) == dogs::kCabinWoodsExit) {
        *stage = 5;
        d->snapToNode(dogs::kCabinWoodsExit);
    } else {
        d->snapToNode(15);
        sit(*d, "W");
    }
    // Each branch tests the stage along with the node, so crossing node 23 before the fetch has
    // begun changes nothing.
    onHeroNode(manager, zorv::Fn<void(int)>([d, stage](int node) {
        if (*stage == 0 && node == 51) {
            *stage = 1;
            d->getUp();
        } else if (*stage == 5 && node == 21) {
            *stage = 3;
            fetchTo(*d, 30);
        } else if (*stage == 3 && node == 23) {
            *stage = 4;
            travel(*d, dogs::kCabinWoodsExit);
        }
    }));
    hookFunction(d, &TravellerDog::onStand, zorv::Fn<void()>([d, stage, timer] {
        // Only the stand-up asked for at stage 1 counts. Moving to 2 at once keeps another
        // stand-up in the 1.5 s wait from starting a second walk.
        if (*stage != 1) return;
        *stage = 2;
        timer->setTimeout(zorv::Fn<void()>([d] { travel(*d, 18); }), 1.5);
    }));
    onDogNode(*d, zorv::Fn<void(int)>([d, stage](int node) {
        // Node 18 matters only as the end of the stage 2 walk; moving on to 3 also lets the hero's
        // node 23 send the dog out.
        if (*stage != 2 || node != 18) return;
        *stage = 3;
        fetchTo(*d, 30);
    }));
}

void startTutorialDuvozidi(Runtime& rt, QuestManager& manager) {
    // The gourd first: a retried slot must find the saved stage untouched.
    auto* gourd = manager.get<Gourd>("Gourd");
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    Runtime* r = &rt;
    switch (savedInt(saved(rt).root(), kTutorialStageKey)) {
        case 0:
            d->snapToNode(15);
            travel(*d, 40, "SitState", "SE");
            // Saved as the walk begins, not when it ends, so a reload halfway finds stage 1 and
            // the dog already sitting at node 40.
            saved(rt).root().set(kTutorialStageKey, 1);
            break;
        case 1:
            d->snapToNode(40);
            sit(*d, "SE");
            break;
        default: break;  // running about or back by the well: made, not placed
    }
    // Every 4 s it runs to another of three nodes and barks there.
    auto runAbout = zorv::Fn<void()>([d, r] {
        // Starting from the current node forces at least one draw, and a draw of that same node is
        // repeated. The loop can end only while the list holds some other node.
        int node = d->currentNode;
        while (node == d->currentNode)
            node = dogs::kRunAboutNodes[r->random().randInt(0, std::size(dogs::kRunAboutNodes) - 1)];
        travel(*d, node, "BarkState");
    });
    // The timer is later cleared by passing runAbout again, so both places must use the same
    // function, not a new one built alike.
    auto startRunning = zorv::Fn<void()>([r, runAbout] { r->timer().setTimer(runAbout, 4); });
    hookFunction(gourd, &Gourd::onAppear, zorv::Fn<void()>([d, r, startRunning] {
        saved(*r).root().set(kTutorialStageKey, 2);
        // A sitting dog must stand before it can run, so the timer starts from onStand. This
        // assignment replaces whatever onStand held. On a load at stage 2 the dog is not sitting
        // and the timer starts at once.
        if (sitting(*d)) {
            d->onStand = startRunning;
            d->getUp();
        } else {
            startRunning();
        }
    }));
    hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([d, r, runAbout] {
        saved(*r).root().set(kTutorialStageKey, 3);
        // Cleared before the walk to 10; otherwise the next 4 s tick would call the dog away
        // again.
        r->timer().clearTimer(runAbout);
        travel(*d, 10, "SitState", "SE");
    }));
}

void startUpslope1Duvozidi(Runtime& rt, QuestManager& manager) {
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    d->snapToNode(15);
    sit(*d, "SE");
    rt.timer().setTimeout(zorv::Fn<void()>([d] {
        // The second of waiting leaves time for something else to move the dog, and then it is
        // left alone.
        if (!sitting(*d)) return;
        d->onStand = zorv::Fn<void()>([d] { lead(*d, dogs::kCabinWoodsExit); });
        d->getUp();
    }), 1);
}

// ---- the meadow and upslopewoods1

void startMeadowPuzzleFetchDog(Runtime& rt, QuestManager& manager) {
    auto* gourd = manager.get<Gourd>("Gourd");
    Runtime* r = &rt;
    QuestManager* m = &manager;
    // No dog exists in the meadow until the gourd is collected; the listener makes it on the spot.
    // It therefore captures the runtime and manager rather than a dog.
    hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([r, m] {
        DogPtr dog = setupDog(*r, *m);
        dog->snapToNode(dogs::kMeadowCabinExit);
        fetchTo(*dog, dogs::kMeadowCabinExit);
    }));
}

void startWoodsPuzzleFetchDog(Runtime& rt, QuestManager& manager) {
    auto* gourd = manager.get<Gourd>("Gourd");
    // Unlike in the meadow, the dog is made and registered straight away, and the gourd only moves
    // it to node 0 to fetch.
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([d] {
        d->snapToNode(0);
        fetchTo(*d, 0);
    }));
    manager.set("Duvozidi", dog);
}

// Stages: 0 barking by the wall, 1 gone to the door, 2 sitting by the opened door.
void startWoodsKeyDog(Runtime& rt, QuestManager& manager, bool doorIsOpened) {
    TravellerRezuze* hero = manager.getRezuze();
    DogPtr dog = setupDog(rt, manager);
    TravellerDog* d = dog.get();
    // With the door already open the counter starts at 2, so neither listener below can match and
    // the dog stays seated at 52.
    auto stage = std::make_shared<int>(doorIsOpened ? 2 : 0);
    if (doorIsOpened) {
        d->snapToNode(52);
        sit(*d, "W");
    } else {
        d->snapToNode(5);
        bark(*d, "W");
    }
    onHeroNode(manager, zorv::Fn<void(int)>([d, stage](int node) {
        if (*stage != 0 || node != 4) return;
        *stage = 1;
        travel(*d, 11, "BarkState", "E");
    }));
    // The door counts only after the hero has passed node 4 and the dog has gone to 11. It then
    // ends at 52 like a dog started with the door open, but facing E instead of W.
    hookFunction(hero, &TravellerRezuze::onOpenDoor, zorv::Fn<void()>([d, stage] {
        if (*stage != 1) return;
        *stage = 2;
        travel(*d, 52, "SitState", "E");
    }));
}

// ---- the bright-moon dog

// The shared stage; a value outside 0 to 6 reads as 0.
int brightStage(Runtime& rt) {
    const int stage = savedInt(saved(rt).common(), kBrightStageKey);
    return stage < 0 || stage > dogs::kBrightStageGone ? 0 : stage;
}

// Stages 5 and 6 are never lowered.
void setBrightStage(Runtime& rt, int stage) {
    // The stage is read through brightStage, so an out-of-range value counts as 0 and is
    // overwritten. From 5 on the write is dropped, which keeps the dog at the grave whatever scene
    // is visited next.
    if (brightStage(rt) < dogs::kBrightStageAtGrave) saved(rt).common().set(kBrightStageKey, stage);
}

// The row's case for the stage: the dog placed (after the delay) and set going.
void brightDogCase(Runtime& rt, QuestManager& manager, const dogs::BrightCase& c) {
    TravellerRezuze* hero = manager.getRezuze();
    DogPtr dog = loadDog(rt, manager);
    TravellerDog* d = dog.get();
    // The case is captured by reference and may be used after the delay, so it must belong to the
    // static table, never to a temporary. A travelTo takes precedence over fetch.
    auto place = zorv::Fn<void()>([d, &c] {
        d->start();
        d->snapToNode(c.node);
        if (c.lead) d->leadDestination = *c.lead;
        if (c.travelTo)
            travel(*d, *c.travelTo);
        else if (c.fetch)
            d->setStateWithName("FetchState");
    });
    if (!c.tour.empty())
        rt.setupObject<TourGuide>(TourGuide::kPackage, static_cast<TourGuideCharacter*>(d), hero, c.tour);
    if (c.delay > 0)
        rt.timer().setTimeout(place, c.delay);
    else
        place();
}

void startBrightMoonRow(Runtime& rt, QuestManager& manager, const dogs::BrightRow& row) {
    // The result is dropped: the hero is asked for before anything is built or saved, for the same
    // reason as the gourd in startTutorialDuvozidi.
    manager.getRezuze();
    // Read before the stage is moved on below. At the waterfalls stage 3 picks the second case:
    // after 2 s the dog appears at node 4 and fetches toward 4. The saved stage then becomes 1,
    // while a saved 5 picks no case and stays 5.
    const int stage = brightStage(rt);
    for (const dogs::BrightCase& c : row.cases)
        if (stage >= c.fromStage && stage <= c.toStage) {
            brightDogCase(rt, manager, c);
            break;
        }
    setBrightStage(rt, row.stageAfter);
}

// ---- the homecoming

void startBrightMoonDog(Runtime& rt, QuestManager& manager) {
    DogPtr dog = loadDog(rt, manager);
    TravellerDog* d = dog.get();
    d->start();
    // A missing enter node reads as 0 and so places the dog at node 3.
    switch (savedInt(saved(rt).common(), kEnterNodeKey)) {
        case 0: d->snapToNode(3); break;
        case 44: d->snapToNode(41); break;
        default: break;  // by the estate door: where the scene has it
    }
    fetchTo(*d, 23);
    onDogNode(*d, zorv::Fn<void(int)>([d](int node) {
        if (node != 23) return;
        d->snapToNode(23);
        bark(*d, "W");
    }));
    Value common = saved(rt).common();
    // Stages 0 to 4 all become 4, the value startTreeBrightDog treats as a return; 5 and 6 stay.
    if (savedInt(common, kBrightStageKey) < 5) common.set(kBrightStageKey, 4);
}

// ---- the hollow tree: the dog comes to the grave and stays there once its story is told

void startHollowTreeDog(Runtime& rt, QuestManager& manager) {
    GraveGhost* grave = manager.get<GraveGhost>("Grave");
    const int stage = brightStage(rt);
    if (stage >= dogs::kBrightStageGone) return;
    DogPtr dog = loadDog(rt, manager);
    TravellerDog* d = dog.get();
    d->start();
    // At stage 5 the dog is already seated at the grave. Any lower stage walks it there from node
    // 2 and saves 4, which by itself does not keep it there; the story's end does.
    if (stage == dogs::kBrightStageAtGrave) {
        d->snapToNode(kHollowDogGraveNode);
        sit(*d, "E");
    } else {
        d->snapToNode(kHollowDogStartNode);
        travel(*d, kHollowDogGraveNode, "BarkState", "E");
        setBrightStage(rt, 4);
    }
    Runtime* r = &rt;
    hookFunction(grave, &GraveGhost::onStoryDone, zorv::Fn<void()>([r, d] {
                     // Saving 5 closes this guard, so the dog is seated once and a story retold on
                     // a later visit changes nothing.
                     if (brightStage(*r) >= dogs::kBrightStageAtGrave) return;
                     saved(*r).common().set(kBrightStageKey, dogs::kBrightStageAtGrave);
                     sit(*d, "E");
                 }));
}

// ---- the huge tree

void treeDogAction(Runtime& rt, QuestManager& manager, TravellerDog& d, const std::shared_ptr<bool>& found);

// A walk to the node, then the tree's dog action (once, at the walk's end).
void travelThenAct(Runtime& rt, QuestManager& manager, TravellerDog& d, int node, const std::shared_ptr<bool>& found) {
    // The listener stays on onDone after this walk, so the flag keeps later endings from acting
    // again. Each call makes its own flag, and the hook is placed before the walk starts.
    auto once = std::make_shared<bool>(false);
    Runtime* r = &rt;
    QuestManager* m = &manager;
    TravellerDog* dp = &d;
    hookFunction(dp, &TravellerDog::onDone, zorv::Fn<void()>([r, m, dp, found, once] {
                     if (*once) return;
                     *once = true;
                     treeDogAction(*r, *m, *dp, found);
                 }));
    travel(d, node);
}

// The tree's dog action: the pink trigon taken, it leads to 30; this scene's
// gourd found, to 4; else it barks about the trunks until the gourd is
// collected, then runs to 4 and acts again.
void treeDogAction(Runtime& rt, QuestManager& manager, TravellerDog& d, const std::shared_ptr<bool>& found) {
    // Here the pink share must reach 1, while the lake's starter already reacts to anything above
    // 0. This test comes before the gourd's, so 30 wins when both hold.
    if (getStats(rt)->getTrianglePercentage("pink") >= 1) {
        fetchTo(d, 30);
        return;
    }
    if (*found) {
        fetchTo(d, 4);
        return;
    }
    Value list = Value::table();
    // Builds a list of node and direction pairs, the first being 12 with "E"; the "N" goes in as a
    // separate second argument.
    for (const auto& [node, direction] : {std::pair<int, const char*>{12, "E"}, {34, "NW"}, {1, "W"}}) {
        Value entry = Value::table();
        entry.asTable().push(Value(node));
        entry.asTable().push(Value(direction));
        list.asTable().push(entry);
    }
    d.setStateWithName("BarkWanderState", {list, Value("N")});
    Gourd* gourd = manager.get<Gourd>("Gourd");
    // With no gourd in the scene the dog simply goes on barking, as nothing could end it.
    if (!gourd) return;
    Runtime* r = &rt;
    QuestManager* m = &manager;
    TravellerDog* dp = &d;
    // Collecting sets the shared flag before the walk, so when treeDogAction runs again at node 4
    // it takes a fetch branch instead of wandering. The flag also silences any other listener
    // hooked by an earlier pass.
    hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([r, m, dp, found] {
                     if (*found) return;
                     *found = true;
                     travelThenAct(*r, *m, *dp, 4, found);
                 }));
}

void startTreeBrightDog(Runtime& rt, QuestManager& manager) {
    const int stage = brightStage(rt);
    // Stage 1 places the dog at 33 and lets it act after 1 s; stage 4 waits 2 s, places it at 30
    // and acts once it reaches 31. At 0, 2 and 3 there is no dog, yet the stage still becomes 2
    // below.
    if (stage == 1 || stage == 4) {
        // Starts true when the gourd was completed on an earlier visit, so the dog skips the
        // barking.
        auto found = std::make_shared<bool>(getStats(rt)->isGourdCompleted(rt.engine().sceneName()));
        DogPtr dog = loadDog(rt, manager);
        TravellerDog* d = dog.get();
        Runtime* r = &rt;
        QuestManager* m = &manager;
        if (stage == 1) {
            d->start();
            d->snapToNode(33);
            rt.timer().setTimeout(zorv::Fn<void()>([r, m, d, found] { treeDogAction(*r, *m, *d, found); }), 1);
        } else {
            rt.timer().setTimeout(zorv::Fn<void()>([r, m, d, found] {
                                      d->start();
                                      d->snapToNode(30);
                                      travelThenAct(*r, *m, *d, 31, found);
                                  }),
                                  2);
        }
    }
    if (stage < dogs::kBrightStageAtGrave) setBrightStage(rt, 2);
}

// ---- the far shore of the lake

// Stage 0: waiting on node 0 (barking W) until the hero comes by, or on node
// 22 fetching once the pink trigon is taken; stages 1 to 4: back 2 s after
// the start (the stage set to 0); 5 and 6: no dog.
void startBriskBrightMoonDog(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    const int stage = brightStage(rt);
    if (stage >= dogs::kBrightStageAtGrave) return;
    DogPtr dog = loadDog(rt, manager);
    TravellerDog* d = dog.get();
    static constexpr int kLead = 14;
    if (stage > 0) {
        // Lowered at once and not in the timeout, so leaving within the 2 s still counts as the
        // visit.
        setBrightStage(rt, 0);
        rt.timer().setTimeout(zorv::Fn<void()>([d] {
                                  d->start();
                                  d->snapToNode(kLead);
                                  // The walk ends in FetchState, which reads no destination from
                                  // the walk, so it is set before setting off.
                                  d->leadDestination = kLead;
                                  travel(*d, 13, "FetchState");
                              }),
                              2);
        return;
    }
    d->start();
    d->leadDestination = kLead;
    if (getStats(rt)->getTrianglePercentage("pink") > 0) {
        d->snapToNode(22);
        d->setStateWithName("FetchState");
        return;
    }
    d->snapToNode(0);
    bark(*d, "W");
    // Reaching node 11 and petting the dog share this flag, so whichever comes first starts the
    // fetch. It also stops node 27 from calling the dog back to 10 afterwards.
    auto fetched = std::make_shared<bool>(false);
    const auto fetch = zorv::Fn<void()>([d, fetched] {
        if (*fetched) return;
        *fetched = true;
        travel(*d, 13, "FetchState");
    });
    onHeroNode(manager, zorv::Fn<void(int)>([d, fetch, fetched](int node) {
                   if (node == 27 && !*fetched) travel(*d, 10, "BarkState", "W");
                   if (node == 11) fetch();
               }));
    hookFunction(hero, &TravellerRezuze::onPetDog, fetch);
}

// ---- the members other than the seated ones, by scene

template <auto Routine, class... Args>
void add(GameRegistry& registry, const std::string& scene, const char* starter) {
    // Args are the starter's own arguments, after the runtime and manager. For instance
    // add<startLeadGateDog, int> registers a starter that takes the stage.
    registry.addStarter<void, Args...>(scene, starter, Routine);
}

// The plain function pointer hides each routine's argument types, so starters with different
// signatures fit in one table.
struct Member {
    const char* scene;
    const char* starter;
    void (*add)(GameRegistry&, const std::string&, const char*);
};

// A starter name means something only together with its scene: "startBrightMoonDog" leads to four
// different routines here. The waterfalls' own comes from brightRows, so a scene should have that
// starter in one of the two tables only.
const std::vector<Member>& members() {
    static const std::vector<Member> table = {
        {"brisklywalking", "startBrightMoonDog", add<startBriskBrightMoonDog>},
        {"cabin", "startKeyDog", add<startCabinKeyDog>},
        {"cabin", "startLeadGateDog", add<startLeadGateDog, int>},
        {"cabin", "startMeetDog", add<startMeetDog>},
        {"cabin", "startPuzzleFetchDog", add<startCabinPuzzleFetchDog, int>},
        {"cabin", "startTutorialDuvozidi", add<startTutorialDuvozidi>},
        {"cabin", "startUpslope1Duvozidi", add<startUpslope1Duvozidi>},
        {"cabin", "startWaitingDog", add<startWaitingDog>},
        {"homecoming", "startBrightMoonDog", add<startBrightMoonDog>},
        {"hugetree", "startBrightMoonDog", add<startTreeBrightDog>},
        {"mountainmeadow", "startPuzzleFetchDog", add<startMeadowPuzzleFetchDog>},
        {"secret3_hollowtree", "startBrightMoonDog", add<startHollowTreeDog>},
        {"upslopewoods1", "startKeyDog", add<startWoodsKeyDog, bool>},
        {"upslopewoods1", "startPuzzleFetchDog", add<startWoodsPuzzleFetchDog>},
    };
    return table;
}

}  // namespace

void dogWalkWhenDedaruvaGetsReady(TravellerDog& dog, TravellerDedaruva& dedaruva) {
    TravellerDog* d = &dog;
    hookFunction(&dedaruva, &TravellerDedaruva::onGotReady, zorv::Fn<void()>([d] {
        // Tested when Dedaruva gets ready, not when the listener is set, since the dog may have
        // sat down in between. A dog that is not sitting walks off directly.
        if (!sitting(*d)) {
            travel(*d, dogs::kCabinWoodsExit);
            return;
        }
        auto walked = std::make_shared<bool>(false);
        // A sitting dog has to stand first, so the walk hangs on onStand, hooked before getUp. The
        // flag limits it to one walk, since the listener remains for later stand-ups.
        hookFunction(d, &TravellerDog::onStand, zorv::Fn<void()>([d, walked] {
            if (*walked) return;
            *walked = true;
            travel(*d, dogs::kCabinWoodsExit);
        }));
        d->getUp();
    }));
}

// Call it once per scene, as each call adds the starters again. "cabin" receives nine: two seated
// rows and seven members. A scene named in no table gets none.
void registerDogStarters(GameRegistry& registry, const std::string& scene) {
    for (const dogs::Seat& row : dogs::seats()) {
        if (scene != row.scene) continue;
        // Points at the table's element, which outlives the loop; the starter reads the row
        // through it much later.
        const dogs::Seat* r = &row;
        registry.addStarter<void>(scene, row.starter, [r](Runtime& rt, QuestManager& m) { seat(rt, m, *r); });
    }
    for (const Member& member : members())
        if (scene == member.scene) member.add(registry, scene, member.starter);
    for (const dogs::BrightRow& row : dogs::brightRows()) {
        if (scene != row.scene) continue;
        const dogs::BrightRow* r = &row;
        registry.addStarter<void>(scene, "startBrightMoonDog",
                                  [r](Runtime& rt, QuestManager& m) { startBrightMoonRow(rt, m, *r); });
    }
}

}  // namespace lyrecast
