/*
 * Lets the hero walk up to a shut door and either unlock it or find it locked. start() wraps her
 * walk request and hooks her node and action events; walkRequest() sends her to the door node, and
 * the listeners call tryDoor() there. tryDoor() takes control from her and plays an animation,
 * whose end calls tried() to give control back and settle the outcome. The flags opened and
 * trying_ keep a second attempt from overlapping or following a success.
 */
#include "game/hero/UnlockableDoor.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/InterestLine.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {
const zorv::Vector3 kLineOffset{5, 22, -5};
}

UnlockableDoor::UnlockableDoor(Runtime& runtime, zorv::Entity& door, TravellerRezuze& hero, int doorNode,
                               int lockedNode, bool hasKey, ItemInventory& inventory)
    : runtime_(runtime),
      door_(door),
      hero_(hero),
      doorNode_(doorNode),
      lockedNode_(lockedNode),
      hasKey_(hasKey),
      inventory_(inventory) {
    // Both nodes are checked before the package is loaded and the thread made, so a bad number
    // throws with nothing set up yet.
    const auto& graph = runtime.scene().splineMap();
    for (int n : {doorNode, lockedNode})
        if (!graph.has(n))
            throw zorv::GameError("UnlockableDoor '" + door.name() + "': scene '" + runtime.scene().name() +
                                  "' has no node " + std::to_string(n));
    runtime.loadPackage(kPackage);
    thread_ = &runtime.scene().cutscenes().createThread(kThread, door.name());
    // Built once and kept, because stop() finds its own wrapper by comparing against this object
    // and unhooks the same listeners that start() hooked.
    wrapper_ = lifeline_.bind<void(TravellerRezuze_Line*)>([this](TravellerRezuze_Line* line) { walkRequest(line); });
    nodeListener_ = lifeline_.bind<void(int, int)>([this](int node, int) {
        // Passing the node counts just while she is auto-walking; other ways of reaching it do not
        // try the door.
        if (node == doorNode_ && hero_.autoWalking) tryDoor();
    });
    actionListener_ = lifeline_.bind<void()>([this] {
        if (hero_.currentNode == doorNode_) tryDoor();
    });
}

UnlockableDoor::~UnlockableDoor() { stop(); }

void UnlockableDoor::start() {
    if (started_) return;
    started_ = true;
    // The routine found here is the one that walkRequest() forwards to and stop() puts back.
    kept_ = replaceFunction(hero_.doAutowalkToCursor, wrapper_);
    hookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    hookFunction(&hero_, &TravellerRezuze::onDoAction, actionListener_);
}

void UnlockableDoor::stop() {
    if (!started_) return;
    started_ = false;
    // Only our own wrapper is taken out; one installed after it keeps its place.
    if (hero_.doAutowalkToCursor.get() == wrapper_) hero_.doAutowalkToCursor.replace(kept_);
    unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    unhookFunction(&hero_, &TravellerRezuze::onDoAction, actionListener_);
}

void UnlockableDoor::walkRequest(TravellerRezuze_Line* line) {
    // A wrapper installed after ours may still hold and call it once the door is stopped; requests
    // then go straight to the kept routine.
    if (!started_) {
        safeCall(kept_, line);
        return;
    }
    const int node = hero_.getEntity().getClosestPointToCursor(kReach);
    if (node == -1) return;
    // Once opened is set, the door node is treated like any other and the request is forwarded.
    if (node == doorNode_ && !opened) {
        hero_.doAutowalkToNode(node, line);
        if (line)
            line->targetInteractable(runtime_.scene().splineMap().getPosition(doorNode_), kLineScale, kLineOffset);
        return;
    }
    safeCall(kept_, line);
}

void UnlockableDoor::tryDoor() {
    if (opened || trying_) return;
    // Set before anything else, so an arrival and a tap that both report the door node start one
    // attempt.
    trying_ = true;
    hero_.stopIdle();
    hero_.stopUserInteraction();
    hero_.currentDirection = kFacing;
    if (hasKey_) {
        thread_->setCurrent("UnlockableDoor_unlockDoor1");
        // Item use is locked while the bag shows the key at work; tried() allows it again.
        inventory_.setCanUseItems(false);
        inventory_.open(true);
    } else {
        thread_->setCurrent("UnlockableDoor_tryDoor");
    }
    thread_->onDead = lifeline_.bind<void()>([this] {
        // Cleared before tried(), which sets a new handler on the same thread; clearing afterwards
        // would wipe that one and the door would stop after unlockDoor2.
        thread_->onDead.clear();
        tried();
    });
}

void UnlockableDoor::tried() {
    // Control returns before the outcome is raised, so an onTryDoor handler finds her free and the
    // door ready for another try.
    trying_ = false;
    hero_.startIdle();
    hero_.startUserInteraction();
    if (!hasKey_) {
        safeCall(hero_.onTryDoor);
        return;
    }
    opened = true;
    inventory_.removeItem(kKeyItem);
    ProgressAchievements::of(runtime_)->unlock(kAchievementPrefix + runtime_.scene().name());
    // The remaining animations run on while she already has control: unlockDoor2, then unlockDoor3
    // with openDoor queued behind it.
    thread_->setCurrent("UnlockableDoor_unlockDoor2");
    thread_->onDead = lifeline_.bind<void()>([this] {
        thread_->onDead.clear();
        thread_->setCurrent("UnlockableDoor_unlockDoor3");
        thread_->addCurrent("UnlockableDoor_openDoor");
    });
    // The way is opened at once, without waiting for the door animation to end.
    runtime_.scene().splineMap().setLockGroup(lockedNode_, 0);
    inventory_.setCanUseItems(true);
    safeCall(hero_.onOpenDoor);
}

void registerUnlockableDoor(GameRegistry& registry) {
    registry.addPackage<UnlockableDoor, zorv::Entity*, TravellerRezuze*, int, int, bool, ItemInventory*>(
        UnlockableDoor::kPackage, [](Runtime& rt, zorv::Entity* door, TravellerRezuze* hero, int doorNode,
                                     int lockedNode, bool hasKey, ItemInventory* inventory) {
            zorv::check(door && hero && inventory, "UnlockableDoor needs the door, the hero and the inventory");
            return std::make_shared<UnlockableDoor>(rt, *door, *hero, doorNode, lockedNode, hasKey, *inventory);
        });
}

}  // namespace lyrecast
