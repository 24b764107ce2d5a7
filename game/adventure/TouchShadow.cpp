#include "game/adventure/TouchShadow.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kGrow1 = "TouchShadow_TouchGrow1";
constexpr const char* kGrow2 = "TouchShadow_TouchGrow2";
constexpr const char* kShrink = "TouchShadow_TouchShrink";
constexpr const char* kPulseDown = "TouchShadow_TouchPulseDown";
constexpr const char* kPulseUp = "TouchShadow_TouchPulseUp";
constexpr const char* kRingIn = "TouchShadow_RingIn";
constexpr const char* kRingRotate = "TouchShadow_RingRotate";
constexpr const char* kRingOut = "TouchShadow_RingOut";

}  // namespace

// ------------------------------------------------------------------ TouchShadow

TouchShadow::TouchShadow(Runtime& rt, zorv::CutsceneThread* thread)
    : rt_(rt),
      thread_(thread ? thread : &rt.scene().cutscenes().createThread(kThread)),
      touch_(&rt.scene().getAs<zorv::FingerFollower>(kTouch)),
      ring_(&rt.scene().getAs<zorv::FingerFollower>(kRing)) {
    zorv::CutsceneManager& cs = rt_.scene().cutscenes();
    cs.action(kPulseUp).after = kPulseDown;
    cs.action(kRingIn).after = kRingRotate;
    rt_.engine().audio().loadSounds(kSoundBank);
    press_ = lifeline_.bind([this] { press(); });
    release_ = lifeline_.bind([this] { release(); });
    grown_ = lifeline_.bind([this] { grown(); });
    modeStart_ = lifeline_.bind([this] { modeStarted(); });
    modeStop_ = lifeline_.bind([this] { modeStopped(); });
}

TouchShadow::~TouchShadow() {
    if (fingerShadow(rt_) == this) setFingerShadow(rt_, nullptr);
}

void TouchShadow::start() {
    touch_->setAlpha(0);
    ring_->setAlpha(0);
    touch_->onClick = press_;
    touch_->onClickUp = release_;
    touch_->startFollow();
    ring_->startFollow();
    setScales(2);
    lyrecast_ = LyrecastMode::of(rt_);
    hookFunction(lyrecast_.get(), &LyrecastMode::onModeStart, modeStart_);
    hookFunction(lyrecast_.get(), &LyrecastMode::onModeStop, modeStop_);
    started_ = true;
}

void TouchShadow::stop() {
    unhookFunction(lyrecast_.get(), &LyrecastMode::onModeStart, modeStart_);
    unhookFunction(lyrecast_.get(), &LyrecastMode::onModeStop, modeStop_);
    touch_->onClickUp.clear();
    touch_->onClick.clear();
    touch_->stopFollow();
    ring_->stopFollow();
    started_ = false;
}

void TouchShadow::setScales(double s) {
    const std::pair<const char*, double> rows[] = {
        {kGrow1, 1.1 * s}, {kGrow2, s}, {kShrink, 0.5 * s}, {kPulseDown, 0.8 * s}, {kPulseUp, s}};
    zorv::CutsceneManager& cs = rt_.scene().cutscenes();
    for (const auto& [action, k] : rows)
        zorv::actionElement(cs.action(action), "scale").params.set("scale", zorv::vectorValue({k, k, 1}));
}

void TouchShadow::press() {
    touching = true;
    lastPress_ = rt_.currentTime();
    ring_->setAlpha(0);
    thread_->setCurrent(kGrow1);
    thread_->onDead = grown_;
}

void TouchShadow::grown() {
    thread_->onDead.clear();
    thread_->setCurrent(kPulseDown);
    if (hasRings) {
        hasRings = false;
        if (mode) setControlMode(*mode);
    }
    if (lyrecast_ && lyrecast_->active()) {
        ParticleEmitters& emitters = sceneEmitters(rt_);
        zorv::Entity* touch = touch_;
        const PositionFn follow([touch] { return touch->worldPosition(); });
        if (!trails_) trails_ = emitters.make("LyrecastTouchTrails", {follow});
        if (!sprinkles_) sprinkles_ = emitters.make("LyrecastTouchSprinkles", {follow});
        trails_->start();
        sprinkles_->start();
    }
}

