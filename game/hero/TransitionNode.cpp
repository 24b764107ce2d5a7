/*
 * Moves the hero between scenes through three graph nodes: she enters at one, walks in to the
 * second, and leaves by reaching the third. The node saved in common persistence links the two
 * sides: an exit writes the node for the next scene, and the exits started there compare it with
 * their own to find which one she comes in by. Arrivals drive the rest through onNode(), which
 * arms the exit and then calls doExit. The door variant puts its own routine in doExit, and plays
 * a door action or turns her back when it is locked.
 */
#include "game/hero/TransitionNode.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// The running scene's switch of the automatic entrance.
struct ExitSceneState {
    bool autoEntranceDisabled = false;
};

// Kept as a scene object, so the exits of one scene share the switch and a newly made one begins
// with the entrance allowed.
ExitSceneState& sceneState(Runtime& rt) {
    return *rt.sceneObject<ExitSceneState>([] { return std::make_shared<ExitSceneState>(); });
}

// Sets the thread's onDead to run the routine once; what the slot held before
// (the hero's own handler on her thread) is put back first.
void onDeadOnceThenPrevious(zorv::CutsceneThread& thread, const zorv::Fn<void()>& routine) {
    zorv::CutsceneThread* t = &thread;
    // A copy of the slot, since the assignment below overwrites it.
    const zorv::Slot<void()> previous = t->onDead;
    t->onDead = zorv::Fn<void()>([t, routine, previous] {
        t->onDead = previous;
        routine();
    });
}

}  // namespace

void TransitionNode_DisableAutoEntrance(Runtime& rt) { sceneState(rt).autoEntranceDisabled = true; }

bool TransitionNode_autoEntranceDisabled(Runtime& rt) { return sceneState(rt).autoEntranceDisabled; }

// ------------------------------------------------------------------ TransitionNode

TransitionNode::TransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode, int exitNode,
                               std::string nextScene, int nextSceneNode, bool dots)
    : rt_(rt),
      hero_(hero),
      enterNode_(enterNode),
      walkNode_(walkNode),
      exitNode_(exitNode),
      nextScene_(std::move(nextScene)),
      nextSceneNode_(nextSceneNode),
      dots_(dots) {
    const zorv::NodeGraph& graph = rt_.scene().splineMap();
    // Checked before anything is loaded or hooked, so a wrong node number stops the construction
    // with the scene and node named.
    for (int node : {enterNode_, walkNode_, exitNode_})
        if (!graph.has(node))
            throw zorv::GameError("exit of scene '" + rt_.scene().name() + "': node " + std::to_string(node) +
                                  " is not in the scene's node graph");
    rt_.loadPackage(kTransitionNodePackage);
    // A replaceable routine rather than a fixed call: onNode() goes through doExit, so a derived
    // exit changes the leaving by assigning it.
    doExit = lifeline_.bind<void()>([this] { defaultExit(); });
    nodeListener_ = lifeline_.bind<void(int, int)>([this](int node, int from) { onNode(node, from); });
}

TransitionNode::~TransitionNode() = default;

// Goes to common persistence because the reader is the start() of an exit in the next scene.
void TransitionNode::saveEnterNode(int node) { rt_.engine().persistence().common().set(kEnterNodeKey, node); }

bool TransitionNode::markerRunning() const { return marker_ && marker_->armed(); }

void TransitionNode::startMarker() {
    // Made on first use and kept, so a marker that was stopped is started again rather than built
    // anew.
    if (!marker_) {
        const zorv::NodeGraph& graph = rt_.scene().splineMap();
        marker_ = sceneEmitters(rt_).make("EnterExit", {graph.getPosition(exitNode_), graph.getPosition(enterNode_)});
    }
    if (!marker_->armed()) marker_->start();
}

void TransitionNode::stopMarker() {
    if (marker_) marker_->stop();
}

