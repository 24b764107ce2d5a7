// A mushroom that can be picked once per scene for the running launch.
//
// The names of the scenes whose mushroom was picked are the list
// "mushroomsPicked" of persistence.common.volatile (shared by every scene,
// gone at a new launch; made empty when missing). A mushroom whose scene is
// on the list is muted and hidden at start; otherwise its item starts, the
// entity shows "mushroom1" + facing every 15 seconds, and a pick adds the
// scene to the list, counts the pick in the statistics and, for the first
// mushroom ever picked, writes the logbook entry "ARCHETYPE_MUSHROOMINTRO"
// in the book "ARCHETYPE".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"

namespace zorv {
class Entity;
class Engine;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class ItemInventory;
class PickupableItem;
class Runtime;
class TravellerRezuze;

// The logbook as the mushroom writes to it.
class LogbookWriter {
public:
    virtual ~LogbookWriter() = default;
    virtual void addLogBookEntry(const std::string& book, const std::string& entry) = 0;
};

class PickupableMushroom {
public:
    static constexpr const char* kPackage = "PickupableMushroom";
    static constexpr const char* kPickedKey = "mushroomsPicked";
    static constexpr const char* kIntroEntry = "ARCHETYPE_MUSHROOMINTRO";
    static constexpr const char* kIntroBook = "ARCHETYPE";
    static constexpr double kAnimationPeriod = 15;

    PickupableMushroom(Runtime& runtime, zorv::Entity& entity, TravellerRezuze& hero, std::string facing, int node,
                       ItemInventory& inventory, LogbookWriter& logbook, std::vector<int> nearNodes = {});
    ~PickupableMushroom();
    PickupableMushroom(const PickupableMushroom&) = delete;
    PickupableMushroom& operator=(const PickupableMushroom&) = delete;

    void start();
    void stop();

    PickupableItem& item() const { return *item_; }
    zorv::Slot<void()> onPickedUp;

private:
    void picked();

    Runtime& runtime_;
    zorv::Entity& entity_;
    std::string facing_;
    LogbookWriter& logbook_;
    std::shared_ptr<PickupableItem> item_;
    zorv::Fn<void()> animationTimer_;
    zorv::Fn<void()> pickedListener_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// The scenes whose mushroom was picked in this launch (made empty when missing).
std::vector<std::string> mushroomsPicked(zorv::Engine& engine);
// Empties that list (the estate's sleep and dream starters call it).
void PickupableMushroom_resetSpawns(zorv::Engine& engine);

// Registers "PickupableMushroom" (Entity*, TravellerRezuze*, std::string facing,
// int node, ItemInventory*, LogbookWriter*, std::vector<int> near nodes).
void registerPickupableMushroom(GameRegistry& registry);

}  // namespace lyrecast
