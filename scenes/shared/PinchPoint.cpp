/*
 * Drives one engine pinch point and the camera shake that goes with its reset. start() hooks the
 * engine's lost and reset-done events, and setStateWithName() opens the pinch operations, which do
 * nothing before that. The home position is read at construction, so the entity must already stand
 * at its starting place then.
 */
#include "scenes/shared/PinchPoint.h"

#include "engine/Errors.h"
#include "engine/MoverGadgets.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast {

PinchPoint::PinchPoint(zorv::PinchPoint& entity, const zorv::Vector3& centre, TravelCamera* camera,
                       PinchTuning tuning)
    : entity_(entity), centre_(centre), home_(entity.getPosition()), camera_(camera), tuning_(tuning) {
    lost_ = lifeline_.bind([this] {
        // The slot is copied first, so a handler may replace or clear onPinchLost while it runs.
        const auto slot = onPinchLost;
        slot();
    });
    resetDone_ = lifeline_.bind([this] {
        if (!camera_) return;
        if (tuning_.restoreShakeAtReset)
            camera_->restoreShakeSettings();
        else
            camera_->setShakeSpeed(0);
        // This follows the restore so that the range ends at 0 in both cases.
        camera_->setShakeRange(0);
    });
}

PinchPoint::~PinchPoint() { stop(); }

void PinchPoint::start() {
    if (started_) return;
    started_ = true;
    hookFunction(&entity_, &zorv::PinchPoint::onPinchLost, lost_);
    hookFunction(&entity_, &zorv::PinchPoint::onResetDone, resetDone_);
}

void PinchPoint::stop() {
    if (!started_) return;
    started_ = false;
    draggable_ = false;
    // The entity is called directly because this class's own stopPinch() does nothing once
    // draggable_ is false.
    entity_.stopPinch();
    entity_.onPinchLost = unhookFunction(entity_.onPinchLost, lost_);
    entity_.onResetDone = unhookFunction(entity_.onResetDone, resetDone_);
}

void PinchPoint::setStateWithName(const std::string& key) {
    if (key != kDraggable) throw zorv::GameError("PinchPoint " + entity_.name() + ": no state '" + key + "'");
    draggable_ = true;
    entity_.setLostRange(tuning_.lostRange);
    entity_.setResetDistance(tuning_.resetDistance);
    entity_.setPinchLine(home_, centre_);
    // The partner is handed over only here, so setOther() must come before the state is entered.
    if (other_) entity_.setOther(other_->getEntity().name());
}

void PinchPoint::startPinch(std::optional<int> finger) {
    if (draggable_) entity_.startPinch(finger);
}

void PinchPoint::stopPinch() {
    if (draggable_) entity_.stopPinch();
}

void PinchPoint::resetPinch() {
    if (!draggable_) return;
    entity_.resetPinch();
    if (!camera_) return;
    // Only the reset-done handler ends this shake, so start() must have hooked it.
    camera_->setShakeSpeed(kShakeSpeed);
    camera_->setShakeRange(kShakeRange);
}

}  // namespace lyrecast