void TransitionNode::start(bool entrance) {
    if (active_) return;
    active_ = true;
    hookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    if (!wrapped_) {
        wrapped_ = true;
        const zorv::Fn<void(int, TravellerRezuze_Line*)> previous = hero_.doAutowalkToNode.get();
        hero_.doAutowalkToNode.replace(
            lifeline_.bind<void(int, TravellerRezuze_Line*)>([this, previous](int node, TravellerRezuze_Line* line) {
                // The wrapper is installed once and stays after stop(), so active_ decides whether
                // this exit still reacts. The speed scale and the sound come before the previous
                // routine, so they are in place when it starts the walk.
                if (active_ && (node == enterNode_ || node == exitNode_)) {
                    hero_.nextNodeSpeedScale = kExitWalkScale;
                    rt_.engine().audio().playEvent(kSelectExitSound);
                }
                if (previous) previous(node, line);
            }));
    }
    if (dots_) startMarker();
    const zorv::Value saved = rt_.engine().persistence().common().get(kEnterNodeKey);
    // With 7 saved, the exit whose enter node is 7 brings her in and one with enter node 12 is
    // merely armed. With nothing saved, any exit matches.
    const bool matches = saved.isNil() || (saved.isNumber() && saved.asNumber() == enterNode_);
    if (entrance && matches) {
        if (!TransitionNode_autoEntranceDisabled(rt_)) {
            hero_.snapToNode(enterNode_, true);
            // Control stays off during the walk in; onNode() gives it back when she reaches the
            // walk node.
            hero_.stopUserInteraction();
            hero_.moveToNode(walkNode_);
            // Claims the entrance for this exit: once the key is written, an exit started later
            // with another enter node no longer matches.
            if (saved.isNil()) saveEnterNode(enterNode_);
        }
        // Set even when the automatic entrance is switched off. In both cases the exit stays
        // unarmed until she has been at the walk node, so standing on the exit node at the start
        // does not send her straight out again.
        enteredFromHere_ = true;
    } else {
        exitActive_ = true;
    }
}

void TransitionNode::onNode(int node, int) {
    if (enteredFromHere_ && node == walkNode_) {
        exitActive_ = true;
        if (!TransitionNode_autoEntranceDisabled(rt_)) hero_.startUserInteraction();
        enteredFromHere_ = false;
    } else if (exitActive_ && node == exitNode_) {
        doExit();
    }
}

void TransitionNode::defaultExit() {
    hero_.stopUserInteraction();
    hero_.moveToNode(enterNode_);
    // Saved as the fade begins, whereas the scene name is read once the screen is black, so
    // setNextScene() belongs before the exit is taken.
    saveEnterNode(nextSceneNode_);
    zorv::Engine& engine = rt_.engine();
    engine.takeScreenshotForSave();
    zorv::CutsceneThread& thread = rt_.scene().cutscenes().createThread(kExitFadeThread);
    Fades_quickToBlack(rt_, thread);
    zorv::CutsceneThread* t = &thread;
    t->onOpaque = lifeline_.bind<void()>([this, t] {
        // Cleared first so that the switch is made once. An exit without a next scene leaves the
        // rest to onTransition.
        t->onOpaque.clear();
        if (!nextScene_.empty())
            rt_.engine().switchScene(nextScene_);
        else
            safeCall(onTransition);
    });
    engine.persistence().common().set(kTransitionColourKey, "Black");
}

void TransitionNode::stop() {
    if (!active_) return;
    active_ = false;
    // Stopped in the middle of the walk in: the listener that would give her control back is
    // unhooked below, so it is given back here.
    if (enteredFromHere_) hero_.startUserInteraction();
    if (dots_) stopMarker();
    rt_.scene().cutscenes().destroyThread(kExitFadeThread);
    unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
}

void TransitionNode::setNextScene(const std::string& scene, int node) {
    nextScene_ = scene;
    nextSceneNode_ = node;
}

// Closes the way through the graph and leaves exitActive_ as it was, so opening it again needs no
// new arming. Stopping the marker is harmless for an exit without dots, since stopMarker() checks
// that one exists.
void TransitionNode::block(bool closed) {
    zorv::NodeGraph& graph = rt_.scene().splineMap();
    if (closed) {
        stopMarker();
        graph.setLockGroup(exitNode_, 2);
    } else {
        if (dots_) startMarker();
        graph.setLockGroup(exitNode_, 0);
    }
}

// ------------------------------------------------------------------ DoorTransitionNode

DoorTransitionNode::DoorTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode, int exitNode,
                                       std::string nextScene, int nextSceneNode, zorv::Entity& door, bool unlocked)
    : TransitionNode(rt, hero, enterNode, walkNode, exitNode, std::move(nextScene), nextSceneNode),
      door_(door),
      unlocked_(unlocked) {
    // Replaces the default routine the base constructor has just set; arrivals still come through
    // the base's onNode().
    doExit = lifeline_.bind<void()>([this] { doorExit(); });
    doorListener_ = lifeline_.bind<void(int, int)>([this](int node, int) {
        if (node == enterNode_) doorRoutine();
    });
}

DoorTransitionNode::~DoorTransitionNode() = default;

void DoorTransitionNode::doorExit() {
    hero_.stopUserInteraction();
    // With the enter and exit nodes the same she is already at the door, so its routine runs
    // without a walk.
    if (enterNode_ == exitNode_) {
        doorRoutine();
    } else {
        hero_.moveToNode(enterNode_);
        // Later exits walk to the door again but reuse the listener; hooking it each time would
        // risk running the door routine more than once per arrival.
        if (!doorListenerHooked_) {
            doorListenerHooked_ = true;
            hookFunction(&hero_, &TravellerRezuze::onNode, doorListener_);
        }
    }
    safeCall(onExit);
}

