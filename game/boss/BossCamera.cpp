/*
 * Moves and zooms the battle camera and plays the screen flashes by rewriting values in scene
 * actions and then starting those actions on named cutscene threads. Camera calls record the
 * wanted position or zoom as they start it, so `position` and `zoomValue` hold the target, not the
 * point a running move has reached. The side-step and the hit zoom use these records to find their
 * way back. Delayed steps are routines bound to a lifeline and run by the runtime's timer, which
 * the destructors clear.
 */
#include "game/boss/BossCamera.h"

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

struct Zoom {
    double value, seconds;
};

std::optional<Zoom> zoomOfLevel(int level) {
    switch (level) {
        case 1: return Zoom{3, 2};
        case 2: return Zoom{3.2, 1};
        case 3: return Zoom{2.6, 1};
        case 4: return Zoom{1.4, 0.9};
        case 5: return Zoom{3, 3};
        case 6: return Zoom{2.8, 9};
        case 7: return Zoom{3.5, 3};
        default: return std::nullopt;
    }
}

constexpr double kDodgeStep = 15;
constexpr double kDodgeSeconds = 0.5;
constexpr double kHitZoom = 8;
constexpr double kHitSeconds = 0.25;
constexpr double kHitHold = 0.5;

}  // namespace

BattleCamera::BattleCamera(Runtime& runtime, std::string entity) : runtime_(runtime), entity_(std::move(entity)) {
    zoomValue = camera().getZoomX();  // GameError naming a missing camera
    runtime_.scene().cutscenes().createThread("CameraMove");
    runtime_.scene().cutscenes().createThread("CameraZoom");
    zoomSecondStep_ = lifeline_.bind([this] { zoomTo(4, 4); });
    // Chooses the way back by what was recorded during the hold. With zoom 3 before the hit,
    // zoomValue still reads 8 if nothing was asked, so the camera returns to 3 in 0.5 s. If level
    // 4 was asked meanwhile it reads 1.4, and that zoom is replayed in 0.25 s. The position is
    // tested the same way against "cameraZoomHit".
    hitReturn_ = lifeline_.bind([this] {
        if (zoomValue < kHitZoom)
            zoomTo(zoomValue, kHitSeconds);
        else
            zoomTo(hitZoom_, kHitHold);
        const zorv::Vector3 hit = runtime_.scene().position("cameraZoomHit");
        if (position != hit)
            moveTo(position, kHitSeconds);
        else
            moveTo(hitPosition_, kHitHold);
        // The return is where the camera stays: record it.
        if (position == hit) position = hitPosition_;
        if (zoomValue >= kHitZoom) zoomValue = hitZoom_;
    });
}

BattleCamera::~BattleCamera() {
    runtime_.timer().clearTimer(zoomSecondStep_);
    runtime_.timer().clearTimer(hitReturn_);
}

zorv::Camera& BattleCamera::camera() const { return runtime_.scene().getAs<zorv::Camera>(entity_); }

void BattleCamera::start() {
    zorv::Camera& cam = camera();
    cam.setTransitionDuration(0.5);
    cam.start();
    cam.setFollow("CameraFocus");
    cam.setFollowForward(false);
    cam.setBandSpeed(4);
    cam.setBandTautLength(0);
    cam.stopUserControl();
    cam.startRubberband();
    cam.setCurrentCamera();
    // Gives the first side-step or hit zoom a place to return to, since both work from the
    // recorded position and not from the entity.
    position = runtime_.scene().get("CameraFocus").getPosition();
}

void BattleCamera::setZoomLevel(int level) {
    if (zoom == level) return;
    // Cleared after the equality test, so asking for level 1 again leaves its pending second step
    // in place.
    runtime_.timer().clearTimer(zoomSecondStep_);
    zoom = level;
    const std::optional<Zoom> z = zoomOfLevel(level);
    if (!z) return;
    zoomTo(z->value, z->seconds);
    // The delay equals the 2 s of the first zoom, so the second step starts as the first one ends.
    if (level == 1) runtime_.timer().setTimeout(zoomSecondStep_, 2);
}

void BattleCamera::setPosition(const zorv::Vector3& destination, double duration, bool dodgeMove) {
    position = destination;
    // preDodgePosition may stay set: with the flag down, ending the side-step returns early, and
    // the next side-step overwrites it.
    if (!dodgeMove) dodging_ = false;
    moveTo(destination, duration);
}

void BattleCamera::setPosition(const std::string& name, double duration, bool dodgeMove) {
    setPosition(runtime_.scene().position(name), duration, dodgeMove);
}

