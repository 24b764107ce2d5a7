/*
 * Assembles a walking scene at the lake from shared building blocks: plants, an epitaph text, a
 * gourd to tap, exits and the common quest starters. start() loads the plants and hands
 * startAdventure() three routines, which split the work into what must exist before the quests,
 * what follows them and what closes the setup. The exit table feeds the shore node, the shore
 * starters and the exits themselves, so a change to it reaches all three.
 */
#include "scenes/brisklywalking/BrisklyWalking.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/adventure/CrossText.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/BoorStarters.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/ShoreExit.h"
#include "scenes/shared/TapGourd.h"
#include "scenes/shared/TrigonFamily.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr int kEpitaphNode = 0;

const TapGourd& briskGourd() {
    // A static local, so the reference handed to startTapGourd() stays valid after the starter
    // returns. The piece names skip 2 while their sound paths run from 1 to 4, so the pairs cannot
    // be derived from one number.
    static const TapGourd row = {.colour = "blue",
                                 .story = "GOURD_BRISKLYWALKING",
                                 .book = "DUVOZIDI",
                                 .clue = "GCLUE_BRISKLYWALKING",
                                 .pieces = {{"clumpSolidA", "QOV/Lyrecast/LyrecastPinkSequence1"},
                                            {"clumpSolidA1", "QOV/Lyrecast/LyrecastPinkSequence2"},
                                            {"clumpSolidA3", "QOV/Lyrecast/LyrecastPinkSequence3"},
                                            {"clumpSolidA4", "QOV/Lyrecast/LyrecastPinkSequence4"}},
                                 .highlightOffset = {0, 9, -2},
                                 .highlightScale = 1.4};
    return row;
}

std::vector<std::string> briskPlants() {
    std::vector<std::string> plants = {"clumpRoundA",     "shrubLargeA",      "shrubLargeA1",     "shrubLargeDarkA",
                                       "shrubLargeDarkA1", "shrubLargeDarkA3", "shrubLargeDarkA4", "shrubPricklyA",
                                       "shrubPricklyA1",  "shrubPricklyA3",   "shrubSmallDarkA",  "shrubSmallDarkA1"};
    for (const std::string& n : numberedNames({{"clumpSolidA", 4}})) plants.push_back(n);
    // The loops begin at 3 because the plain name and the one ending in 1 are in the list above,
    // and neither series has a 2. They add 6 large shrubs (3 to 8) and 19 small dark ones (3 to
    // 21).
    for (int i = 3; i <= 8; ++i) plants.push_back("shrubLargeA" + std::to_string(i));
    for (int i = 3; i <= 21; ++i) plants.push_back("shrubSmallDarkA" + std::to_string(i));
    return plants;
}

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    loadPlants(rt, briskPlants());
    AdventureStartOptions o;
    o.zoomLevel = 1;
    o.beforeQuests = [&rt, &scene](AdventureScene& s) {
        loadCropBars(rt, std::string("Rezuze"))->setMode("Disable");
        rt.loadPackage(CrossText::kPackage);
        // The runtime keeps the text object, since nothing here holds on to it after start() is
        // called.
        rt.keep(std::make_shared<CrossText>(rt, scene.get("Epitaph"), *s.hero, s.camera.get(), "NW", kEpitaphNode,
                                            scene.cutscenes().createThread("CrossText")))
            ->start();
        // The shore node is stored on the manager in the step before the quests, under
        // kShoreNodeKey. It is built from the same shoreRow(..., false) as the shore starters
        // registered below; the two calls should change together.
        s.manager->set(kShoreNodeKey, setupShoreNode(rt, *s.hero, shoreRow(brisklyWalkingExits(), false)));
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, brisklyWalkingExits());
        pokeWaterOnTap(rt);
    };
    o.afterSetup = [&rt](AdventureScene&) { addLogBookEntry(rt.engine(), "ARCHETYPE", "ARCHETYPE_OTHERSIDEOFLAKE"); };
    startAdventure(rt, o);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) { startTapGourd(rt, manager, briskGourd()); }

void startGoldMasterRecover(Runtime& rt, QuestManager& manager) {
    // The row is picked by scene name from a shared family table, so this scene supplies no data
    // of its own; the last argument is left empty.
    startTrigonRecover(rt, manager, recoverRow(kBrisklyWalkingScene), {});
}

}  // namespace

void registerBrisklyWalking(GameRegistry& registry) {
    registry.addScene(kBrisklyWalkingScene, start);
    registerMusicStarters(registry, kBrisklyWalkingScene);
    registerWeatherStarters(registry, kBrisklyWalkingScene);
    registerHauntingStarters(registry, kBrisklyWalkingScene);
    registerBoorStarters(registry, kBrisklyWalkingScene);
    registerDogStarters(registry, kBrisklyWalkingScene);
    registerShoreStarters(registry, kBrisklyWalkingScene, shoreRow(brisklyWalkingExits(), false));
    registry.addStarter<void>(kBrisklyWalkingScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kBrisklyWalkingScene, "startGoldMasterRecover", startGoldMasterRecover);
}

const ExitTable& brisklyWalkingExits() {
    // Built at the first call and kept, so registration and scene start can both use it by
    // reference. The first two rows carry the same three leading numbers and differ only in target
    // scene, the number after it and the closing tag, so those three numbers alone do not identify
    // an exit.
    static const ExitTable table = {
        {32, 28, 29, "lakeshorelake", 14, kShoreExit},
        {32, 28, 29, kLakePedestalScene, 37, kShorePedestalExit},
        {14, 10, 12, "waterfalls", 0},
    };
    return table;
}

}  // namespace lyrecast