void TouchShadow::release() {
    touching = false;
    thread_->setCurrent(kShrink);
    if (hasRings) {
        thread_->addCurrent(kRingOut);
        hasRings = false;
    }
    if (trails_) trails_->stop();
    if (sprinkles_) sprinkles_->stop();
    if (rt_.engine().input().lastClickedEntity() == nullptr) doUnderwaterTouch();
    zorv::AudioDriver& audio = rt_.engine().audio();
    if (loopSound_ != 0 && audio.isPlaying(loopSound_)) {
        audio.stopEvent(loopSound_);
        loopSound_ = 0;
        audio.playEvent(kLetGoSound);
    }
    loopSound_ = 0;
    thread_->onDead.clear();
}

void TouchShadow::setControlMode(const std::string& newMode) {
    if (!touching || hasRings) return;
    if (newMode == "Travel") {
        ring_->setAnimation("theRubLight");
        ring_->setScale(1);
        ring_->setAlpha(0.3);
        startRing();
    } else if (newMode == "Camera") {
        ring_->setAnimation("lyrecastInnerRingLight");
        ring_->setScale(1);
        ring_->setAlpha(1.0);
        startRing();
        zorv::AudioDriver& audio = rt_.engine().audio();
        if (loopSound_ == 0 || !audio.isPlaying(loopSound_)) loopSound_ = audio.playEvent(kCameraLoopSound);
    } else {
        throw zorv::GameError("unknown touch control mode: " + newMode);
    }
    mode = newMode;
}

void TouchShadow::startRing() {
    ring_->setRotation(0);
    thread_->addCurrent(kRingIn);
    hasRings = true;
}

void TouchShadow::setUnderwaterInfo(std::vector<std::string> sounds) {
    isUnderwater = true;
    underwaterSounds = std::move(sounds);
}

void TouchShadow::stopUnderwater() { isUnderwater = false; }

void TouchShadow::doUnderwaterTouch() {
    if (!isUnderwater) return;
    const zorv::InputDriver& input = rt_.engine().input();
    if (input.getTapCount() >= 2) return;
    if (rt_.currentTime() - lastPress_ >= kQuickTap) return;
    zorv::Vector3 at = input.getCursorInWorldSpace(0);
    at.z = -25;
    ParticleEmitters& emitters = sceneEmitters(rt_);
    emitters.setup("LyrecastRipple", {at});
    emitters.setup("UnderwaterTouch", {at});
    if (!underwaterSounds.empty()) rt_.engine().audio().playEvent(underwaterSounds.front());
}

void TouchShadow::modeStarted() {
    setScales(1.4);
    touch_->setColour({181, 240, 255, 0});
}

void TouchShadow::modeStopped() {
    setScales(2);
    touch_->setColour({0, 0, 0, 0});
}

// ------------------------------------------------------------------ TouchHum

TouchHum::TouchHum(Runtime& rt) : rt_(rt), lyrecast_(LyrecastMode::of(rt)), hum_(&rt.scene().get("TouchHum_Hum")) {
    lyrecast_->start();
    rt_.engine().audio().loadSounds(TouchShadow::kSoundBank);
    auto* gadget = dynamic_cast<zorv::TouchHum*>(hum_);
    if (!gadget)
        throw zorv::GameError("entity 'TouchHum_Hum' of scene '" + rt_.scene().name() + "' is not a touchhum gadget");
    humTimer_ = lifeline_.bind([this, gadget] {
        rt_.timer().clearTimer(humTimer_);
        gadget->startHum(lyrecast_->active() ? "QOV/Lyrecast/LyrecastTouch" : "QOV/other/input/inputAnywhereTouching");
    });
    hum_->onClick = lifeline_.bind([this] {
        rt_.engine().audio().playEvent("QOV/other/input/inputAnywhereTouch");
        rt_.timer().setTimer(humTimer_, kHumDelay);
    });
    hum_->onClickUp = lifeline_.bind([this, gadget] {
        gadget->stopHum();
        rt_.engine().audio().playEvent(TouchShadow::kLetGoSound);
        rt_.timer().clearTimer(humTimer_);
    });
}

TouchHum::~TouchHum() {
    hum_->onClick.clear();
    hum_->onClickUp.clear();
}

void registerTouchFeedback(GameRegistry& registry) {
    registry.addPackage<TouchShadow>(kTouchShadowPackage, [](Runtime& rt) { return std::make_shared<TouchShadow>(rt); });
    registry.addPackage<TouchHum>("TouchHum", [](Runtime& rt) { return std::make_shared<TouchHum>(rt); });
}

}  // namespace lyrecast
