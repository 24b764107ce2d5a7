// An item lying on a node of the path graph: a walk request near it sends the
// hero to it, and standing there she picks it up into the inventory.
//
// Built from the item entity, the hero, her facing for the pick-up ("NE" or
// "NW"), the item's node, the inventory and any further nodes that count as
// near the item. The idle animation is the entity's animation when the item is
// built, the pick-up animation the idle name + "pickup"; the pick-up
// animation's name in upper case decides the item: one holding "MUSHROOM"
// gives "mushroomItem1", else one holding "KEY" gives "keyItem" (an entity
// that gives neither is a GameError naming it).
//
// The item wraps the hero's doAutowalkToNode when it is built; the wrapper
// stays for the scene and passes every request on while the item is not
// active. While active, a request for the item's node or a near node made
// while she stands sends her to the item's node, points her interest line at
// the item and, when she already stands there, picks it up. Arriving at the
// item's node by a walk request, with control, where the walk ends, picks it
// up too.
//
// The pick-up plays "TU_pickMushroom" + facing on her thread; its named event
// "onPickup" takes the item (its pick-up animation, the item into the
// inventory, the emphasis stopped, onPickedUp, stop). A mushroom while the
// inventory already holds three plays "TU_dontPickup" + facing instead, and
// the item stays.
//
// Deletion: start() hooks stop() into the entity's onDelete; from that hook on
// the item touches its entity no more (the zero-second unhook, a pick-up under
// way, which then takes nothing, a later start, nor the destructor).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class Emitter;
class GameRegistry;
class Runtime;
class TravellerRezuze;
class TravellerRezuze_Line;

// The hero's bag as the props use it.
class ItemInventory {
public:
    virtual ~ItemInventory() = default;
    // How many of the item the bag holds.
    virtual int hasItem(const std::string& item) const = 0;
    // Adds the count (0 adds nothing and shows the bag a second later).
    virtual void addItem(const std::string& item, int count) = 0;
    // True when a record was removed; false when the bag lacks the item.
    virtual bool removeItem(const std::string& item) = 0;
    virtual bool canUseItems() const = 0;
    virtual void setCanUseItems(bool can) = 0;
    // Opens the bag; the force flag opens it even when it is disabled.
    virtual void open(bool force) = 0;
};

class PickupableItem {
public:
    static constexpr const char* kPackage = "PickupableItem";
    static constexpr const char* kMushroomItem = "mushroomItem1";
    static constexpr const char* kKeyItem = "keyItem";
    static constexpr int kMushroomLimit = 3;

    PickupableItem(Runtime& runtime, zorv::Entity& entity, TravellerRezuze& hero, std::string facing, int node,
                   ItemInventory& inventory, std::vector<int> nearNodes = {});
    ~PickupableItem();
    PickupableItem(const PickupableItem&) = delete;
    PickupableItem& operator=(const PickupableItem&) = delete;

    void start();
    void stop();
    void emphasise();
    void doPickup();

    bool active() const { return active_; }
    const std::string& item() const { return item_; }
    const std::string& idleAnimation() const { return idle_; }
    const std::string& pickupAnimation() const { return pickup_; }
    zorv::Entity& entity() const { return entity_; }
    int node() const { return node_; }
    bool emphasised() const { return emphasis_ != nullptr; }

    zorv::Slot<void()> onPickedUp;

private:
    void walkRequest(int target, TravellerRezuze_Line* line);
    void arrived(int node);
    bool isMine(int target) const;
    void takeItem();
    void giveBack();

    Runtime& runtime_;
    zorv::Entity& entity_;
    TravellerRezuze& hero_;
    std::string facing_;
    int node_;
    ItemInventory& inventory_;
    std::vector<int> near_;
    std::string idle_, pickup_, item_;
    bool active_ = false;
    bool gone_ = false;  // its entity was deleted (onDelete ran)
    std::shared_ptr<Emitter> emphasis_;
    zorv::Fn<void(int, TravellerRezuze_Line*)> previous_;
    zorv::Fn<void(int, int)> nodeListener_;
    zorv::Fn<void()> deleteListener_;
    zorv::Fn<void()> unhookLater_;
    zorv::Fn<void()> pickupLater_;
    // Alive while the object lives: the wrapper left on the hero checks it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers "PickupableItem" (Entity*, TravellerRezuze*, std::string facing,
// int node, ItemInventory*, std::vector<int> near nodes).
void registerPickupableItem(GameRegistry& registry);

}  // namespace lyrecast
