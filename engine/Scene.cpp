#include "Scene.h"

#include <algorithm>
#include <bit>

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

namespace {

// Rows of frame lengths kept before the resting animations are brought up to
// date and the list starts again (a changing time scale adds a row a frame).
constexpr std::size_t kFrameRuns = 256;
// Deletions a frame holds without growing its list.
constexpr std::size_t kDeletions = 64;

}  // namespace

Scene::Scene(Engine& engine, SceneData data) : engine_(engine), data_(std::move(data)) {
    frameRuns_.reserve(kFrameRuns);
    deletedNow_.reserve(kDeletions);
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
    ref.slot_ = entities_.size();
    entities_.push_back(std::move(e));
    awake_.resize((entities_.size() + 63) / 64, 0);
    // Awake until its first update shows it still; a looping animation it
    // rests with counts its time from the updates it is owed from now on.
    ref.resting_ = false;
    ref.restFrames_ = updates_;
    setAwakeBit(ref.slot_, true);
    byName_[d.name] = &ref;
    ++entityEpoch_;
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
    // The references are checked on stand-ins: only the names, parents, start
    // nodes and "after" actions that the check reads, not copies of the data.
    SceneData merged;
    merged.name = data_.name;
    merged.file = data_.file;
    merged.nodes = data_.nodes;
    merged.entities.reserve(entities_.size() + package.entities.size());
    for (const auto& e : entities_) {
        EntityData stand;  // what the references need of the live entities
        stand.name = e->name();
        stand.kind = e->kind();
        merged.entities.push_back(std::move(stand));
    }
    for (const auto& e : package.entities) {
        EntityData stand;
        stand.name = e.name;
        stand.kind = e.kind;
        stand.parent = e.parent;
        stand.startNode = e.startNode;
        merged.entities.push_back(std::move(stand));
    }
    auto standIn = [](const ActionData& a) {
        ActionData stand;
        stand.name = a.name;
        stand.after = a.after;
        return stand;
    };
    // The scene's own actions passed this check when they came in and none has
    // gone since, so only the package's are checked again: against the
    // package's and the actions their "after" names in the scene.
    for (const auto& [name, a] : package.actions) {
        merged.actions[name] = standIn(a);
        if (!a.after.empty())
            if (auto it = data_.actions.find(a.after); it != data_.actions.end())
                if (!merged.actions.count(it->first)) merged.actions[it->first].name = it->first;
    }
    merged.ranges = package.ranges;
    validateReferences(merged, file);

    packages_.push_back(package.name);
    for (const auto& e : package.entities) data_.entities.push_back(e);
    for (const auto& [name, a] : package.actions) data_.actions[name] = a;
    for (const auto& [name, p] : package.positions) data_.positions[name] = p;
    // A sheet's states the scene gives itself keep the scene's values.
    // The resting animations have played so far with the lengths known until now.
    settleAll();
    for (const auto& [sheet, states] : package.sheets)
        for (const auto& [state, a] : states) data_.sheets[sheet].emplace(state, a);
    ++dataEpoch_;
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
    if (frameRuns_.empty() || frameRuns_.back().dt != dt) {
        if (frameRuns_.size() == kFrameRuns) {
            settleAll();  // through the updates before this one
            frameRuns_.clear();
        }
        frameRuns_.push_back({updates_ + 1, dt});
    }
    ++updates_;
    // The awake entities there when the update began, in load order: one
    // spawned by a handler meanwhile is added at the end and waits for the
    // next frame; one woken meanwhile is updated when its place comes, this
    // frame if its place is still ahead; nothing leaves the list before
    // purgeDeleted.
    struct TurnsEnd {
        std::size_t& turn;
        ~TurnsEnd() { turn = static_cast<std::size_t>(-1); }
    } turnsEnd{turn_};
    const std::size_t count = entities_.size();
    for (std::size_t i = nextAwake(0, count); i < count; i = nextAwake(i + 1, count)) {
        turn_ = i;
        Entity* e = entities_[i].get();
        if (!e->isDeleted()) e->update(dt);
        if (e->isDeleted()) {
            setAwakeBit(i, false);
        } else if (e->isStill()) {
            // Still but for a looping animation playing, whose time is then
            // kept lazily.
            setAwakeBit(i, false);
            e->resting_ = !e->animation_.empty() && !e->animationEnded_;
            e->restFrames_ = updates_;
        }
    }
    turn_ = count;
    cutscenes_->update(dt);
    ranges_->update();
    particles_->update(dt);
    purgeDeleted();
}

std::uint64_t Scene::updatesOwed(const Entity& e) const {
    if (turn_ == static_cast<std::size_t>(-1)) return updates_;
    return e.slot_ < turn_ ? updates_ : updates_ - 1;
}

void Scene::settleAll() {
    for (const auto& e : entities_)
        if (e->resting_) e->animationTime();  // brought up to date, resting on
}

void Scene::wake(const Entity& e) {
    if (e.slot_ < entities_.size() && entities_[e.slot_].get() == &e) setAwakeBit(e.slot_, true);
}

void Scene::setAwakeBit(std::size_t slot, bool on) {
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if (on)
        awake_[slot / 64] |= bit;
    else
        awake_[slot / 64] &= ~bit;
}

std::size_t Scene::nextAwake(std::size_t i, std::size_t end) const {
    while (i < end) {
        const std::uint64_t word = awake_[i / 64] >> (i % 64);
        if (word) return std::min(end, i + static_cast<std::size_t>(std::countr_zero(word)));
        i = (i / 64 + 1) * 64;
    }
    return end;
}

bool Scene::isAwake(const Entity& e) const {
    return e.slot_ < entities_.size() && entities_[e.slot_].get() == &e &&
           (awake_[e.slot_ / 64] >> (e.slot_ % 64) & 1) != 0;
}

std::size_t Scene::awakeCount() const {
    std::size_t n = 0;
    for (std::uint64_t word : awake_) n += static_cast<std::size_t>(std::popcount(word));
    return n;
}

void Scene::purgeDeleted() {
    if (deletedNow_.empty()) return;
    for (Entity* e : deletedNow_)
        if (auto it = byName_.find(e->name()); it != byName_.end() && it->second == e) byName_.erase(it);
    deletedNow_.clear();
    if (camera_ && camera_->isDeleted()) camera_ = nullptr;
    ++entityEpoch_;
    // Out of the scene, but kept until the scene ends: a game object still
    // holding one reads a dead entity, never freed memory. The others close
    // up, each keeping its awake bit.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        std::unique_ptr<Entity>& e = entities_[i];
        if (e->isDeleted()) {
            e->slot_ = static_cast<std::size_t>(-1);
            dropped_.push_back(std::move(e));
            continue;
        }
        const bool awake = (awake_[i / 64] >> (i % 64) & 1) != 0;
        e->slot_ = kept;
        if (kept != i) entities_[kept] = std::move(e);
        setAwakeBit(kept, awake);
        ++kept;
    }
    entities_.resize(kept);
    for (std::size_t i = kept; i < awake_.size() * 64; ++i) setAwakeBit(i, false);
    awake_.resize((kept + 63) / 64);
}

}  // namespace zorv
