/*
 * Moves scenery and reports gestures from each entity's own update, which first runs
 * Entity::update and gives up if that left the entity deleted. The mover measures displacement as
 * the change from last_, hands it on to its carried entities, then checks its bounds and its
 * rumbling sound, so code that moves it without a shift for the scenery must also reset last_. A
 * pinch point is either resetting, pinching or idle, and its positions come from projecting onto
 * its line. The shake listener compares a counter with the value it saw last.
 */
#include "MoverGadgets.h"

#include <algorithm>
#include <cmath>

#include "Audio.h"
#include "Engine.h"
#include "Errors.h"
#include "Input.h"
#include "Platform.h"
#include "Scene.h"

namespace zorv {

namespace {
constexpr double kAtEpsilon = 1e-6;  // a clamped x lands exactly; this only absorbs rounding
}  // namespace

// ---------------------------------------------------------------- WorldMover

WorldMover::WorldMover(Scene& scene, const EntityData& data) : Entity(scene, data), last_(getPosition()) {}

// Stops a sound still playing when the mover goes. It reaches the audio through scene_, so the
// scene and its engine must still be alive here.
WorldMover::~WorldMover() { stopRubble(); }

void WorldMover::placeAt(const std::string& entityName) {
    if (Entity* e = scene_.find(entityName)) setPosition(e->worldPosition());
    // With last_ equal to the new position, the next update sees no displacement from the jump,
    // and so no speed either.
    last_ = getPosition();
}

void WorldMover::placeAt(const Vector3& point) {
    setPosition(point);
    last_ = getPosition();
}

void WorldMover::carry(const std::string& entityName, double factor) {
    // A name already listed only gets its new factor. A second entry would move that entity twice
    // per update.
    for (Carried& c : carried_)
        if (c.name == entityName) {
            c.factor = factor;
            return;
        }
    carried_.push_back({entityName, factor});
}

void WorldMover::followEntity(const std::string& leader) { leader_ = leader; }

void WorldMover::leaderMoved() {
    takeLeader(0);
    const Vector3 moved = getPosition() - last_;
    // Advancing last_ here keeps the next update from carrying the same jump again. velocity_ is
    // left alone, so a jump does not count as speed.
    last_ = getPosition();
    moveCarried(moved);
    checkConstraint();
}

void WorldMover::setConstraints(double minX, double maxX) {
    // Sorting the bounds keeps std::clamp valid, which needs low <= high: setConstraints(10, -5)
    // stores -5 and 10.
    minX_ = std::min(minX, maxX);
    maxX_ = std::max(minX, maxX);
}

void WorldMover::setConstraints(const std::string& axis, double min, double max) {
    if (axis != "x" && axis != "y") throw GameError("the world mover '" + name() + "' slides along no axis '" + axis + "'");
    axis_ = axis == "y" ? 1 : 0;
    setConstraints(min, max);
    useConstraints(true);
}

void WorldMover::useConstraints(bool on) {
    constrained_ = on;
    // Forgets the arrival without raising a slot. If constraints come back on while the mover
    // stands at a bound, that arrival is reported anew.
    if (!on) at_ = At::None;
}

void WorldMover::setRubbleSound(const std::string& path, const std::string& keyOff, double startSpeed,
                                double stopSpeed) {
    stopRubble();
    rubblePath_ = path;
    rubbleKeyOff_ = keyOff;
    rubbleStart_ = startSpeed;
    rubbleStop_ = stopSpeed;
}

void WorldMover::setRubbleSound(const std::string& path) {
    const std::string keyOff = rubbleKeyOff_;
    setRubbleSound(path, keyOff, rubbleStart_, rubbleStop_);
}

void WorldMover::setRubbleKeyOff(const std::string& keyOff, double startSpeed, double stopSpeed) {
    // A sound already playing goes on; the new thresholds count from the next call of rubble().
    rubbleKeyOff_ = keyOff;
    rubbleStart_ = startSpeed;
    rubbleStop_ = stopSpeed;
}

void WorldMover::stopRubble() {
    // Handle 0 means no event. Unlike the slow-down in rubble(), this stops without setting the
    // key-off parameter.
    if (rubbleHandle_ != 0) scene_.engine().audio().stopEvent(rubbleHandle_);
    rubbleHandle_ = 0;
    rubblePath_.clear();
}

bool WorldMover::isRumbling() const {
    return rubbleHandle_ != 0 && scene_.engine().audio().isValidEvent(rubbleHandle_);
}

// Placing at once (leaderMoved, dt 0) always takes the leader's place.
void WorldMover::takeLeader(double dt) {
    if (leader_.empty()) return;
    const Entity* leader = scene_.find(leader_);
    if (!leader) return;
    const Vector3 target = leader->worldPosition();
    Vector3 p = getPosition();
    // The cap at 1 stops the mover overshooting its leader. At speed 4 and dt 1/16 the share is
    // 0.25, so a gap of 8 shrinks by 2; at dt 0.5 the product 2 is cut to 1 and the gap closes.
    const double share = followSpeed_ > 0 && dt > 0 ? std::min(1.0, followSpeed_ * dt) : 1.0;
    // A reference into p, so the writes below change just the sliding coordinate.
    double& at = axis_ == 1 ? p.y : p.x;
    at += ((axis_ == 1 ? target.y : target.x) - at) * share;
    if (constrained_) at = std::clamp(at, minX_, maxX_);
    setPosition(p);
}

void WorldMover::moveCarried(const Vector3& moved) {
    if (moved.x == 0 && moved.y == 0 && moved.z == 0) return;
    for (const Carried& c : carried_)
        if (Entity* e = scene_.find(c.name)) e->setPosition(e->getPosition() + moved * c.factor);
}

void WorldMover::checkConstraint() {
    if (!constrained_) return;
    const double x = axis_ == 1 ? getPosition().y : getPosition().x;
    // Min is tested first, so when both bounds are equal the mover counts as being at Min.
    const At now = x <= minX_ + kAtEpsilon ? At::Min : x >= maxX_ - kAtEpsilon ? At::Max : At::None;
    if (now == at_) return;
    const At was = at_;
    // Stored before a slot runs, so a handler that reads atConstraint() or calls leaderMoved()
    // finds the new state and the arrival is not raised twice.
    at_ = now;
    // A jump straight from one bound to the other raises only the slot of the bound reached, not
    // onNotAtConstraint.
    if (now == At::Min) {
        // Calls a local copy, so a handler may assign the member slot without replacing the
        // callable that is running.
        const auto slot = onConstraintMin;
        slot();
    } else if (now == At::Max) {
        const auto slot = onConstraintMax;
        slot();
    } else if (was != At::None) {
        const auto slot = onNotAtConstraint;
        slot();
    }
}

// Two thresholds keep the sound from flickering. With start 50 and stop 20, a speed of 30 keeps a
// playing event going but does not start a silent one.
void WorldMover::rubble(double speed) {
    if (rubblePath_.empty()) return;
    AudioDriver& audio = scene_.engine().audio();
    // An event that ended by itself has an invalid handle and counts as silent, so it can start
    // again.
    const bool playing = rubbleHandle_ != 0 && audio.isValidEvent(rubbleHandle_);
    if (!playing && speed > rubbleStart_) {
        rubbleHandle_ = audio.playEvent(rubblePath_, getPosition());
    } else if (playing && speed < rubbleStop_) {
        // Must come before stopEvent, while the handle still names the playing event.
        if (!rubbleKeyOff_.empty()) audio.setParam(rubbleHandle_, rubbleKeyOff_, 1);
        audio.stopEvent(rubbleHandle_);
        rubbleHandle_ = 0;
    }
}

bool WorldMover::reportsEveryFinger() const { return scene_.engine().platform().isTouch(); }

bool WorldMover::listensToFinger(int finger) const {
    if (Entity::listensToFinger(finger)) return true;
    // Finger 0 must be claimed here for slots that exist only on the mover.
    if (finger == 0 && onClickAt) return true;
    return finger == 0 && reportsEveryFinger() && (onMultiTouch || onMultiTouchUp);
}

void WorldMover::deliverPress(int finger) {
    // Other fingers are left wholly to Entity; the mover adds its own reports just for finger 0,
    // with onClickAt ahead of the base class's handling.
    if (finger != 0) {
        Entity::deliverPress(finger);
        return;
    }
    const auto at = onClickAt;
    at(0);
    Entity::deliverPress(0);
    if (reportsEveryFinger()) onMultiTouch(0);
}

void WorldMover::deliverRelease(int finger) {
    Entity::deliverRelease(finger);
    if (finger == 0 && reportsEveryFinger()) onMultiTouchUp(0);
}

void WorldMover::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    takeLeader(dt);
    // Measured from last_, not from the follow step alone, so a move made by Entity::update or by
    // outside code since the last update is carried too.
    const Vector3 moved = getPosition() - last_;
    last_ = getPosition();
    // A zero dt gives zero velocity instead of a division by zero. Moving 6 units in 0.05 s gives
    // 120.
    velocity_ = dt > 0 ? moved / dt : Vector3{};
    moveCarried(moved);
    // Runs after the carried entities have moved, so handlers see the scenery in its new place.
    checkConstraint();
    rubble(velocity_.magnitude2d());
}

