// A song clock: steps timed from a moment of the game clock (the moment the
// cue began, or the player's act that began it). A step at song time t waits
// max(0, t - elapsed), the elapsed time counted from that moment, so a clock
// started late still lands every later step on the song and runs the steps
// already due at the next timer pass.
#pragma once

#include <vector>

#include "engine/Callback.h"

namespace lyrecast {

class Runtime;

class SongClock {
public:
    SongClock(Runtime& rt, double startTime);

    // Schedules the step at song time t (seconds). Each step has its own
    // timer routine, so steps at one time all run.
    void at(double t, zorv::Fn<void()> step);
    // Song time now.
    double elapsed() const;
    double startTime() const { return start_; }
    // Clears every step not yet run.
    void stop();

private:
    Runtime& rt_;
    double start_;
    std::vector<zorv::Fn<void()>> steps_;
};

}  // namespace lyrecast
