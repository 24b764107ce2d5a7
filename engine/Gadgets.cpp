/*
 * Turns an entity's gadget type name into an entity through one table, and gives the small gadget
 * classes their behaviour frame by frame. Each update here runs Entity::update first and checks
 * for deletion before it moves the entity or raises an event. Holds, drags and tilts are found by
 * polling the engine's input driver, so the gadgets keep the last frame's state and compare it
 * with the present one. Events raised from an update go out after the new state is stored and
 * through a copy of the slot, so a handler may read the gadget back or replace the slot.
 */
#include "Gadgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Audio.h"
#include "Engine.h"
#include "EntityFactory.h"
#include "Errors.h"
#include "GhoulGadgets.h"
#include "RainbowGadget.h"
#include "MoverGadgets.h"
#include "Input.h"
#include "Random.h"
#include "Platform.h"
#include "Scene.h"
#include "SceneData.h"
#include "Walker.h"

namespace zorv {

namespace {

using GadgetMaker = EntityPtr (*)(std::pmr::memory_resource&, Scene&, const EntityData&);

// Pairs a type name with the makeEntityIn instance for its class. The instances share one
// signature, which lets a plain function pointer stand for each constructor.
struct GadgetRow {
    const char* type;
    GadgetMaker make;
};

// One row per gadget type.
constexpr GadgetRow kGadgets[] = {
    {"gravitygroup", &makeEntityIn<GravityGroup>},
    {"notchlist", &makeEntityIn<NotchList>},
    {"touchhum", &makeEntityIn<TouchHum>},
    {"fingerfollower", &makeEntityIn<FingerFollower>},
    {"textfield", &makeEntityIn<TextField>},
    {"phantom", &makeEntityIn<Phantom>},
    {"gourd", &makeEntityIn<GourdGadget>},
    {"ghoulwalker", &makeEntityIn<GhoulWalker>},
    {"ghoulcamera", &makeEntityIn<GhoulCamera>},
    {"moon", &makeEntityIn<Moon>},
    {"spinner", &makeEntityIn<Spinner>},
    {"rainbow", &makeEntityIn<RainbowGadget>},
    {"worldmover", &makeEntityIn<WorldMover>},
    {"pinchpoint", &makeEntityIn<PinchPoint>},
    {"shakelistener", &makeEntityIn<ShakeListener>},
};

}  // namespace

// Scans the table for the data's type and builds the entity with the matching row's maker, handing
// on the memory resource. When no row matches it throws, so a caller never gets a null for an
// unknown type.
EntityPtr makeGadget(Scene& scene, const EntityData& data, std::pmr::memory_resource& room) {
    for (const auto& row : kGadgets)
        if (data.gadget == row.type) return row.make(room, scene, data);
    std::string known;
    for (const auto& row : kGadgets) known += std::string(known.empty() ? "" : ", ") + row.type;
    // A scene without a file name is named by its scene name instead, so the message still says
    // where the bad entity is.
    const std::string& file = scene.data().file;
    throw DataError((file.empty() ? "scene '" + scene.name() + "'" : file) + ": entity '" + data.name +
                    "': unknown gadget type '" + data.gadget + "' (known: " + known + ")");
}

// Reads the same table as makeGadget, so a name accepted here is one that makeGadget can build.
bool isGadgetType(const std::string& type) {
    for (const auto& row : kGadgets)
        if (type == row.type) return true;
    return false;
}

std::vector<std::string> gadgetTypes() {
    std::vector<std::string> out;
    for (const auto& row : kGadgets) out.emplace_back(row.type);
    return out;
}

// ---------------------------------------------------------------- GravityGroup

GravityGroup::GravityGroup(Scene& scene, const EntityData& data) : Entity(scene, data) {
    const InputDriver& input = scene.engine().input();
    // The count, not the angle, tells whether a tilt was ever reported, because a reading of 0 is
    // also a real tilt. Without a report tilt_ stays empty and update raises nothing.
    tiltsTaken_ = input.tiltCount();
    if (tiltsTaken_ != 0) deviceTilted(input.getTilt());
}

void GravityGroup::deviceTilted(double degrees) {
    // A NaN or infinite reading is dropped and the last good tilt stays in force.
    if (!std::isfinite(degrees)) return;
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the next step, while
    // 725 gives 5.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range [0, 360).
    if (a >= 360.0) a = 0;
    tilt_ = a;
}

void GravityGroup::update(double dt) {
    Entity::update(dt);
    const InputDriver& input = scene_.engine().input();
    // New reports are taken even while the group does not follow, so that it turns to the latest
    // tilt as soon as following is switched on.
    if (input.tiltCount() != tiltsTaken_) {
        tiltsTaken_ = input.tiltCount();
        deviceTilted(input.getTilt());
    }
    if (!follow_ || !tilt_ || isDeleted()) return;
    if (rotationFollower_) setRotation(*tilt_);
    Slot<void(double)> s = onRotationFollow;  // a handler may replace the slot
    s(*tilt_);
}

// ---------------------------------------------------------------- TouchHum

TouchHum::TouchHum(Scene& scene, const EntityData& data) : Entity(scene, data) {}

TouchHum::~TouchHum() {
    // A hum source that is gone makes no sound.
    stopHum();
}

void TouchHum::startHum(const std::string& eventPath) {
    stopHum();
    AudioDriver& audio = scene_.engine().audio();
    handle_ = audio.playEvent(eventPath);
    path_ = eventPath;
}

// Handle 0 means no hum, so a second call does nothing. The destructor comes through here too,
// which means the scene and its engine must still be alive when a humming entity is destroyed.
void TouchHum::stopHum() {
    if (handle_ == 0) return;
    scene_.engine().audio().stopEvent(handle_);
    handle_ = 0;
    path_.clear();
}

// The handle alone is not enough: it stays set until stopHum, even if the audio driver no longer
// counts the event as valid.
bool TouchHum::isHumming() const { return handle_ != 0 && scene_.engine().audio().isValidEvent(handle_); }

// ---------------------------------------------------------------- FingerFollower

FingerFollower::FingerFollower(Scene& scene, const EntityData& data)
    : Entity(scene, data),
      mirror_(this->data.get("mirrorOf").stringOr("")),
      mirrorLine_(this->data.get("mirrorLine").numberOr(0)) {}

void FingerFollower::startFollow() { following_ = true; }

void FingerFollower::stopFollow() {
    following_ = false;
    // Reports a speed of 0 if the last one reported was not 0; the empty move leaves the last
    // direction as it was.
    report(0, {});
}

// Sorting the corners per axis keeps low_ at or below high_, which std::clamp in confine requires.
// The zero depths are unused, since confine passes the point's own z through.
void FingerFollower::setConfines(const Vector3& a, const Vector3& b) {
    confined_ = true;
    low_ = {std::min(a.x, b.x), std::min(a.y, b.y), 0};
    high_ = {std::max(a.x, b.x), std::max(a.y, b.y), 0};
}

Vector3 FingerFollower::confine(const Vector3& p) const {
    if (!confined_) return p;
    return {std::clamp(p.x, low_.x, high_.x), std::clamp(p.y, low_.y, high_.y), p.z};
}

void FingerFollower::goToDestination(const Vector3& point, double speed) {
    destination_ = point;
    destinationSpeed_ = speed;
}

// Moves in a straight line by speed * dt without overshooting: with 10 units left, a speed of 300
// and a dt of 1/60, the step is 5 and it goes half way. When the rest fits in one step, or the
// speed is not above 0, it lands on the point at once and returns true.
bool FingerFollower::glide(const Vector3& point, double speed, double dt) {
    const Vector3 here = getPosition();
    const Vector3 to{point.x, point.y, here.z};
    const Vector3 way = to - here;
    const double left = way.magnitude2d();
    const double step = speed * dt;
    if (left > step && speed > 0) {
        setPosition(here + way * (step / left));
        return false;
    }
    setPosition(to);
    return true;
}

void FingerFollower::moveToDestination(double dt) {
    if (!glide(*destination_, destinationSpeed_, dt)) return;
    // Cleared before the handler runs, so that a goToDestination made by the handler is kept and
    // not wiped afterwards.
    destination_.reset();
    const auto slot = onDestinationReached;
    slot();
}

void FingerFollower::startWander() { wandering_ = true; }

void FingerFollower::stopWander() {
    if (!wandering_) return;
    wandering_ = false;
    wanderTarget_.reset();
    if (!following_) report(0, {});
}

void FingerFollower::wander(double dt) {
    // A dt of 0 would divide by zero in the speed below, and without confines there is no range to
    // draw from.
    if (!confined_ || dt <= 0) return;
    Random& random = scene_.engine().random();
    // Braces evaluate left to right, so x is drawn before y and a given seed yields the same
    // points on every run.
    if (!wanderTarget_) wanderTarget_ = Vector3{random.randFloat(low_.x, high_.x), random.randFloat(low_.y, high_.y), 0};
    const Vector3 from = getPosition();
    if (glide(*wanderTarget_, data.get("wanderSpeed").numberOr(kWanderSpeed), dt)) wanderTarget_.reset();
    const Vector3 moved = getPosition() - from;
    report(moved.magnitude2d() / dt, moved);
}

void FingerFollower::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    // The order sets who wins: a mirrored place is overwritten by a destination move, and both by
    // the finger, which is followed last.
    if (!mirror_.empty()) placeMirrored();
    if (destination_) moveToDestination(dt);
    if (!following_) {
        if (wandering_ && !destination_) wander(dt);
        return;
    }
    followFinger(dt);
}

