// One of the three birds of the first wood's gourd puzzle: it flits between
// its perches around the nest box until the hero taps it in song mode, sings
// its note and sits still.
//
//   Idle  --tap in song mode, counted by the puzzle-->  Glow  --puzzle done-->  Hide
//     ^                                                  |
//     +------------- the puzzle failed ------------------+
//
// Idle: the first flight leaves on the next frame, then one after every
// flight, each a random real 3 to 8 s later. A flight draws a perch (1 to the
// number of perches) until it differs from the one the bird sits on
// (pointIndex, 1 at first) and flies there. A tap while song mode is off
// makes the bird fly at once and starts the delay again; in song mode the
// state leaves the tap to the puzzle. Glow keeps the bird where it sits; Hide
// makes it invisible (alpha 0).
//
// A flight (moveTo) writes the destination of the scene's shared action
// "birdMove" (its move element "move"), shows "<prefix>_flying" and plays the
// action on the bird's own thread (named after its entity, the entity as its
// subject); when the action has played out the bird shows "<prefix>_perched"
// and raises onMoved. A tap on the entity reaches the current state first,
// then the bird's onClick, which is the slot the puzzle hooks: a bird is a
// PieceObject.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class LyrecastMode;
class Runtime;

class Bird : public PieceObject {
public:
    static constexpr const char* kMoveAction = "birdMove";
    static constexpr const char* kMoveElement = "move";
    static constexpr double kMinDelay = 3;
    static constexpr double kMaxDelay = 8;
    static constexpr const char* kIdle = "IdleState";
    static constexpr const char* kGlow = "GlowState";
    static constexpr const char* kHide = "HideState";

    Bird(Runtime& runtime, zorv::Entity& entity, std::string prefix, std::vector<zorv::Vector3> idlePoints);
    ~Bird() override;
    Bird(const Bird&) = delete;
    Bird& operator=(const Bird&) = delete;

    // Routes the entity's taps to the states and the bird's onClick.
    void start();
    // Stops the current state and gives the entity's tap slot back empty.
    void stop();

    std::string getName() const override;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    // Flies to the position (see the top of the file).
    void moveTo(const zorv::Vector3& position);
    // Draws another perch and flies there.
    void flyToNextPerch();

    void setStateWithName(const std::string& key) { machine_.setStateWithName(key); }
    const StatePtr& currentState() const { return machine_.currentState(); }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }

    zorv::Entity& entity() const { return entity_; }
    const std::vector<zorv::Vector3>& idlePoints() const { return points_; }
    Runtime& runtime() const { return runtime_; }
    bool songMode() const;

    int pointIndex = 1;
    bool isFlying = false;
    zorv::Slot<void()> onClick, onMoved;

private:
    class IdleState;

    Runtime& runtime_;
    zorv::Entity& entity_;
    std::string prefix_;
    std::vector<zorv::Vector3> points_;
    std::shared_ptr<LyrecastMode> mode_;
    zorv::CutsceneThread& thread_;
    StatefulEntity machine_;
    zorv::Fn<void()> landed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
