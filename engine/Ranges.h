// Trigger ranges: a named circle around an owner entity that watches one other
// entity. When the watched entity comes within the radius (distance in the x-y
// plane, world positions, inclusive) the owner's onInRange is raised with the
// range's name and the difference vector (watched position minus owner
// position); when it leaves, the owner's onOutOfRange with the same arguments.
// Only the owner hears its ranges; the watched entity is not told.
//
// update() runs once per frame after everything has moved, so entities moved
// by walking, by cutscene actions or by setPosition enter and leave ranges at
// the frame in which they cross the edge. Ranges are tested in a fixed order:
// the scene data's ranges in file order, then those added at run time.
//
// Each owner has a range listener: the entity its ranges watch.
// setRangeListenerEntityName points all of the owner's ranges at another entity
// (and ranges added later for that owner without a watched entity use it).
// renotify forgets which ranges an owner is in, without raising anything, so the
// next update reports every range the watched entity is then within again.
// A range whose watched entity is gone counts as left (onOutOfRange with the
// last difference measured); a range whose owner is gone is not tested.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Math.h"
#include "SceneData.h"

namespace zorv {

class Entity;
class Scene;

struct Range {
    std::string name;
    std::string owner;
    std::string watched;  // empty: watches nothing
    double radius = 0;
    bool inside = false;
    Vector3 lastDifference;
    // The owner and watched entities as last found by name, with the scene's
    // entity epoch and the manager's change count they were found at.
    Entity* ownerSeen = nullptr;
    Entity* watchedSeen = nullptr;
    std::uint64_t seenEpoch = 0, seenChange = 0;
};

class RangeManager {
public:
    // Takes the ranges of the scene's data.
    explicit RangeManager(Scene& scene);

    // Adds a range to an owner (a GameError when no such entity exists or the
    // radius is negative). When the owner already has a range of that name, its
    // radius and watched entity are changed instead. An empty watched name means
    // the owner's range listener.
    void addRange(const std::string& name, const std::string& owner, double radius,
                  const std::string& watched = "");
    void addRange(const RangeData& data);
    // Removes one range of an owner; false when it has none of that name.
    bool removeRange(const std::string& owner, const std::string& name);

    // Makes all of the owner's ranges watch the entity.
    void setRangeListenerEntityName(const std::string& owner, const std::string& entityName);
    // Makes one range of the owner watch the entity (a GameError when the owner
    // has no range of that name).
    void setRangeListenerEntityName(const std::string& owner, const std::string& rangeName,
                                    const std::string& entityName);
    // Sets the radius of all of the owner's ranges.
    void setRangeListenerRange(const std::string& owner, double radius);
    // The entity an owner's ranges watch by default (empty when none was set).
    std::string rangeListener(const std::string& owner) const;

    // Delivers the owner's current entries again at the next update.
    void renotify(const std::string& owner);
    // The same for every owner.
    void renotifyAll();

    bool isInRange(const std::string& owner, const std::string& name) const;
    const Range* find(const std::string& owner, const std::string& name) const;
    const std::vector<Range>& ranges() const { return ranges_; }

    // Tests every range and raises the entries and exits since the last test.
    void update();

private:
    Range* findMutable(const std::string& owner, const std::string& name);
    // Finds the range's owner and watched entity, by name only when the scene's
    // entities or the ranges changed since the last time.
    void resolve(Range& r);

    Scene& scene_;
    std::vector<Range> ranges_;
    std::map<std::string, std::string> listeners_;
    std::uint64_t change_ = 1;  // counts changes of owners and watched entities
};

}  // namespace zorv