// The extra case lets an entity with only the multi-touch slots set take finger 0 on a touch
// screen, so that the press and release reach the two deliver methods below.
bool FingerFollower::listensToFinger(int finger) const {
    if (Entity::listensToFinger(finger)) return true;
    return finger == 0 && scene_.engine().platform().isTouch() && (onMultiTouch || onMultiTouchUp);
}

void FingerFollower::deliverPress(int finger) {
    Entity::deliverPress(finger);
    if (finger == 0 && scene_.engine().platform().isTouch()) onMultiTouch(0);
}

void FingerFollower::deliverRelease(int finger) {
    Entity::deliverRelease(finger);
    if (finger == 0 && scene_.engine().platform().isTouch()) onMultiTouchUp(0);
}

void FingerFollower::followFinger(double dt) {
    const InputDriver& input = scene_.engine().input();
    if (!input.isTouching(finger_)) {
        report(0, {});
        return;
    }
    const Vector3 from = getPosition();
    const Vector3 finger = input.getCursorInWorldSpace(finger_);
    Vector3 to = confine(finger + offset_);
    // Covers a share of the gap: a follow speed of 6 at a dt of 1/60 moves a tenth of it, 10 units
    // of 100. The cap of 1 keeps a long frame from shooting past the finger.
    if (followSpeed_ > 0 && dt > 0) to = from + (to - from) * std::min(1.0, followSpeed_ * dt);
    // Applied after the confines and the pacing, so the held coordinate stays exact and overrides
    // both.
    if (heldAxis_ == "x") to.x = heldValue_;
    if (heldAxis_ == "y") to.y = heldValue_;
    setPosition(to);
    checkDragError(finger);
    // Measured from the position really set, so confines, pacing and a held axis all count in the
    // reported speed and direction.
    const Vector3 moved = getPosition() - from;
    const double distance = std::sqrt(moved.x * moved.x + moved.y * moved.y);
    report(dt > 0 ? distance / dt : 0, moved);
}