void BattleCamera::setShake(double intensity, double range) {
    camera().setShakeSpeed(intensity);
    camera().setShakeRange(range);
}

void BattleCamera::setRezuzeDodge(bool dodging, const std::string& direction) {
    if (dodging == dodging_) return;
    if (dodging) {
        // Saved before setPosition() overwrites `position`. From x = 10 the focus goes to -5 for
        // "L" and to 25 for any other direction.
        preDodgePosition = position;
        zorv::Vector3 to = position;
        to.x += direction == "L" ? -kDodgeStep : kDodgeStep;
        setPosition(to, kDodgeSeconds, true);
        dodging_ = true;
    } else {
        if (preDodgePosition) setPosition(*preDodgePosition, kDodgeSeconds, true);
        preDodgePosition.reset();
        dodging_ = false;
    }
}

void BattleCamera::zoomInHit() {
    // Both are saved before the next two calls overwrite them. The timer runs from the start of
    // the zoom, so 0.25 s of travel leaves 0.25 s at the hit spot.
    hitPosition_ = position;
    hitZoom_ = zoomValue;
    setPosition("cameraZoomHit", kHitSeconds);
    zoomTo(kHitZoom, kHitSeconds);
    runtime_.timer().setTimeout(hitReturn_, kHitHold);
}

void BattleCamera::zoomTo(double value, double seconds) {
    zoomValue = value;
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    // The element belongs to the scene's own action, so it is filled in before the thread is told
    // to play it.
    zorv::ActionElementData& z = zorv::actionElement(cutscenes.action("CameraZoom"), "z");
    z.params.set("zoom", zorv::vectorValue({value, value, 1}));
    z.duration = seconds;
    cutscenes.createThread("CameraZoom").setCurrent("CameraZoom");
}

void BattleCamera::moveTo(const zorv::Vector3& destination, double seconds) {
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    zorv::ActionElementData& m = zorv::actionElement(cutscenes.action("CameraFocusMove"), "m");
    m.params.set("destination", zorv::vectorValue(destination));
    m.duration = seconds;
    cutscenes.createThread("CameraMove").setCurrent("CameraFocusMove");
}

// ------------------------------------------------------------ ScreenFlicker

ScreenFlicker::ScreenFlicker(Runtime& runtime, std::string entity) : runtime_(runtime), entity_(std::move(entity)) {
    runtime_.scene().get(entity_);  // GameError naming a missing overlay
    flashOut_ = lifeline_.bind([this] { play("screenflicker", "screenFlickerOut"); });
    ambientOut_ = lifeline_.bind([this] { flickerOutAmbient(); });
}

ScreenFlicker::~ScreenFlicker() {
    runtime_.timer().clearTimer(flashOut_);
    runtime_.timer().clearTimer(ambientOut_);
}

void ScreenFlicker::play(const char* thread, const char* action) {
    zorv::CutsceneThread& t = runtime_.scene().cutscenes().createThread(thread);
    t.setDefaultSubject(entity_);
    t.setCurrent(action);
}

void ScreenFlicker::setTargetAlpha(const char* action, double alpha) {
    zorv::actionElement(runtime_.scene().cutscenes().action(action), "a").params.set("alpha", alpha);
}

void ScreenFlicker::flicker(double duration) {
    play("screenflicker", "screenFlickerIn");
    runtime_.timer().setTimeout(flashOut_, duration);
}

void ScreenFlicker::flickerAmbient(std::optional<double> duration, double alpha) {
    setTargetAlpha("screenFlickerLight", alpha);
    play("ambientFlicker", "screenFlickerLight");
    if (duration) runtime_.timer().setTimeout(ambientOut_, *duration);
}

void ScreenFlicker::flickerOutAmbient(std::optional<double> alpha) {
    // baseAmbientAlpha is read when the light goes out, not when it was lit, so a timed light
    // falls to the level in force by then.
    setTargetAlpha("screenFlickerOutLight", alpha.value_or(baseAmbientAlpha));
    play("ambientFlicker", "screenFlickerOutLight");
}

// ------------------------------------------------------------ StrikeImage

StrikeImage::StrikeImage(Runtime& runtime, std::string entity) : runtime_(runtime), entity_(std::move(entity)) {
    runtime_.scene().get(entity_);
}

void StrikeImage::flash() {
    zorv::CutsceneThread& t = runtime_.scene().cutscenes().createThread("StrikeImage");
    t.setDefaultSubject(entity_);
    t.setCurrent("strikeImageFlash");
}

}  // namespace lyrecast::goldmaster
