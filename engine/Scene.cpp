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
// The room a scene first takes for its entities (it takes more as it needs).
constexpr std::size_t kRoom = 256 * 1024;

}  // namespace

Scene::Scene(Engine& engine, std::shared_ptr<const SceneData> data)
    : engine_(engine), room_(kRoom), data_(std::move(data)), positions_(data_->positions) {
    frameRuns_.reserve(kFrameRuns);
    deletedNow_.reserve(kDeletions);
    byName_.reserve(2 * data_->entities.size());
    graph_ = std::make_unique<NodeGraph>(*data_);
    addSheets(*data_);
    for (const EntityData& d : data_->entities) addEntity(d);
    ranges_ = std::make_unique<RangeManager>(*this);
    cutscenes_ = std::make_unique<CutsceneManager>(*this);
    particles_ = std::make_unique<ParticleManager>(engine_.random());
    for (const EntityData& d : data_->entities)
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
    EntityPtr e = makeEntity(*this, d, room_);
    Entity& ref = *e;
    ref.slot_ = entities_.size();
    entities_.push_back(std::move(e));
    awake_.resize((entities_.size() + 63) / 64, 0);
    // Awake until its first update shows it still; a looping animation it
    // rests with counts its time from the updates it is owed from now on.
    ref.resting_ = false;
    ref.restFrames_ = updates_;
    setAwakeBit(ref.slot_, true);
    byName_.insert_or_assign(std::string_view(ref.name()), &ref);
    ++entityEpoch_;
    if (!camera_)
        if (auto* cam = dynamic_cast<Camera*>(&ref)) camera_ = cam;
    return ref;
}

Entity* Scene::find(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end() || it->second->isDeleted()) return nullptr;
    return it->second;
}

Entity& Scene::get(std::string_view name) const {
    Entity* e = find(name);
    if (!e) throw GameError("scene '" + data_->name + "' has no entity '" + std::string(name) + "'");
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
    const std::string where = "scene '" + data_->name + "': spawned entity '" + d.name + "'";
    if (d.name.empty()) throw GameError("scene '" + data_->name + "': a spawned entity needs a name");
    if (find(d.name)) throw GameError(where + ": the name is taken");
    if (std::find(kKnownKinds.begin(), kKnownKinds.end(), d.kind) == kKnownKinds.end())
        throw GameError(where + ": unknown kind '" + d.kind + "'");
    if (!d.parent.empty() && !find(d.parent)) throw GameError(where + ": the parent '" + d.parent + "' is missing");
    if (d.startNode >= 0 && !graph_->has(d.startNode))
        throw GameError(where + ": the start node " + std::to_string(d.startNode) + " is missing");
    Entity& e = addEntity(spawned_.emplace_back(d));
    if (d.startNode >= 0)
        if (auto* w = dynamic_cast<Walker*>(&e)) w->snapToNode(d.startNode);
    return e;
}

bool Scene::hasPackage(const std::string& name) const {
    return std::any_of(packages_.begin(), packages_.end(), [&](const auto& p) { return p->name == name; });
}

const ActionData* Scene::findAction(const std::string& name) const {
    if (auto it = data_->actions.find(name); it != data_->actions.end()) return &it->second;
    auto it = packageActions_.find(name);
    return it == packageActions_.end() ? nullptr : it->second;
}

const AnimationData* Scene::sheetAnimation(const std::string& sheet, const std::string& state) const {
    const auto s = sheets_.find(sheet);
    if (s == sheets_.end()) return nullptr;
    const auto a = s->second.find(state);
    return a == s->second.end() ? nullptr : a->second;
}

void Scene::addSheets(const SceneData& data) {
    for (const auto& [sheet, states] : data.sheets) {
        auto& index = sheets_[sheet];
        for (const auto& [state, a] : states) index.emplace(state, &a);
    }
}

const EntityData* Scene::entityData(const std::string& name) const {
    if (const EntityData* e = data_->entity(name)) return e;
    for (const auto& p : packages_)
        if (const EntityData* e = p->entity(name)) return e;
    return nullptr;
}

bool Scene::mergePackage(std::shared_ptr<const SceneData> shared) {
    const SceneData& package = *shared;
    if (hasPackage(package.name)) return false;
    const std::string& file = package.file.empty() ? package.name : package.file;
    auto fail = [&](const std::string& entry, const std::string& what) {
        throw DataError(file + ": " + entry + ": " + what + " (merging into scene '" + data_->name + "')");
    };
    // Check everything before changing anything, so a refused package leaves
    // the scene as it was.
    for (const auto& e : package.entities)
        if (byName_.count(e.name)) fail("entity '" + e.name + "'", "the scene already has an entity of that name");
    for (const auto& [name, a] : package.actions)
        if (findAction(name)) fail("action '" + name + "'", "the scene already has an action of that name");
    for (const auto& [name, p] : package.positions)
        if (positions_.count(name)) fail("position '" + name + "'", "the scene already has a position of that name");
    // The references are checked in place: the package's own entries, with
    // the scene's nodes, live entities and actions as the outer scope.
    const ReferenceScope scene{
        [this](int id) { return graph_->has(id); },
        [this](const std::string& name) { return byName_.count(name) != 0; },
        [this](const std::string& name) { return findAction(name) != nullptr; }};
    validateReferences(package, file, &scene);

    // The resting animations have played so far with the lengths known until
    // now; the package's sheets come after the scene's own and the earlier
    // packages' (a state given before keeps its values).
    settleAll();
    packages_.push_back(std::move(shared));
    addSheets(package);
    for (const auto& [name, a] : package.actions) packageActions_.emplace(name, &a);
    for (const auto& [name, p] : package.positions) positions_[name] = p;
    ++dataEpoch_;
    for (const auto& e : package.entities) addEntity(e);
    for (const auto& e : package.entities)
        if (e.startNode >= 0)
            if (auto* w = dynamic_cast<Walker*>(byName_.at(e.name))) w->snapToNode(e.startNode);
    for (const auto& r : package.ranges) ranges_->addRange(r);
    return true;
}

Vector3 Scene::position(const std::string& name) const {
    auto it = positions_.find(name);
    if (it == positions_.end()) throw GameError("scene '" + data_->name + "' has no position '" + name + "'");
    return it->second;
}

int Scene::namedNode(const std::string& name) const {
    auto it = data_->namedNodes.find(name);
    if (it == data_->namedNodes.end()) throw GameError("scene '" + data_->name + "' has no named node '" + name + "'");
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
    if (updates_ == 0) return;  // none rests before its first update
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
        EntityPtr& e = entities_[i];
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