void FingerFollower::constrainAxis(const std::string& axis) {
    // Any name but "x" or "y" is stored as empty, which frees both axes; the value kept below is
    // then not used.
    heldAxis_ = axis == "x" || axis == "y" ? axis : std::string();
    heldValue_ = axis == "y" ? getPosition().y : getPosition().x;
}

void FingerFollower::setDragErrorNotifier(const std::string& axis, double distance) {
    errorAxis_ = axis;
    errorDistance_ = distance;
    // Clears the latch, so a finger already too far away raises the event at the next check.
    inDragError_ = false;
}

void FingerFollower::checkDragError(const Vector3& finger) {
    if (errorAxis_ != "x" && errorAxis_ != "y") return;
    const Vector3 p = getPosition();
    const double off = errorAxis_ == "x" ? std::abs(finger.x - p.x) : std::abs(finger.y - p.y);
    const bool strayed = off > errorDistance_;
    // Only a change of state goes further. With a distance of 50, gaps of 60, 70, 40 and 55 raise
    // the event at 60 and again at 55; the 40 re-arms it.
    if (strayed == inDragError_) return;
    inDragError_ = strayed;
    if (!strayed) return;
    const auto slot = onDragError;
    slot();
}

void FingerFollower::placeMirrored() {
    const Entity* original = scene_.find(mirror_);
    if (!original) return;
    const Vector3 o = original->worldPosition();
    // Reflects the height about the line: with the line at 100, an original at 130 gives 70.
    setPosition({o.x, 2 * mirrorLine_ - o.y, getPosition().z});
}

