/*
 * Registers the clearing's load routine and its starters, which quests call by name. The load
 * hands startAdventure two callbacks, one to set up exits and the water reflection ahead of the
 * quests, one for plants and a logbook entry after them. The starters take the hero and camera
 * from the quest manager, set a small stage going and return at once. What follows is driven by
 * timers and node-arrival hooks. State those routines need later goes into a struct given to
 * rt.keep, and they reach it by raw pointer.
 */
#include "scenes/hugetree/HugeTree.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/characters/TravellerBoor.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/songmagic/GourdExodus.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/LogbookDatabase.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "scenes/hugetree/BlueMiracle.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicTrunk.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

using namespace hugetree;

void showReflectionAt(Runtime& rt, TravellerRezuze& hero) {
    const std::vector<int> water = nodeList(rt, "waterNodes");
    zorv::Entity* reflection = &rt.scene().get(kReflection);
    zorv::Engine* engine = &rt.engine();
    // The node list is captured by value because the local vector is gone when the hook runs. The
    // reflection and the engine are captured as pointers and must outlive the hero's hook.
    hookFunction(&hero, &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([water, reflection, engine](int node, int) {
                     const bool wet = std::find(water.begin(), water.end(), node) != water.end();
                     if (wet)
                         reflection->enableSplash();
                     else
                         reflection->disableSplash();
                     reflection->setAlpha(wet ? kReflectionAlpha : 0);
                     if (node == kThoughtNode) addLogBookEntry(*engine, kThoughtBook, kThoughtEntry);
                 }));
}

struct ExitRow {
    int enter, walk, exit;
    const char* target;
    int entry;
};

// The 81 plants: each family by its name alone, then with 1 and 3 up to its count.
constexpr std::pair<const char*, int> kPlantFamilies[] = {
    {"shrubSmallDarkA", 47}, {"clumpSolidB", 10},  {"shrubLargeA", 6},      {"shrubLargeDarkA", 6},
    {"shrubPricklyA", 3},    {"clumpSolidA", 3},   {"treeLittleRoundA", 3}, {"treeTinyRoundASmall", 3},
};

// Number 2 is skipped in each family, so a count of n (2 or more) yields exactly n names: for 3
// they are the bare name, "1" and "3". The counts 47 + 10 + 6 + 6 + 3 + 3 + 3 + 3 give the 81.
std::vector<std::string> treePlants() {
    std::vector<std::string> names;
    for (const auto& [family, count] : kPlantFamilies) {
        names.emplace_back(family);
        names.push_back(std::string(family) + "1");
        for (int i = 3; i <= count; ++i) names.push_back(family + std::to_string(i));
    }
    return names;
}

void start(Runtime& rt) {
    // "IntroFocus" is asked for on every load, though only introStart uses it later.
    requireEntities(rt, {kReflection, "IntroFocus"});
    // The moon of a trigon battle comes back before the hero starts, so that
    // her hearts are read under it (a changed moon heals her).
    setMoonSegmentInTrigonBattle(rt.engine());
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        auto exits = std::make_shared<SceneExits>();
        exits->exits = setupExits(rt, *s.hero, hugeTreeExits());
        // The hollow's row is found by its tag and set up on its own, so that the tree's entrance
        // can be addressed under a key apart from the other exits.
        auto tree = setupExit(rt, *s.hero, exitRow(hugeTreeExits(), "hollow"));
        s.manager->set("TreeEntrance", tree);
        s.manager->set("Exits", exits);
        showReflectionAt(rt, *s.hero);
    };
    o.afterQuests = [&rt](AdventureScene&) {
        loadPlants(rt, treePlants());
        addLogBookEntry(rt.engine(), kGirlBook, kGirlEntry);
    };
    startAdventure(rt, o);
}

// Also called by introStart's entrance routine, so a change here alters how the boor's arrival
// ends.
void interactStart(Runtime&, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    hero->startUserInteraction();
    camera->startUserMode();
}

// One load's arrival: the boor's run and the hero's entrance after it.
struct BoorArrival {
    // The flags order the two routines: running is true from the start of the run until he reaches
    // his exit node, and entered stays true once the entrance has played. Both routines are stored
    // here and capture this struct by raw pointer; a shared pointer would make it own itself and
    // never be freed.
    std::shared_ptr<TravellerBoor> boor;
    std::shared_ptr<CropBars> bars;
    bool running = false, entered = false;
    TimerRoutine run, entrance;
};

