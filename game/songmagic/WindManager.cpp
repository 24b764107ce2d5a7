/*
 * Drives a looping wind sound from a keyframe table and tells listeners when its intensity crosses
 * their thresholds. Two timers carry the work: step() applies a keyframe and arms itself for the
 * next, while call() reports the crossing that schedule() found and then asks schedule() for the
 * next one on the same ramp. pending_ hands that crossing from schedule() to call(). sound_ gates
 * it all: while it is empty, nothing is ramped and no crossing is planned.
 */
#include "game/songmagic/WindManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

WindManager::WindManager(Runtime& runtime, int pattern, bool overlay, zorv::CutsceneThread* thread)
    : useOverlay(overlay),
      runtime_(runtime),
      pattern_(pattern),
      thread_(thread ? *thread : runtime.scene().cutscenes().createThread("WindManager")) {
    zorv::check(pattern == 1 || pattern == 2, "WindManager: the pattern must be 1 or 2, not " + std::to_string(pattern));
    runtime.engine().audio().loadSounds(kBank);
    // These two function objects are what the timers are set with and cleared by, so they are
    // bound once and kept.
    step_ = lifeline_.bind([this] { step(); });
    call_ = lifeline_.bind([this] { call(); });
}

WindManager::~WindManager() {
    runtime_.timer().clearTimer(step_);
    runtime_.timer().clearTimer(call_);
}

void WindManager::start() {
    paused = false;
    for (auto& e : listeners_) e.heard.reset();
    sound_ = runtime_.engine().audio().playEvent(kSound);
    startTime_ = runtime_.currentTime();
    index_ = 0;
    runtime_.timer().setTimer(step_, 0);
}

void WindManager::stop() {
    if (sound_) runtime_.engine().audio().stopEvent(*sound_);
    // With the handle gone getIntensity() returns nothing and schedule() gives up, so a listener
    // that stops the wind from inside call() also ends the search that call() would go on with.
    sound_.reset();
    runtime_.timer().clearTimer(step_);
    // A stopped wind crosses nothing: a call still waiting is called off.
    runtime_.timer().clearTimer(call_);
    pending_.reset();
}

std::optional<double> WindManager::getIntensity() const {
    if (!sound_) return std::nullopt;
    return runtime_.engine().audio().getParameter(*sound_, kIntensity);
}

void WindManager::addListener(const Listener& routine, double threshold) {
    if (!routine) return;
    // A routine has one entry at most. Adding it again at the same threshold keeps its memory of
    // the last crossing; a new threshold wipes it.
    for (auto& e : listeners_) {
        if (e.routine == routine) {
            if (e.threshold != threshold) e.heard.reset();
            e.threshold = threshold;
            return;
        }
    }
    listeners_.push_back({routine, threshold, std::nullopt});
}

void WindManager::removeListener(const Listener& routine) {
    for (auto& e : listeners_) {
        if (e.routine != routine) continue;
        // call() walks the list by index up to a count taken beforehand, so an entry removed by a
        // running listener is emptied, not erased, to keep the others in place.
        if (dispatching_ > 0)
            e.routine = Listener();  // closed up when the call has ended
        else
            listeners_.erase(std::find_if(listeners_.begin(), listeners_.end(),
                                          [&](const Entry& x) { return x.routine == routine; }));
        return;
    }
}

std::size_t WindManager::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return static_cast<bool>(e.routine); }));
}

void WindManager::step() {
    const Keyframe& k = kKeyframes[index_];
    ++index_;
    const double target = pattern_ == 2 ? -k.target : k.target;
    if (!paused) apply(target, k.ramp);
    schedule(target, k.ramp);
    if (index_ < kKeyframeCount) {
        // The wait is measured from the loop's start, so a late step does not push back the rest:
        // with keyframe 2 handled at 20.3 s, keyframe 3 comes after 23 - 20.3 = 2.7 s.
        runtime_.timer().setTimer(step_, kKeyframes[index_].time - (runtime_.currentTime() - startTime_));
        return;
    }
    // The loop starts over at once: keyframe 1 replaces this ramp.
    startTime_ = runtime_.currentTime();
    // The nested step() handles the first keyframe and returns after setting the timer, so the
    // recursion is one level deep.
    index_ = 0;
    step();
}

