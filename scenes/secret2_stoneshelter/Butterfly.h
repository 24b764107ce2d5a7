// One of the five glowing butterflies of the stone shelter: it hides in the
// glade, comes out sounding its note, flies glowing in song mode and is the
// piece the butterfly puzzle hooks (a PieceObject raising onClick).
//
//   Hidden  --left (its note sounds)-->  Flying  --tap in song mode-->  Faded
//                                          ^  |                          |
//                                          |  +--(the owner)--> Selected |
//                                          +------- 5 s later -----------+
//   any state --(the owner)--> Disabled
//
// Hidden      taps ignored; leaving it sounds the note (a butterfly sounds
//             whenever it comes out of hiding).
// Flying      glowIn(), then "butterflyIn" queued on its thread; song mode's
//             start glows it in, its end glows it out. With playFlyNote a note
//             timer fires after a real draw of 5 to 15 s, drawn again at every
//             fire; in song mode the fire sounds the note and starts a
//             "LyrecastRipple" at its position moved 5 toward the viewer. A tap
//             with playFlyNote in song mode sounds the note and fades it for 5
//             s (back to Flying if it is still Faded then); in every case the
//             tap then raises onClick. A release raises onClickUp. Leaving the
//             state clears the note timer, the mode listeners and the thread's
//             end handler.
// Selected    sounds the note and shows "butterflystatic"; taps ignored.
// Faded, Disabled
//             glowOut(), then "butterflyOut" queued; taps ignored.
// The entity's onClick and onClickUp reach the current state only: the
// butterfly raises its own slots itself, and only while it flies.
//
// Scene content: the actions "butterflyAnim" (its animation element "a" gets
// the state before each play), "butterflyGlowIn" and "butterflyGlowOut" (their
// subject set to the glow entity before each play), "butterflyIn" and
// "butterflyOut", played on the thread "Butterfly<entity>" with the entity as
// its subject; the sound "QOV/pelljam/note<n>".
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

class Butterfly : public PieceObject {
public:
    static constexpr const char* kHidden = "HiddenState";
    static constexpr const char* kFlying = "FlyingState";
    static constexpr const char* kSelected = "SelectedState";
    static constexpr const char* kFaded = "FadedState";
    static constexpr const char* kDisabled = "DisabledState";
    static constexpr const char* kStatic = "butterflystatic";
    static constexpr double kFadedFor = 5;
    static constexpr double kNoteMin = 5, kNoteMax = 15;

    Butterfly(Runtime& runtime, zorv::Entity& entity, zorv::Entity& glow, int note, bool playFlyNote = false);
    ~Butterfly() override;
    Butterfly(const Butterfly&) = delete;
    Butterfly& operator=(const Butterfly&) = delete;

    void start();
    void stop();

    void playNote();
    zorv::Vector3 getPosition() const;
    std::string getName() const override;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    void playAnimation(const std::string& state);
    void glowIn();
    void glowOut();

    void setStateWithName(const std::string& name) { machine_.setStateWithName(name); }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    bool is(const char* name) const { return getStateName() == std::optional<std::string>(name); }

    int note() const { return note_; }
    bool playFlyNote() const { return playFlyNote_; }
    zorv::CutsceneThread& thread() const { return thread_; }
    Runtime& runtime() const { return runtime_; }
    LyrecastMode& mode() const { return *mode_; }

    zorv::Slot<void()> onClick, onClickUp;

private:
    class FlyingState;
    // Glows out, then flies out (Faded and Disabled).
    std::shared_ptr<State> goneState(const char* name);
    // The glow action aimed at the glow entity, current on its thread.
    void glow(const char* action);

    Runtime& runtime_;
    zorv::Entity& entity_;
    zorv::Entity& glow_;
    int note_;
    bool playFlyNote_;
    std::shared_ptr<LyrecastMode> mode_;
    zorv::CutsceneThread& thread_;
    StatefulEntity machine_;
    zorv::Fn<void()> unfade_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The butterflies of a visit, in the puzzle's order (registered as
// "Butterflies").
struct ButterflyList {
    std::vector<std::shared_ptr<Butterfly>> flies;
};

}  // namespace lyrecast
