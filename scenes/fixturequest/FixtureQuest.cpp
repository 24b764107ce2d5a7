/*
 * Runs a scene whose quest manager has no hero or camera and whose contents come from two
 * starters. startWell puts the well into the manager and startLantern takes it out again, so the
 * lantern depends on the well being registered.
 */
#include "scenes/fixturequest/FixtureQuest.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    // The empty pointers are typed, so that the arguments still say which is the hero and which
    // the camera.
    auto manager = rt.loadObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(),
                                               std::shared_ptr<TravelCamera>());
    manager->start();
}

void startWell(Runtime& rt, QuestManager& manager) {
    manager.set<zorv::Entity>("Well", &rt.scene().get("Well"));
    rt.engine().log().write(kFixtureQuestScene, "well ready");
}

std::shared_ptr<FixtureLantern> startLantern(Runtime& rt, QuestManager& manager) {
    zorv::Entity* well = manager.get<zorv::Entity>("Well");
    // Handed to the runtime to keep as well as returned, because the thread's handler holds only a
    // raw pointer to it.
    auto lantern = rt.keep(std::make_shared<FixtureLantern>());
    zorv::CutsceneThread& thread = rt.scene().cutscenes().createThread("Lantern");
    FixtureLantern* hooks = lantern.get();
    thread.onDead = zorv::Fn<void()>([hooks, &thread] {
        thread.onDead.clear();
        safeCall(hooks->onLit);
    });
    // Set after onDead, so that the handler is in place however soon the cutscene ends.
    thread.setCurrent("Fixturequest_LanternOn");
    rt.engine().log().write(kFixtureQuestScene, "lantern lit from " + well->name());
    return lantern;
}

}  // namespace

void registerFixtureQuest(GameRegistry& registry) {
    registry.addScene(kFixtureQuestScene, start);
    registry.addStarter<void>(kFixtureQuestScene, "startWell", startWell);
    registry.addStarter<std::shared_ptr<FixtureLantern>>(kFixtureQuestScene, "startLantern", startLantern);
}

}  // namespace lyrecast
