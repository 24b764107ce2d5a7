/*
 * Lets a mushroom be picked up once per scene in a launch, by wrapping a PickupableItem and
 * hooking its onPickedUp. start() looks the scene's name up in the shared volatile list and either
 * starts the item with its animation timer or hides the entity. A pick runs from the item's slot
 * through pickedListener_ to picked(), which extends the list, tells the outer onPickedUp and
 * updates the statistics. Because start() is where the list is read, emptying it takes effect at
 * the next start().
 */
#include "game/hero/PickupableMushroom.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/PickupableItem.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

namespace {

// The list in the save tree, made empty when missing. A value of another
// kind there is replaced: the list lasts the launch only, so nothing saved is lost.
zorv::Value pickedList(zorv::Engine& engine) {
    // picked() pushes straight onto the value returned here, so it has to be the table held in the
    // tree; a copy would lose the pick.
    zorv::Value vol = engine.persistence().commonVolatile();
    zorv::Value list = vol.get(PickupableMushroom::kPickedKey);
    if (!list.isTable()) {
        list = zorv::Value::table();
        vol.set(PickupableMushroom::kPickedKey, list);
    }
    return list;
}

bool listed(const zorv::Value& list, const std::string& scene) {
    for (const auto& v : list.asTable().list)
        if (v.isString() && v.asString() == scene) return true;
    return false;
}

}  // namespace

std::vector<std::string> mushroomsPicked(zorv::Engine& engine) {
    std::vector<std::string> out;
    for (const auto& v : pickedList(engine).asTable().list)
        if (v.isString()) out.push_back(v.asString());
    return out;
}

void PickupableMushroom_resetSpawns(zorv::Engine& engine) {
    engine.persistence().commonVolatile().set(PickupableMushroom::kPickedKey, zorv::Value::table());
}

// facing_ is declared before item_ and so is copied before facing is moved into the item; swapping
// the two members would leave facing_ with a moved-from string.
PickupableMushroom::PickupableMushroom(Runtime& runtime, zorv::Entity& entity, TravellerRezuze& hero,
                                       std::string facing, int node, ItemInventory& inventory,
                                       LogbookWriter& logbook, std::vector<int> nearNodes)
    : runtime_(runtime),
      entity_(entity),
      facing_(facing),
      logbook_(logbook),
      item_(std::make_shared<PickupableItem>(runtime, entity, hero, std::move(facing), node, inventory,
                                             std::move(nearNodes))) {
    animationTimer_ = lifeline_.bind<void()>([this] { entity_.setAnimation("mushroom1" + facing_); });
    pickedListener_ = lifeline_.bind<void()>([this] { picked(); });
}

PickupableMushroom::~PickupableMushroom() { runtime_.timer().clearTimer(animationTimer_); }

void PickupableMushroom::start() {
    const std::string scene = runtime_.scene().name();
    if (!listed(pickedList(runtime_.engine()), scene)) {
        item_->start();
        entity_.unMute();
        runtime_.timer().setTimer(animationTimer_, kAnimationPeriod);
        // Unhooking first keeps a second start() without a stop() from hooking the listener twice,
        // which would list and count one pick twice.
        item_->onPickedUp = unhookFunction(item_->onPickedUp, pickedListener_);
        item_->onPickedUp = hookFunction(item_->onPickedUp, pickedListener_);
    } else {
        entity_.mute();
        entity_.setAlpha(0);
    }
}

void PickupableMushroom::stop() {
    item_->stop();
    runtime_.timer().clearTimer(animationTimer_);
    item_->onPickedUp = unhookFunction(item_->onPickedUp, pickedListener_);
}

void PickupableMushroom::picked() {
    // The scene is listed before onPickedUp is called, so a handler that asks mushroomsPicked()
    // already finds it.
    pickedList(runtime_.engine()).asTable().push(runtime_.scene().name());
    safeCall(onPickedUp);
    runtime_.timer().clearTimer(animationTimer_);
    auto stats = getStats(runtime_);
    // The count is read before it is raised: 0 here means this is the first pick and brings the
    // intro entry, while 1 or more brings none.
    const int before = stats->getMushroomsPicked();
    stats->addMushroomPicked();
    if (before == 0) logbook_.addLogBookEntry(kIntroBook, kIntroEntry);
}

void registerPickupableMushroom(GameRegistry& registry) {
    registry.addPackage<PickupableMushroom, zorv::Entity*, TravellerRezuze*, std::string, int, ItemInventory*,
                        LogbookWriter*, std::vector<int>>(
        PickupableMushroom::kPackage,
        [](Runtime& rt, zorv::Entity* entity, TravellerRezuze* hero, std::string facing, int node,
           ItemInventory* inventory, LogbookWriter* logbook, std::vector<int> nearNodes) {
            zorv::check(entity && hero && inventory && logbook,
                        "PickupableMushroom needs its entity, the hero, the inventory and the logbook");
            return std::make_shared<PickupableMushroom>(rt, *entity, *hero, std::move(facing), node, *inventory,
                                                        *logbook, std::move(nearNodes));
        });
}

}  // namespace lyrecast
