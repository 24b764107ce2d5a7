/*
 * Hides the tagged entities of a scene once, then fades them in and out by queueing actions on a
 * single cutscene thread. start() fills the list of names that activate() and deactivate() walk,
 * so without it both run over an empty list. Which entities show is decided afresh at each
 * activation from the tag, the statistics, the moon segment and gourdAvailable. The active flag
 * pairs the two calls, so repeated ones have no effect.
 */
#include "game/hero/MushroomController.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

namespace {

zorv::Value cameraSubject(const std::string& entity) {
    // The record goes along with a queued action and names the entity it plays on, so one action
    // serves all the entities.
    zorv::Value v = zorv::Value::table();
    v.set("subject", entity);
    return v;
}

}  // namespace

std::shared_ptr<MushroomController> MushroomController::of(Runtime& runtime) {
    Runtime* rt = &runtime;
    return runtime.sceneObject<MushroomController>([rt] { return std::make_shared<MushroomController>(*rt); });
}

MushroomController* MushroomController::find(Runtime& runtime) {
    // The check comes first because of() would build a controller where none exists. The runtime
    // keeps ownership of the returned pointer.
    return runtime.hasSceneObject<MushroomController>() ? of(runtime).get() : nullptr;
}

MushroomController::MushroomController(Runtime& runtime) : runtime_(runtime) {
    if (!runtime_.scene().cutscenes().hasAction(kInAction)) runtime_.loadPackage(kPackage);
    runtime_.scene().cutscenes().action(kInAction);  // GameError naming a missing action now
    runtime_.scene().cutscenes().action(kOutAction);
}

void MushroomController::start() {
    if (started_) return;
    zorv::Scene& scene = runtime_.scene();
    // Tags are checked in a first pass before anything changes: a bad one throws with no entity
    // hidden, no name stored and started_ still false.
    std::vector<zorv::Entity*> tagged;
    for (zorv::Entity* e : scene.entities()) {
        if (e->data.isTable() && e->data.asTable().fields.empty()) continue;
        const zorv::Value tag = e->data.get(kTag);
        if (tag.isNil() || (tag.isBool() && !tag.asBool())) continue;
        if (!tag.isBool() && !tag.isTable())
            throw zorv::DataError(scene.data().file + ": entity '" + e->name() + "': data " + kTag +
                                  " must be true, false or a record, not the " + tag.kindName() + " " +
                                  tag.toString());
        tagged.push_back(e);
    }
    started_ = true;
    for (zorv::Entity* e : tagged) {
        // Names are stored rather than pointers, so an entity deleted later is simply not found by
        // scene.find().
        entities_.push_back(e->name());
        e->setAlpha(0);
        if (auto* walker = dynamic_cast<zorv::Walker*>(e)) walker->setBaseAlpha(0);
    }
}

bool MushroomController::shows(const zorv::Entity& entity) const { return decide(entity, *getStats(runtime_)); }

bool MushroomController::decide(const zorv::Entity& entity, const Statistics& stats) const {
    const zorv::Value tag = entity.data.get(kTag);
    if (tag.isBool()) return tag.asBool() && gourdAvailable;
    if (!tag.isTable()) return false;
    // The trigon rule outranks the well rule. With both set, a collected trigon hides the entity
    // on every segment; otherwise segment 2 shows it and segment 3 does not.
    if (tag.get("Trigon").truthy() && stats.isTriangleCompleted(runtime_.scene().name())) return false;
    if (tag.get("UnwellWell").truthy()) {
        const int segment = runtime_.engine().moonSegment();
        return std::find(kUnwellWellSegments.begin(), kUnwellWellSegments.end(), segment) !=
               kUnwellWellSegments.end();
    }
    return true;
}

void MushroomController::activate() {
    if (active_) return;
    active_ = true;
    zorv::Scene& scene = runtime_.scene();
    if (!thread_) thread_ = &scene.cutscenes().createThread(kThread);
    // Drops fade-outs still queued from the last deactivate(), which would otherwise run along
    // with the new fade-ins.
    thread_->clear();
    const std::shared_ptr<Statistics> stats = getStats(runtime_);
    runtime_.engine().audio().beginMusicCue(kCue);
    for (const std::string& name : entities_) {
        const zorv::Entity* e = scene.find(name);
        if (e && decide(*e, *stats)) thread_->addCurrent(kInAction, cameraSubject(name));
    }
    onActivate();
}

void MushroomController::deactivate() {
    if (!active_) return;
    active_ = false;
    // The thread exists here, since active_ is set only by activate(), which also creates it.
    thread_->clear();
    // The rules are not asked again: their answer may have changed since activation, and an entity
    // that faded in would then stay visible.
    for (const std::string& name : entities_)
        if (runtime_.scene().find(name)) thread_->addCurrent(kOutAction, cameraSubject(name));
    onDeactivate();
}

void registerMushroomController(GameRegistry& registry) {
    registry.addPackage<MushroomController>(MushroomController::kPackage,
                                            [](Runtime& rt) { return MushroomController::of(rt); });
}

}  // namespace lyrecast
