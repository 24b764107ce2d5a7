/*
 * Sets up the trigon grove scene and registers its starters. The start loads the plants, then
 * gives the shared adventure start a hook that builds the exit and the two skull sticks once the
 * hero and camera exist. A separate starter puts the hero straight onto the warp pedestal,
 * overriding the normal entrance. Registration brings the grove, its companions and the haunting
 * starters in under the same scene.
 */
#include "scenes/summittowercaves/SummitTowerCaves.h"

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/summittowercaves/GroveCompanions.h"
#include "scenes/summittowercaves/TrigonGrove.h"

namespace lyrecast {

namespace {
namespace grovescene {

constexpr int kWarpNode = 31;

void start(Runtime& rt) {
    // Each entry gives a base name and its number ranges. A range such as {10, 10} is a single
    // number, so shrubLargeA skips 4 to 9 and 11.
    loadPlants(rt, rangedNames({{"shrubLargeA", true, {{1, 3}, {10, 10}, {12, 35}}},
                                {"shrubPricklyA", true, {{1, 10}}},
                                {"shrubSmallA", true, {{1, 10}, {12, 23}}},
                                {"shrubSmallDarkA", true, {{1, 10}, {12, 25}}},
                                {"shrubLargeDarkA", true, {{2, 10}}},
                                {"tree", true, {{2, 4}}}}));
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, summitTowerCavesExits());
        // The offsets mirror each other, 8 to either side and 30 up, and both sticks share one
        // text.
        for (const auto& [skull, offset] : {std::pair{"leftSkullInterest", zorv::Vector3{-8, 30, 0}},
                                            std::pair{"rightSkullInterest", zorv::Vector3{8, 30, 0}}})
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(skull),
                                              std::string("INFO_TRIGONGROVESKULLSTICK"), offset, s.hero.get(),
                                              s.camera.get());
    };
    startAdventure(rt, o);
}

void startPedestalRezuze(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // The entrance walk may have begun already (the exit stands before the
    // quests): snapping ends it here, and she keeps control on the pedestal.
    hero->snapToNode(kWarpNode);
    hero->setStandingFrame("SW");
    hero->currentDirection = "SW";
    hero->startUserInteraction();
    // The snap ends a walk already under way; this keeps the automatic entrance from moving her
    // afterwards.
    TransitionNode_DisableAutoEntrance(rt);
    // The camera entity's zoom itself (level 1), then the level read back from it.
    rt.scene().getAs<zorv::Camera>("MainCamera").setZoom(1);
    camera->reinitZoom();
}

}  // namespace grovescene
}  // namespace

void registerSummitTowerCaves(GameRegistry& registry) {
    registry.addScene(kTrigonGroveScene, grovescene::start);
    registerTrigonGrove(registry);
    registerGroveCompanions(registry);
    registerHauntingStarters(registry, kTrigonGroveScene);
    registry.addStarter<void>(kTrigonGroveScene, "startPedestalRezuze", grovescene::startPedestalRezuze);
    registry.addStarter<void>(kTrigonGroveScene, "startTrifectaMusic", [](Runtime&, QuestManager&) {});
}

const ExitTable& summitTowerCavesExits() {
    // Enter at node 0 and walk to 11; exit 1 leads to "summittemple2" at node 29.
    static const ExitTable table = {
        {0, 11, 1, "summittemple2", 29},
    };
    return table;
}

}  // namespace lyrecast
