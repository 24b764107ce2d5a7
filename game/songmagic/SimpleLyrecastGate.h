// A barred gate in front of a scene exit that the hero lifts with song magic.
//
// States: "idle" -> "lift" -> ("fall" -> "idle") ... -> "unlocked".
//   lift()    in "idle" while song mode is on: the bars rise
//             ("SimpleGate_moveUp" to upPosition), the camera shakes (speed
//             8), "QOV/trigon/uptomegabeam" and the rumble
//             "QOV/miracles/cliffrumble" play                        -> "lift"
//   fall()    in "lift" (also when song mode ends): the bars go back down
//             from where they are ("SimpleGate_moveDown" to downPosition),
//             the camera's shake settings are restored               -> "fall"
//   the rise has played out: unlock(), then "QOV/miracles/miraclesound1"
//   the fall has played out: the rumble stops, "QOV/miracles/cliffsLocked",
//             the camera jolts (intensity 12 for 0.5 s)              -> "idle"
// A press during the fall, or outside song mode, does nothing.
//
// unlock(), the first time only (a gate that is unlocked already stays as it
// is: a second call would raise the events again and build a second guide):
// "unlocked"; onOpened; the bars at upPosition; the exit starts; with an
// entranceHelper, a walk-to guide (a DialogStarter without a dialog) on it
// that walks her to the exit's enter node, its interest line sized by
// entranceCursor; the rumble stops; the shake settings are restored; in song
// mode she leaves it (camera and control restored, exit sound); onUnlocked.
//
// The owner builds the exit (not started) and the gate, sets the helper and
// distance, calls start() when the gate is to be usable (upPosition is set
// there, so before unlock()), wires the trigger's press to lift() and its
// release to fall() (while `active`), and registers the gate as "Gate".
//
// Package "SimpleLyrecastGate" (data/packages/SimpleLyrecastGate.json): the
// actions "SimpleGate_moveUp" and "SimpleGate_moveDown" (move element "m"),
// played on the thread named after the bars' entity.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class DialogStarter;
class GameRegistry;
class LyrecastMode;
class Runtime;
class TransitionNode;
class TravelCamera;
class TravellerRezuze;

class SimpleLyrecastGate {
public:
    static constexpr const char* kPackage = "SimpleLyrecastGate";
    static constexpr const char* kMoveUp = "SimpleGate_moveUp";
    static constexpr const char* kMoveDown = "SimpleGate_moveDown";
    static constexpr const char* kBeamSound = "QOV/trigon/uptomegabeam";
    static constexpr const char* kRumbleSound = "QOV/miracles/cliffrumble";
    static constexpr const char* kMiracleSound = "QOV/miracles/miraclesound1";
    static constexpr const char* kLockedSound = "QOV/miracles/cliffsLocked";
    static constexpr double kShakeSpeed = 8;
    static constexpr double kJoltIntensity = 12;
    static constexpr double kJoltSeconds = 0.5;

    struct Cursor {
        std::optional<double> scale;
        std::optional<zorv::Vector3> offset;
    };

    // mode: nullptr for the scene's own; a mode given must outlive the gate.
    SimpleLyrecastGate(Runtime& runtime, zorv::Entity& bars, TravellerRezuze& hero, TravelCamera* camera,
                       TransitionNode& node, LyrecastMode* mode = nullptr);
    ~SimpleLyrecastGate();
    SimpleLyrecastGate(const SimpleLyrecastGate&) = delete;
    SimpleLyrecastGate& operator=(const SimpleLyrecastGate&) = delete;

    void start();
    void stop();
    void lift();
    void fall();
    void unlock();
    void stopOpeningSound();

    bool active = false;
    zorv::Vector3 downPosition;
    std::optional<zorv::Vector3> upPosition;
    double distance = 50;
    std::string state = "idle";
    std::string entranceHelper;  // empty: none
    std::optional<Cursor> entranceCursor;

    zorv::Slot<void()> onOpened, onUnlocked;

    int openingSound() const { return rumble_; }
    const std::shared_ptr<DialogStarter>& guide() const { return guide_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void moveTo(const char* action, const zorv::Vector3& destination);
    void actionEnded(const std::string& action);

    Runtime& runtime_;
    zorv::Entity& bars_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    TransitionNode& node_;
    std::shared_ptr<LyrecastMode> ownMode_;
    LyrecastMode* mode_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<DialogStarter> guide_;
    int rumble_ = 0;
    bool listening_ = false;
    zorv::Fn<void()> modeStop_;
    zorv::Fn<void(const std::string&)> actionEnd_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "SimpleLyrecastGate" (zorv::Entity* bars, TravellerRezuze*,
// TravelCamera*, TransitionNode*, LyrecastMode* or nullptr).
void registerSimpleLyrecastGate(GameRegistry& registry);

}  // namespace lyrecast
