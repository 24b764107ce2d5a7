/*
 * Turns the first finger's presses, moves and releases along a list of points into rub events and
 * one sound. Each update compares the finger with what the last update stored, then follows a
 * press, release or move branch. Two states run side by side: held_ follows the finger, while
 * unbroken_ follows the rubbing and can outlast a release until the pause timer ends it.
 */
#include "RainbowGadget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Audio.h"
#include "Engine.h"
#include "Input.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

namespace {

double planarDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance of p to the segment from a to b, in the x-y plane.
double segmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    // The nearest point is held to the segment's ends: for a (0, 0), b (10, 0) and p (13, 4), t is
    // 1.3, cut to 1, so the distance is taken to b and is 5.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0) return planarDistance(p, a);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

RainbowGadget::RainbowGadget(Scene& scene, const EntityData& data) : Entity(scene, data) {}

RainbowGadget::~RainbowGadget() { stopSound(); }

void RainbowGadget::setAudio(const std::string& eventPath, const Vector3& position) {
    audioPath_ = eventPath;
    audioPosition_ = position;
}

void RainbowGadget::setAlphaLimits(double minimum, double maximum) {
    alphaMin_ = std::min(minimum, maximum);
    alphaMax_ = std::max(minimum, maximum);
}

void RainbowGadget::rub() {
    ++rubs_;
    setAlpha(std::clamp(getAlpha() + kRubStep, alphaMin_, alphaMax_));
}

void RainbowGadget::cancelRainbow() {
    ++cancels_;
    // touching_ stays as it was, so a finger still down does not count as a new press and must
    // lift before it can rub again.
    held_ = false;
    onPath_ = false;
    mayStart_ = false;
    breakRub(false);
}

double RainbowGadget::distanceToPath(const Vector3& point) const {
    if (points_.empty()) return std::numeric_limits<double>::infinity();
    if (points_.size() == 1) return planarDistance(point, points_.front());
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < points_.size(); ++i)
        best = std::min(best, segmentDistance(point, points_[i - 1], points_[i]));
    return best;
}

void RainbowGadget::stopSound() {
    if (!sound_) return;
    scene_.engine().audio().stopEvent(sound_);
    sound_ = 0;
}

void RainbowGadget::breakRub(bool raise) {
    if (!unbroken_) return;
    // Cleared before the slot runs, so a handler that calls cancelRainbow finds nothing left to
    // break.
    unbroken_ = false;
    stopSound();
    if (raise) {
        const auto slot = onStopRainbowRub;
        slot();
    }
}

void RainbowGadget::update(double dt) {
    Entity::update(dt);
    if (isDeleted()) return;
    const InputDriver& input = scene_.engine().input();
    const bool touching = input.isTouching(0);
    const Vector3 at = touching ? input.getCursorInWorldSpace(0) : last_;
    const bool pressed = touching && !touching_;
    const bool released = !touching && touching_;
    const bool moved = touching && !pressed && (at.x != last_.x || at.y != last_.y);
    touching_ = touching;
    last_ = at;

    if (pressed && distanceToPath(at) <= range_) {
        held_ = true;
        onPath_ = true;
        mayStart_ = true;
        // An unbroken rub survives a quick lift: pressed again on the path after 0.3 s, it goes on
        // with a fresh pause and no second onStartRainbowRub.
        still_ = 0;
        const auto slot = onRubStart;
        slot();
    } else if (released && held_) {
        held_ = false;
        onPath_ = false;
        const auto slot = onRubEnd;
        slot();
    } else if (moved && held_) {
        if (distanceToPath(at) <= range_) {
            onPath_ = true;
            still_ = 0;
            if (mayStart_ && !unbroken_) {
                unbroken_ = true;
                mayStart_ = false;
                if (!audioPath_.empty()) sound_ = scene_.engine().audio().playEvent(audioPath_, audioPosition_);
                const auto slot = onStartRainbowRub;
                slot();
            }
            const auto slot = onRub;
            slot();
            return;
        }
        breakRub(true);
        // Read after breakRub, whose handler may have cancelled the rub; onRubLost is then not
        // raised.
        if (onPath_) {
            onPath_ = false;
            mayStart_ = true;
            const auto slot = onRubLost;
            slot();
        }
        return;
    }
    if (unbroken_) {
        still_ += dt;
        // Steps of 1/60 s can add up to just under 0.5; the tolerance keeps that rounding from
        // costing another frame.
        if (still_ >= kBreakTime - kTimeTolerance) breakRub(true);
    }
}

}  // namespace zorv