// Raises each event only when its value differs from the last one reported. speed_ starts at 0, so
// an entity that has not moved yet reports no speed. A frame without movement keeps the last
// direction, so stopping and going on the same way does not raise onDirectionChanged again.
void FingerFollower::report(double speed, const Vector3& moved) {
    if (speed != speed_) {
        speed_ = speed;
        const auto slot = onSpeedChanged;
        slot(speed);
    }
    if (moved.x == 0 && moved.y == 0) return;
    const std::string name = Walker::directionName(moved);
    if (direction_ == name) return;
    direction_ = name;
    const auto slot = onDirectionChanged;
    slot(direction_);
}

// ---------------------------------------------------------------- TextField

TextField::TextField(Scene& scene, const EntityData& data) : Entity(scene, data) {
    secret_ = this->data.get("secret").boolOr(false);
}

void TextField::gainFocus() {
    focused_ = true;
    keyboard_ = true;
}

void TextField::hideKeyboard() {
    focused_ = false;
    keyboard_ = false;
}

bool TextField::type(const std::string& text) {
    EventLog& log = scene_.engine().log();
    // Built before the visibility check, so both log lines below use the masked form for a secret
    // field.
    const std::string what = secret_ ? std::string(" (secret)") : " \"" + text + "\"";
    if (!isVisible()) {
        log.write("input", "type " + name() + what + " ignored: the field is hidden");
        return false;
    }
    log.write("input", "type " + name() + what);
    gainFocus();
    for (char c : text) {
        // The text is read afresh for each character, so an onCharacterEdit handler that shortens
        // or rewrites it is respected by the next one.
        setText(getText() + c);
        onCharacterEdit();
    }
    return true;
}

bool TextField::pressReturn() {
    EventLog& log = scene_.engine().log();
    if (!isVisible()) {
        log.write("input", "return " + name() + " ignored: the field is hidden");
        return false;
    }
    log.write("input", "return " + name());
    onPressedReturn();
    return true;
}

// ---------------------------------------------------------------- Phantom

Moon::Moon(Scene& scene, const EntityData& data) : Entity(scene, data) {
    const Value& phase = data.data.get("phase");
    if (!phase.isNil()) {
        if (!phase.isNumber() || phase.asNumber() != static_cast<int>(phase.asNumber()) || phase.asNumber() < 0 ||
            phase.asNumber() >= kSegments)
            throw DataError("scene " + scene.name() + ": entity '" + data.name + "': phase must be a whole number from 0 to 7");
        phase_ = static_cast<int>(phase.asNumber());
    }
}

