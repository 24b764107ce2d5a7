/*
 * Sets up the waterfalls scene and the starters that can run in it. The start loads plants and
 * rabbit first, then hands over to startAdventure with a hook that adds the exits and the fall
 * emitters before the quests. The gourd's strum, the emitters and the exits are constant tables,
 * which shared code turns into behaviour. Registration puts the start, the shared families and the
 * gourd starter under one scene name.
 */
#include "scenes/waterfalls/Waterfalls.h"

#include <string>
#include <utility>

#include "game/hero/TransitionNode.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/StrumGourd.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

// Built on the first call and kept until the program ends, so the reference stays valid after the
// starter returns.
const StrumGourd& strum() {
    static const StrumGourd table = {
        .colour = "blue", .story = "GOURD_WATERFALLS", .book = "GIRL", .clue = "GCLUE_WATERFALLS",
        .falls = {{"waterfallStrum2", {3, 25, -20}, 0.6, "QOV/Lyrecast/LyrecastWaterfallSequence3"},
                  {"waterfallStrum4", {4, 60, -20}, 1, "QOV/Lyrecast/LyrecastWaterfallSequence1"},
                  {"waterfallStrum5", {9, -45, -20}, 2.1, "QOV/Lyrecast/LyrecastWaterfallSequence4"},
                  {"waterfallStrum1", {10, 40, -20}, 1.8, "QOV/Lyrecast/LyrecastWaterfallSequence2"},
                  {"waterfallStrum3", {18, 50, -20}, 2.2, "QOV/Lyrecast/LyrecastWaterfallSequence5"}}};
    return table;
}

// One emitter to set up: the name it is looked up by, and the origin and ray it is given.
struct Fall {
    const char* emitter;
    zorv::Vector3 origin, ray;
};
const Fall kFalls[] = {{"WaterfallSmall", {298, 80, -0.5}, {8, 0, 0}},
                       {"WaterfallSmall", {188, -299, -0.5}, {14, 0, 0}},
                       {"WaterfallSmall", {430, -286, -0.5}, {7, 0, 0}},
                       {"Waterfall", {122, 110, -0.5}, {14, 0, 0}}};

void start(Runtime& rt) {
    loadPlants(rt, numberedNames({{"clumpRoundA", 1}, {"clumpSolidA", 0}}));
    std::vector<std::string> plants;
    // Adds the bare stem, the numbers listed in from, then 3 up to to. Number 2 appears only if
    // from lists it: ("shrubLargeDarkA", {1}, 4) gives shrubLargeDarkA, shrubLargeDarkA1,
    // shrubLargeDarkA3 and shrubLargeDarkA4.
    const auto some = [&plants](const std::string& stem, std::initializer_list<int> from, int to) {
        plants.push_back(stem);
        for (int i : from) plants.push_back(stem + std::to_string(i));
        for (int i = 3; i <= to; ++i) plants.push_back(stem + std::to_string(i));
    };
    some("shrubLargeA", {1}, 19);
    some("shrubLargeDarkA", {1}, 4);
    some("shrubPricklyA", {1}, 5);
    some("shrubSmallDarkA", {1}, 31);
    some("treeTinyRoundASmall", {1}, 3);
    loadPlants(rt, plants);
    loadRabbits(rt, {{"Rabbit1", 0}});
    AdventureStartOptions o;
    // The hook dereferences s.hero for the exits, so it relies on the hero having been created by
    // the time it runs.
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, waterfallsExits());
        for (const Fall& f : kFalls) sceneEmitters(rt).setup(f.emitter, {f.origin, f.ray});
    };
    startAdventure(rt, o);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    startStrumGourd(rt, manager, strum());
}

}  // namespace

void registerWaterfalls(GameRegistry& registry) {
    registry.addScene(kWaterfallsScene, start);
    registerMusicStarters(registry, kWaterfallsScene);
    registerWeatherStarters(registry, kWaterfallsScene);
    registerHauntingStarters(registry, kWaterfallsScene);
    registerDogStarters(registry, kWaterfallsScene);
    registerBoorStarters(registry, kWaterfallsScene);
    registry.addStarter<void>(kWaterfallsScene, "startHidingGourd", startHidingGourd);
}

// Outside the unnamed namespace because the header declares it, which also lets start use it above
// this definition.
const ExitTable& waterfallsExits() {
    static const ExitTable table = {
        {0, 7, 6, "brisklywalking", 14},
        {4, 27, 29, "hugetree", 0},
    };
    return table;
}

}  // namespace lyrecast