// Builds the step list of a "TravelState": a plain number is a node to go to, a table from command
// is an action done between nodes. The boor's run is 11, wait 1 s, 5.
zorv::Value travelList(std::initializer_list<zorv::Value> items) {
    zorv::Value list = zorv::Value::table();
    for (const zorv::Value& v : items) list.asTable().push(v);
    return list;
}

// The name goes in as the first list element and the fields by key, so the inviter's fade becomes
// {"fade", alpha = 0, duration = 0.5}.
zorv::Value command(const char* name, std::initializer_list<std::pair<const char*, zorv::Value>> fields) {
    zorv::Value c = zorv::Value::table();
    c.asTable().push(zorv::Value(name));
    for (const auto& [k, v] : fields) c.set(k, v);
    return c;
}

void introStart(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Entity* focus = &rt.scene().get("IntroFocus");

    hero->stopUserInteraction();
    hero->setStandingFrame("NE");
    hero->snapToNode(kHeroStart);
    hero->hide();
    auto arrival = std::make_shared<BoorArrival>();
    rt.keep(arrival);
    BoorArrival* a = arrival.get();
    a->bars = loadCropBars(rt, std::string("Camera"));
    // The automatic entrance is turned off because the entrance routine below walks her in itself,
    // after the boor has gone.
    TransitionNode_DisableAutoEntrance(rt);
    a->boor = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    a->boor->snapToNode(kBoorStart);
    a->boor->exitNode = kBoorExit;
    manager.set(boor::kBoorRegistered, a->boor);
    rt.scene().cutscenes().createThread("main").setCurrent("Intro");
    camera->startCinemaMode(focus);

    Runtime* r = &rt;
    // The entered flag makes a second call do nothing. The walk is ordered before interactStart
    // returns control, so the player takes over a hero already on her way.
    a->entrance = [a, r, hero, camera, manager = &manager] {
        if (a->entered) return;
        a->entered = true;
        camera->startUserMode();
        hero->show();
        hero->moveToNode(kHeroEntrance);
        interactStart(*r, *manager);
        a->bars->setMode("Disable");
    };
    // Only his arrival at node 5 during the run counts; his placing on 8 and his pause on 11 fall
    // through. Clearing running first keeps a repeated arrival from arming the entrance timer
    // twice.
    hookFunction(a->boor.get(), &TravellerBoor::onNode, zorv::Fn<void(int, int)>([a, r](int node, int) {
                     if (!a->running || node != kBoorExit || a->entered) return;
                     a->running = false;
                     a->boor->setStateWithName("ExitState");
                     r->timer().setTimeout(a->entrance, kEntranceDelay);
                 }));
    a->run = [a] {
        // Set before the travel is given, so that even an arrival reported at once is accepted by
        // the hook.
        a->running = true;
        a->boor->setStateWithName(
            "TravelState",
            {travelList({zorv::Value(kBoorPause), command("wait", {{"duration", zorv::Value(kBoorWait)}}),
                         zorv::Value(kBoorExit)})});
        safeCall(a->boor->onDone);
    };
    rt.timer().setTimeout(a->run, kBoorRunDelay);
}

// The inviter's stage for one visit: 0 on the first place, 1 on the second, 2 gone.
struct TreeInviter {
    // The stage only rises, so each of his two moves is made at most once, however often the hero
    // crosses the nodes.
    std::shared_ptr<TravellerBoor> boor;
    int stage = 0;
};

void startInviterBoor(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    auto inviter = std::make_shared<TreeInviter>();
    rt.keep(inviter);
    TreeInviter* b = inviter.get();
    b->boor = rt.setupObject<TravellerBoor>(TravellerBoor::kPackage);
    b->boor->exitNode = kInviterExit;
    b->boor->snapToNode(kInviterStart);
    // The same gesture as the one he starts with, packed as a travel step so that he takes it up
    // again on reaching the second place.
    const zorv::Value beckon = command("setState", {{"name", zorv::Value("GestureOverState")},
                                                    {"args", travelList({zorv::Value("SW")})}});
    b->boor->setStateWithName("GestureOverState", {zorv::Value("SW")});
    // The hook sits on the hero, since her arrivals move him. Node 19 does nothing at stage 0: she
    // must have called at node 1 first. The stage is raised before the other calls, so an arrival
    // they cause already meets the new stage.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([b, beckon](int node, int) {
                     if (b->stage == 0 && node == kInviterCall) {
                         b->stage = 1;
                         b->boor->setStateWithName("TravelState",
                                                   {travelList({zorv::Value(kInviterSecond), beckon})});
                     } else if (b->stage == 1 && node == kInviterSendOff) {
                         b->stage = 2;
                         safeCall(b->boor->onDone);
                         // As the last step of the travel the fade begins only when he has reached
                         // node 3.
                         const zorv::Value fade = command(
                             "fade", {{"alpha", zorv::Value(0)}, {"duration", zorv::Value(kInviterFade)}});
                         b->boor->setStateWithName("TravelState", {travelList({zorv::Value(kInviterExit), fade})});
                     }
                 }));
}

