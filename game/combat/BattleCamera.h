// The melee battle camera: the scene's camera entity "MainCamera" follows the
// focus entity "CameraFocus" that the scene places between the fighters. The
// bear and the bone soldier share one version; the wolf's starts the camera
// itself, takes the player's control away, makes it the current camera and
// adds the maul close-up.
//
//   start()   active; follow "CameraFocus" without a forward lead, band speed
//             4, taut length 0, rubber band on (the wolf: the camera started
//             first, user control stopped before the band starts, current
//             camera last).
//   stop()    not active.
//   setMauling(m) (wolf; only on a change of the flag, false at first):
//             true: shake speed 8 and range 2, zoom to 8 over 0.2 s, focus to
//             "MaulPosition" over 0.2 s; false: shake speed 0.3 (the range
//             stays), zoom to 4 over 0.4 s, focus to "NeutralCamera" over 0.2 s.
// A zoom rewrites the action "CameraZoom" (element "z": zoom, duration) and
// plays it on the thread "CameraZoom"; a focus move rewrites "CameraFocusMove"
// (element "m": destination, duration) on the thread "CameraMove". A new one
// replaces the one in progress.
#pragma once

#include <string>

namespace zorv {
class Camera;
}

namespace lyrecast {

class Runtime;

namespace battlecamera {

struct Options {
    bool maul = false;  // the wolf's version
};

class BattleCamera {
public:
    BattleCamera(Runtime& runtime, std::string entity, Options options);
    void start();
    void stop() { active = false; }
    void setMauling(bool mauling);

    bool active = false;
    bool isMauling = false;

private:
    zorv::Camera& camera() const;
    void zoomTo(double zoom, double seconds);
    void focusTo(const std::string& position, double seconds);

    Runtime& runtime_;
    std::string entity_;
    Options options_;
};

}  // namespace battlecamera

namespace bear {
struct BattleCamera : battlecamera::BattleCamera {
    explicit BattleCamera(Runtime& rt, std::string entity = "MainCamera")
        : battlecamera::BattleCamera(rt, std::move(entity), {}) {}
};
}  // namespace bear

namespace bone {
using BattleCamera = bear::BattleCamera;
}

namespace wolf {
struct BattleCamera : battlecamera::BattleCamera {
    explicit BattleCamera(Runtime& rt, std::string entity = "MainCamera")
        : battlecamera::BattleCamera(rt, std::move(entity), {.maul = true}) {}
};
}  // namespace wolf

}  // namespace lyrecast
