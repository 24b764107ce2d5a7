// A named start time kept for the running launch, so that a song or a
// countdown begun in one scene is still measured in the next.
//
// The start time is stored under "PTimer_<name>_start" in the launch-only part
// of the shared branch (persistence.common.volatile), as a value of the
// timer's clock. The game clock of every scene starts from the engine's
// running time, so the clocks of the scenes of one launch are comparable;
// nothing survives closing the game. A step that must land on the music at
// its point T of the song waits max(0, T - getElapsed()) seconds.
//
// The clock is the game clock (slowed by the time scale, held by the pause),
// or the engine's absolute clock (unscaled seconds of the launch): a timer
// that measures a song under a slowed game counts absolute seconds, as the
// music does. One name is always read with one clock.
//
// Made with setupObject("PersistentTimer", name), which starts it at once.
#pragma once

#include <optional>
#include <string>

namespace lyrecast {

class GameRegistry;
class Runtime;

class PersistentTimer {
public:
    enum class Clock { Game, Absolute };

    // An empty name is an AssertionFailure.
    PersistentTimer(Runtime& runtime, std::string name, Clock clock = Clock::Game);

    // Takes the stored start time when there is one; otherwise stores the
    // game clock as the start time and logs "PTimer:start" with the time.
    void start();
    // Deletes the stored start time; the object keeps its copy.
    void stop();
    // Whether a start time is stored.
    bool isSet() const;
    // stop(), then start(): the start time becomes now.
    void restart();
    // The timer's clock minus the start time, in seconds. A GameError naming
    // the timer when it was never started.
    double getElapsed() const;

    const std::string& name() const { return name_; }
    const std::string& key() const { return key_; }
    std::optional<double> startTime() const { return start_; }

private:
    double now() const;

    Runtime& runtime_;
    Clock clock_;
    std::string name_;
    std::string key_;
    std::optional<double> start_;
};

// Registers the package "PersistentTimer" (constructor: the name).
void registerPersistentTimer(GameRegistry& registry);

}  // namespace lyrecast