void DoorTransitionNode::doorRoutine() {
    if (unlocked_)
        enter();
    else
        locked();
}

void DoorTransitionNode::enter() {
    saveEnterNode(nextSceneNode_);
    hero_.stop();
    zorv::CutsceneThread& thread = hero_.getThread();
    thread.setCurrent(kRezuzeEnters);
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", door_.name());
    // Added to the same thread as her own action, with the door as its subject, so one onDead
    // covers both and the fade waits for it.
    thread.addCurrent(kDoorEnters, overrides);
    onDeadOnceThenPrevious(thread, lifeline_.bind<void()>([this] {
        if (!nextScene_.empty())
            fadeToScene(rt_, nextScene_, "Black");
        else
            safeCall(onTransition);
    }));
}

void DoorTransitionNode::locked() {
    hero_.stop();
    zorv::CutsceneThread& thread = hero_.getThread();
    thread.setCurrent(kRezuzeLocked);
    onDeadOnceThenPrevious(thread, lifeline_.bind<void()>([this] {
        // Disarmed for the walk back, so crossing the exit node on the way does not try the door
        // again; the walk node arms it once more.
        exitActive_ = false;
        // She was stopped for the locked action and has to be started before she can be walked
        // back. Control is withheld until she arrives.
        hero_.start();
        hero_.stopUserInteraction();
        hero_.moveToNode(walkNode_);
        if (walkBackListener_) return;  // a walk back is already waited for
        walkBackListener_ = lifeline_.bind<void(int, int)>([this](int node, int) {
            if (node != walkNode_) return;
            exitActive_ = true;
            hero_.startUserInteraction();
            // A copy, because the member may hold another listener by the time the timer fires;
            // the comparison below then leaves the newer one alone.
            const zorv::Fn<void(int, int)> self = walkBackListener_;
            // Put off by a zero timeout because this runs from inside onNode, the very slot the
            // listener is to be removed from.
            rt_.timer().setTimeout(lifeline_.bind<void()>([this, self] {
                                       unhookFunction(&hero_, &TravellerRezuze::onNode, self);
                                       if (walkBackListener_ == self) walkBackListener_ = nullptr;
                                   }),
                                   0);
        });
        hookFunction(&hero_, &TravellerRezuze::onNode, walkBackListener_);
    }));
}

// ------------------------------------------------------------------ package

std::shared_ptr<TransitionNode> setupTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode, int walkNode,
                                                    int exitNode, const std::string& nextScene, int nextSceneNode,
                                                    bool dots) {
    return rt.setupObject<TransitionNode>(kTransitionNodePackage, &hero, enterNode, walkNode, exitNode, nextScene,
                                          nextSceneNode, dots);
}

std::shared_ptr<DoorTransitionNode> setupDoorTransitionNode(Runtime& rt, TravellerRezuze& hero, int enterNode,
                                                            int walkNode, int exitNode, const std::string& nextScene,
                                                            int nextSceneNode, zorv::Entity& door, bool unlocked) {
    auto exit = rt.loadObjectFromPackage<DoorTransitionNode>(kTransitionNodePackage, "DoorTransitionNode", &hero,
                                                             enterNode, walkNode, exitNode, nextScene, nextSceneNode,
                                                             &door, unlocked);
    // Started here, so the caller receives an exit that is already listening.
    exit->start();
    return exit;
}

void registerTransitionNode(GameRegistry& registry) {
    registry.addConstructor<TransitionNode, TravellerRezuze*, int, int, int, std::string, int, bool>(
        kTransitionNodePackage, kTransitionNodePackage,
        [](Runtime& rt, TravellerRezuze* hero, int enter, int walk, int exit, std::string next, int nextNode,
           bool dots) {
            zorv::check(hero != nullptr, "TransitionNode needs the hero");
            return std::make_shared<TransitionNode>(rt, *hero, enter, walk, exit, std::move(next), nextNode, dots);
        });
    // The second constructor in the same package; its name must match the one
    // setupDoorTransitionNode() asks for.
    registry.addConstructor<DoorTransitionNode, TravellerRezuze*, int, int, int, std::string, int, zorv::Entity*,
                            bool>(
        kTransitionNodePackage, "DoorTransitionNode",
        [](Runtime& rt, TravellerRezuze* hero, int enter, int walk, int exit, std::string next, int nextNode,
           zorv::Entity* door, bool unlocked) {
            // Both pointers are dereferenced into references below, so a null is stopped here with
            // a message.
            zorv::check(hero != nullptr && door != nullptr, "DoorTransitionNode needs the hero and the door");
            return std::make_shared<DoorTransitionNode>(rt, *hero, enter, walk, exit, std::move(next), nextNode,
                                                        *door, unlocked);
        });
}

}  // namespace lyrecast
