// The time manager: fixed frames of 1/fps seconds, scaled by the time scale.
//
// Two clocks run side by side. The running time is game time: it grows by each
// frame's scaled duration, so it stands still at a time scale of 0; the log
// and the timers go by it. The music goes by the unscaled frame length (a
// song keeps its pace under a slowed game; the pause menu pauses it itself). The played time grows by the unscaled
// frame length at every frame, whatever the time scale: it is the player's
// clock, by which queued input (and so input scripts) falls due, so a paused
// or slowed game still gets its touches and keys.
#pragma once

#include <cstdint>

namespace zorv {

// The one tolerance of every timed change: a timer, a thread's action, a fade,
// a zoom, a walker's leg, a particle's life or a queued event whose elapsed
// time comes within this of its duration has ended, on that frame. Frame
// lengths such as 1/30 s do not add up exactly (thirty of them fall short of
// 1 s by a rounding error), so a plain comparison would end it a frame late.
inline constexpr double kTimeTolerance = 1e-9;

class TimeManager {
public:
    // fps must be positive (GameError otherwise).
    explicit TimeManager(double fps);

    // Runs one frame: its duration is the frame length times the time scale,
    // and the running time grows by it.
    void advance();

    // The duration of the frame being run (0 before the first frame and after reset()).
    double getFrameTimeInSeconds() const { return frameTime_; }
    // The same frame at its unscaled length (0 before the first frame and after reset()).
    double getUnscaledFrameTimeInSeconds() const { return unscaledFrameTime_; }
    double getRunningTimeInSeconds() const { return running_; }
    // The frames played so far, each counted at its unscaled length.
    double getPlayedTimeInSeconds() const { return played_; }
    double getTimeScale() const { return scale_; }
    // A negative scale is refused (AssertionFailure); 0 freezes game time.
    void setTimeScale(double scale);

    // Resets the frame timing: the current frame's duration reads 0 until the
    // next advance(). The running time is kept.
    void reset();

    // The unscaled length of each following frame (1/fps at first).
    double frameLength() const { return frameLength_; }
    void setFrameTime(double seconds);  // for tests; must be >= 0
    double fps() const { return fps_; }
    std::uint64_t frames() const { return frames_; }
    int resets() const { return resets_; }

private:
    double fps_;
    double frameLength_;
    double scale_ = 1;
    double frameTime_ = 0;
    double unscaledFrameTime_ = 0;
    double running_ = 0;
    double played_ = 0;
    std::uint64_t frames_ = 0;
    int resets_ = 0;
};

}  // namespace zorv
