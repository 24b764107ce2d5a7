/*
 * Keeps a list of named circles and, at each update, compares the distance between owner and
 * watched entity with the radius, raising an event on the owner when the result differs from the
 * stored inside flag. Entities are named by string and resolved to pointers, which are kept until
 * the scene's entity epoch or change_ moves on. Code that alters an owner or watched name must
 * therefore raise change_, or update() goes on with the old entities.
 */
#include "Ranges.h"

#include "Entity.h"
#include "Errors.h"
#include "Scene.h"

namespace zorv {

RangeManager::RangeManager(Scene& scene) : scene_(scene) {
    for (const RangeData& r : scene.data().ranges) {
        if (Range* old = findMutable(r.owner, r.name)) {
            old->watched = r.watched;
            old->radius = r.radius;
            continue;
        }
        ranges_.push_back(Range{r.name, r.owner, r.watched, r.radius, false, {}});
        // emplace keeps an existing entry: with ranges watching first A and then B, the owner's
        // listener stays A.
        if (!r.watched.empty()) listeners_.emplace(r.owner, r.watched);
    }
}

Range* RangeManager::findMutable(const std::string& owner, const std::string& name) {
    for (Range& r : ranges_)
        if (r.owner == owner && r.name == name) return &r;
    return nullptr;
}

const Range* RangeManager::find(const std::string& owner, const std::string& name) const {
    for (const Range& r : ranges_)
        if (r.owner == owner && r.name == name) return &r;
    return nullptr;
}

void RangeManager::addRange(const std::string& name, const std::string& owner, double radius,
                            const std::string& watched) {
    if (!scene_.find(owner))
        throw GameError("addRange '" + name + "': scene '" + scene_.name() + "' has no entity '" + owner + "'");
    // Written as a negation so that NaN is refused as well.
    if (!(radius >= 0))
        throw GameError("addRange '" + name + "' of '" + owner + "': negative radius " + std::to_string(radius));
    std::string w = watched.empty() ? rangeListener(owner) : watched;
    ++change_;
    if (Range* old = findMutable(owner, name)) {
        old->watched = w;
        // The inside flag is kept: if the radius is cut from 5 to 2 with the watched entity 3
        // away, the next update raises onOutOfRange.
        old->radius = radius;
        return;
    }
    ranges_.push_back(Range{name, owner, w, radius, false, {}});
}

void RangeManager::addRange(const RangeData& data) { addRange(data.name, data.owner, data.radius, data.watched); }

bool RangeManager::removeRange(const std::string& owner, const std::string& name) {
    ++change_;
    for (auto it = ranges_.begin(); it != ranges_.end(); ++it) {
        if (it->owner == owner && it->name == name) {
            // A range removed while inside raises no onOutOfRange, and pointers from find() to it
            // or to later ranges no longer hold.
            ranges_.erase(it);
            return true;
        }
    }
    return false;
}

void RangeManager::setRangeListenerEntityName(const std::string& owner, const std::string& entityName) {
    ++change_;
    // The name is not checked; one that matches no entity makes the ranges act as if the watched
    // entity were gone.
    listeners_[owner] = entityName;
    for (Range& r : ranges_)
        if (r.owner == owner) r.watched = entityName;
}

void RangeManager::setRangeListenerEntityName(const std::string& owner, const std::string& rangeName,
                                              const std::string& entityName) {
    Range* r = findMutable(owner, rangeName);
    if (!r)
        throw GameError("setRangeListenerEntityName: entity '" + owner + "' of scene '" + scene_.name() +
                        "' has no range '" + rangeName + "'");
    ++change_;
    r->watched = entityName;
}

void RangeManager::setRangeListenerRange(const std::string& owner, double radius) {
    if (!(radius >= 0))
        throw GameError("setRangeListenerRange of '" + owner + "': negative radius " + std::to_string(radius));
    // change_ need not move: update() reads the radius afresh, and the resolved entities do not
    // depend on it.
    for (Range& r : ranges_)
        if (r.owner == owner) r.radius = radius;
}

std::string RangeManager::rangeListener(const std::string& owner) const {
    auto it = listeners_.find(owner);
    return it == listeners_.end() ? std::string() : it->second;
}

void RangeManager::renotify(const std::string& owner) {
    for (Range& r : ranges_)
        if (r.owner == owner) r.inside = false;
}

void RangeManager::renotifyAll() {
    for (Range& r : ranges_) r.inside = false;
}

bool RangeManager::isInRange(const std::string& owner, const std::string& name) const {
    const Range* r = find(owner, name);
    return r && r->inside;
}

void RangeManager::resolve(Range& r) {
    // A new range has seenChange 0 while change_ starts at 1, so its first update looks the names
    // up.
    if (r.seenEpoch != scene_.entityEpoch() || r.seenChange != change_) {
        r.ownerSeen = scene_.find(r.owner);
        r.watchedSeen = r.watched.empty() ? nullptr : scene_.find(r.watched);
        r.seenEpoch = scene_.entityEpoch();
        r.seenChange = change_;
    }
}

void RangeManager::update() {
    // By index: handlers may add, remove or renotify ranges while this runs.
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        resolve(ranges_[i]);
        // find() gives nothing for a deleted entity; one kept from before may
        // have been deleted since.
        Entity* owner = ranges_[i].ownerSeen;
        if (owner && owner->isDeleted()) owner = nullptr;
        if (!owner) {
            // Without an owner there is nobody to tell; the cleared flag lets a later entity of
            // that name report a fresh entry.
            ranges_[i].inside = false;
            continue;
        }
        Entity* watched = ranges_[i].watchedSeen;
        if (watched && watched->isDeleted()) watched = nullptr;
        if (!watched) {
            if (ranges_[i].inside) {
                ranges_[i].inside = false;
                const std::string name = ranges_[i].name;
                auto slot = owner->onOutOfRange;
                slot(name, ranges_[i].lastDifference);
            }
            continue;
        }
        const Vector3 diff = watched->worldPosition() - owner->worldPosition();
        const bool in = diff.magnitude2d() <= ranges_[i].radius;
        ranges_[i].lastDifference = diff;
        if (in == ranges_[i].inside) continue;
        // Stored before the slot runs: a renotify from the handler clears it again, and a write
        // after the call would undo that.
        ranges_[i].inside = in;
        // The handler may change the ranges: it gets its own copy of the name.
        const std::string name = ranges_[i].name;
        auto slot = in ? owner->onInRange : owner->onOutOfRange;
        slot(name, diff);
    }
}

}  // namespace zorv
