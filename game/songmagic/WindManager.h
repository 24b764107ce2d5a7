// The looping wind of the upslope woods and the wind chimes that answer it.
//
// WindManager plays the wind sound "QOV/envWind/envWind" and ramps its
// parameter "intensity" (-1 to 1; the sign is the wind's side) through a
// fixed pattern of keyframes, looping:
//
//   keyframe  time (s)  pattern 1  pattern 2  ramp (s)
//   1          0         0.1       -0.1       19
//   2         20         0.4       -0.4        2
//   3         23         1.0       -1.0        1      the gust: full wind for ten seconds
//   4         34         0.4       -0.4        1
//   5         36         0.0        0.0        1      the loop restarts at once: keyframe 1
//                                                    replaces this ramp, so the loop lasts 36 s
//
// Each keyframe plays the shared action "WindManager_param" (element "s")
// on the wind's thread, with the overlay "WindManager_overlay" (element "a",
// opacity |target| x 0.15) beside it when the overlay is on; while paused
// the keyframes are not applied, yet the loop's clock goes on.
//
// Listeners: routines with a threshold, called with true when the wind falls
// through the threshold and false when it rises through it. At every
// keyframe (paused or not) the wind reads the intensity and works out the
// first threshold the ramp toward the keyframe's target meets (both ends
// included) and when; one call timer waits for it. At the call every listener
// of that threshold is called, and the search goes on from the intensity of
// that moment toward the same target over the time left, now past the
// threshold just called (it is not met again). A listener hears a crossing
// only when it goes the other way from the last one that listener heard, so
// each listener hears each crossing once, also while a paused wind's
// intensity stands still and keyframe after keyframe ramps from the same
// frozen value. That memory is the listener's own: a listener added (again,
// or at a new threshold) has heard nothing, a removed one takes its memory
// with it, and a start begins every listener afresh (a stopped wind calls
// nobody, so what it crossed before does not count). With the chimes at
// 0.85 and pattern 1 every loop rings them 0.75 s into keyframe 3 and reports
// the fall 0.25 s into keyframe 4. A listener added during a ramp is first
// considered at the next keyframe (or at the next call of the ramp).
//
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Value.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;

class WindManager {
public:
    static constexpr const char* kPackage = "WindManager";
    static constexpr const char* kBank = "QOV/envWind";
    static constexpr const char* kSound = "QOV/envWind/envWind";
    static constexpr const char* kIntensity = "intensity";
    static constexpr const char* kParamAction = "WindManager_param";
    static constexpr const char* kOverlayAction = "WindManager_overlay";

    struct Keyframe {
        double time;
        double target;  // pattern 1; pattern 2 is its negative
        double ramp;
    };
    static constexpr Keyframe kKeyframes[] = {{0, 0.1, 19}, {20, 0.4, 2}, {23, 1.0, 1}, {34, 0.4, 1}, {36, 0.0, 1}};
    static constexpr std::size_t kKeyframeCount = sizeof(kKeyframes) / sizeof(kKeyframes[0]);

    using Listener = zorv::Fn<void(bool)>;

    // pattern: 1 or 2. thread: nullptr makes the thread "WindManager".
    WindManager(Runtime& runtime, int pattern = 1, bool useOverlay = false, zorv::CutsceneThread* thread = nullptr);
    ~WindManager();
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    void start();
    void stop();
    void pause() { paused = true; }
    void resume() { paused = false; }

    // The wind sound's intensity; nothing when the engine cannot report it.
    std::optional<double> getIntensity() const;

    // Registers the routine at the threshold (again: the new threshold).
    void addListener(const Listener& routine, double threshold);
    void removeListener(const Listener& routine);
    std::size_t listenerCount() const;

    const double weak = 0.25;
    const double strong = 0.85;
    const double overlayMaxAlpha = 0.15;
    const bool useOverlay;
    bool paused = false;

    int pattern() const { return pattern_; }
    std::optional<int> soundHandle() const { return sound_; }
    // The next keyframe to apply, counted from 0.
    std::size_t nextKeyframe() const { return index_; }
    // The pending listener call: its threshold and direction (true: falling).
    struct PendingCall {
        bool falling = false;
        double threshold = 0;
        double target = 0;
        double timeLeft = 0;
    };
    const std::optional<PendingCall>& pendingCall() const { return pending_; }

private:
    struct Entry {
        Listener routine;
        double threshold;
        std::optional<bool> heard;  // the direction of the last crossing it heard (true: falling)
    };
    void step();
    void apply(double target, double ramp);
    // Schedules the next call toward the target over the duration; with
    // `past`, thresholds at or before it on the ramp are not met again.
    void schedule(double target, double duration, std::optional<double> past = std::nullopt);
    void call();

    Runtime& runtime_;
    int pattern_;
    zorv::CutsceneThread& thread_;
    std::optional<int> sound_;
    double startTime_ = 0;
    std::size_t index_ = 0;
    std::vector<Entry> listeners_;  // in the order they were registered
    int dispatching_ = 0;
    std::optional<PendingCall> pending_;
    zorv::Fn<void()> step_, call_;
    // The overrides of the ramp ({duration, s = {soundEvent, paramValue,
    // duration}}) and of the overlay ({duration, a = {alpha, duration}}),
    // built once and rewritten in place for each ramp.
    zorv::Value rampOverrides_, rampElement_, overlayOverrides_, overlayElement_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "WindManager" (int pattern, bool useOverlay, zorv::CutsceneThread*
// thread or nullptr).
void registerWindManager(GameRegistry& registry);

}  // namespace lyrecast
