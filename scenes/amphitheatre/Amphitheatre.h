// The amphitheatre ("amphitheatre"): the concert that ends the moon-phase
// chapter. No exit of its own; the end of the concert fades into "archetype".
//
// Start: the hero tinted (170, 150, 170, 255), her camera; the quests (the
// Concert quest's slots call the three concert starters); the five show
// figures readable; the adventure set-up; the rain and its impacts; two
// lightning storms flashing "SkyGradient" (a missing sky is skipped); then the
// concert starters that the quests did not call (each runs once a visit, the
// scene object ConcertRun keeps which ran); the Japanese logo; the fade-in.
//
// The concert is one staged sequence (ConcertRun::stage); every handler acts
// only in its stage:
//   Intro     no control; the cinema camera on "CameraFocus"; "intro" plays
//             "intro" ("restoreCamera": the player's camera, "walkInRezuze":
//             she walks to node 20, where control comes back: Free)
//   Free      80 s after the intro starter ran the gate opens
//   Gate      "outroGlowNode" at "intro2"; on node 20 with control (at once,
//             at an arrival, or when control comes back) the outro starts;
//             a gate opened during the walk-in starts it at her arrival
//   Outro     control taken, snapped to 20, music faded, the turning idle
//             toward "NE", the held camera, "songState" 2, "intro" plays
//             "outro" ("trigonsOut": "triLoop" plays trigon1Loop with the
//             other five queued; "trigonsBackIn": cleared;
//             "onTakeOutTrigons": "triangleVictory"); at its end the shake,
//             "TRIGON_TRIFECTA_RESTORED" and "ACHIEVEMENT_ALL_TRIGONS", the
//             flare and ripples, "trifectaFloat" ("onFadeOutro": the explosive
//             bolt at "intro2", "fadeOutro", then maximum health 1)
//   EndStory  "AMPHITHEATRE_OUTRO" 2 s in (no background); ConcertExit
//   Exit      the one fade to "archetype" in black
//
// ConcertExit: taken once, at the story's end when segment 236 has ended, at
// the end of segment 236 when that comes after the story, or 10 s after the
// story's end.
//
// Concert_RezuzeIdle: the outro's idle, turning one step each 0.5 s through
// the clockwise list S SW W NW N NE E SE S when her direction comes before
// the target there, else through the counter-clockwise S SE E NE N NW W SW S.
// Scene content: data/scenes/amphitheatre.json.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/hero/IdleController.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;

inline constexpr const char* kAmphitheatreScene = "amphitheatre";

namespace concert {
inline constexpr int kWalkIn = 20, kFireTalkLeft = 11, kFireTalkRight = 5;
inline constexpr double kGateDelay = 80;
inline constexpr double kStoryDelay = 2, kShareDelay = 2, kExitFallback = 10;
inline constexpr int kEndSegment = 236;
inline constexpr double kTurnStep = 0.5;
inline constexpr const char* kNextScene = "archetype";
enum class Stage { Intro, Free, Gate, Outro, EndStory, Exit };
}  // namespace concert

// The end story's way out: one fade, whichever of its three cases comes first.
class ConcertExit {
public:
    explicit ConcertExit(zorv::Fn<void()> exit) : exit_(std::move(exit)) {}
    void storyEnded();    // then the caller arms timedOut after kExitFallback
    void segmentEnded();  // segment 236
    void timedOut();
    bool taken() const { return taken_; }

private:
    void test();
    zorv::Fn<void()> exit_;
    bool story_ = false, song_ = false, taken_ = false;
};

class Concert_RezuzeIdle : public IdleController {
public:
    Concert_RezuzeIdle(Runtime& rt, TravellerRezuze& hero, std::string target);
    ~Concert_RezuzeIdle() override;

    // The directions shown one after the other from `from` to `target`
    // (`from` left out; empty when she already faces it).
    static std::vector<std::string> turns(const std::string& from, const std::string& target);

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override { callback(); }
    void onStopped() override;

    const std::string& shown() const { return shown_; }

private:
    void step();

    Runtime& rt_;
    TravellerRezuze& hero_;
    std::string target_, shown_;
    std::vector<std::string> list_;
    TimerRoutine stepper_;
};

void registerAmphitheatre(GameRegistry& registry);

}  // namespace lyrecast