void Moon::setPhase(int segment) {
    if (segment < 0 || segment >= kSegments)
        throw GameError("moon " + name() + ": phase " + std::to_string(segment) + " is not a segment from 0 to 7");
    phase_ = segment;
}

Spinner::Spinner(Scene& scene, const EntityData& data) : Entity(scene, data) {
    const Value& speed = data.data.get("baseSpeed");
    if (speed.isNil()) return;
    if (!speed.isNumber())
        throw DataError("scene " + scene.name() + ": entity '" + data.name + "': baseSpeed must be a number");
    baseSpeed_ = speed.asNumber();
    // Starts at the base speed at once; no return runs, because returnElapsed_ begins at its end
    // value.
    speed_ = baseSpeed_;
}

void Spinner::setBaseSpeed(double speed) {
    // Setting the same base speed again must not restart a return under way, or a caller doing so
    // every frame would keep it from ever finishing.
    if (speed == baseSpeed_) return;
    baseSpeed_ = speed;
    // While held, the finger sets the speed; the new base is picked up by the return that starts
    // on release.
    if (!held_) startReturn();
}

void Spinner::startReturn() {
    returnFrom_ = speed_;
    returnElapsed_ = 0;
}

void Spinner::stopPlayerInteraction() {
    interactive_ = false;
    if (!held_) return;
    held_ = false;
    startReturn();
}

double Spinner::fingerAngle() const {
    const InputDriver& input = scene_.engine().input();
    // The finger is converted to the space the spinner lives in, so that it can be compared with
    // the spinner's centre.
    const Vector3 finger = isScreenSpace() ? input.screenToScreenSpace(input.getControllerPosition(0))
                                           : input.screenToWorld(input.getControllerPosition(0));
    const Vector3 centre = worldPosition();
    return std::atan2(finger.y - centre.y, finger.x - centre.x) * 180 / std::numbers::pi;
}

void Spinner::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    const InputDriver& input = scene_.engine().input();
    const bool touching = input.isTouching(0);
    bool pressed = false;
    if (held_ && (!touching || !interactive_)) {
        held_ = false;
        startReturn();
    } else if (!held_ && interactive_ && touching && isVisible()) {
        const Vector3 at = input.getControllerPosition(0);
        if (hitTest(isScreenSpace() ? input.screenToScreenSpace(at) : input.screenToWorld(at))) {
            held_ = pressed = true;
            lastAngle_ = fingerAngle();
            returnElapsed_ = kSpinReturnSeconds;
        }
    }
    if (held_) {
        // The frame of the press gives no turning yet: the speed holds.
        if (!pressed) {
            const double angle = fingerAngle();
            double turn = angle - lastAngle_;
            // atan2 jumps between 180 and -180, so the shorter way round is taken: from 170 to
            // -170 the raw difference is -340, corrected to 20. Over a dt of 0.1 that is a speed
            // of 200 instead of -3400. A true turn of more than half a circle in one frame cannot
            // be told from a shorter one the other way.
            if (turn > 180) turn -= 360;
            if (turn < -180) turn += 360;
            lastAngle_ = angle;
            speed_ = dt > 0 ? turn / dt : 0;
        }
    } else if (returnElapsed_ < kSpinReturnSeconds) {
        returnElapsed_ = std::min(kSpinReturnSeconds, returnElapsed_ + dt);
        // Linear blend by the share of time gone: from 200 to a base of 0, after 0.125 of the 0.5
        // seconds, the speed is 150. The min above makes the last step land exactly on the base.
        speed_ = returnFrom_ + (baseSpeed_ - returnFrom_) * (returnElapsed_ / kSpinReturnSeconds);
    } else {
        speed_ = baseSpeed_;
    }
    setRotation(std::fmod(getRotation() + speed_ * dt, 360.0));
    if (onSpinSpeed) {
        Slot<void(double)> s = onSpinSpeed;
        s(speed_);
    }
}

Phantom::Phantom(Scene& scene, const EntityData& data) : Entity(scene, data) {}

