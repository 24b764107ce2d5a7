/*
 * Turns walk requests near an item into a walk to its node and a pick-up there. Requests come in
 * through a wrapper around the hero's doAutowalkToNode, arrivals through her onNode hook; both end
 * in doPickup(), which hands over to her cutscene thread. The item changes hands at the
 * animation's "onPickup" point, and control returns when the thread runs out. Two flags guard the
 * steps: active_ says whether the item answers at all, gone_ that its entity must no longer be
 * touched. Unhooking and the pick-up on arrival are put off by zero-second timers, so they do not
 * run inside the hook that asked for them.
 */
#include "game/hero/PickupableItem.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr double kLineScale = 0.3;
// Used when the entity's animation has no entry in the offset table.
constexpr double kDefaultLineScale = 0.5;
const zorv::Vector3 kEmphasisShift{6, 0, -1};

// Offsets of the interest line by the item's idle animation.
const std::map<std::string, zorv::Vector3>& lineOffsets() {
    // Keyed by the animation the entity shows at the time of the request. "mushroom1NE" gets scale
    // 0.3 with offset (5, 2, -5); "keyNW" is not listed and gets scale 0.5 without an offset.
    static const std::map<std::string, zorv::Vector3> offsets = {
        {"mushroom1NE", {5, 2, -5}}, {"mushroom1NW", {-3, 2, -5}}, {"keyNE", {7, 0, -5}}};
    return offsets;
}

