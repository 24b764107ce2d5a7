/*
 * Builds the lake scene and runs its duckling puzzle. start() loads the scene and hands the hero's
 * exits and the mushroom to the adventure set-up, while the two starters add the swimming family
 * or the reunion. In the reunion a tap goes to tapDuckling() and the mother's range event to
 * reunite(). Both work on one DuckReunion, whose count of ducklings brought home is read from
 * their states and not stored.
 */
#include "scenes/mountainlakeshore/MountainLakeshore.h"

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/DuckAI.h"
#include "game/songmagic/DuckPuzzleAI.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/mountainlakeshore/GourdGlow.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

using namespace lakeshore;

constexpr double kSongState = 3;
constexpr int kMushroomNode = 35, kMushroomNear = 34;
constexpr const char* kMother = "LeadDuck";
constexpr const char* kBabies[] = {"FollowDuck1", "FollowDuck2", "FollowDuck3"};

// Owns the logbook writer as a scene object, because the mushroom gets only a raw pointer to it.
struct ShoreLogbook {
    explicit ShoreLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    // Checked before anything is loaded, so a scene without one of the four ducks fails at once.
    requireEntities(rt, {kMother, kBabies[0], kBabies[1], kBabies[2]});
    loadAudioFile(rt, kSongState);
    loadPlants(rt, {"clumpSolidA", "clumpSolidB", "clumpSolidB1", "clumpSolidB3", "shrubLargeA", "shrubLargeA1",
                    "shrubLargeA3", "shrubLargeA4", "shrubLargeDarkA", "shrubLargeDarkA1", "shrubPricklyA",
                    "shrubPricklyA1", "shrubPricklyA3", "shrubSmallDarkA", "shrubSmallDarkA1", "treeLittleRoundA",
                    "treeLittleRoundA1", "treeTinyRoundASmall", "treeTinyRoundASmall1"});
    // Adds numbered plants: i = 3 to 8 gives "shrubLargeDarkA3" to "shrubLargeDarkA8". The loop
    // below runs one further, to 9.
    for (int i = 3; i <= 8; ++i) loadPlants(rt, {"shrubLargeDarkA" + std::to_string(i)});
    for (int i = 3; i <= 9; ++i) loadPlants(rt, {"shrubSmallDarkA" + std::to_string(i)});
    loadRabbits(rt, {{"Rabbit1", 0}, {"Rabbit2", 2}});
    AdventureStartOptions o;
    // The hero comes from the AdventureScene passed in, so whatever needs her is set up inside
    // these two callbacks and not in start() itself.
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, mountainLakeshoreExits());
    };
    o.afterQuests = [&rt, &scene](AdventureScene& s) {
        auto* logbook = &rt.sceneObject<ShoreLogbook>([&rt] { return std::make_shared<ShoreLogbook>(rt.engine()); })->writer;
        rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &scene.get("Mushrooms"), s.hero.get(),
                                           std::string("NW"), kMushroomNode,
                                           static_cast<ItemInventory*>(s.inventory.get()),
                                           static_cast<LogbookWriter*>(logbook), std::vector<int>{kMushroomNear});
        makeSplash(rt);
    };
    startAdventure(rt, o);
}

void startSwimmingDucks(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    loadDucks(rt, kMother, {kBabies[0], kBabies[1], kBabies[2]});
}

// ---- the reunion

bool stateIs(const BabyDuck& duck, const char* name) { return duck.getStateName() == std::optional<std::string>(name); }

// Puts down the duckling being led and hides all three spotlights. Only ducklings in
// "FollowCursor" go back to idle, so those already with their mother stay there. Clearing
// `selected` lets the same duckling be picked again. States are set by key ("IdleState") but read
// back by name ("Idle").
void deselectAll(DuckReunion& d, bool useDeselectSound) {
    for (int i = 1; i <= 3; ++i)
        if (Spotlight* s = d.base->getSpotlight(i)) s->hide(useDeselectSound);
    d.selected = 0;
    for (auto& baby : d.babies)
        if (stateIs(*baby, "FollowCursor")) baby->setStateWithName("IdleState");
}

// Counts from the live states, so it must run after a state change to include it. Ducklings that
// have moved on to "FollowMama" no longer count.
int reunited(const DuckReunion& d) {
    int n = 0;
    for (const auto& baby : d.babies) n += stateIs(*baby, "WithMama") ? 1 : 0;
    return n;
}

// Picks duckling i (1 to 3, stored at babies[i - 1]) and makes it follow the finger. Outside song
// mode, or for the duckling already led, the tap changes nothing but the flag below.
void tapDuckling(DuckReunion& d, int i) {
    // Set before the checks, so even a tap that picks nothing up is recorded as a tap on the
    // puzzle.
    d.mode->tappedPuzzle = true;
    if (!d.mode->active() || d.selected == i) return;
    BabyDuck& baby = *d.babies[i - 1];
    // Only an idle duckling can be picked. Testing this before deselectAll() means a tap on a
    // reunited one leaves the current selection alone.
    if (!stateIs(baby, "Idle")) return;
    deselectAll(d, true);
    d.selected = i;
    if (Spotlight* s = d.base->getSpotlight(i)) s->show();
    baby.setStateWithName("FollowCursorState");
    // With none home the level is 1, with two home it is 3. An idle duckling was just tapped, so
    // the count here is at most 2.
    d.glow->setGlowLevel(reunited(d) + 1);
    d.glow->startGlowing(baby.getName());
}