// Replaces the whole set, so a call without c also clears a c given earlier.
void Phantom::setBloodSettings(double a, double b, std::optional<double> c) { blood_ = BloodSettings{a, b, c}; }

// ---------------------------------------------------------------- NotchList

NotchList::NotchList(Scene& scene, const EntityData& data) : Entity(scene, data), home_(data.position) {}

void NotchList::place() { setPosition({home_.x, home_.y + position_ * kNotchSize, home_.z}); }

// The clamp relies on minNotch_ being 0 or below, which setMinNotch ensures. The event goes out
// even when the list was already on that notch.
void NotchList::snapToNotch(int notch) {
    notch_ = std::clamp(notch, minNotch_, 0);
    position_ = notch_;
    place();
    Slot<void(int)> s = onNotch;  // a handler may replace the slot
    s(notch_);
}

Vector3 NotchList::scrollBarPosition() const {
    // With a single notch there is no range to scroll, and the division below would be by zero.
    // Otherwise both numbers are 0 or negative and give a positive share: -2 of -8 is 0.25.
    if (minNotch_ == 0) return barMin_;
    const double t = position_ / minNotch_;
    return barMin_ + (barMax_ - barMin_) * t;
}

void NotchList::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    const InputDriver& input = scene_.engine().input();
    if (input.isTouching(0)) {
        // The drag is measured in screen space even for a list in the world; only the hit test
        // uses the list's own space.
        const Vector3 at = input.screenToScreenSpace(input.getControllerPosition(0));
        if (!dragging_) {
            if (!isVisible() || !hitTest(isScreenSpace() ? at : input.screenToWorld(input.getControllerPosition(0))))
                return;
            dragging_ = true;
            pressY_ = at.y;
            pressPosition_ = position_;
            lastPassed_ = notch_;
            return;
        }
        position_ = std::clamp(pressPosition_ - (at.y - pressY_) / kNotchSize, static_cast<double>(minNotch_), 0.0);
        place();
        const int reached = static_cast<int>(std::lround(position_));
        // Steps one notch at a time so that a fast drag skips none: from 0, a position of -1.5
        // rounds to -2 and raises -1, then -2. notch_ is set before each call, so a handler
        // reading notch() sees the notch just passed.
        while (lastPassed_ != reached) {
            lastPassed_ += reached < lastPassed_ ? -1 : 1;
            notch_ = lastPassed_;
            Slot<void(int)> s = onNotchPassed;
            s(lastPassed_);
        }
    } else if (dragging_) {
        dragging_ = false;
        snapToNotch(static_cast<int>(std::lround(position_)));
    }
}

// ---------------------------------------------------------------- GourdGadget

GourdGadget::GourdGadget(Scene& scene, const EntityData& data) : Entity(scene, data) {}

void GourdGadget::start(double offset) {
    floating_ = true;
    offset_ = offset;
    floated_ = 0;
    ++starts_;
}

void GourdGadget::appear() {
    appeared_ = true;
    setVisible(true);
    setAlpha(1);
}

// Places it at once even when the float is stopped, since only the deletion and the base are
// checked.
void GourdGadget::resetFloat() {
    floated_ = 0;
    if (!isDeleted()) place();
}

void GourdGadget::place() {
    // The base is looked up by name each time and no pointer is kept, so a base that has gone is
    // simply not found.
    const Entity* base = base_.empty() ? nullptr : scene_.find(base_);
    if (!base) return;
    constexpr double kTwoPi = 6.283185307179586;
    // A full bob takes kBobPeriod seconds: at 0.75 of the 3 seconds the sine is 1 and the gourd
    // stands 4 above its base, and at 2.25 it is 4 below.
    const double bob = kBobHeight * std::sin(kTwoPi * (floated_ + offset_) / kBobPeriod);
    setPosition(base->worldPosition() + Vector3{0, bob, 0});
}

void GourdGadget::update(double dt) {
    Entity::update(dt);
    if (!floating_ || isDeleted()) return;
    floated_ += dt;
    place();
}

}  // namespace zorv