void WindManager::apply(double target, double ramp) {
    if (!sound_) return;
    if (!rampOverrides_.isTable()) {
        rampElement_ = zorv::Value::table();
        rampOverrides_ = zorv::Value::table();
        rampOverrides_.set("s", rampElement_);
    }
    rampElement_.set("soundEvent", *sound_);
    rampElement_.set("paramValue", target);
    rampElement_.set("duration", ramp);
    rampOverrides_.set("duration", ramp);
    thread_.setCurrent(kParamAction, rampOverrides_);
    if (!useOverlay) return;
    if (!overlayOverrides_.isTable()) {
        overlayElement_ = zorv::Value::table();
        overlayOverrides_ = zorv::Value::table();
        overlayOverrides_.set("a", overlayElement_);
    }
    // The absolute value serves pattern 2, whose targets are negative: -0.4 gives 0.4 x 0.15 =
    // 0.06.
    overlayElement_.set("alpha", std::fabs(target) * overlayMaxAlpha);
    overlayElement_.set("duration", ramp);
    overlayOverrides_.set("duration", ramp);
    thread_.addCurrent(kOverlayAction, overlayOverrides_);
}

void WindManager::schedule(double target, double duration, std::optional<double> past) {
    const std::optional<double> current = getIntensity();
    if (!current) return;
    // Thresholds are compared with the signed intensity. In pattern 2 the gust goes from -0.4 to
    // -1, which counts as falling and meets a threshold of -0.85, not 0.85.
    const bool falling = target < *current;
    // The ramp runs from `from` to the target; a threshold already called on
    // it lies at `from` and is left out.
    const double from = past ? *past : *current;
    std::optional<double> found;
    for (const auto& e : listeners_) {
        if (!e.routine) continue;
        const double t = e.threshold;
        const bool onRamp = falling ? (t <= from && t >= target) : (t >= from && t <= target);
        if (!onRamp || (past && t == *past)) continue;
        if (!found || (falling ? t > *found : t < *found)) found = t;
    }
    if (!found) return;
    const double span = std::fabs(target - *current);
    const double ahead = falling ? *current - *found : *found - *current;
    // The ramp is taken as linear: from 0.4 to 0 in 1 s, a threshold of 0.25 lies 0.15 / 0.4 =
    // 0.375 s ahead, leaving 0.625 s. When a late call finds the intensity already beyond the next
    // threshold, `ahead` is negative and the wait becomes 0.
    const double hit = span > 0 ? std::max(0.0, ahead) / span * duration : 0;
    pending_ = PendingCall{falling, *found, target, duration - hit};
    runtime_.timer().setTimeout(call_, hit);
}

void WindManager::call() {
    if (!pending_) return;
    const PendingCall p = *pending_;
    pending_.reset();
    ++dispatching_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = listeners_[i];
        if (!e.routine || e.threshold != p.threshold || e.heard == p.falling) continue;
        // Everything needed from the entry is stored or copied before the call, because a listener
        // that adds another may make the vector reallocate and leave `e` dangling.
        e.heard = p.falling;
        const Listener f = e.routine;
        f(p.falling);
    }
    if (--dispatching_ == 0)
        std::erase_if(listeners_, [](const Entry& e) { return !e.routine; });
    // Only a call not replaced by a listener's own scheduling goes on.
    if (!pending_) schedule(p.target, p.timeLeft, p.threshold);
}

void registerWindManager(GameRegistry& registry) {
    registry.addPackage<WindManager, int, bool, zorv::CutsceneThread*>(
        WindManager::kPackage, [](Runtime& rt, int pattern, bool overlay, zorv::CutsceneThread* thread) {
            return std::make_shared<WindManager>(rt, pattern, overlay, thread);
        });
}

}  // namespace lyrecast
