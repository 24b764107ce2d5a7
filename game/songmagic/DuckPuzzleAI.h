// The reunion ducks of the lake's duck puzzle: three babies paddle about on
// their own until, in song mode, the player picks one up with a tap and leads
// it with the finger to the mother; when all three are back the family swims
// away together.
//
//   baby:   Idle --selected--> FollowCursor --another selected, song mode ends--> Idle
//           Idle, FollowCursor --the mother's "baby<i>Close" range--> WithMama --1 s after the third--> FollowMama
//   mother: idle --1 s after the third reunion--> swimming off
//
// States (StatefulEntity): the baby's IdleState "Idle", FollowCursorState
// "FollowCursor", WithMamaState "WithMama", FollowMamaState "FollowMama"
// (argument: the mother); the mother's IdleState and SwimOffScreen
// (argument: the destination), both unnamed. The owner starts each duck and
// sets its first state by name.
//
// Idle cycle (baby and mother): the plain animation once, then a step timer
// (first step on the next frame) going round six stages: swim left (next
// step in 4 to 8 s), feed (2 s), turn right (0.4 s), swim right (4 to 8 s),
// feed (2 s), turn left (0.4 s). A swim is "DuckPuzzle_shortMove" (element
// "m", 2 to 4 s) to 7 units left or right of the origin (a baby's position
// when its idle state was built; the mother's position at construction or at
// her last setPosition) on the move thread; the duck is untappable until it
// ends. A tap on an idle, tappable duck feeds it.
//
// Following the finger: the baby's entity (a finger follower) follows finger
// 0 within its confines; its direction reports turn it (a direction holding
// "W" is left, any other right) and its speed reports switch it between
// paddling (above 0.2) and resting (0.1 or less).
//
// Facing "L" or "R" (a direction word holding "W" faces left). Each duck has
// two threads, animations and moves, with its entity as default subject:
// "BabyDuck_<entity>" and "BabyDuck_<entity>move", "MamaDuck" and
// "MamaDuckMove". Animations ("duckBaby" or "duckMama" + the facing, + "_paddle",
// + "Feed", and the turns "duckBabyLtoduckBabyR" ...) play through
// "DuckPuzzle_anim" (element "anim") of the package data
// (data/packages/DuckPuzzleAI.json); a baby loops one by replaying it at the
// thread's end, the mother through "DuckPuzzle_mamaAnimLoop".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

// What babies and the mother share: facing, threads, animations, states.
class ReunionDuck {
public:
    ReunionDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction, bool baby);
    virtual ~ReunionDuck();
    ReunionDuck(const ReunionDuck&) = delete;
    ReunionDuck& operator=(const ReunionDuck&) = delete;

    void stop() { machine_.stop(); }
    zorv::Entity& getEntity() const;
    void hide();
    void setPosition(const zorv::Vector3& p);
    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args = {}) {
        machine_.setStateWithName(name, args);
    }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    const StatePtr& currentState() const { return machine_.currentState(); }

    // ---- used by the states
    const std::string& facing() const { return facing_; }
    void setFacing(const std::string& facing) { facing_ = facing; }
    bool isBaby() const { return baby_; }
    // "duckBaby" or "duckMama" + the suffix.
    std::string animation(const std::string& suffix) const;
    void playOnce(const std::string& animation);
    void playLoop(const std::string& animation);
    zorv::CutsceneThread& animThread() const { return *anim_; }
    zorv::CutsceneThread& moveThread() const { return *move_; }
    Runtime& runtime() const { return runtime_; }
    const std::string& entityName() const { return entityName_; }
    // Where the idle cycle swims about (the mother's; a baby's idle state keeps its own).
    zorv::Vector3 origin;

protected:
    // Plays the shared action with the animation on the animation thread (its end handler dropped).
    void play(const char* action, const std::string& animation);

    Runtime& runtime_;
    std::string entityName_;
    std::string facing_;
    bool baby_;
    zorv::CutsceneThread* anim_;
    zorv::CutsceneThread* move_;
    StatefulEntity machine_;
private:
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class BabyDuck : public ReunionDuck {
public:
    static constexpr const char* kPackage = "DuckPuzzleAI";
    static constexpr double kPaddleAbove = 0.2, kRestAtOrBelow = 0.1;

    // The entity must be a finger follower (GameError naming it otherwise).
    BabyDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction);
    void start();
    const std::string& getName() const { return entityName_; }
    void setConfines(const zorv::Vector3& topLeft, const zorv::Vector3& bottomRight);

    zorv::Slot<void()> onClick, onClickUp;
    zorv::Slot<void(const std::string&)> onDirectionChanged;
    zorv::Slot<void(double)> onSpeedChanged;
};

class MamaDuck : public ReunionDuck {
public:
    MamaDuck(Runtime& runtime, zorv::Entity& entity, const std::string& direction);
    void start();
    zorv::Vector3 getPosition() const;

    zorv::Slot<void(const std::string&, const zorv::Vector3&)> onInRange, onOutOfRange;
    zorv::Slot<void()> onClick, onClickUp;
};

// Registers the package "DuckPuzzleAI" with the constructors "BabyDuck" and
// "MamaDuck" (zorv::Entity*, std::string direction).
void registerDuckPuzzleAI(GameRegistry& registry);

}  // namespace lyrecast
