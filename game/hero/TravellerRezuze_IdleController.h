// The hero's default idle controller (package "TravellerRezuze_IdleController").
//
// While she stands it turns her step by step towards the viewer, plays a few
// idle animations at random times (coughing and dusting off when she is hurt),
// crosses her arms after a while, looks left or right when the camera leaves
// her range, and reacts when she is poked. It follows the protocol of
// IdleController.h; its requestInterrupt calls back at once, whatever it is
// doing, and the walk that follows stops it (onGo), which cuts the animation.
//
// Idle animations play through the hero package's shared action "TU_Idle",
// whose element "animation" gets the state "idle" + her direction + the name
// (only "SW" and "SE" play: in any other direction nothing plays and the
// routine to run after it is not run). When her thread plays nothing (or the
// idle is wanted now) "TU_Idle" starts at once; otherwise it starts when the
// running action ends (the thread's onDead). The state is written into the
// scene's shared copy of the action at the request, so a later request before
// the idle starts overwrites it. The turning frames are set on her entity:
// "travelstanding" + direction.
//
// Turning towards the viewer: nothing to do facing "SW" or "SE"; otherwise a
// step every 1.0 s: "N" and "S" gain "W" when the scene's camera lies left of
// her (its x below hers), else "E"; "NE" -> "E", "NW" -> "W", "E" -> "SE",
// "W" -> "SW"; on reaching "SW"/"SE" the steps stop and the routine runs.
//
// States (the current one receives onClick, onClickUp, look and stopLook):
//   Normal  turn, then idles after a real in [3, 7] s (by health: "DustOff",
//           "coughing" or "looking"), in [7, 13] s ("bootknock", "hairtoss" or
//           "handsonhip") and at 23 s ("armscross1"; the arms count as crossed;
//           "armscross2loop" after a real in [3, 7] s, "armscross3" 13 s later,
//           after which they no longer do). look(d): Look(d); onClick outside
//           song mode: Poked; both after "armscross3" when the arms are crossed.
//   Look(d) "look<d>1", then "look<d>2loop" again and again, each played facing
//           "SW" for "left" and "SE" for "right"; look(e) remembers e as the
//           pending look; stopLook: "look<d>3", then Look(pending) or Normal.
//           Its stop leaves her facing "SW" ("left") or "SE" ("right").
//   Poked   turn, then "poke1" and "poke2loop" again and again; onClickUp while
//           still turning: Normal at once; later: "poke3" at once, then Normal.
// stop() (and onGo) ends the state, its timers, the turning step and every
// routine pending on her thread, and clears the thread; start() (and
// onStopped) begins again at Normal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/hero/IdleController.h"
#include "game/runtime/Timer.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

// "look" + direction + part for the parts "1", "2loop" and "3"; for any other
// part a zorv::GameError "<name> is not a look animation".
std::string lookAnimationName(const std::string& direction, const std::string& part);

class TravellerRezuze_IdleController : public IdleController {
public:
    static constexpr const char* kPackage = "TravellerRezuze_IdleController";
    static constexpr const char* kIdleAction = "TU_Idle";
    static constexpr const char* kIdleElement = "animation";
    static constexpr double kTurnStep = 1.0;

    // What the controller reads and writes of the hero.
    struct Hero {
        zorv::Entity* entity = nullptr;         // her entity
        zorv::CutsceneThread* thread = nullptr; // her animation thread
        std::string* currentDirection = nullptr;
        zorv::Fn<int()> health;                 // her hearts
        zorv::Fn<bool()> inSongMode;
    };

    // The scene must carry "TU_Idle" (the hero's package "TravellerRezuze" is
    // merged when it does not): a GameError naming it otherwise.
    TravellerRezuze_IdleController(Runtime& runtime, Hero hero);
    ~TravellerRezuze_IdleController() override;

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override;
    void onGo() override { stop(); }
    void onStopped() override;
    void onClick() override;
    void onClickUp() override;
    void look(const std::string& direction) override;
    void stopLook() override;
    void doAction() override {}

    void cancelRotation();
    void setStoppedFrame();

    class State;
    // Stops the current state, empties the thread's onDead, starts the new one.
    void setState(std::shared_ptr<State> state);
    // The Normal state, made at the first stand and kept: each later stand
    // begins the same one again, so standing allocates nothing.
    std::shared_ptr<State> normalState();

    bool active() const { return active_; }
    // "Normal", "Look", "Poked", or empty when no state is current.
    std::string stateName() const;
    bool armsCrossed() const;
    bool turning() const;

    // Used by the states.
    // Plays an idle animation (see the top); returns whether it plays.
    bool playIdle(const std::string& name, const zorv::Fn<void()>& after = {}, bool now = false);
    void turnTowardsViewer(const zorv::Fn<void()>& then);
    Runtime& runtime() const { return runtime_; }
    const Hero& hero() const { return hero_; }
    std::string& direction() const { return *hero_.currentDirection; }

private:
    void turnStep();
    zorv::CutsceneThread& thread() const { return *hero_.thread; }

    Runtime& runtime_;
    Hero hero_;
    bool active_ = false;
    std::shared_ptr<State> current_;
    std::shared_ptr<State> normal_;
    // States replaced while one of their own routines was running stay alive
    // until the next replacement.
    std::vector<std::shared_ptr<State>> retired_;
    TimerRoutine turnTimer_;
    zorv::Fn<void()> afterTurn_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "TravellerRezuze_IdleController": its constructor
// takes the hero (TravellerRezuze*).
void registerTravellerRezuzeIdleController(GameRegistry& registry);

}  // namespace lyrecast