// The camera pointer is made with an empty owner, so it counts no share and deletes nothing; it is
// good only while the scene's camera lives.
void startGourdExodus(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    // The scene's camera outlives the exodus: a view of it, not a share.
    const std::shared_ptr<TravelCamera> camera(std::shared_ptr<void>(), manager.getCamera());
    zorv::Scene& scene = rt.scene();
    std::vector<zorv::Vector3> positions;
    // The positions are passed on in the order of their numbers, 1 to 5.
    for (int i = 1; i <= 5; ++i) positions.push_back(scene.position("exodus" + std::to_string(i)));
    rt.setupObject<GourdExodus>(GourdExodus::kPackage, std::string("blue"), hero, camera,
                                scene.position("exodusCamera"), positions);
}

// The six singing trunks hiding the pink gourd, in pairs (3, 4), (2, 6), (1, 5).
const std::vector<TrunkRow> kTreeTrunks = {
    {{-1, 70, -2}, 2.3, 3}, {{-1, 90, -2}, 1.8, 2}, {{0, 70, -2}, 1, 1},
    {{-1, 60, -2}, 1, 1},   {{-1, 90, -2}, 2.3, 3}, {{4, 35, -2}, 1.8, 2},
};
// Numbers count the rows above from 1, and each of the six occurs in one pair. Partners agree in
// their last two values: rows 2 and 6 both have 1.8 and 2. Keep that when changing a row.
const std::vector<std::pair<int, int>> kTreePairs = {{3, 4}, {2, 6}, {1, 5}};

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    rt.loadPackage(PuzzleBase::kPackage);
    std::shared_ptr<Gourd> gourd =
        setupSceneGourd(rt, manager, "pink", "GOURD_HUGETREE", "DEDARUVA", "GCLUE_HUGETREE");
    std::shared_ptr<SingingTrunks> trunks = buildSingingTrunks(rt, kTreeTrunks, kTreePairs, true);
    SingingTrunks* t = trunks.get();
    Runtime* r = &rt;
    // The gourd is captured as a share, since the local one ends with this function and the gourd
    // must last until completion. The callback is set before the puzzle starts, so no completion
    // can be missed.
    t->puzzle->onCompleted = zorv::Fn<void()>([r, t, gourd] {
        gourd->appear();
        // The puzzle is stopped together with the loops, so both outlast the gourd's appearance by
        // the same delay.
        r->timer().setTimeout(zorv::Fn<void()>([r, t] {
                                  t->stopLoops(r->engine().audio());
                                  t->puzzle->stop();
                              }),
                              kLoopsAfterCompletion);
    });
    t->puzzle->start();
}

}  // namespace

// The names are the strings quests use to call the starters, so renaming one here breaks its
// callers. These starters return void and so give their caller no callbacks object.
void registerHugeTree(GameRegistry& registry) {
    registry.addScene(kHugeTreeScene, start);
    registerMusicStarters(registry, kHugeTreeScene);
    registerWeatherStarters(registry, kHugeTreeScene);
    registerHauntingStarters(registry, kHugeTreeScene);
    registerDogStarters(registry, kHugeTreeScene);
    registry.addStarter<void>(kHugeTreeScene, "introStart", introStart);
    registry.addStarter<void>(kHugeTreeScene, "interactStart", interactStart);
    registry.addStarter<void>(kHugeTreeScene, "startInviterBoor", startInviterBoor);
    registry.addStarter<void>(kHugeTreeScene, "startGourdExodus", startGourdExodus);
    registry.addStarter<void>(kHugeTreeScene, "startHidingGourd", startHidingGourd);
    registerBlueMiracle(registry);
}

// Built at the first call and then shared by reference for the rest of the run. The "hollow" tag
// on the last row is what start looks up.
const ExitTable& hugeTreeExits() {
    static const ExitTable table = {
        {0, 8, 7, "waterfalls", 4},
        {3, 19, 20, "summittemple7", 14},
        {30, 26, 31, "homecoming", 44},
        {5, 4, 23, "secret3_hollowtree", 0, "hollow"},
    };
    return table;
}

}  // namespace lyrecast
