#include "game/runtime/Runtime.h"

#include "engine/DataIndex.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace lyrecast {

Runtime::Runtime(zorv::Engine& engine, zorv::Scene& scene, const GameRegistry& registry)
    : engine_(engine),
      scene_(scene),
      registry_(registry),
      sceneName_(scene.name()),
      timer_(engine.time().getRunningTimeInSeconds()),
      rhythm_(MusicSlots::of(engine.audio())) {}

Runtime::~Runtime() {
    releaseRetired();
    ending_ = true;
    // Newest first, so an object goes before the objects it was given.
    while (!objects_.empty()) objects_.pop_back();
}

zorv::Random& Runtime::random() const { return engine_.random(); }
zorv::EventLog& Runtime::log() const { return engine_.log(); }

void Runtime::start() {
    const SceneDef* def = registry_.scene(sceneName_);
    if (def && def->start) def->start(*this);
}

void Runtime::timerUpdate() {
    releaseRetired();
    timer_.update(engine_.time().getFrameTimeInSeconds());
}

void Runtime::releaseRetired() {
    // A destructor may retire again: release a batch moved aside (the newest
    // first, as the store does) until nothing new comes. Both lists keep
    // their capacity.
    while (!retired_.empty()) {
        releasing_.swap(retired_);
        while (!releasing_.empty()) releasing_.pop_back();
    }
}

void Runtime::loadPackage(const std::string& package) {
    if (loaded_.count(package)) return;
    if (engine_.dataIndex().hasPackage(package)) engine_.loadCommonPackage(package);
    loaded_.insert(package);
    if (const PackageDef* def = registry_.package(package); def && def->onLoad) def->onLoad(*this);
}

bool Runtime::hasStarter(const std::string& name) const { return registry_.hasStarter(sceneName_, name); }

zorv::ScriptFactory makeScriptFactory(const GameRegistry& registry) {
    const GameRegistry* reg = &registry;
    return [reg](zorv::Engine& engine, zorv::Scene& scene) -> std::unique_ptr<zorv::SceneScript> {
        return std::make_unique<Runtime>(engine, scene, *reg);
    };
}

}  // namespace lyrecast
