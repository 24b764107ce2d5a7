/*
 * Turns song times into timer delays from a fixed start and keeps each step, so that stop() can
 * clear those still waiting.
 */
#include "scenes/shared/SongClock.h"

#include <algorithm>
#include <utility>

#include "game/runtime/Runtime.h"

namespace lyrecast {

SongClock::SongClock(Runtime& rt, double startTime) : rt_(rt), start_(startTime) {}

double SongClock::elapsed() const { return rt_.currentTime() - start_; }

void SongClock::at(double t, zorv::Fn<void()> step) {
    steps_.push_back(std::move(step));
    // With 5 s elapsed, t = 8 waits 3 s and t = 2 waits 0.
    rt_.timer().setTimeout(steps_.back(), std::max(0.0, t - elapsed()));
}

void SongClock::stop() {
    for (const auto& step : steps_) rt_.timer().clearTimer(step);
    steps_.clear();
}

}  // namespace lyrecast