// ---------------------------------------------------------------- PinchPoint

PinchPoint::PinchPoint(Scene& scene, const EntityData& data) : Entity(scene, data) {}

void PinchPoint::setPinchLine(const Vector3& from, const Vector3& to) {
    from_ = from;
    to_ = to;
    // A line without length in the plane has no direction to normalise, so travel() then returns 0
    // and update() leaves the point alone.
    hasLine_ = (to - from).magnitude2d() > 0;
}

Vector3 PinchPoint::along(double s) const {
    const Vector3 dir = Vector3{to_.x - from_.x, to_.y - from_.y, 0}.normalised();
    const double length = (to_ - from_).magnitude2d();
    // Capped at the centre but open below the start. On a line from (0,0) to (30,40), s = 10 gives
    // (6,8) and s = 70 gives (30,40).
    const Vector3 p = from_ + dir * std::min(s, length);
    return {p.x, p.y, getPosition().z};
}

double PinchPoint::travel() const {
    if (!hasLine_) return 0;
    const Vector3 dir = Vector3{to_.x - from_.x, to_.y - from_.y, 0}.normalised();
    const Vector3 p = getPosition() - from_;
    // The dot product with the unit direction projects a point standing off its line onto it.
    return p.x * dir.x + p.y * dir.y;
}

