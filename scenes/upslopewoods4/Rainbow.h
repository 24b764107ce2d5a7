// The rainbow rub gourd of the stone head's woods: two faint rainbows over
// the chasm hide the gold gourd. In song mode the player rubs along each one;
// twelve seconds of unbroken rubbing make it shine, and when both shine the
// gourd appears.
//
// Rainbow wraps one rainbow gadget (engine/RainbowGadget.h) with two states:
//
//   "RubbableState"(camera) -> "Rubbable"  --12 s unbroken, song mode on-->
//   "ShinyState"            -> "Shiny"     (onCompleted; stays for the load)
//
// Rubbable does nothing while song mode is off. A press on the path raises
// onClick, the "RainbowRub" particles follow the finger (started once per
// press: a rub that breaks stops them until the finger leaves the path or
// lifts and rubs again), the select sound plays and the arc jolts; each move
// along it rubs. The unbroken rub's start (re)starts the 12 s success timer,
// its break cancels it. Success: two "RainbowSparks" bursts along the arc for
// 0.6 s, then onCompleted. Leaving Rubbable stops the particles, cancels the
// rub and shakes the camera (15 for 1 s; 0.5 s later its settings are back,
// with a transition of 2.5 s). Shiny plays the rainbow's success sound and
// shows it at full opacity.
//
// Starters (scene "upslopewoods4"):
//   startHidingGourd     the gold gourd on "gourd" (base "gourdPosition", float
//                        points gourdFloat1..3), its collect story
//                        "GOURD_UPSLOPEWOODSFOUR" and clue, registered as
//                        "Gourd"; rainbow1 and rainbow2 rubbable; both shining:
//                        the gourd appears and the volume after song mode is
//                        0.05; the third rub start plays "rainbowHelp" on the
//                        thread "RainbowHelp"; the last gold gourd collected
//                        here turns the music to "trigonAmbiance"
//   startHidingRainbows  both rainbows hidden
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class RainbowGadget;
}

namespace lyrecast {

class Emitter;
class GameRegistry;
class LyrecastMode;
class Runtime;
class TravelCamera;

class Rainbow {
public:
    static constexpr double kSuccessTime = 12;
    static constexpr double kTraceRange = 40;
    static constexpr double kAlphaMin = 0.2, kAlphaMax = 0.8;
    static constexpr double kSparkTime = 0.6;

    // What a rainbow sounds: the rub's event at its position, and the shine.
    struct Audio {
        std::string path;
        zorv::Vector3 position;
        std::string success;
    };

    Rainbow(Runtime& runtime, zorv::RainbowGadget& entity, Audio audio, std::vector<zorv::Vector3> points);
    ~Rainbow();
    Rainbow(const Rainbow&) = delete;
    Rainbow& operator=(const Rainbow&) = delete;

    // Wires the gadget's six events to the current state / takes them off
    // again, after ending the current state.
    void start();
    void stop();
    // "RubbableState" (with the camera) or "ShinyState"; another key is a
    // zorv::GameError naming it.
    void setStateWithName(const std::string& key, TravelCamera* camera = nullptr);
    std::optional<std::string> getStateName() const;

    zorv::RainbowGadget& entity() const { return entity_; }
    const Audio& audio() const { return audio_; }

    zorv::Slot<void()> onClick, onCompleted;

    class State;

private:
    class RubbableState;
    class ShinyState;

    void unwire();

    Runtime& rt_;
    zorv::RainbowGadget& entity_;
    Audio audio_;
    std::vector<zorv::Vector3> points_;
    std::unique_ptr<State> state_, retired_;
    bool wired_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers startHidingGourd and startHidingRainbows for "upslopewoods4".
void registerRainbowStarters(GameRegistry& registry);

}  // namespace lyrecast
