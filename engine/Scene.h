// One loaded scene: its entities by unique name, its node graph (splineMap),
// named positions, trigger ranges, cutscene threads, camera and particle pool.
// A Scene lives from its load to the next scene switch; nothing in it survives.
//
// A frame costs what changes in it: the update visits only the awake entities
// (see Entity.h), in load order, from a set of bits by place in the list;
// entities deleted during the frame are noted as they go and only they are
// taken out at its end.
//
// A scene's file and its packages are read once and shared: the scene holds
// them as they were read (data() is the scene's own file) and merges only
// the lookups, so loading a scene copies none of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Entity.h"
#include "EntityFactory.h"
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
    Scene(Engine& engine, std::shared_ptr<const SceneData> data);
    Scene(Engine& engine, SceneData data) : Scene(engine, std::make_shared<const SceneData>(std::move(data))) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return data_->name; }
    // The scene's own file as read (the packages merged since are not in it).
    const SceneData& data() const { return *data_; }
    // Across the scene's file and the packages merged into it: an action, a
    // sheet's animation of a state (the scene's own first, then the packages'
    // in the order they came), an entity's data as read; nullptr when none has it.
    const ActionData* findAction(const std::string& name) const;
    const AnimationData* sheetAnimation(const std::string& sheet, const std::string& state) const;
    const EntityData* entityData(const std::string& name) const;

    // Entities by unique name; nullptr when absent or deleted. A name is
    // looked up as it is given: a literal builds no string.
    Entity* find(std::string_view name) const;
    template <class T>
    T* findAs(std::string_view name) const { return dynamic_cast<T*>(find(name)); }
    // As find, but a missing entity is a GameError naming the scene and the entity.
    Entity& get(std::string_view name) const;
    template <class T>
    T& getAs(std::string_view name) const;
    // The live entities in load order (a snapshot: deleting while walking is safe).
    std::vector<Entity*> entities() const;
    // Changes whenever an entity is added to the scene or taken out of it, so
    // a lookup by name may be kept while it stays the same (a kept entity may
    // still have been deleted since: check isDeleted()).
    std::uint64_t entityEpoch() const { return entityEpoch_; }
    // Changes whenever a package is merged into the scene's data (its sheets
    // may then know more animations).
    std::uint64_t dataEpoch() const { return dataEpoch_; }
    // Creates an entity at run time (the name must be unique in the scene).
    Entity& spawn(const EntityData& data);

    // Merges a package's entities and actions into the scene, once per package,
    // keeping the package as it is shared. Returns false when the package was
    // merged before.
    bool mergePackage(std::shared_ptr<const SceneData> package);
    bool mergePackage(SceneData package) { return mergePackage(std::make_shared<const SceneData>(std::move(package))); }
    bool hasPackage(const std::string& name) const;

    NodeGraph& splineMap() const { return *graph_; }
    // Named positions of the scene data ("positionManager").
    const std::map<std::string, Vector3>& positions() const { return positions_; }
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

    // The awake set (see the top): whether the entity is in it, and its size.
    bool isAwake(const Entity& e) const;
    std::size_t awakeCount() const;

private:
    friend class Entity;

    Entity& addEntity(const EntityData& d);
    void purgeDeleted();
    void addSheets(const SceneData& data);
    void wake(const Entity& e);
    void noteDeleted(Entity& e) { deletedNow_.push_back(&e); }
    // The updates the entity has had or would have had by now: every
    // update begun, but the current one only once its turn is past.
    std::uint64_t updatesOwed(const Entity& e) const;
    // Calls step(dt) with the frame length of each update from update `from`
    // (excluded) to update `to` (included).
    template <class Step>
    void replayUpdates(std::uint64_t from, std::uint64_t to, Step&& step) const;
    // Brings every resting looping animation up to date (before the lengths
    // may change, and before the list of frame lengths is shortened).
    void settleAll();
    void setAwakeBit(std::size_t slot, bool on);
    // The first awake place at or after i, below end (end when none).
    std::size_t nextAwake(std::size_t i, std::size_t end) const;

    Engine& engine_;
    // The room of the entities and of the look-ups below, given back whole
    // when the scene goes: nothing made in it is given back before (a deleted
    // entity is kept to the scene's end).
    std::pmr::monotonic_buffer_resource room_;
    std::shared_ptr<const SceneData> data_;
    std::vector<std::shared_ptr<const SceneData>> packages_;  // merged, in order
    std::map<std::string, Vector3> positions_;                 // the file's and the packages'
    // The look-ups below are keyed by the names as the data and the entities
    // hold them, which last as long as the scene.
    std::pmr::unordered_map<std::string_view, const ActionData*> packageActions_{&room_};
    // Every sheet's animations by state across the file and the packages, the
    // first to give a state keeping it.
    std::pmr::unordered_map<std::string_view, std::pmr::unordered_map<std::string_view, const AnimationData*>> sheets_{
        &room_};
    std::deque<EntityData> spawned_;  // the data of the entities spawned, kept as long as they are
    std::vector<EntityPtr> entities_;
    std::vector<EntityPtr> dropped_;  // deleted entities, kept to the scene's end
    std::pmr::unordered_map<std::string_view, Entity*> byName_{&room_};
    std::uint64_t entityEpoch_ = 1;
    std::uint64_t dataEpoch_ = 1;
    std::unique_ptr<NodeGraph> graph_;
    std::unique_ptr<RangeManager> ranges_;
    std::unique_ptr<CutsceneManager> cutscenes_;
    std::unique_ptr<ParticleManager> particles_;
    Camera* camera_ = nullptr;
    double time_ = 0;
    std::vector<std::uint64_t> awake_;  // a bit per place in entities_
    std::vector<Entity*> deletedNow_;   // deleted since the last purge
    std::uint64_t updates_ = 0;         // updates begun
    // Inside an update, the first place whose turn has not come (once the
    // entities are done, the size the list had); outside, none (all done).
    std::size_t turn_ = static_cast<std::size_t>(-1);
    // The frame length of the updates from `first` on, until the next row.
    struct FrameRun {
        std::uint64_t first;
        double dt;
    };
    std::vector<FrameRun> frameRuns_;
};

template <class Step>
void Scene::replayUpdates(std::uint64_t from, std::uint64_t to, Step&& step) const {
    for (std::size_t r = 0; r < frameRuns_.size() && from < to; ++r) {
        const std::uint64_t last = r + 1 < frameRuns_.size() ? frameRuns_[r + 1].first - 1 : updates_;
        if (last <= from) continue;
        for (std::uint64_t u = from + 1; u <= last && u <= to; ++u) step(frameRuns_[r].dt);
        from = std::min(last, to);
    }
}

template <class T>
T& Scene::getAs(std::string_view name) const {
    Entity& e = get(name);
    T* t = dynamic_cast<T*>(&e);
    if (!t) throw GameError("entity '" + std::string(name) + "' of scene '" + this->name() + "' is not of the expected kind (it is '" + e.kind() + "')");
    return *t;
}

}  // namespace zorv
