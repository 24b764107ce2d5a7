/*
 * Binds named cutscene commands to C++ calls on a camera and on crop bars. Each camera command
 * goes through one registering helper, which wraps a small body; when the thread runs the command,
 * the wrapper finds the camera again and passes it on with the argument record. The bodies read
 * their arguments through shared checking helpers, so a bad record fails with the command and
 * argument named. Nothing touches the camera at registration time, and cinemaThread puts both sets
 * of commands on a fresh thread.
 */
#include "game/runtime/CutsceneCommands.h"

#include <cmath>
#include <functional>
#include <optional>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// Gives every argument error the same prefix, for example: command 'setCameraZoom' argument
// 'level'.
std::string where(const std::string& command, const char* arg) { return "command '" + command + "' argument '" + arg + "'"; }

// Nil is tested before the kind, so a missing argument is reported as required and not as a wrong
// kind.
double requireNumber(const std::string& command, const zorv::Value& args, const char* arg) {
    const zorv::Value v = args.get(arg);
    zorv::check(!v.isNil(), where(command, arg) + " is required");
    zorv::check(v.isNumber(), where(command, arg) + " must be a number, not " + v.kindName());
    return v.asNumber();
}

// Keeps a missing argument apart from a given 0: nil becomes nullopt, while 0 comes back as a
// value the caller applies.
std::optional<double> optionalNumber(const std::string& command, const zorv::Value& args, const char* arg) {
    const zorv::Value v = args.get(arg);
    if (v.isNil()) return std::nullopt;
    zorv::check(v.isNumber(), where(command, arg) + " must be a number, not " + v.kindName());
    return v.asNumber();
}

// The fallback stands in for a missing argument only; a number or a string fails the check and is
// never read as true or false.
bool flag(const std::string& command, const zorv::Value& args, const char* arg, bool fallback) {
    const zorv::Value v = args.get(arg);
    if (v.isNil()) return fallback;
    zorv::check(v.isBool(), where(command, arg) + " must be true or false, not " + v.kindName());
    return v.asBool();
}

using CameraCommand = std::function<void(CameraControl&, const zorv::Value&)>;

// The name is captured as well as registered, because the error for a lost camera needs it when
// the command runs. The locked pointer is held until the body returns, so the camera cannot be
// destroyed halfway through a command.
void add(zorv::CutsceneThread& thread, const std::weak_ptr<CameraControl>& camera, const std::string& name,
         CameraCommand body) {
    thread.registerCommand(name, zorv::CutsceneThread::Command([camera, name, body](const zorv::Value& args) {
        const std::shared_ptr<CameraControl> cam = camera.lock();
        if (!cam) throw zorv::GameError("command '" + name + "': the camera it was given is gone");
        body(*cam, args);
    }));
}

}  // namespace

void allowCameraControl(Runtime& rt, zorv::CutsceneThread& thread, const std::shared_ptr<CameraControl>& camera) {
    zorv::check(camera != nullptr, "allowCameraControl needs a camera");
    const std::weak_ptr<CameraControl> cam = camera;
    // Kept as a pointer because startCinemaCamera looks its focus entity up each time it runs, not
    // at registration.
    zorv::Scene* scene = &rt.scene();

    add(thread, cam, "shortShakeCamera", [](CameraControl& c, const zorv::Value& a) {
        const double intensity = requireNumber("shortShakeCamera", a, "intensity");
        const double duration = requireNumber("shortShakeCamera", a, "duration");
        c.doIncreasedShake(intensity, duration);
    });
    add(thread, cam, "setCameraSettings", [](CameraControl& c, const zorv::Value& a) {
        const auto speed = optionalNumber("setCameraSettings", a, "shakeSpeed");
        const auto range = optionalNumber("setCameraSettings", a, "shakeRange");
        // Both arguments have been read by now, so a wrong kind in either one leaves both settings
        // untouched. A record with shakeSpeed alone does not change the range.
        if (speed) c.setShakeSpeed(*speed);
        if (range) c.setShakeRange(*range);
    });
    add(thread, cam, "startCinemaCamera", [scene](CameraControl& c, const zorv::Value& a) {
        const zorv::Value focus = a.get("focus");
        zorv::check(!focus.isNil(), where("startCinemaCamera", "focus") + " is required");
        zorv::check(focus.isString(), where("startCinemaCamera", "focus") + " must be an entity name");
        const bool interactive = flag("startCinemaCamera", a, "interactive", false);
        const bool leading = flag("startCinemaCamera", a, "leading", false);
        const bool trailing = flag("startCinemaCamera", a, "trailing", true);
        const bool initFocus = flag("startCinemaCamera", a, "initFocus", true);
        // The entity is looked up after all the flags have been checked, so a bad flag fails
        // before anything is moved.
        zorv::Entity& entity = scene->get(focus.asString());
        if (initFocus) entity.setPosition(c.getPosition());
        c.startCinemaMode(&entity, interactive, leading, trailing);
    });
    add(thread, cam, "restoreUserCamera", [](CameraControl& c, const zorv::Value&) {
        c.startUserMode();
        c.reinitZoom();
    });
    add(thread, cam, "enableCameraZoom", [](CameraControl& c, const zorv::Value&) { c.startUserZoom(); });
    add(thread, cam, "disableCameraZoom", [](CameraControl& c, const zorv::Value&) { c.stopUserZoom(); });
    add(thread, cam, "setCameraZoom", [](CameraControl& c, const zorv::Value& a) {
        const double level = requireNumber("setCameraZoom", a, "level");
        // Rejects a fraction that the cast below would silently cut off: 2.5 has floor 2 and
        // fails, 2.0 passes and becomes 2.
        zorv::check(level == std::floor(level), where("setCameraZoom", "level") + " must be a whole number");
        c.setZoom(static_cast<int>(level));
    });
    add(thread, cam, "restoreCameraShake", [](CameraControl& c, const zorv::Value&) { c.restoreShakeSettings(); });
}

std::shared_ptr<CropBars> allowCropBars(Runtime& rt, zorv::CutsceneThread& thread, CropMode initialMode) {
    std::shared_ptr<CropBars> bars = loadCropBars(rt, std::move(initialMode));
    CropBars* b = bars.get();  // the runtime keeps the object for the scene, as long as the thread's commands
    thread.registerCommand("setCropLevel", zorv::CutsceneThread::Command([b](const zorv::Value& a) {
        b->setLevel(requireNumber("setCropLevel", a, "level"));
    }));
    return bars;
}

// The bars start with the default initial mode, -1. The returned pointer can be dropped here
// because the runtime keeps the object.
zorv::CutsceneThread& cinemaThread(Runtime& rt, const std::shared_ptr<CameraControl>& camera, const char* name) {
    zorv::CutsceneThread& thread = rt.scene().cutscenes().createThread(name);
    allowCameraControl(rt, thread, camera);
    allowCropBars(rt, thread);
    return thread;
}

}  // namespace lyrecast