void PinchPoint::startPinch(std::optional<int> finger) {
    pinching_ = true;
    // A new pinch cancels a glide still under way; update() would otherwise go on resetting and
    // ignore the finger.
    resetting_ = false;
    finger_ = finger;
}

void PinchPoint::stopPinch() {
    pinching_ = false;
    finger_.reset();
}

void PinchPoint::resetPinch() {
    stopPinch();
    resetting_ = true;
}

void PinchPoint::lose() {
    // The pinch ends before the slot runs, so a handler can call startPinch() and have it last.
    stopPinch();
    const auto slot = onPinchLost;
    slot();
}

void PinchPoint::update(double dt) {
    Entity::update(dt);
    if (isDeleted() || !hasLine_) return;
    if (resetting_) {
        const double s = travel();
        const double step = resetDistance_ * dt;
        // Within one step it lands exactly on the start rather than swinging past it: with 50 per
        // second and dt 0.1, a travel of 12 goes 7, 2, 0. A reset distance of 0 or less jumps
        // there at once, as it would never arrive by steps.
        if (std::abs(s) <= step || resetDistance_ <= 0) {
            setPosition(along(0));
            resetting_ = false;
            const auto slot = onResetDone;
            slot();
        } else {
            setPosition(along(s > 0 ? s - step : s + step));
        }
        return;
    }
    if (!pinching_) return;
    if (!finger_) {
        // The cast gives null when the partner is gone or is no pinch point, and this point then
        // stays put.
        if (const auto* partner = dynamic_cast<const PinchPoint*>(scene_.find(other_)))
            setPosition(along(partner->travel()));
        return;
    }
    const InputDriver& input = scene_.engine().input();
    if (!input.isTouching(*finger_)) {
        lose();
        return;
    }
    const Vector3 f = input.getCursorInWorldSpace(*finger_);
    const Vector3 dir = Vector3{to_.x - from_.x, to_.y - from_.y, 0}.normalised();
    const Vector3 rel = f - from_;
    const Vector3 p = along(rel.x * dir.x + rel.y * dir.y);
    // Measured from the capped projection, so a finger beyond the centre is judged by its distance
    // to the centre. With range 60, 40 past it holds and 65 past it loses the pinch, leaving the
    // point where it last stood.
    if ((Vector3{f.x, f.y, 0} - Vector3{p.x, p.y, 0}).magnitude2d() > lostRange_) {
        lose();
        return;
    }
    setPosition(p);
}

// ---------------------------------------------------------------- ShakeListener

ShakeListener::ShakeListener(Scene& scene, const EntityData& data)
    : Entity(scene, data), seen_(scene.engine().input().shakeCount()) {}

void ShakeListener::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    const std::uint64_t shakes = scene_.engine().input().shakeCount();
    // Compares for change only, so a count that rose by three still gives one report. Shakes
    // before construction are already in seen_.
    if (shakes == seen_) return;
    seen_ = shakes;
    const auto slot = onShakeStop;
    slot();
}

}  // namespace zorv
