// One loaded scene: its entities by unique name, its node graph (splineMap),
// named positions, trigger ranges, cutscene threads, camera and particle pool.
// A Scene lives from its load to the next scene switch; nothing in it survives.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Entity.h"
#include "Errors.h"
#include "SceneData.h"

namespace zorv {

class Engine;
class NodeGraph;
class RangeManager;
class CutsceneManager;
class Camera;
class ParticleManager;

class Scene {
public:
    Scene(Engine& engine, SceneData data);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return data_.name; }
    const SceneData& data() const { return data_; }

    // Entities by unique name; nullptr when absent or deleted.
    Entity* find(const std::string& name) const;
    template <class T>
    T* findAs(const std::string& name) const { return dynamic_cast<T*>(find(name)); }
    // As find, but a missing entity is a GameError naming the scene and the entity.
    Entity& get(const std::string& name) const;
    template <class T>
    T& getAs(const std::string& name) const;
    // The live entities in load order (a snapshot: deleting while walking is safe).
    std::vector<Entity*> entities() const;
    // Creates an entity at run time (the name must be unique in the scene).
    Entity& spawn(const EntityData& data);

    // Merges a package's entities and actions into the scene, once per package.
    // Returns false when the package was merged before.
    bool mergePackage(const SceneData& package);
    bool hasPackage(const std::string& name) const;

    NodeGraph& splineMap() const { return *graph_; }
    // Named positions of the scene data ("positionManager").
    const std::map<std::string, Vector3>& positions() const { return data_.positions; }
    Vector3 position(const std::string& name) const;  // GameError when unknown
    int namedNode(const std::string& name) const;      // GameError when unknown
    RangeManager& ranges() const { return *ranges_; }
    CutsceneManager& cutscenes() const { return *cutscenes_; }
    ParticleManager& particles() const { return *particles_; }
    // The scene's camera entity (nullptr when the scene data has none).
    Camera* camera() const { return camera_; }

    // Advances everything the engine moves by itself, in this fixed order:
    // entities (fades, follows, animations), walkers, cutscene threads, ranges,
    // particles; then removes deleted entities from the scene. A removed
    // entity's object lives on, dead and inert (never updated, found or
    // touched by the input), until the scene itself goes, so every entity
    // outlives the game objects of its scene.
    void update(double dt);

    double time() const { return time_; }  // seconds since the scene loaded

private:
    Entity& addEntity(const EntityData& d);
    void purgeDeleted();

    Engine& engine_;
    SceneData data_;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<std::unique_ptr<Entity>> dropped_;  // deleted entities, kept to the scene's end
    std::map<std::string, Entity*> byName_;
    std::vector<std::string> packages_;
    std::unique_ptr<NodeGraph> graph_;
    std::unique_ptr<RangeManager> ranges_;
    std::unique_ptr<CutsceneManager> cutscenes_;
    std::unique_ptr<ParticleManager> particles_;
    Camera* camera_ = nullptr;
    double time_ = 0;
};

template <class T>
T& Scene::getAs(const std::string& name) const {
    Entity& e = get(name);
    T* t = dynamic_cast<T*>(&e);
    if (!t) throw GameError("entity '" + name + "' of scene '" + this->name() + "' is not of the expected kind (it is '" + e.kind() + "')");
    return *t;
}

}  // namespace zorv
