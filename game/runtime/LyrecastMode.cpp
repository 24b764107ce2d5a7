/*
 * Keeps the song mode state of one scene and tells listeners when it changes. The unlock flag
 * lives in the common save data and is copied into the object by start and by unlocking, while the
 * mode itself is held in the object only. The puzzle and rabbit calls store nothing and just pass
 * the event on.
 */
#include "game/runtime/LyrecastMode.h"

#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

std::shared_ptr<LyrecastMode> LyrecastMode::of(Runtime& runtime) {
    Runtime* rt = &runtime;
    return runtime.sceneObject<LyrecastMode>([rt] { return std::make_shared<LyrecastMode>(*rt); });
}

LyrecastMode::LyrecastMode(Runtime& runtime) : runtime_(runtime) {}

void LyrecastMode::start() {
    const zorv::Value saved = runtime_.engine().persistence().common().get(kUnlockedKey);
    if (!saved.isNil() && !saved.isBool())
        throw zorv::DataError(std::string("save entry common.") + kUnlockedKey + " holds a " + saved.kindName() +
                              ", not true or false");
    canActivateMode_ = saved.boolOr(false);
    // Taken from the scene's flag and not set to false, so a repeated start in mid-scene keeps the
    // mode as it was.
    active_ = sceneInMode_;
}

void LyrecastMode::unlockLyrecastMode() {
    runtime_.engine().persistence().common().set(kUnlockedKey, true);
    canActivateMode_ = true;
}

void LyrecastMode::setIsInLyrecastMode(bool inMode) {
    // Without this return, a repeated true would restart the start time and raise onModeStart
    // again.
    if (inMode == active_) return;
    active_ = inMode;
    sceneInMode_ = inMode;
    if (inMode)
        startTime_ = runtime_.currentTime();
    else
        startTime_.reset();
    // Raised last, so a listener that asks for active() or getStartTime() already sees the new
    // state.
    safeCall(inMode ? onModeStart : onModeStop);
}

void LyrecastMode::setIsInLyrecastMode(const zorv::Value& inMode) {
    zorv::check(inMode.isBool(), std::string("setIsInLyrecastMode takes true or false, not a ") + inMode.kindName());
    setIsInLyrecastMode(inMode.asBool());
}

void LyrecastMode::advancePuzzle() { safeCall(onPuzzleAdvanced); }
void LyrecastMode::resetPuzzle() { safeCall(onPuzzleResetted); }
void LyrecastMode::rabbitKilled(int count) { safeCall(onRabbitKilled, count); }

void registerLyrecastMode(GameRegistry& registry) {
    registry.addPackage<LyrecastMode>("LyrecastMode", [](Runtime& rt) { return LyrecastMode::of(rt); });
}

}  // namespace lyrecast
