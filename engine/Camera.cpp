/*
 * Moves the view from two sources, user gestures and a followed entity, and runs the timed zoom
 * and shake. Gestures change the position or raise the slots as they arrive, while update()
 * advances the timers and then lets the rubberband pull the view toward its target. One gesture
 * runs at a time, so starting another ends the first. A running drag suspends the band, but a
 * pinch does not.
 */
#include "Camera.h"

#include <algorithm>

#include "Cutscene.h"
#include "Engine.h"
#include "Log.h"
#include "Errors.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

Camera::Camera(Scene& scene, const EntityData& d) : Entity(scene, d) {
    const Value z = data.get("zoom");
    // A plain number scales x and y alike and leaves z at 1, so 2 gives (2, 2, 1); a value of
    // another type keeps the default.
    if (z.isNumber())
        zoom_ = {z.asNumber(), z.asNumber(), 1};
    else if (z.isTable())
        zoom_ = vectorFromValue(z, "camera '" + d.name + "' zoom");
    bandTautLength_ = data.get("bandTautLength").numberOr(bandTautLength_);
    bandSpeed_ = data.get("bandSpeed").numberOr(bandSpeed_);
    rubberband_ = data.get("rubberband").boolOr(rubberband_);
}

void Camera::stop() {
    if (gesture_ != Gesture::None) injectDragEnd();
    started_ = false;
}

void Camera::setZoom(const Vector3& zoom) {
    // Without this a running animation would overwrite the new zoom at the next update.
    zoomAnim_.reset();
    zoom_ = zoom;
}

void Camera::doZoom(const Vector3& target, double seconds) {
    if (seconds <= 0) {
        setZoom(target);
        return;
    }
    // Starts from the zoom shown now, so replacing an animation halfway causes no jump.
    zoomAnim_ = ZoomAnim{zoom_, target, seconds, 0};
}

void Camera::setFollow(const std::string& entityName, const Vector3& offset) {
    Entity::setFollow(entityName, offset);
    targetOffset_ = offset;
}

void Camera::setUserControl(bool on) {
    if (!on && gesture_ != Gesture::None) injectDragEnd();
    userControl_ = on;
}

void Camera::doIncreasedShake(double intensity, double seconds) {
    shakeIntensity_ = intensity;
    // A new shake replaces the time left instead of adding to it.
    shakeLeft_ = std::max(0.0, seconds);
}

void Camera::injectDragStart(const Vector3& at) {
    if (!acceptsGestures()) return;
    if (gesture_ != Gesture::None) injectDragEnd();
    gesture_ = Gesture::Drag;
    dragAt_ = at;
    distanceUserMoved_ = 0;
    onStartUserCamera();
}

void Camera::injectDragMove(const Vector3& to) {
    if (!acceptsGestures() || gesture_ != Gesture::Drag) return;
    // Dragging the world one way moves the view the other way.
    const Vector3 delta = dragAt_ - to;
    // Each move is measured from the previous one, so going from x 5 to x 3 shifts the view by +2
    // once.
    dragAt_ = to;
    setPosition(getPosition() + Vector3{delta.x, delta.y, 0});
    // Sums the path travelled: 3 right and 3 back counts as 6.
    distanceUserMoved_ += delta.magnitude2d();
    if (notifyUserMoved_) onUserMovedCamera();
}

void Camera::injectDragEnd() {
    if (gesture_ == Gesture::None) return;
    EventLog& log = scene().engine().log();
    if (gesture_ == Gesture::Drag)
        log.write("camera", "drag to " + logNumber(getPosition().x) + " " + logNumber(getPosition().y));
    else
        log.write("camera", "pinch " + logNumber(pinchAmount_) + " zoom " + logNumber(getZoomX()));
    // Cleared before the slot is raised, so a routine that starts a new gesture there does not end
    // this one twice.
    gesture_ = Gesture::None;
    onStopUserCamera();
}

void Camera::injectDrag(const Vector3& from, const Vector3& to, int steps) {
    check(steps >= 1, "injectDrag needs at least one step");
    injectDragStart(from);
    for (int i = 1; i <= steps; ++i) injectDragMove(i == steps ? to : from + (to - from) * (double(i) / steps));
    injectDragEnd();
}

void Camera::injectPinchStart() {
    if (!acceptsGestures()) return;
    if (gesture_ != Gesture::None) injectDragEnd();
    gesture_ = Gesture::Pinch;
    pinchAmount_ = 0;
}

void Camera::injectPinchMove(double amount) {
    if (!acceptsGestures() || gesture_ != Gesture::Pinch) return;
    // The amount is the total since the pinch began, not an increment.
    pinchAmount_ = amount;
    onUserZoom(amount);
}

void Camera::injectPinch(double amount, int steps) {
    check(steps >= 1, "injectPinch needs at least one step");
    injectPinchStart();
    for (int i = 1; i <= steps; ++i) injectPinchMove(i == steps ? amount : amount * (double(i) / steps));
    injectPinchEnd();
}

void Camera::update(double dt) {
    // The base may move a following entity itself; the camera's own band rule
    // decides where the view goes, from where it stood before this frame.
    const Vector3 before = getPosition();
    Entity::update(dt);
    setPosition(before);

    if (zoomAnim_) {
        zoomAnim_->elapsed += dt;
        // The tolerance absorbs rounding in the summed dt, and the zoom lands exactly on its
        // target.
        if (zoomAnim_->elapsed + kTimeTolerance >= zoomAnim_->duration) {
            zoom_ = zoomAnim_->to;
            zoomAnim_.reset();
        } else {
            const double p = zoomAnim_->elapsed / zoomAnim_->duration;
            zoom_ = zoomAnim_->from + (zoomAnim_->to - zoomAnim_->from) * p;
        }
    }
    if (shakeLeft_ > 0) {
        shakeLeft_ -= dt;
        if (shakeLeft_ <= kTimeTolerance) shakeLeft_ = 0;
    }

    const std::string& target = getFollow();
    if (!started_ || !rubberband_ || target.empty()) return;
    // A drag in progress holds the view under the finger.
    if (gesture_ == Gesture::Drag) return;
    Entity* t = scene().find(target);
    if (!t || t == this) return;
    const Vector3 goal = t->worldPosition() + targetOffset_;
    const Vector3 gap = goal - before;
    const double dist = gap.magnitude();
    // Inside the taut length the view rests; with a length of 0 or more this also keeps a zero
    // distance out of the division.
    if (dist <= bandTautLength_) return;
    const Vector3 dir = gap / dist;
    const double excess = dist - bandTautLength_;
    // With distance 10, taut length 4, speed 2 and dt 0.1 the excess is 6 and the pull 1.2. The
    // cap at 1 stops a long frame from overshooting; a speed of 0 or less closes the excess at
    // once.
    const double pull = bandSpeed_ > 0 ? excess * std::min(1.0, bandSpeed_ * dt) : excess;
    if (pull >= excess)
        setPosition(goal - dir * bandTautLength_);
    else
        setPosition(before + dir * pull);
}

}  // namespace zorv
