#include "Scene.h"

#include <algorithm>

#include "Camera.h"
#include "Cutscene.h"
#include "Engine.h"
#include "EntityFactory.h"
#include "Errors.h"
#include "NodeGraph.h"
#include "Particles.h"
#include "Ranges.h"
#include "Walker.h"

namespace zorv {

Scene::Scene(Engine& engine, SceneData data) : engine_(engine), data_(std::move(data)) {
    graph_ = std::make_unique<NodeGraph>(data_);
    for (const EntityData& d : data_.entities) addEntity(d);
    ranges_ = std::make_unique<RangeManager>(*this);
    cutscenes_ = std::make_unique<CutsceneManager>(*this);
    particles_ = std::make_unique<ParticleManager>(engine_.random());
    for (const EntityData& d : data_.entities)
        if (d.startNode >= 0)
            if (auto* w = dynamic_cast<Walker*>(byName_.at(d.name))) w->snapToNode(d.startNode);
}

Scene::~Scene() {
    // Everything that may refer to entities goes first, the graph last.
    particles_.reset();
    cutscenes_.reset();
    ranges_.reset();
    byName_.clear();
    camera_ = nullptr;
    entities_.clear();
    dropped_.clear();
    graph_.reset();
}

Entity& Scene::addEntity(const EntityData& d) {
    std::unique_ptr<Entity> e = makeEntity(*this, d);
    Entity& ref = *e;
    entities_.push_back(std::move(e));
    byName_[d.name] = &ref;
    if (!camera_)
        if (auto* cam = dynamic_cast<Camera*>(&ref)) camera_ = cam;
    return ref;
}

Entity* Scene::find(const std::string& name) const {
    auto it = byName_.find(name);
    if (it == byName_.end() || it->second->isDeleted()) return nullptr;
    return it->second;
}

Entity& Scene::get(const std::string& name) const {
    Entity* e = find(name);
    if (!e) throw GameError("scene '" + data_.name + "' has no entity '" + name + "'");
    return *e;
}

std::vector<Entity*> Scene::entities() const {
    std::vector<Entity*> out;
    out.reserve(entities_.size());
    for (const auto& e : entities_)
        if (!e->isDeleted()) out.push_back(e.get());
    return out;
}

Entity& Scene::spawn(const EntityData& d) {
    const std::string where = "scene '" + data_.name + "': spawned entity '" + d.name + "'";
    if (d.name.empty()) throw GameError("scene '" + data_.name + "': a spawned entity needs a name");
    if (find(d.name)) throw GameError(where + ": the name is taken");
    if (std::find(kKnownKinds.begin(), kKnownKinds.end(), d.kind) == kKnownKinds.end())
        throw GameError(where + ": unknown kind '" + d.kind + "'");
    if (!d.parent.empty() && !find(d.parent)) throw GameError(where + ": the parent '" + d.parent + "' is missing");
    if (d.startNode >= 0 && !graph_->has(d.startNode))
        throw GameError(where + ": the start node " + std::to_string(d.startNode) + " is missing");
    Entity& e = addEntity(d);
    if (d.startNode >= 0)
        if (auto* w = dynamic_cast<Walker*>(&e)) w->snapToNode(d.startNode);
    return e;
}

bool Scene::hasPackage(const std::string& name) const {
    return std::find(packages_.begin(), packages_.end(), name) != packages_.end();
}

bool Scene::mergePackage(const SceneData& package) {
    if (hasPackage(package.name)) return false;
    const std::string& file = package.file.empty() ? package.name : package.file;
    auto fail = [&](const std::string& entry, const std::string& what) {
        throw DataError(file + ": " + entry + ": " + what + " (merging into scene '" + data_.name + "')");
    };
    // Check everything before changing anything, so a refused package leaves
    // the scene as it was.
    for (const auto& e : package.entities)
        if (byName_.count(e.name)) fail("entity '" + e.name + "'", "the scene already has an entity of that name");
    for (const auto& [name, a] : package.actions)
        if (data_.actions.count(name)) fail("action '" + name + "'", "the scene already has an action of that name");
    for (const auto& [name, p] : package.positions)
        if (data_.positions.count(name)) fail("position '" + name + "'", "the scene already has a position of that name");
    SceneData merged = data_;
    merged.entities.clear();
    for (const auto& e : entities_) {
        EntityData stand;  // what the references need of the live entities
        stand.name = e->name();
        stand.kind = e->kind();
        merged.entities.push_back(std::move(stand));
    }
    for (const auto& e : package.entities) merged.entities.push_back(e);
    for (const auto& [name, a] : package.actions) merged.actions[name] = a;
    merged.ranges = package.ranges;
    validateReferences(merged, file);

    packages_.push_back(package.name);
    for (const auto& e : package.entities) data_.entities.push_back(e);
    for (const auto& [name, a] : package.actions) data_.actions[name] = a;
    for (const auto& [name, p] : package.positions) data_.positions[name] = p;
    // A sheet's states the scene gives itself keep the scene's values.
    for (const auto& [sheet, states] : package.sheets)
        for (const auto& [state, a] : states) data_.sheets[sheet].emplace(state, a);
    for (const auto& r : package.ranges) data_.ranges.push_back(r);
    for (const auto& e : package.entities) addEntity(e);
    for (const auto& e : package.entities)
        if (e.startNode >= 0)
            if (auto* w = dynamic_cast<Walker*>(byName_.at(e.name))) w->snapToNode(e.startNode);
    for (const auto& r : package.ranges) ranges_->addRange(r);
    return true;
}

Vector3 Scene::position(const std::string& name) const {
    auto it = data_.positions.find(name);
    if (it == data_.positions.end()) throw GameError("scene '" + data_.name + "' has no position '" + name + "'");
    return it->second;
}

int Scene::namedNode(const std::string& name) const {
    auto it = data_.namedNodes.find(name);
    if (it == data_.namedNodes.end()) throw GameError("scene '" + data_.name + "' has no named node '" + name + "'");
    return it->second;
}

void Scene::update(double dt) {
    time_ += dt;
    for (Entity* e : entities())
        if (!e->isDeleted()) e->update(dt);
    cutscenes_->update(dt);
    ranges_->update();
    particles_->update(dt);
    purgeDeleted();
}

void Scene::purgeDeleted() {
    auto gone = [](const std::unique_ptr<Entity>& e) { return e->isDeleted(); };
    if (std::none_of(entities_.begin(), entities_.end(), gone)) return;
    for (auto it = byName_.begin(); it != byName_.end();) {
        if (it->second->isDeleted())
            it = byName_.erase(it);
        else
            ++it;
    }
    if (camera_ && camera_->isDeleted()) camera_ = nullptr;
    // Out of the scene, but kept until the scene ends: a game object still
    // holding one reads a dead entity, never freed memory.
    for (auto& e : entities_)
        if (gone(e)) dropped_.push_back(std::move(e));
    entities_.erase(std::remove(entities_.begin(), entities_.end(), nullptr), entities_.end());
}

}  // namespace zorv