// Brings a duckling home when the mother reports it in range. It need not be the selected one: the
// only states turned away are the two in which it is already with her.
void reunite(Runtime& rt, DuckReunion& d, const std::string& range) {
    int i = 0;
    // Turns the range name into a number: "baby2Close" gives 2. Other ranges leave i at 0 and are
    // ignored.
    for (int k = 1; k <= 3; ++k)
        if (range == "baby" + std::to_string(k) + "Close") i = k;
    if (i == 0) return;
    BabyDuck& baby = *d.babies[i - 1];
    // The range may be reported again for a duckling already home; returning here keeps the puzzle
    // from advancing twice for it.
    if (stateIs(baby, "WithMama") || stateIs(baby, "FollowMama")) return;
    // The led duckling is put down without the deselect sound, as the collected sound follows.
    // This must come before the new state, which it would otherwise not precede for a duckling in
    // "FollowCursor".
    deselectAll(d, false);
    baby.setStateWithName("WithMamaState");
    d.mode->advancePuzzle();
    // Counted after the state change, so the first duckling home gives 1 and plays the sound
    // ending in "1".
    const int n = reunited(d);
    rt.engine().audio().playEvent(kCollectedSound + std::to_string(n));
    // `done` makes the ending run once: the glow fades and the gourd appears now, the family
    // leaves after the delay.
    if (n < 3 || d.done) return;
    d.done = true;
    d.glow->fadeOut();
    d.gourd->appear();
    DuckReunion* r = &d;
    Runtime* run = &rt;
    // The ducklings are told to follow before the mother sets off. The callback holds raw
    // pointers, so the reunion and the runtime must still exist when it fires.
    rt.timer().setTimeout(zorv::Fn<void()>([r, run] {
                              for (auto& b : r->babies) b->setStateWithName("FollowMamaState", {zorv::Value(kMother)});
                              r->mother->setStateWithName(
                                  "SwimOffScreen", {zorv::vectorValue(run->scene().position("LeadDuckDest"))});
                          }),
                          kSwimOffDelay);
}

// Sets up the reunion in order of need: puzzle base, glow, gourd, mode and ducks are all in place
// before the hooks that use them are added at the end.
void startHidingGourd(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    DuckReunion& d = *rt.sceneObject<DuckReunion>([] { return std::make_shared<DuckReunion>(); });
    rt.loadPackage(PuzzleBase::kPackage);
    d.base = rt.loadObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
    d.base->selectSound = kSelectSound;
    d.base->setHighlightSettings(zorv::Vector3{0, 0, 0}, kSpotlightScale);
    d.base->start();
    d.glow = rt.keep(std::make_shared<GourdGlow>(rt, "gourdGlow"));
    d.glow->start();
    rt.loadPackage(BabyDuck::kPackage);
    d.gourd = setupSceneGourd(rt, manager, "pink", "GOURD_MOUNTAINLAKESHORE", "DUVOZIDI", "GCLUE_MOUNTAINLAKESHORE");
    d.mode = LyrecastMode::of(rt);

    for (int i = 0; i < 3; ++i)
        d.babies[i] = rt.loadObjectFromPackage<BabyDuck>(BabyDuck::kPackage, "BabyDuck", &scene.get(kBabies[i]),
                                                         std::string("R"));
    d.mother = rt.loadObjectFromPackage<MamaDuck>(BabyDuck::kPackage, "MamaDuck", &scene.get(kMother), std::string("W"));
    d.mother->setPosition(scene.position("mamaStart"));
    d.mother->start();
    d.mother->setStateWithName("IdleState");

    DuckReunion* r = &d;
    Runtime* run = &rt;
    // i is the duckling's number from 1 here, matching the spotlights and the "baby1Start" style
    // position names. The click handler copies it, so each duckling reports its own number.
    for (int i = 1; i <= 3; ++i) {
        BabyDuck& baby = *d.babies[i - 1];
        baby.setPosition(scene.position("baby" + std::to_string(i) + "Start"));
        baby.setConfines(scene.position("lakeTL"), scene.position("lakeBR"));
        baby.start();
        baby.setStateWithName("IdleState");
        hookFunction(&baby, &BabyDuck::onClick, zorv::Fn<void()>([r, i] { tapDuckling(*r, i); }));
        if (Spotlight* s = d.base->getSpotlight(i)) s->setFollow(baby.getName());
    }
    hookFunction(d.mother.get(), &MamaDuck::onInRange,
                 zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
                     [run, r](const std::string& range, const zorv::Vector3&) { reunite(*run, *r, range); }));
    // Leaving song mode resets the mode's puzzle progress but not the ducklings' states, so
    // reunited() still counts those already home.
    hookFunction(d.mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([r] {
                     deselectAll(*r, true);
                     r->mode->resetPuzzle();
                 }));
}

}  // namespace

// Ties the start function and every starter to this scene's name. The two own starters are added
// under the names given as strings here.
void registerMountainLakeshore(GameRegistry& registry) {
    registry.addScene(kMountainLakeshoreScene, start);
    registerMusicStarters(registry, kMountainLakeshoreScene);
    registerWeatherStarters(registry, kMountainLakeshoreScene);
    registerHauntingStarters(registry, kMountainLakeshoreScene);
    registerBoorStarters(registry, kMountainLakeshoreScene);
    registry.addStarter<void>(kMountainLakeshoreScene, "startSwimmingDucks", startSwimmingDucks);
    registry.addStarter<void>(kMountainLakeshoreScene, "startHidingGourd", startHidingGourd);
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ExitTable& mountainLakeshoreExits() {
    static const ExitTable table = {
        {0, 11, 10, "mountainside", 35},
        {7, 25, 26, "secret1_footofmountain", 51},
        {6, 39, 40, "lakeshorebunnystraightaway", 0},
    };
    return table;
}

}  // namespace lyrecast
