// The boor: one walker of the scene, "TB_Boor". In the chase scenes he dances
// on a node until the hero comes near or taps him, startles and runs off to
// his exit node, raising onDone as the run begins (the chase quest then moves
// him on to the next scene); in the invitation scenes he beckons the hero and
// walks short lists.
//
//   IdleState(start node, idle animation) --range entry + spookedDelay s / tap + 0.5 s-->
//   SpookState --his thread has played the spook--> TravelState({exitNode, setState ExitState})
//   --arrival at exitNode--> ExitState
//   GestureOverState(direction)   beckons at once and every 5 s
//
// Only TravelState carries a name ("Travel"); getStateName gives nothing in
// the others.
//
// Idle: a range entry (any range) arms the startle spookedDelay seconds later
// while shouldRun holds and spookedDelay is set (a new entry re-arms it); a
// range exit disarms it; a tap arms it 0.5 s later, replacing what was
// pending. The dance ("TB_Idle", its element `animation` given the idle
// animation) plays on his thread; "QOV/Boor/Dancing" starts at his position
// at the next frame and stops with the state; the entity is renotified, so a
// hero already in his range is heard at once.
//
// A startle with no exitNode has nowhere to run to: he plays his spook, logs
// "TravellerBoor: startled without an exit node, exits where he stands" and
// goes straight to ExitState, and onDone is raised as for a run.
//
// Travel: a director of its own over him (no hero, so no "waitPassRight"),
// arrivals recorded in currentNode before his onNode, range events named
// "near" passed to the director. A list that runs out leaves him in Travel.
//
// start() routes onClick, onInRange, onOutOfRange, onArrivedAt (as onNode),
// onTravelDirectionChanged (as onDirection) and onTravelSpeedChanged (as
// onSpeed) to the current state and then to his slots; his own listeners on
// onDirection (walk frames) and onSpeed (speed record in the entity's field
// "speed", footstep loop) follow; he is shown. stop() undoes all of it, stops
// the footsteps and the state.
//
// Package "TravellerBoor": the actions "TB_Idle", "TB_animateBoorSpooked",
// "TB_exit", "TB_gestureOver" and "TB_gestureOver2", played on the thread
// "TB_animThread"; the sound bank "QOV/Boor" is loaded at construction.
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Walker.h"
#include "engine/Value.h"
#include "game/characters/CharacterRouter.h"
#include "game/hero/TravellerBase.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;

class TravellerBoor : public TravellerBase, public CharacterSlots {
public:
    static constexpr const char* kPackage = "TravellerBoor";
    static constexpr const char* kEntity = "TB_Boor";
    static constexpr const char* kThread = "TB_animThread";
    static constexpr const char* kView = "Boor";
    static constexpr const char* kBank = "QOV/Boor";
    static constexpr const char* kWalkSound = "QOV/Boor/travelling";
    static constexpr const char* kDancingSound = "QOV/Boor/Dancing";
    static constexpr const char* kIdleAction = "TB_Idle";
    static constexpr const char* kSpookAction = "TB_animateBoorSpooked";
    static constexpr const char* kExitAction = "TB_exit";
    static constexpr const char* kGestureWest = "TB_gestureOver";
    static constexpr const char* kGestureOther = "TB_gestureOver2";
    static constexpr double kTapStartle = 0.5;
    static constexpr double kGesturePeriod = 5;

    explicit TravellerBoor(Runtime& runtime);
    ~TravellerBoor() override;

    void start();
    void stop();

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});
    void setState(StatePtr state);
    std::optional<std::string> getStateName() const { return router_.getStateName(); }
    const StatePtr& currentState() const { return router_.currentState(); }

    void snapToNode(int node);
    // Cancels his path, then walks to the node.
    void moveToNode(int node);
    zorv::Walker& getEntity() const override { return walker_; }
    const std::string& getName() const;
    zorv::CutsceneThread& getThread() const { return thread_; }

    void startWalkSound();
    void stopWalkSound();

    std::optional<double> spookedDelay = 3;  // none: ranges never startle him
    bool shouldRun = true;
    std::optional<int> exitNode;
    int currentNode = 0;
    WalkLoop walkLoop;  // its path is his footstep event

    zorv::Slot<void()> onDone;

private:
    class IdleState;
    class SpookState;
    class TravelState;
    class GestureOverState;
    void spooked();

    Runtime& runtime_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    CharacterRouter router_;
    bool started_ = false;
    zorv::Fn<void(const std::string&)> direction_;
    zorv::Fn<void(double)> speed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TravellerBoor" (no arguments).
void registerTravellerBoor(GameRegistry& registry);

}  // namespace lyrecast
