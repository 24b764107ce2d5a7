// The marker under the player's finger.
//
// A shadow that grows on a press ("TouchShadow_TouchGrow1", which goes on
// with "TouchShadow_TouchGrow2"), pulses while held ("TouchShadow_TouchPulseDown"
// and "TouchShadow_TouchPulseUp" in turn) and shrinks on release
// ("TouchShadow_TouchShrink"); a ring that shows what a hold is doing
// (setControlMode "Travel" or "Camera"); a bluish look and sparkle trails
// while song mode is on; splashes for quick single taps in underwater scenes.
// Everything plays on the thread "TouchShadow_main".
//
// Package "TouchShadow" (data/packages/TouchShadow.json): the finger followers
// "TouchShadow_Touch" (which sees every touch of the screen) and
// "TouchShadow_Ring", and the actions above plus "TouchShadow_RingIn" (going
// on with "TouchShadow_RingRotate") and "TouchShadow_RingOut".
//
// The adventure set-up publishes its shadow as the scene's fingerShadow
// (game/runtime/FingerShadow.h); a shadow that is destroyed while published
// unpublishes itself.
//
// The camera-mode loop sound ("QOV/other/input/inputAnywhereTouching") is
// started at most once per press: showing the "Camera" ring again over the
// held pulse keeps the loop that plays, so the release always stops it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/runtime/FingerShadow.h"

namespace zorv {
class CutsceneThread;
class Entity;
class FingerFollower;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class GameRegistry;
class LyrecastMode;
class Emitter;

inline constexpr const char* kTouchShadowPackage = "TouchShadow";

class TouchShadow : public FingerShadow {
public:
    static constexpr const char* kThread = "TouchShadow_main";
    static constexpr const char* kTouch = "TouchShadow_Touch";
    static constexpr const char* kRing = "TouchShadow_Ring";
    static constexpr const char* kCameraLoopSound = "QOV/other/input/inputAnywhereTouching";
    static constexpr const char* kLetGoSound = "QOV/other/input/inputAnywhereLetGo";
    static constexpr const char* kSoundBank = "QOV/other/input";
    static constexpr double kQuickTap = 0.25;

    // Without a thread it makes the thread "TouchShadow_main".
    explicit TouchShadow(Runtime& rt, zorv::CutsceneThread* thread = nullptr);
    ~TouchShadow() override;
    TouchShadow(const TouchShadow&) = delete;
    TouchShadow& operator=(const TouchShadow&) = delete;

    void start() override;
    void stop() override;
    bool started() const { return started_; }

    // Rewrites the scales of the touch actions for the scale s.
    void setScales(double s);
    // "Travel" or "Camera"; acts only while a press shows no ring yet.
    void setControlMode(const std::string& mode) override;
    void setUnderwaterInfo(std::vector<std::string> sounds);
    void stopUnderwater();
    void doUnderwaterTouch();

    zorv::CutsceneThread& thread() const { return *thread_; }
    // The song-mode emitters (made on the first held press in song mode).
    const std::shared_ptr<Emitter>& trails() const { return trails_; }
    const std::shared_ptr<Emitter>& sprinkles() const { return sprinkles_; }
    // The camera-mode loop sound playing (0 when none).
    int cameraLoopSound() const { return loopSound_; }

    bool hasRings = false;
    std::optional<std::string> mode;
    bool touching = false;
    bool isUnderwater = false;
    std::vector<std::string> underwaterSounds;

private:
    void press();
    void release();
    void grown();
    void startRing();
    void modeStarted();
    void modeStopped();

    Runtime& rt_;
    zorv::CutsceneThread* thread_;
    zorv::FingerFollower* touch_;
    zorv::FingerFollower* ring_;
    std::shared_ptr<LyrecastMode> lyrecast_;
    int loopSound_ = 0;
    std::shared_ptr<Emitter> trails_, sprinkles_;
    double lastPress_ = 0;
    bool started_ = false;
    zorv::Fn<void()> press_, release_, grown_, modeStart_, modeStop_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The sound of a held touch, wired to the hum source "TouchHum_Hum" (a
// "touchhum" gadget that sees every touch): a press plays
// "QOV/other/input/inputAnywhereTouch" and, 0.3 s later if still held, the
// hum starts ("QOV/Lyrecast/LyrecastTouch" in song mode, else
// "QOV/other/input/inputAnywhereTouching"); the release stops the hum and
// plays "QOV/other/input/inputAnywhereLetGo".
class TouchHum {
public:
    static constexpr double kHumDelay = 0.3;

    explicit TouchHum(Runtime& rt);
    ~TouchHum();
    TouchHum(const TouchHum&) = delete;
    TouchHum& operator=(const TouchHum&) = delete;
    void start() {}
    void stop() {}

private:
    Runtime& rt_;
    std::shared_ptr<LyrecastMode> lyrecast_;
    zorv::Entity* hum_;
    zorv::Fn<void()> humTimer_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers the packages "TouchShadow" (constructor with no arguments) and
// "TouchHum".
void registerTouchFeedback(GameRegistry& registry);

}  // namespace lyrecast
