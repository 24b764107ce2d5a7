// Commands that cutscene actions call by name on their thread ("command"
// elements with an argument record), for the game's own objects: the follow
// camera and the letterbox bars.
//
// allowCameraControl(thread, camera) registers on the thread:
//   "shortShakeCamera"   intensity, duration (required)  doIncreasedShake
//   "setCameraSettings"  shakeSpeed, shakeRange (each optional)
//   "startCinemaCamera"  focus (entity name, required), interactive (false),
//                        leading (false), trailing (true), initFocus (true):
//                        with initFocus the focus entity is first moved to the
//                        camera's position; then startCinemaMode
//   "restoreUserCamera"  startUserMode, then reinitZoom
//   "enableCameraZoom"   startUserZoom
//   "disableCameraZoom"  stopUserZoom
//   "setCameraZoom"      level (required)                 setZoom
//   "restoreCameraShake" restoreShakeSettings
// allowCropBars(thread, initial mode = -1) makes a CropBars object with that
// initial mode and registers "setCropLevel" (level, required) on the thread.
//
// A required argument that is missing, or an argument of the wrong kind, is a
// zorv::AssertionFailure naming the command and the argument. The commands
// hold the camera weakly: a command run after the camera object is gone is a
// zorv::GameError.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "game/runtime/CropBars.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

// What the camera commands need of a camera object (the follow camera
// implements it).
class CameraControl {
public:
    virtual ~CameraControl() = default;
    virtual zorv::Vector3 getPosition() const = 0;
    virtual void doIncreasedShake(double intensity, double seconds) = 0;
    virtual void setShakeSpeed(double speed) = 0;
    virtual void setShakeRange(double range) = 0;
    virtual void startCinemaMode(zorv::Entity* focus, bool interactive, bool leading, bool trailing) = 0;
    virtual void startUserMode() = 0;
    virtual void reinitZoom() = 0;
    virtual void startUserZoom() = 0;
    virtual void stopUserZoom() = 0;
    virtual void setZoom(int level) = 0;
    virtual void restoreShakeSettings() = 0;
};

void allowCameraControl(Runtime& rt, zorv::CutsceneThread& thread, const std::shared_ptr<CameraControl>& camera);

// Returns the crop-bar object the command drives (the runtime keeps it for the scene).
std::shared_ptr<CropBars> allowCropBars(Runtime& rt, zorv::CutsceneThread& thread, CropMode initialMode = -1.0);

// A new thread of the scene for a cinema: the camera commands on the camera,
// and the crop bars.
zorv::CutsceneThread& cinemaThread(Runtime& rt, const std::shared_ptr<CameraControl>& camera, const char* name);

}  // namespace lyrecast