std::string upper(std::string s) {
    // The lambda takes unsigned char because toupper is undefined for negative char values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

PickupableItem::PickupableItem(Runtime& runtime, zorv::Entity& entity, TravellerRezuze& hero, std::string facing,
                               int node, ItemInventory& inventory, std::vector<int> nearNodes)
    : runtime_(runtime),
      entity_(entity),
      hero_(hero),
      facing_(std::move(facing)),
      node_(node),
      inventory_(inventory),
      near_(std::move(nearNodes)),
      idle_(entity.getAnimation()),
      pickup_(idle_ + "pickup") {
    // "mushroom1NE" becomes "MUSHROOM1NEPICKUP" and gives the mushroom item; "keyNE" becomes
    // "KEYNEPICKUP" and gives the key. This check and the node check throw before the hero's
    // function is wrapped, so a failed build leaves her unchanged.
    const std::string kind = upper(pickup_);
    if (kind.find("MUSHROOM") != std::string::npos)
        item_ = kMushroomItem;
    else if (kind.find("KEY") != std::string::npos)
        item_ = kKeyItem;
    else
        throw zorv::GameError("PickupableItem: entity '" + entity.name() + "' of scene '" + runtime.scene().name() +
                              "' shows '" + idle_ + "', which names no item kind (mushroom or key)");
    if (!runtime.scene().splineMap().has(node))
        throw zorv::GameError("PickupableItem: entity '" + entity.name() + "' lies on node " + std::to_string(node) +
                              ", which scene '" + runtime.scene().name() + "' does not have");

    runtime.loadPackage(kPackage);
    // The listeners are built once and kept as members, because hooking and unhooking must name
    // the same routine.
    nodeListener_ = lifeline_.bind<void(int, int)>([this](int n, int) { arrived(n); });
    deleteListener_ = lifeline_.bind<void()>([this] {
        stop();
        gone_ = true;  // the engine drops the entity: nothing touches it from here on
    });
    // The conditions are tested again because the item may have been stopped, or the hero sent on,
    // since the timer was set.
    pickupLater_ = lifeline_.bind<void()>([this] {
        if (active_ && hero_.currentNode == node_ && hero_.currentSpeed == 0) doPickup();
    });
    // The hero's hook is removed in either case; the entity's only while the entity still exists.
    unhookLater_ = lifeline_.bind<void()>([this] {
        if (!gone_) unhookFunction(&entity_, &zorv::Entity::onDelete, deleteListener_);
        unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    });

    // The wrapper stays on the hero for the scene; once this object is gone it
    // only passes requests on.
    auto previous = std::make_shared<zorv::Fn<void(int, TravellerRezuze_Line*)>>();
    // The wrapper needs the function it replaces, which is known only once replaceFunction
    // returns. It therefore holds a shared box that is filled by the assignment below.
    std::weak_ptr<bool> alive = alive_;
    *previous = replaceFunction(hero_.doAutowalkToNode,
                                lifeline_.bind<void(int, TravellerRezuze_Line*)>([this, alive, previous](int target, TravellerRezuze_Line* line) {
                                    // A request made while she is moving is not redirected, even
                                    // for this item's node.
                                    if (!alive.expired() && active_ && isMine(target) && hero_.currentSpeed == 0) {
                                        walkRequest(target, line);
                                        return;
                                    }
                                    safeCall(*previous, target, line);
                                }));
    // walkRequest() calls this directly. Going through hero_.doAutowalkToNode would meet the
    // wrapper again with the same conditions true and recurse without end.
    previous_ = *previous;
}

PickupableItem::~PickupableItem() {
    *alive_ = false;
    alive_.reset();
    runtime_.timer().clearTimer(unhookLater_);
    runtime_.timer().clearTimer(pickupLater_);
    unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    // gone_ is tested first, since a dropped entity cannot even be asked whether it is deleted.
    if (!gone_ && !entity_.isDeleted()) unhookFunction(&entity_, &zorv::Entity::onDelete, deleteListener_);
    if (emphasis_) emphasis_->stop();
}

bool PickupableItem::isMine(int target) const {
    return target == node_ || std::find(near_.begin(), near_.end(), target) != near_.end();
}

void PickupableItem::start() {
    if (gone_) return;
    entity_.setPosition(runtime_.scene().splineMap().getPosition(node_));
    // A stop's pending unhook must not undo this start's hooks.
    runtime_.timer().clearTimer(unhookLater_);
    // Removing the listeners before adding them keeps each hooked once when start() is called
    // again, or when the unhook of a stop() was just cancelled.
    unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    unhookFunction(&entity_, &zorv::Entity::onDelete, deleteListener_);
    hookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    hookFunction(&entity_, &zorv::Entity::onDelete, deleteListener_);
    active_ = true;
}

void PickupableItem::stop() {
    active_ = false;
    // stop() can run from inside the entity's onDelete, so the hooks are not changed on the spot.
    // Clearing active_ already makes the item ignore requests and arrivals.
    runtime_.timer().setTimeout(unhookLater_, 0);
}

void PickupableItem::emphasise() {
    if (!active_) return;
    // Calling this again replaces the running circles rather than adding a second set.
    if (emphasis_) emphasis_->stop();
    const zorv::Vector3 at = runtime_.scene().splineMap().getPosition(node_) + kEmphasisShift;
    emphasis_ = sceneEmitters(runtime_).setup("ConcentricCircles", {at});
}

void PickupableItem::walkRequest(int /*target*/, TravellerRezuze_Line* line) {
    // The requested node is replaced by the item's own, so a click on a near node still brings her
    // to the item.
    safeCall(previous_, node_, nullptr);
    // Read after the walk call, so without a given line the one the hero holds by then is used.
    TravellerRezuze_Line* l = line ? line : hero_.interestLine.get();
    if (l) {
        auto it = lineOffsets().find(entity_.getAnimation());
        if (it != lineOffsets().end())
            l->targetInteractable(entity_, kLineScale, it->second);
        else
            l->targetInteractable(entity_, kDefaultLineScale);
    }
    // Covers the request made while she already stands on the node; a real walk is finished by
    // arrived().
    if (hero_.currentNode == node_ && hero_.currentSpeed == 0) doPickup();
}

void PickupableItem::arrived(int node) {
    // The engine reports the arrival before the stop, so "she stops here" is
    // read from her walker (its way ends at this node), and the pick-up waits
    // for her own stop handling, which replaces what her thread plays.
    if (node == node_ && hero_.userControl && hero_.autoWalking && active_ && !hero_.getEntity().isMoving())
        runtime_.timer().setTimeout(pickupLater_, 0);
}

// Undoes the first two steps of doPickup(). Both endings, taken and refused, must pass through
// here or she stays without control.
void PickupableItem::giveBack() {
    hero_.startUserInteraction();
    hero_.startIdle();
}

// Tests neither active_ nor where the hero stands; walkRequest() and the pick-up timer do that
// before calling.
void PickupableItem::doPickup() {
    hero_.stopIdle();
    hero_.stopUserInteraction();
    zorv::CutsceneThread& thread = hero_.getThread();
    // With two mushrooms in the bag the third is taken; with three the refusal plays. Keys have no
    // limit.
    if (item_ == kMushroomItem && inventory_.hasItem(kMushroomItem) >= kMushroomLimit) {
        hero_.cancelTravelAnimation();
        thread.setCurrent("TU_dontPickup" + facing_);
        thread.onDead = lifeline_.bind<void()>([this] {
            hero_.getThread().onDead.clear();
            giveBack();
            // A count of 0 adds nothing and only has the bag shown, after control is back.
            inventory_.addItem(kMushroomItem, 0);
        });
        return;
    }
    hero_.cancelTravelAnimation();
    thread.setCurrent("TU_pickMushroom" + facing_);
    thread.point("onPickup") = lifeline_.bind<void()>([this] {
        // The point clears itself, so one pick-up adds the item once.
        hero_.getThread().point("onPickup").clear();
        takeItem();
    });
    thread.onDead = lifeline_.bind<void()>([this] {
        hero_.getThread().onDead.clear();
        // If the animation ended without reaching the point, the routine would otherwise wait
        // there for a later action. Control returns whether or not the item was taken.
        hero_.getThread().point("onPickup").clear();
        giveBack();
    });
}

void PickupableItem::takeItem() {
    if (gone_) return;  // deleted while she bent down: there is nothing to take
    entity_.setAnimation(pickup_);
    entity_.setAnimationLoop(false);
    inventory_.addItem(item_, 1);
    if (emphasis_) {
        emphasis_->stop();
        emphasis_.reset();
    }
    // Raised before stop(), so a listener still sees the item as active, with the inventory
    // already updated.
    safeCall(onPickedUp);
    stop();
}

void registerPickupableItem(GameRegistry& registry) {
    registry.addPackage<PickupableItem, zorv::Entity*, TravellerRezuze*, std::string, int, ItemInventory*,
                        std::vector<int>>(
        PickupableItem::kPackage, [](Runtime& rt, zorv::Entity* entity, TravellerRezuze* hero, std::string facing,
                                     int node, ItemInventory* inventory, std::vector<int> nearNodes) {
            // The item stores references, so null pointers are refused before they are
            // dereferenced; the hero and the inventory must outlive it.
            zorv::check(entity && hero && inventory, "PickupableItem needs its entity, the hero and the inventory");
            return std::make_shared<PickupableItem>(rt, *entity, *hero, std::move(facing), node, *inventory,
                                                    std::move(nearNodes));
        });
}

}  // namespace lyrecast
