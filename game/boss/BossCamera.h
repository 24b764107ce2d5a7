// The boss fight's camera work and flashes: the boss BattleCamera on
// "MainCamera", the ScreenFlicker on "FlickerOverlay" and the StrikeImage.
//
// BattleCamera. The camera follows "CameraFocus"; a move rewrites the action
// "CameraFocusMove" (element "m": destination, duration) and plays it on the
// thread "CameraMove"; a zoom rewrites "CameraZoom" (element "z") on
// "CameraZoom". A new move replaces a running one, a new zoom a running zoom.
//   setZoomLevel(level), only when it differs from the recorded level:
//     1: 3 in 2 s, then 2 s later 4 in 4 s;  2: 3.2 in 1 s;  3: 2.6 in 1 s;
//     4: 1.4 in 0.9 s;  5: 3 in 3 s;  6: 2.8 in 9 s;  7: 3.5 in 3 s;
//     another level zooms nothing but is recorded. Any later setZoomLevel
//     cancels level 1's pending second step (it would undo that level).
//   setRezuzeDodge(dodging, direction), only on a change of the dodging flag:
//     dodging: the focus 15 units left ("L") or right of `position` in 0.5 s;
//     not: back to the position before the side-step in 0.5 s. Any other
//     focus move clears the flag.
//   zoomInHit(): focus to "cameraZoomHit" and zoom 8, both in 0.25 s; 0.5 s
//     later back to what was asked meanwhile (0.25 s) or to what it was (0.5 s).
//
// ScreenFlicker. flicker(d): "screenFlickerIn" on the thread "screenflicker",
// d seconds later "screenFlickerOut" (a new flash replaces a pending out).
// flickerAmbient(d, alpha=1): "screenFlickerLight" (element "a") to alpha on
// "ambientFlicker"; with d, d seconds later flickerOutAmbient(). flickerOut-
// Ambient(alpha = baseAmbientAlpha then): "screenFlickerOutLight" to alpha.
//
// StrikeImage. flash(): "strikeImageFlash" on its thread "StrikeImage".
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"

#include "engine/Math.h"
#include "game/runtime/Timer.h"

namespace zorv {
class Camera;
}

namespace lyrecast {

class Runtime;

namespace goldmaster {

class BattleCamera {
public:
    BattleCamera(Runtime& runtime, std::string entity = "MainCamera");
    ~BattleCamera();
    BattleCamera(const BattleCamera&) = delete;
    BattleCamera& operator=(const BattleCamera&) = delete;

    void start();
    void setZoomLevel(int level);
    void setPosition(const zorv::Vector3& position, double duration, bool dodgeMove = false);
    // A named position of the scene.
    void setPosition(const std::string& position, double duration, bool dodgeMove = false);
    void setShake(double intensity = 0.3, double range = 6);
    void setRezuzeDodge(bool dodging, const std::string& direction);
    void zoomInHit();

    zorv::Camera& camera() const;

    std::optional<int> zoom;
    double zoomValue = 0;
    zorv::Vector3 position;
    std::optional<zorv::Vector3> preDodgePosition;
    bool dodging() const { return dodging_; }

private:
    void zoomTo(double value, double seconds);
    void moveTo(const zorv::Vector3& destination, double seconds);

    Runtime& runtime_;
    std::string entity_;
    bool dodging_ = false;
    TimerRoutine zoomSecondStep_, hitReturn_;
    zorv::Vector3 hitPosition_;
    double hitZoom_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class ScreenFlicker {
public:
    ScreenFlicker(Runtime& runtime, std::string entity = "FlickerOverlay");
    ~ScreenFlicker();
    ScreenFlicker(const ScreenFlicker&) = delete;
    ScreenFlicker& operator=(const ScreenFlicker&) = delete;

    void flicker(double duration);
    void flickerAmbient(std::optional<double> duration = std::nullopt, double alpha = 1);
    void flickerOutAmbient(std::optional<double> alpha = std::nullopt);

    double baseAmbientAlpha = 0;

private:
    void play(const char* thread, const char* action);
    void setTargetAlpha(const char* action, double alpha);

    Runtime& runtime_;
    std::string entity_;
    TimerRoutine flashOut_, ambientOut_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class StrikeImage {
public:
    StrikeImage(Runtime& runtime, std::string entity);
    void start() {}
    void stop() {}
    void flash();

private:
    Runtime& runtime_;
    std::string entity_;
};

}  // namespace goldmaster
}  // namespace lyrecast
