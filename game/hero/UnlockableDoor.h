// A locked door on a node of the map that closes the way beyond it.
//
// The hero tries the door when she arrives at its node by a walk request, or
// when the player taps the node she stands on while it is the door's. With
// the key (fixed at construction) the door unlocks: the bag opens while the
// key is used, the key item is removed, the progress id "USED_KEY_" + the
// scene's name is unlocked, the locked node's lock group becomes 0 and the
// hero's onOpenDoor is raised; without it she rattles the door and her
// onTryDoor is raised. An open door is never tried again.
//
// While started, the door wraps the hero's doAutowalkToCursor: a request with
// no node within 40 of the touch ends there; a request for the door node
// while the door is shut walks her there and points her interest line at it;
// every other request passes on. stop() puts the kept routine back.
//
// Scene data: the actions "UnlockableDoor_unlockDoor1", "_unlockDoor2",
// "_unlockDoor3", "_openDoor" and "_tryDoor" (package "UnlockableDoor"),
// played on the thread "unlockableDoor" whose default subject is the door.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class ItemInventory;
class Runtime;
class TravellerRezuze;
class TravellerRezuze_Line;

class UnlockableDoor {
public:
    static constexpr const char* kPackage = "UnlockableDoor";
    static constexpr const char* kThread = "unlockableDoor";
    static constexpr const char* kKeyItem = "keyItem";
    static constexpr const char* kAchievementPrefix = "USED_KEY_";
    static constexpr double kReach = 40;
    static constexpr double kLineScale = 0.6;
    static constexpr const char* kFacing = "SE";

    UnlockableDoor(Runtime& runtime, zorv::Entity& door, TravellerRezuze& hero, int doorNode, int lockedNode,
                   bool hasKey, ItemInventory& inventory);
    ~UnlockableDoor();
    UnlockableDoor(const UnlockableDoor&) = delete;
    UnlockableDoor& operator=(const UnlockableDoor&) = delete;

    void start();
    void stop();
    void tryDoor();

    // Set by scenes that open or shut the door their own way.
    bool opened = false;

    bool started() const { return started_; }
    bool beingTried() const { return trying_; }
    bool hasKey() const { return hasKey_; }
    zorv::CutsceneThread& thread() const { return *thread_; }

private:
    void walkRequest(TravellerRezuze_Line* line);
    void tried();

    Runtime& runtime_;
    zorv::Entity& door_;
    TravellerRezuze& hero_;
    int doorNode_, lockedNode_;
    bool hasKey_;
    ItemInventory& inventory_;
    zorv::CutsceneThread* thread_;
    zorv::Fn<void(TravellerRezuze_Line*)> kept_;
    zorv::Fn<void(TravellerRezuze_Line*)> wrapper_;
    zorv::Fn<void(int, int)> nodeListener_;
    zorv::Fn<void()> actionListener_;
    bool started_ = false;
    bool trying_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers "UnlockableDoor" (Entity*, TravellerRezuze*, int door node,
// int locked node, bool has key, ItemInventory*).
void registerUnlockableDoor(GameRegistry& registry);

}  // namespace lyrecast
