// Scene exits: the hero leaves a scene and enters the next one through them.
//
// TransitionNode is the ordinary exit, four nodes of the scene's graph:
//   enter node  where the hero stands when she comes in through this exit (at
//               the scene's edge), and where she walks to when she leaves;
//   walk node   where her entrance walk ends and the player gets control;
//   exit node   arriving there while the exit is active leaves the scene;
// plus the next scene and the next scene's entry node.
//
// start(entrance = true), when not active: hooks the exit's node listener on
// the hero's onNode, wraps her doAutowalkToNode (once; the wrapper stays and
// acts only while the exit is active), starts the marker ("EnterExit" from the
// exit node toward the enter node) with dots; then, when the entrance is
// allowed and the saved "enterNode" (common branch) is this exit's enter node
// or nothing is saved, it takes the entrance: unless the automatic entrance is
// disabled for the scene, the hero is snapped to the enter node, loses control
// and walks to the walk node (and with nothing saved, the enter node is
// saved); the exit becomes active once she reaches its walk node, where she
// gets control back. Every other exit is active at once.
//
// A walk request (double tap) for an active exit's enter or exit node plays
// "QOV/UI/selectExit" and makes her next walk 1.6 times as fast; every
// request passes on to the routine it wrapped.
//
// doExit, the replaceable exit routine, by default: takes control, walks her
// to the enter node, saves the next scene node as "enterNode", takes the
// save's screenshot, fades to black on the thread "TNode_Fade", saves "Black"
// as "transitionColour", and once the screen is covered switches to the next
// scene, or raises onTransition when there is none.
//
// TransitionNode_DisableAutoEntrance(rt) turns the automatic entrance off for
// every exit of the running scene (kept per scene: the next scene starts
// with it on).
//
// DoorTransitionNode is an exit through a door entity: at its exit the hero
// walks to the door (the enter node), plays "DoorTNode_RezuzeEnters" beside
// the door's "DoorTNode_doorEnters" and fades to black into the next scene;
// a locked door plays "DoorTNode_RezuzeLocked" and walks her back to the walk
// node, where the exit becomes active again. onExit is raised at every
// attempt. The listener that tries the door at every arrival at the door node
// is hooked once for the exit's life, so one arrival runs one attempt however
// often the exit was tried before.
//
// Package "TransitionNode" (data/packages/TransitionNode.json): the door
// actions. The fade comes from the package "Fades".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class Entity;
class CutsceneThread;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class GameRegistry;
class TravellerRezuze;
class TravellerRezuze_Line;
class Emitter;

inline constexpr const char* kTransitionNodePackage = "TransitionNode";
inline constexpr const char* kEnterNodeKey = "enterNode";
inline constexpr const char* kExitFadeThread = "TNode_Fade";
inline constexpr const char* kSelectExitSound = "QOV/UI/selectExit";
inline constexpr double kExitWalkScale = 1.6;

// Switches the automatic entrance off for the rest of the running scene.
void TransitionNode_DisableAutoEntrance(Runtime& rt);
bool TransitionNode_autoEntranceDisabled(Runtime& rt);

class TransitionNode {
public:
    // An empty next scene raises onTransition instead of switching.
    TransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode, int exitNode,
                   std::string nextScene, int nextSceneNode, bool dots = true);
    virtual ~TransitionNode();
    TransitionNode(const TransitionNode&) = delete;
    TransitionNode& operator=(const TransitionNode&) = delete;

    void start(bool entrance = true);
    void stop();
    void setNextScene(const std::string& scene, int node);
    void block(bool closed);

    int getEnterNode() const { return enterNode_; }
    int walkNode() const { return walkNode_; }
    int exitNode() const { return exitNode_; }
    const std::string& nextScene() const { return nextScene_; }
    int nextSceneNode() const { return nextSceneNode_; }
    bool active() const { return active_; }
    bool enteredFromHere() const { return enteredFromHere_; }
    bool exitActive() const { return exitActive_; }
    bool markerRunning() const;

    // The exit routine; replace it with replaceFunction to chain a routine
    // of your own before (or instead of) the default.
    zorv::Replaceable<void()> doExit;
    zorv::Slot<void()> onTransition;

protected:
    Runtime& rt_;
    TravellerRezuze& hero_;
    int enterNode_, walkNode_, exitNode_;
    std::string nextScene_;
    int nextSceneNode_;
    bool dots_;
    bool active_ = false;
    bool enteredFromHere_ = false;
    bool exitActive_ = false;

    void saveEnterNode(int node);

private:
    void onNode(int node, int from);
    void defaultExit();
    void startMarker();
    void stopMarker();

    std::shared_ptr<Emitter> marker_;
    bool wrapped_ = false;
    zorv::Fn<void(int, int)> nodeListener_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

class DoorTransitionNode : public TransitionNode {
public:
    static constexpr const char* kRezuzeEnters = "DoorTNode_RezuzeEnters";
    static constexpr const char* kDoorEnters = "DoorTNode_doorEnters";
    static constexpr const char* kRezuzeLocked = "DoorTNode_RezuzeLocked";

    DoorTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode, int exitNode,
                       std::string nextScene, int nextSceneNode, zorv::Entity& door, bool unlocked);
    ~DoorTransitionNode() override;

    void lock() { unlocked_ = false; }
    void unlock() { unlocked_ = true; }
    bool unlocked() const { return unlocked_; }
    zorv::Entity& door() const { return door_; }

    zorv::Slot<void()> onExit;

private:
    void doorExit();
    void doorRoutine();
    void enter();
    void locked();

    zorv::Entity& door_;
    bool unlocked_;
    zorv::Fn<void(int, int)> doorListener_;
    bool doorListenerHooked_ = false;
    zorv::Fn<void(int, int)> walkBackListener_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Makes and starts an exit (package "TransitionNode").
std::shared_ptr<TransitionNode> setupTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode,
                                                    int exitNode, const std::string& nextScene, int nextSceneNode,
                                                    bool dots = true);
// Makes and starts a door exit.
std::shared_ptr<DoorTransitionNode> setupDoorTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode,
                                                            int walkNode, int exitNode, const std::string& nextScene,
                                                            int nextSceneNode, zorv::Entity& door, bool unlocked);

// Registers the package "TransitionNode" with its constructors
// "TransitionNode" (hero, enter, walk, exit, next scene, next node, dots) and
// "DoorTransitionNode" (hero, enter, walk, exit, next scene, next node, door,
// unlocked); the hero and the door are passed as pointers.
void registerTransitionNode(GameRegistry& registry);

}  // namespace lyrecast
