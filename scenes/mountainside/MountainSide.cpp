/*
 * Loads the slope's plants and rabbits, then hands startAdventure a callback that places the exits
 * and the waterfall emitters. Its two own starters attach to the running scene: one passes a fixed
 * table to the shared strum puzzle, the other listens to the hero's node arrivals. The
 * registration binds these to the scene name together with the shared music, weather, haunting and
 * boor families.
 */
#include "scenes/mountainside/MountainSide.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/StrumGourd.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr double kSongState = 2;
constexpr int kKeyThoughtNode = 3;

// Built on the first call and kept for the rest of the program, so the reference given to
// startStrumGourd stays valid. The falls are not in number order: "waterfall3" comes first and has
// sequence 1, "waterfall1" has sequence 2.
const StrumGourd& strum() {
    static const StrumGourd table = {
        .colour = "blue", .story = "GOURD_MOUNTAINSIDE", .book = "GIRL", .clue = "GCLUE_MOUNTAINSIDE",
        .falls = {{"waterfall3", {0, -50, -2}, 0.6, "QOV/Lyrecast/LyrecastWaterfallSequence1"},
                  {"waterfall1", {0, 40, -2}, 0.8, "QOV/Lyrecast/LyrecastWaterfallSequence2"},
                  {"waterfall2", {0, 40, -2}, 1.1, "QOV/Lyrecast/LyrecastWaterfallSequence3"}}};
    return table;
}

// Each fall: its origin and the line it spawns along.
const std::pair<zorv::Vector3, zorv::Vector3> kFalls[] = {
    {{296, -101, -0.5}, {2, 0, 0}}, {{328, -266, -0.5}, {6, 0, 0}}, {{111, -88, -0.5}, {1, 0, 0}}};

void start(Runtime& rt) {
    loadAudioFile(rt, kSongState);
    loadPlants(rt, numberedNames({{"clumpRoundA", 0}, {"clumpSolidA", 0}, {"clumpSolidB", 0}, {"shrubLargeA", 4},
                                  {"shrubLargeDarkA", 16}, {"treeTinyRoundASmall", 1}}));
    loadPlants(rt, {"shrubPricklyA", "shrubPricklyA1", "shrubPricklyA3", "shrubPricklyA4", "shrubSmallDarkA",
                    "shrubSmallDarkA1", "treeLittleRoundA", "treeLittleRoundA1", "treeLittleRoundA3",
                    "treeLittleRoundA4"});
    // Gives "shrubSmallDarkA3" to "shrubSmallDarkA12"; the bare name and number 1 are in the list
    // above, and number 2 is in neither.
    for (int i = 3; i <= 12; ++i) loadPlants(rt, {"shrubSmallDarkA" + std::to_string(i)});
    loadRabbits(rt, {{"Rabbit1", 0}, {"Rabbit2", 2}});
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, mountainSideExits());
        for (const auto& [origin, ray] : kFalls) sceneEmitters(rt).setup("WaterfallSmall", {origin, ray});
    };
    startAdventure(rt, o);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    startStrumGourd(rt, manager, strum());
}

void startKeyThoughts(Runtime& rt, QuestManager& manager) {
    // The hook runs after this starter has returned, so it holds the engine by pointer and nothing
    // from this stack frame.
    zorv::Engine* engine = &rt.engine();
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([engine](int node, int) {
                     if (node == kKeyThoughtNode) addLogBookEntry(*engine, "DEDARUVA", "DEDARUVA_MORELOSTKEYTHOUGHTS");
                 }));
}

}  // namespace

void registerMountainSide(GameRegistry& registry) {
    registry.addScene(kMountainSideScene, start);
    registerMusicStarters(registry, kMountainSideScene);
    registerWeatherStarters(registry, kMountainSideScene);
    registerHauntingStarters(registry, kMountainSideScene);
    registerBoorStarters(registry, kMountainSideScene);
    registry.addStarter<void>(kMountainSideScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kMountainSideScene, "startKeyThoughts", startKeyThoughts);
}

const ExitTable& mountainSideExits() {
    // The last number is a node in the target scene and has to agree with that scene's own table:
    // row one leads to node 8 of "mountaintop", whose row enters at 8 and leads back to node 0,
    // where row one enters here.
    static const ExitTable table = {
        {0, 7, 6, "mountaintop", 8},
        {5, 19, 42, "secret1_footofmountain", 0},
        {35, 40, 41, "mountainlakeshore", 0},
    };
    return table;
}

}  // namespace lyrecast
