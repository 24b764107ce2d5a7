/*
 * Starts the scene and supplies the gourd row, plant names and exit table that the shared helpers
 * work from. The registry is given start for the scene and startHidingGourd by name, beside four
 * shared families of starters. start loads audio, plants and animals directly, then leaves the
 * rest to startAdventure, whose three callbacks put in the exits before the quests, the mushroom
 * and splash after them, and the spline lock after the set-up.
 */
#include "scenes/lakeshorebunnystraightaway/BunnyStraightaway.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TransitionNode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/DeerAI.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TapGourd.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr double kStraightawaySongState = 5;
constexpr int kStraightawayMushroom = 33;
constexpr int kSplineLock = 1;

// Built on the first call and kept for the program's life, so the reference stays good for whoever
// holds it. The order of the pieces goes with the sequence numbers of their notes, 1 to 3.
const TapGourd& straightawayGourd() {
    static const TapGourd row = {
        .colour = "pink",
        .story = "GOURD_LAKESHOREBUNNYSTRAIGHTAWAY",
        .book = "DUVOZIDI",
        .clue = "GCLUE_LAKESHOREBUNNYSTRAIGHTAWAY",
        .pieces = {{"treeTinyRoundASmall", "QOV/Lyrecast/LyrecastPinkSequence1", zorv::Vector3{0, 50, -2}, 1},
                   {"shrubPricklyA", "QOV/Lyrecast/LyrecastPinkSequence2", zorv::Vector3{0, -8, -2}, 0.6},
                   {"clumpSolidB1", "QOV/Lyrecast/LyrecastPinkSequence3", zorv::Vector3{2, 8, -2}, 1}},
        .highlightOffset = {0, 0, 0},
        .highlightScale = 1,
        .echo = TapGourdEcho{"Reflect", 7, 1}};
    return row;
}

struct StraightawayLogbook {
    explicit StraightawayLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

// Fifteen names are spelt out and the loops add 10 and 25, which makes 50. The looped families
// have the bare name, 1 and then 3 upwards; the number 2 is left out of both.
std::vector<std::string> straightawayPlants() {
    std::vector<std::string> plants = {"clumpRoundB", "clumpSolidA", "clumpSolidA1", "clumpSolidB", "clumpSolidB1",
                                       "clumpSolidB3", "shrubLargeA", "shrubLargeA1", "shrubPricklyA",
                                       "shrubPricklyA1", "shrubPricklyA3", "shrubPricklyA4", "shrubSmallDarkA",
                                       "shrubSmallDarkA1", "treeTinyRoundASmall"};
    for (int i = 3; i <= 12; ++i) plants.push_back("shrubLargeA" + std::to_string(i));
    for (int i = 3; i <= 27; ++i) plants.push_back("shrubSmallDarkA" + std::to_string(i));
    return plants;
}

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    loadAudioFile(rt, kStraightawaySongState);
    loadPlants(rt, straightawayPlants());
    loadRabbits(rt, {{"Rabbit1", 0}, {"Rabbit2", 1.0}, {"Rabbit3", 1.5}, {"Rabbit4", 1.0}});
    // A scene without this entity gets no deer and no thread, since both are made only inside the
    // branch.
    if (zorv::Entity* doe = scene.find("Deer1"))
        rt.loadObject<DeerAI>(DeerAI::kPackage, doe, &scene.cutscenes().createThread("deer1"), false)->start();
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, bunnyStraightawayExits());
    };
    o.afterQuests = [&rt, &scene](AdventureScene& s) {
        // The scene object is the wrapper; only the address of its writer is passed on, so the
        // wrapper must last as long as the mushroom uses it.
        auto* logbook = &rt.sceneObject<StraightawayLogbook>([&rt] {
                               return std::make_shared<StraightawayLogbook>(rt.engine());
                           })->writer;
        rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &scene.get("Mushrooms"), s.hero.get(),
                                           std::string("NW"), kStraightawayMushroom,
                                           static_cast<ItemInventory*>(s.inventory.get()),
                                           static_cast<LogbookWriter*>(logbook), std::vector<int>{});
        makeSplash(rt);
    };
    o.afterSetup = [&scene](AdventureScene&) { scene.splineMap().lock(kSplineLock); };
    startAdventure(rt, o);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) { startTapGourd(rt, manager, straightawayGourd()); }

}  // namespace

void registerBunnyStraightaway(GameRegistry& registry) {
    registry.addScene(kBunnyStraightawayScene, start);
    registerMusicStarters(registry, kBunnyStraightawayScene);
    registerWeatherStarters(registry, kBunnyStraightawayScene);
    registerHauntingStarters(registry, kBunnyStraightawayScene);
    registerBoorStarters(registry, kBunnyStraightawayScene);
    registry.addStarter<void>(kBunnyStraightawayScene, "startHidingGourd", startHidingGourd);
}

// Entry nodes mirror the neighbour's table: the way to "lakeshorelake" enters at 0, where that
// scene's row {0, 8, 1} begins, and that row enters here at 5, where {5, 37, 38} begins. Change
// one side and the other has to follow.
const ExitTable& bunnyStraightawayExits() {
    static const ExitTable table = {
        {0, 7, 6, "mountainlakeshore", 6},
        {5, 37, 38, "lakeshorelake", 0},
    };
    return table;
}

}  // namespace lyrecast
