// The camera entity: where the view is, what it follows and how close it shows
// the world, plus the player's drag and pinch gestures on it.
//
// Following: with a follow target (an entity name) and the rubber band on, the
// camera's position is pulled toward the target's world position every frame.
// Within the band's taut length nothing pulls; beyond it, a band speed s > 0
// closes the part of the distance beyond the taut length at the rate s per
// second (the fraction min(1, s * dt) per frame); a band speed of 0 or less
// holds the camera on the taut length's edge at once. With the rubber band off
// the camera stays where it is. A stopped camera follows nothing.
//
// Gestures: a drag moves the view by the finger's movement reversed and raises
// onStartUserCamera, onUserMovedCamera (while notify-user-moved is on) and
// onStopUserCamera; a pinch raises onUserZoom with the gesture's amount so far
// (positive zooms in) and onStopUserCamera when it ends. Gestures do nothing
// and raise nothing unless the camera is started and user control is on. The
// player's touches make them through the input driver (Input.h: one finger
// drags, two pinch); tests may inject them directly. The end of each gesture
// is logged on "camera" before onStopUserCamera: "drag to <x> <y>" (where the
// view stands) or "pinch <amount> zoom <zoom>" (the last amount and the zoom
// as the fingers lift).
//
// The scene data's `data` table may give "zoom" (a number v for (v, v, 1) or a
// vector), "bandTautLength", "bandSpeed" and "rubberband" (flag).
#pragma once

#include <optional>
#include <string>

#include "Callback.h"
#include "Entity.h"
#include "Math.h"

namespace zorv {

class Camera : public Entity {
public:
    Camera(Scene& scene, const EntityData& data);

    // The view this camera shows; only recorded (the scene's camera() is the
    // one the scene data gave).
    void setCurrentCamera() { current_ = true; }
    bool isCurrentCamera() const { return current_; }
    // Started: follows and takes gestures. A new camera is started.
    void start() { started_ = true; }
    void stop();
    bool isStarted() const { return started_; }

    // Zoom as a vector; higher shows the world closer.
    Vector3 getZoom() const { return zoom_; }
    double getZoomX() const { return zoom_.x; }
    // Sets the zoom at once (a number v gives (v, v, 1)); cancels doZoom.
    void setZoom(const Vector3& zoom);
    void setZoom(double value) { setZoom(Vector3{value, value, 1}); }
    // Moves the zoom to the target over the time, linearly; lands exactly on it.
    void doZoom(const Vector3& target, double seconds);
    void doZoom(double value, double seconds) { doZoom(Vector3{value, value, 1}, seconds); }
    bool isZooming() const { return zoomAnim_.has_value(); }

    // Following (the entity's follow target, moved by the band rule above).
    // The empty name follows nothing.
    void setFollow(const std::string& entityName, const Vector3& offset = {});
    void setFollowForward(bool lead) { followForward_ = lead; }
    bool getFollowForward() const { return followForward_; }
    void setBandTautLength(double units) { bandTautLength_ = units; }
    double getBandTautLength() const { return bandTautLength_; }
    void setBandSpeed(double speed) { bandSpeed_ = speed; }
    double getBandSpeed() const { return bandSpeed_; }
    void startRubberband() { rubberband_ = true; }
    void stopRubberband() { rubberband_ = false; }
    bool isRubberbandOn() const { return rubberband_; }

    // The player's control of the view.
    void startUserControl() { setUserControl(true); }
    void stopUserControl() { setUserControl(false); }
    // Turning control off ends a gesture in progress (raising onStopUserCamera).
    void setUserControl(bool on);
    bool hasUserControl() const { return userControl_; }
    void setNotifyUserMoved(bool on) { notifyUserMoved_ = on; }
    bool getNotifyUserMoved() const { return notifyUserMoved_; }
    // How far the current (or last) drag has moved the view.
    double distanceUserMoved() const { return distanceUserMoved_; }

    // Recorded settings: momentum, map boundaries, shake, transitions.
    void startMomentum() { momentum_ = true; }
    void stopMomentum() { momentum_ = false; }
    bool isMomentumOn() const { return momentum_; }
    void startBoundaries() { boundaries_ = true; }
    void stopBoundaries() { boundaries_ = false; }
    bool areBoundariesOn() const { return boundaries_; }
    void setShakeSpeed(double s) { shakeSpeed_ = s; }
    double getShakeSpeed() const { return shakeSpeed_; }
    void setShakeRange(double r) { shakeRange_ = r; }
    double getShakeRange() const { return shakeRange_; }
    void setTransitionDuration(double seconds) { transitionDuration_ = seconds; }
    double getTransitionDuration() const { return transitionDuration_; }
    // A stronger shake for a while; counts down with the frames.
    void doIncreasedShake(double intensity, double seconds);
    double increasedShakeIntensity() const { return shakeLeft_ > 0 ? shakeIntensity_ : 0; }
    double increasedShakeTimeLeft() const { return shakeLeft_; }

    // Gestures. Points are in world units.
    void injectDragStart(const Vector3& at);
    void injectDragMove(const Vector3& to);
    void injectDragEnd();
    // A whole drag in `steps` equal moves.
    void injectDrag(const Vector3& from, const Vector3& to, int steps = 1);
    void injectPinchStart();
    // The pinch amount of the gesture so far.
    void injectPinchMove(double amount);
    void injectPinchEnd() { injectDragEnd(); }
    // A whole pinch growing to `amount` in `steps` equal parts.
    void injectPinch(double amount, int steps = 1);
    bool isGestureActive() const { return gesture_ != Gesture::None; }

    Slot<void()> onStartUserCamera;
    Slot<void()> onUserMovedCamera;
    Slot<void(double)> onUserZoom;
    Slot<void()> onStopUserCamera;

    void update(double dt) override;

private:
    enum class Gesture { None, Drag, Pinch };
    struct ZoomAnim {
        Vector3 from, to;
        double duration, elapsed;
    };
    bool acceptsGestures() const { return started_ && userControl_; }

    Vector3 zoom_{1, 1, 1};
    std::optional<ZoomAnim> zoomAnim_;
    Vector3 targetOffset_;
    bool current_ = false, started_ = true;
    bool followForward_ = false;
    double bandTautLength_ = 0, bandSpeed_ = -1;
    bool rubberband_ = true;
    bool userControl_ = false, notifyUserMoved_ = true;
    double distanceUserMoved_ = 0;
    bool momentum_ = false, boundaries_ = false;
    double shakeSpeed_ = 0.3, shakeRange_ = 6.0, transitionDuration_ = 0;
    double shakeIntensity_ = 0, shakeLeft_ = 0;
    Gesture gesture_ = Gesture::None;
    Vector3 dragAt_;
    double pinchAmount_ = 0;
};

}  // namespace zorv
