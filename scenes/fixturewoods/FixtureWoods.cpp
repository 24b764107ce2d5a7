/*
 * Fills a wood with animals, wind and chimes on top of the shared adventure. The hero and camera
 * are built first, the animals are then bound to scene entities, and the wind is set up before the
 * chimes because they register to it. The cast owns all of them.
 */
#include "scenes/fixturewoods/FixtureWoods.h"

#include <optional>
#include <string>

#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/ChimeSound.h"
#include "game/songmagic/DeerAI.h"
#include "game/songmagic/RabbitAI.h"
#include "game/songmagic/SheepAI.h"
#include "game/songmagic/WindManager.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    auto cast = rt.sceneObject<FixtureWoodsCast>([] { return std::make_shared<FixtureWoodsCast>(); });
    FixtureWoodsCast& c = *cast;
    zorv::Scene& scene = rt.scene();
    // Written before the adventure is built, so that anything reading the key during the build
    // already finds it set.
    rt.engine().persistence().common().set(LyrecastMode::kUnlockedKey, true);
    FixtureAdventure built = buildFixtureAdventure(rt);
    c.hero = built.hero;
    c.camera = built.camera;
    c.manager = built.manager;
    c.hero->snapToNode(scene.namedNode("entry"), false);

    zorv::CutsceneManager& cuts = scene.cutscenes();
    for (const char* name : {"rabbit1", "rabbit2"})
        c.rabbits.push_back(rt.loadObject<RabbitAI>(RabbitAI::kPackage, &scene.get(name), &cuts.createThread(name), true,
                                                    std::optional<std::string>()));
    c.rabbits[0]->start();
    // The timer's callback holds a raw pointer, so it relies on the cast keeping this rabbit until
    // it fires.
    RabbitAI* late = c.rabbits[1].get();
    rt.timer().setTimeout(zorv::Fn<void()>([late] { late->start(); }), kFixtureWoodsLateRabbit);

    c.deer.push_back(rt.loadObject<DeerAI>(DeerAI::kPackage, &scene.get("buck1"), &cuts.createThread("buck1"), true));
    // The doe's thread is named "deer1" while her entity is "doe1"; the buck uses one name for
    // both.
    c.deer.push_back(rt.loadObject<DeerAI>(DeerAI::kPackage, &scene.get("doe1"), &cuts.createThread("deer1"), false));
    for (auto& d : c.deer) d->start();

    // The sheep get a null thread and no start call here, unlike the rabbits and deer.
    c.sheep.push_back(rt.setupObject<SheepAI>(SheepAI::kPackage, &scene.get("sheep1"), std::string("W"),
                                              static_cast<zorv::CutsceneThread*>(nullptr)));
    c.sheep.push_back(rt.setupObject<SheepAI>(SheepAI::kPackage, &scene.get("sheep2"), std::string("E"),
                                              static_cast<zorv::CutsceneThread*>(nullptr)));

    c.wind = rt.setupObject<WindManager>(WindManager::kPackage, 1, true, static_cast<zorv::CutsceneThread*>(nullptr));
    c.manager->set("Wind", c.wind);
    c.chimes = rt.loadObject<ChimeSound>(ChimeSound::kPackage, c.hero.get(), scene.position("chimes"), ChimeHeightInfo{},
                                         0.8);
    c.chimes->registerToWind(c.wind);
    c.chimes->start();
    c.manager->set("ChimeSound", c.chimes);
    finishFixtureAdventure(rt, built);
}

}  // namespace

void registerFixtureWoods(GameRegistry& registry) { registry.addScene(kFixtureWoodsScene, start); }

}  // namespace lyrecast
