// One sheep standing in place: it grazes, lifts its head, looks about and
// turns around at random intervals, reacts to taps, and offers a glowing and
// a freak-out state for the meadow's sheep-pair puzzle. Sheep never walk.
//
//   Graze --startGlow with the head up, or the lift / turn ending while a glow waits--> Glow
//   Glow --stopGlow--> Graze (turns around)      Glow --startFreakOut--> FreakOut
//   any --setStateWithName("FreakOutState")--> FreakOut --its animation ends, or calmDown--> Graze (head down)
//
// States (StatefulEntity keys and names): GrazeState "Graze", GlowState
// "Glow", FreakOutState "FreakOut". Grazing has sub-states of its own:
//   "" -> "lifting" -> "lifted" -> ("turning" -> "lifted") -> "lowering" -> "lowered" -> "lifting" ...
// with "tapped" for the tap reaction. Each move is a one-shot timer of its
// own (lift, lower, turn, look), so scheduling a pending move replaces its
// delay and different moves can wait at the same time. A move whose end
// matters sets a continuation as the thread's end handler and also arms it
// as a 4-second timeout, since the thread's end is not reported in every
// case: whichever comes first continues; a continuation that completes drops
// itself from the thread and cancels its timeout.
//
// Animations (d the facing "W" or "E", o the other) play through the shared
// actions "SheepAI_Animation" (once) and "SheepAI_AnimationLoop" (looping) of
// the package data (data/packages/SheepAI.json), whose element "anim" takes
// the view "SheepA" and the state: "Grazing<d>toTravelStanding<d>" (lift),
// "travelStanding<d>toGrazing<d>" (lowering), "travelStanding<d>" and
// "Grazing<d>" (idles, looping), "travelStanding<d>tapped" (the tap reaction
// and the start of the glow), "turnfrom<d>to<o>", "travelStanding<d>Look"
// (looking about; the glow's held pose, looping), "travelStanding<d>FreakOut".
//
// The entity's tap goes to the current state, then to the sheep's own onClick
// slot, which its owner (the pair puzzle) hooks: a sheep is a PieceObject,
// whose getName() names the entity so spotlights can follow it. The engine's deletion of the entity stops it.
// A sheep built but not started shows the scene's pose and reacts to nothing.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "game/runtime/StatefulEntity.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class SheepAI : public PieceObject {
public:
    static constexpr const char* kPackage = "SheepAI";
    static constexpr const char* kView = "SheepA";
    static constexpr double kFallback = 4;

    // thread: nullptr makes the thread "SheepAI_<entity>".
    SheepAI(Runtime& runtime, zorv::Entity& entity, const std::string& direction, zorv::CutsceneThread* thread = nullptr);
    ~SheepAI() override;
    SheepAI(const SheepAI&) = delete;
    SheepAI& operator=(const SheepAI&) = delete;

    void start();
    void stop();
    // As a puzzle piece: the entity's name, and the tap slot (onClick).
    std::string getName() const override { return entityName_; }
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args = {}) {
        machine_.setStateWithName(name, args);
    }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }

    // The current state's operations (nothing in a state that lacks one):
    // grazing: startGlow, stopGlow; glowing: stopGlow, startFreakOut;
    // freaking out: calmDown.
    void startGlow();
    void stopGlow();
    void startFreakOut();
    void calmDown();

    // ---- reading it
    const std::string& facing() const { return facing_; }
    // The grazing sub-state; nothing outside grazing.
    std::optional<std::string> grazeState() const;
    bool glowWaiting() const;
    // The moves waiting on their timers ("lift", "lower", "turn", "look").
    int pendingMoves() const;
    zorv::CutsceneThread& thread() const { return *thread_; }

    zorv::Slot<void()> onClick;

    // ---- used by the states
    // The animation's name is its parts joined ({"Grazing", "W", "Look"}),
    // written in place in the play's overrides.
    using NameParts = std::initializer_list<std::string_view>;
    void playOnce(NameParts animation);
    void playLoop(NameParts animation);
    void setFacing(const std::string& facing) { facing_ = facing; }
    Runtime& runtime() const { return runtime_; }

private:
    void play(const char* action, NameParts animation);

    Runtime& runtime_;
    std::string entityName_;
    // The overrides of a play ({subject, anim = {view, state}}), built once and
    // rewritten in place for each play.
    zorv::Value playOverrides_;
    zorv::Value playAnimation_;
    std::string animationName_;  // the name being joined, its room kept
    zorv::CutsceneThread* thread_;
    std::string facing_;
    bool deleted_ = false;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "SheepAI" (zorv::Entity* entity, std::string direction,
// zorv::CutsceneThread* thread or nullptr).
void registerSheepAI(GameRegistry& registry);

}  // namespace lyrecast
