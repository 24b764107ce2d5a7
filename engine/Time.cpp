/*
 * Steps the game's clocks by one fixed frame per advance() call. A change of scale or frame length
 * takes effect at the next call.
 */
#include "Time.h"

#include <cmath>
#include <string>

#include "Errors.h"

namespace zorv {

TimeManager::TimeManager(double fps) : fps_(fps) {
    // The negated test also refuses NaN.
    if (!(fps > 0) || !std::isfinite(fps)) throw GameError("frames per second must be positive, got " + std::to_string(fps));
    frameLength_ = 1.0 / fps;
}

void TimeManager::advance() {
    // At 50 fps and scale 0.5, running_ gains 0.01 s and played_ 0.02 s.
    frameTime_ = frameLength_ * scale_;
    unscaledFrameTime_ = frameLength_;
    running_ += frameTime_;
    played_ += frameLength_;
    ++frames_;
}

void TimeManager::setTimeScale(double scale) {
    check(scale >= 0 && std::isfinite(scale), "time scale must be a finite number >= 0");
    scale_ = scale;
}

void TimeManager::reset() {
    frameTime_ = 0;
    unscaledFrameTime_ = 0;
    ++resets_;
}

void TimeManager::setFrameTime(double seconds) {
    check(seconds >= 0 && std::isfinite(seconds), "frame time must be a finite number >= 0");
    frameLength_ = seconds;
}

}  // namespace zorv
