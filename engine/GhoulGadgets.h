// The two gadgets of a pursuer that hunts a named entity (the hero): the
// pursuing walker and the camera point that frames the two together. A small
// deterministic model: everything follows the distance in the x-y plane
// between the gadget and the entity it is told to watch, measured at every
// update (before the walker moves).
//
// "ghoulwalker"  GhoulWalker: a Walker with distance-driven speed, opacity
//                and camera shake, and ranges that watch the named entity.
//   Entity data: "Offscene": a list of rows {"Distance": d, "Duration": s}
//   (read in file order; a row or field of another kind is a DataError naming
//   the entity).
//   Tuning (kept until changed): setRezuzeName, setTransparentDistance,
//   setOpaqueDistance, setCloseTransparentDistance, setCloseOpaqueDistance,
//   setFullSpeedDistance, setMinSpeedDistance, setMinSpeed,
//   setFullCameraShakeDistance, setNoCameraShakeDistance, setMaxCameraShake.
//   ghoulEnable(): from now on every update sets the travel speed from the
//     distance d: minSpeed at d <= minSpeedDistance, the travel speed the
//     walker had when enabled at d >= fullSpeedDistance, linear between
//     (halved while slowDown holds); and the alpha: 0 at d >= transparent
//     distance, 1 at d <= opaque distance, linear between, and likewise 0 at
//     d <= close transparent distance rising to 1 at the close opaque
//     distance (the lower of the two wins); and cameraShake(): maxCameraShake
//     at d <= fullCameraShakeDistance, 0 at d >= noCameraShakeDistance.
//   ghoulAlphaDisable(): the alpha is no longer driven (left where it is).
//   ghoulDisable(): nothing is driven; the travel speed goes back to the one
//     it had when enabled.
//   interestStart(): all of its ranges watch the named entity;
//   interestStop(): they watch nothing (a range it was in reports leaving).
//   renotify(): ranges the entity is within are reported again.
//   Without a named entity in the scene nothing is driven.
//
// "ghoulcamera"  GhoulCamera: a point framing the named entity (setRezuze)
//   and the pursuer (setGhoul; the distance is measured to setGhoulBase when
//   given, else to the ghoul). While started (startGhoulCamera), at every
//   update: within the far range it stands between the two, at their middle
//   within the near range and sliding back to the entity towards the far
//   range; outside it, on the entity. Coming within the far range raises
//   onStartGhoulCamera; leaving it, or stopGhoulCamera while within it,
//   onStopGhoulCamera. setCamera names the camera it works for (recorded).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Callback.h"
#include "Entity.h"
#include "Walker.h"

namespace zorv {

class Scene;
struct EntityData;

class GhoulWalker : public Walker {
public:
    struct OffsceneRow {
        double distance = 0;
        double duration = 0;
    };
    struct Tuning {
        std::string rezuzeName;
        double transparentDistance = 110, opaqueDistance = 50;
        double closeTransparentDistance = 0, closeOpaqueDistance = 10;
        double fullSpeedDistance = 110, minSpeedDistance = 59, minSpeed = 13;
        double fullCameraShakeDistance = 0, noCameraShakeDistance = 200, maxCameraShake = 0;
    };

    GhoulWalker(Scene& scene, const EntityData& data);

    const std::vector<OffsceneRow>& offscene() const { return offscene_; }
    // Rewrites the table (a scene may give its own rows).
    void setOffscene(std::vector<OffsceneRow> rows) { offscene_ = std::move(rows); }

    void setRezuzeName(const std::string& name) { tuning_.rezuzeName = name; }
    void setTransparentDistance(double d) { tuning_.transparentDistance = d; }
    void setOpaqueDistance(double d) { tuning_.opaqueDistance = d; }
    void setCloseTransparentDistance(double d) { tuning_.closeTransparentDistance = d; }
    void setCloseOpaqueDistance(double d) { tuning_.closeOpaqueDistance = d; }
    void setFullSpeedDistance(double d) { tuning_.fullSpeedDistance = d; }
    void setMinSpeedDistance(double d) { tuning_.minSpeedDistance = d; }
    void setMinSpeed(double s) { tuning_.minSpeed = s; }
    void setFullCameraShakeDistance(double d) { tuning_.fullCameraShakeDistance = d; }
    void setNoCameraShakeDistance(double d) { tuning_.noCameraShakeDistance = d; }
    void setMaxCameraShake(double s) { tuning_.maxCameraShake = s; }
    const Tuning& tuning() const { return tuning_; }

    void ghoulEnable();
    void ghoulDisable();
    void ghoulAlphaDisable() { alphaDriven_ = false; }
    bool ghoulEnabled() const { return enabled_; }
    bool alphaDriven() const { return enabled_ && alphaDriven_; }

    void interestStart();
    void interestStop();
    bool interested() const { return interested_; }
    void renotify();

    void slowDown() { slowed_ = true; }
    void stopSlowDown() { slowed_ = false; }
    bool slowedDown() const { return slowed_; }

    double cameraShake() const { return shake_; }
    // The distance to the named entity; -1 when there is none in the scene.
    double distanceToRezuze() const;

    void update(double dt) override;

private:
    Tuning tuning_;
    std::vector<OffsceneRow> offscene_;
    bool enabled_ = false, alphaDriven_ = false, interested_ = false, slowed_ = false;
    double baseSpeed_ = 0, shake_ = 0;
};

class GhoulCamera : public Entity {
public:
    GhoulCamera(Scene& scene, const EntityData& data);

    void setRezuze(const std::string& name) { rezuze_ = name; }
    void setGhoul(const std::string& name) { ghoul_ = name; }
    void setGhoulBase(const std::string& name) { ghoulBase_ = name; }
    void setCamera(const std::string& name) { camera_ = name; }
    void setRanges(double nearRange, double farRange);
    void startGhoulCamera() { running_ = true; }
    void stopGhoulCamera();

    bool running() const { return running_; }
    bool framing() const { return framing_; }
    double nearRange() const { return near_; }
    double farRange() const { return far_; }
    const std::string& cameraName() const { return camera_; }

    Slot<void()> onStartGhoulCamera, onStopGhoulCamera;

    void update(double dt) override;

private:
    std::string rezuze_, ghoul_, ghoulBase_, camera_;
    double near_ = 0, far_ = 0;
    bool running_ = false, framing_ = false;
};

}  // namespace zorv
