/*
 * Drives the scene camera around the hero: it follows her, zooms in levels by pinch or on request,
 * and hands control between travel, cinema and song modes. start() hooks the entity's and the
 * input listener's callbacks and creates the cutscene thread on which zoom and song actions play;
 * stop() unhooks them. mode_ decides what a touch, a pinch or a release may do. zoomLevel_ is the
 * discrete level, also saved in the common branch, while the entity's real zoom may lie between
 * levels during a pinch. Work that must wait for an animation hangs on the thread's onDead.
 */
#include "game/hero/TravelCamera.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {

// Stream formatting keeps the message short: 2.5 gives "2.5", where std::to_string would give
// "2.500000".
std::string numberText(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// Levels are not linear in zoom: level 3 is a zoom of 4, so level numbers must pass through here
// before they reach the entity.
double TravelCamera::zoomValueOf(int level) {
    switch (level) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        default: throw zorv::GameError("invalid zoom level: " + std::to_string(level));
    }
}

int TravelCamera::zoomLevelOf(double value) {
    if (value <= 1) return 1;
    if (value > 1 && value <= 3) return 2;
    if (value > 3) return 3;
    throw zorv::GameError("invalid zoom value: " + numberText(value));
}

TravelCamera::TravelCamera(Runtime& rt, zorv::Camera& entity, TravellerRezuze* hero, std::optional<int> initialLevel)
    : rt_(rt), entity_(entity), hero_(hero) {
    // Adjusts the scene's song action before anything can play it from this camera.
    smallDeviceSongZoom();
    zorv::Value common = rt_.engine().persistence().common();
    if (initialLevel) {
        const double v = zoomValueOf(*initialLevel);
        entity_.setZoom(zorv::Vector3{v, v, 1});
        saveLevel(*initialLevel);
    } else {
        const zorv::Value saved = common.get(kCameraZoomLevelKey);
        if (!saved.isNil()) {
            // Checked for exact whole levels before the cast below, so a saved 2.5 is rejected
            // instead of being truncated to 2.
            const bool valid = saved.isNumber() && (saved.asNumber() == 1 || saved.asNumber() == 2 || saved.asNumber() == 3);
            if (valid) {
                const double v = zoomValueOf(static_cast<int>(saved.asNumber()));
                entity_.setZoom(zorv::Vector3{v, v, 1});
            } else {
                // A bad saved level is only logged; the entity keeps the zoom it came with, and
                // the saved value stays until the next level change.
                rt_.log().log("invalid saved camera zoom level: " + saved.toString());
            }
        }
    }
    // Read back from the entity so that the level also fits when nothing was saved: a scene camera
    // placed at zoom 1.5 starts at level 2.
    zoomLevel_ = zoomLevelOf(entity_.getZoomX());

    startUserCamera_ = lifeline_.bind<void()>([this] { entity_.stopRubberband(); });
    userMovedCamera_ = lifeline_.bind<void()>([this] { userMoved(); });
    userZoom_ = lifeline_.bind<void(double)>([this](double a) { pinch(a); });
    stopUserCamera_ = lifeline_.bind<void()>([this] { pinchEnded(); });
    press_ = lifeline_.bind<void()>([this] { inputPress(); });
    release_ = lifeline_.bind<void()>([this] { inputRelease(); });
}

// The hero and the camera go together with their scene; neither reaches the
// other once the scene's objects are being destroyed.
TravelCamera::~TravelCamera() = default;

// Rewrites the "Zoom" element of the scene's song action to 0.5 when a small high-density screen
// meets the conditions below. The action itself is changed, so later plays of it by
// startLyrecastMode use the new value. Scenes without that action are left alone.
void TravelCamera::smallDeviceSongZoom() {
    const zorv::Platform& p = rt_.engine().platform();
    zorv::Scene& scene = rt_.scene();
    if (!scene.cutscenes().hasAction(kStartLyrecastAction)) return;
    bool half = false;
    if ((p.heightAdjust() < 0 || p.widthAdjust() < 0) && p.scaleFactor() >= 2) {
        const auto& pos = scene.positions();
        const auto tl = pos.find("TLMapBoundary");
        const auto br = pos.find("BRMapBoundary");
        // Without both boundary markers the size test is skipped, and only the device list further
        // down can still choose the half zoom.
        if (tl != pos.end() && br != pos.end()) {
            const double worldWidth = br->second.x - tl->second.x + 32;
            const double worldHeight = tl->second.y - br->second.y + 64;
            // The adjustment counts for both sides of the screen: a width of 480 with an
            // adjustment of -20 gives 2 * (480 - 40) = 880.
            const double w = 2.0 * (p.screenWidth() + 2 * p.widthAdjust());
            const double h = 2.0 * (p.screenHeight() + 2 * p.heightAdjust());
            // The visible height is compared with the world's width and the
            // visible width with its height.
            if (h <= std::abs(worldWidth) && w <= std::abs(worldHeight)) half = true;
        }
        if (!half && scene.name() == "upslopewoods2") {
            const int dh = p.deviceHeight(), dw = p.deviceWidth();
            half = (dh == 800 && dw == 600) || (dh == 1024 && dw == 480) || (dh == 960 && dw == 540);
        }
    }
    if (half) zorv::actionElement(scene.cutscenes().action(kStartLyrecastAction), "Zoom").params.set("zoom", 0.5);
}

void TravelCamera::saveLevel(int level) { rt_.engine().persistence().common().set(kCameraZoomLevelKey, level); }

// The listener runs before zoomLevel_ and the saved level change, so inside it both still hold the
// old level. It is called even when the level stays the same, as can happen through reinitZoom.
void TravelCamera::changeLevel(int level) {
    safeCall(onZoomLevelChanged, level);
    zoomLevel_ = level;
    saveLevel(level);
}

std::string TravelCamera::getName() const { return entity_.name(); }

// The hero may be null, as cinema mode works without her; paths that need her position stop here
// with a clear message.
zorv::Vector3 TravelCamera::heroPosition() const {
    zorv::check(hero_ != nullptr, "the travel camera was built without a hero");
    return hero_->getPosition();
}

// Needs thread_, which callers check first. It replaces any end routine still waiting, so when a
// second zoom overtakes a first, only the second one's routine runs.
void TravelCamera::onThreadEndOnce(const zorv::Fn<void()>& routine) {
    zorv::CutsceneThread* thread = thread_;
    thread->onDead = zorv::Fn<void()>([thread, routine] {
        thread->onDead.clear();
        routine();
    });
}

// ------------------------------------------------------------------ lifecycle

void TravelCamera::start() {
    // A second start would create the zoom thread again and hook everything anew; stop() clears
    // the flag so that the camera can be restarted.
    if (active_) return;
    entity_.setCurrentCamera();
    if (hero_) entity_.setFollow(hero_->getName());
    entity_.start();
    entity_.setNotifyUserMoved(true);
    entity_.onStartUserCamera = startUserCamera_;
    entity_.onUserMovedCamera = userMovedCamera_;
    input_ = &rt_.scene().get(kInputListener);
    input_->onClick = press_;
    input_->onClickUp = release_;
    startUserZoom();
    if (hero_) hero_->setTravelCamera(this);
    thread_ = &rt_.scene().cutscenes().createThread(kZoomThread);
    active_ = true;
}

void TravelCamera::stop() {
    active_ = false;
    entity_.onStartUserCamera.clear();
    entity_.onUserMovedCamera.clear();
    // stop() may come before any start(), when there is no input listener yet.
    if (input_) {
        input_->onClick.clear();
        input_->onClickUp.clear();
    }
    entity_.stop();
    stopUserZoom();
}

// ------------------------------------------------------------------ pinch zoom

void TravelCamera::installPinch() {
    entity_.onUserZoom = userZoom_;
    entity_.onStopUserCamera = stopUserCamera_;
}

void TravelCamera::removePinch() {
    entity_.onUserZoom.clear();
    entity_.onStopUserCamera.clear();
}

// zoomActive records whether pinching is wanted, apart from whether the callbacks are hooked now:
// setZoom unhooks them for a while and consults the flag before hooking them again.
void TravelCamera::startUserZoom() {
    zoomActive = true;
    installPinch();
}

void TravelCamera::stopUserZoom() {
    zoomActive = false;
    removePinch();
}

// The amount is treated as the running total of the gesture, so the previous contribution is taken
// off before the new one is added. From zoom 1, contributions of 0.2 and then 0.3 give 1.2 and
// then 1.3, not 1.5.
void TravelCamera::pinch(double amount) {
    if (mode_ == Mode::Song || !sceneZoomable) return;
    const double contribution = amount / kPinchScale;
    double zoom = entity_.getZoomX() - lastContribution_ + contribution;
    zoom = std::min(kPinchMax, std::max(kPinchMin, zoom));
    entity_.setZoom(zorv::Vector3{zoom, zoom, 1});
    // The level switches after a third of the gap of 1: from level 1 above about 1.33, from level
    // 2 below about 1.67. The sign of the gesture's total picks the direction, and level 3 is not
    // left by pinching.
    const double gap = zoomValueOf(2) - zoomValueOf(1);
    if (amount < 0 && zoomLevel_ == 2) {
        if (zoom < zoomValueOf(2) - gap / 3) changeLevel(1);
    } else if (amount >= 0 && zoomLevel_ == 1) {
        if (zoom > zoomValueOf(1) + gap / 3) changeLevel(2);
    }
    // Stored in full even when the zoom was clamped, so reversing the fingers at a limit moves the
    // zoom at once.
    lastContribution_ = contribution;
}

// Plays the zoom action with this camera as subject, overriding the target of its "Zoom" element
// and the destination of its "Move" element. Callers make sure that thread_ exists.
void TravelCamera::snapTo(double value, const zorv::Vector3& destination) {
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", entity_.name());
    zorv::Value zoom = zorv::Value::table();
    zoom.set("zoom", value);
    overrides.set("Zoom", zoom);
    zorv::Value move = zorv::Value::table();
    move.set("destination", zorv::vectorValue(destination));
    overrides.set("Move", move);
    thread_->setCurrent(kZoomAction, overrides);
}

// Settles a zoom left between levels onto getZoomValue(). The camera stays where it is, except in
// song mode, where it moves to the hero.
void TravelCamera::pinchEnded() {
    if (mode_ == Mode::MovableSong) return;
    const double target = getZoomValue();
    const double now = entity_.getZoomX();
    if (now != target) {
        const zorv::Vector3 destination = mode_ == Mode::Song ? heroPosition() : entity_.getPosition();
        // User mode can hook the pinch before start() has created the thread; then there is
        // nothing to play the action on.
        if (thread_) snapTo(target, destination);
        playZoomSound(target < now);
    }
    // The next gesture counts from zero again; a leftover contribution would make its first step
    // jump.
    lastContribution_ = 0;
}

// ------------------------------------------------------------------ animated zoom

void TravelCamera::playZoomSound(bool zoomOut) { rt_.engine().audio().playEvent(zoomOut ? kZoomOutSound : kZoomInSound); }

// An invalid level throws before anything changes, and the current level returns without sound or
// callbacks. Zooming out heads for the cursor, zooming in for the focus point or else the hero.
// onZoom comes at the beginning and onZoomDone when the thread ends, but zoomLevel_ already holds
// the new level while the animation plays.
void TravelCamera::setZoom(int level) {
    const double value = zoomValueOf(level);
    if (level == zoomLevel_) return;
    zorv::check(thread_ != nullptr, "the travel camera zooms only once started");
    const bool zoomOut = level < zoomLevel_;
    playZoomSound(zoomOut);
    zorv::Vector3 destination;
    if (zoomOut)
        destination = getCursorPosition(rt_.engine().input(), true);
    else if (focusPoint)
        destination = focusPoint->worldPosition();
    else
        destination = heroPosition();
    snapTo(value, destination);
    safeCall(onZoom, level);
    saveLevel(level);
    // A pinch during the animation would set the zoom against it.
    removePinch();
    onThreadEndOnce(lifeline_.bind<void()>([this, level] {
        // Cinema mode may have begun meanwhile and switched pinching off; then it stays off.
        if (zoomActive) installPinch();
        safeCall(onZoomDone, level);
    }));
    safeCall(onZoomLevelChanged, level);
    zoomLevel_ = level;
}

// Takes the level from the zoom the camera really has, for use after an action that zoomed without
// going through setZoom.
void TravelCamera::reinitZoom() {
    const int level = zoomLevelOf(entity_.getZoomX());
    changeLevel(level);
}

// ------------------------------------------------------------------ modes

void TravelCamera::startCinemaMode(zorv::Entity* focus, bool interactive, bool leading, bool trailing) {
    // With an entity to focus on, later zooms in also aim at it until focusPoint is reset. An
    // interactive cinema lets the player drag the view while pressing, see inputPress and
    // inputRelease.
    if (focus) {
        focusPoint = focus;
        entity_.setFollow(focus->name());
        entity_.setFollowForward(leading);
        entity_.setBandTautLength(0);
        entity_.setBandSpeed(trailing ? kBandSpeed : -1);
        entity_.startRubberband();
    } else {
        focusPoint = nullptr;
        entity_.setFollow("");
    }
    entity_.stopUserControl();
    stopUserZoom();
    mode_ = Mode::Cinema;
    interactive_ = interactive;
}

// Undoes what cinema mode set on the entity. It leaves mode_ to the caller.
void TravelCamera::applyUserSettings() {
    startUserZoom();
    entity_.setFollow(hero_ ? hero_->getName() : std::string());
    entity_.setFollowForward(true);
    entity_.setBandTautLength(kUserBandTautLength);
    entity_.setBandSpeed(kBandSpeed);
    entity_.startRubberband();
    entity_.startUserControl();
    focusPoint = nullptr;
}

// Outside song mode the switch is immediate. From song mode the closing zoom and move play first,
// and the mode stays Song until their thread ends, so touches are still handled as in a song.
void TravelCamera::startUserMode() {
    zorv::check(hero_ != nullptr, "the travel camera was built without a hero");
    if (mode_ != Mode::Song) {
        mode_ = Mode::User;
        applyUserSettings();
        return;
    }
    zorv::check(thread_ != nullptr, "the travel camera leaves song mode only once started");
    zorv::Value zoomOverrides = zorv::Value::table();
    zoomOverrides.set("subject", entity_.name());
    zorv::Value moveOverrides = zorv::Value::table();
    moveOverrides.set("subject", entity_.name());
    zorv::Value m = zorv::Value::table();
    m.set("destination", zorv::vectorValue(hero_->getFocusPosition()));
    moveOverrides.set("m", m);
    entity_.stopRubberband();
    thread_->setCurrent(kStopLyrecastZoomAction, zoomOverrides);
    thread_->addCurrent(kStopLyrecastMoveAction, moveOverrides);
    onThreadEndOnce(lifeline_.bind<void()>([this] {
        reinitZoom();
        // Another mode may have been started while the animation ran; it wins, and only the zoom
        // level is brought up to date.
        if (mode_ != Mode::Song) return;
        mode_ = Mode::User;
        safeCall(onLyrecastZoomedIn);
        applyUserSettings();
    }));
}

void TravelCamera::startCameraMoveMode() {
    focusPoint = nullptr;
    cameraMove_ = true;
    entity_.stopRubberband();
    setShadowCameraMode();
    safeCall(onCameraMoveMode);
}

// Coming back from the movable mode the camera is already zoomed for the song, so the action is
// not played again.
void TravelCamera::startLyrecastMode() {
    if (mode_ != Mode::MovableSong && sceneZoomable && thread_) {
        zorv::Value overrides = zorv::Value::table();
        overrides.set("subject", entity_.name());
        thread_->setCurrent(kStartLyrecastAction, overrides);
        // Drops the end routine of an unfinished zoom or song exit; otherwise a song begun during
        // the exit animation would be switched to user mode when the thread ends.
        thread_->onDead.clear();
    }
    entity_.stopUserControl();
    mode_ = Mode::Song;
}

void TravelCamera::startLyrecastMoveableMode() { mode_ = Mode::MovableSong; }

// ------------------------------------------------------------------ touches

void TravelCamera::setShadowCameraMode() {
    if (FingerShadow* shadow = fingerShadow(rt_)) shadow->setControlMode("Camera");
}

// Hands the camera to the finger only for the length of the press; inputRelease takes it back in
// these two modes.
void TravelCamera::inputPress() {
    if (mode_ == Mode::Song) return;
    if ((mode_ == Mode::Cinema && interactive_) || mode_ == Mode::MovableSong) {
        entity_.startUserControl();
        entity_.stopRubberband();
    }
}

void TravelCamera::inputRelease() {
    if (mode_ != Mode::Song) {
        if (mode_ != Mode::Cinema) entity_.startUserControl();
        notifyRezuzeStopped();
        cameraMove_ = false;
        if (mode_ == Mode::Cinema && interactive_) {
            entity_.stopUserControl();
            entity_.startRubberband();
        }
        // Letting go ends the movable phase; the song mode started here also stops the user
        // control granted at the top.
        if (mode_ == Mode::MovableSong) startLyrecastMode();
    }
    // Arms the drag notification that userMoved switches off, in song mode too.
    entity_.setNotifyUserMoved(true);
}

void TravelCamera::userMoved() {
    // The threshold keeps a slightly shaky tap from counting as a camera drag. Switching the
    // notification off makes one drag raise onCameraMoveMode once until the release.
    if (entity_.distanceUserMoved() > kMoveThreshold && mode_ != Mode::Cinema) {
        cameraMove_ = true;
        entity_.setNotifyUserMoved(false);
        setShadowCameraMode();
        safeCall(onCameraMoveMode);
    }
}

// Acts only while rezuzeStopped_ is set and clears it, so repeated calls during one walk do
// nothing. Blocked user control returns at the next release outside song and cinema modes.
void TravelCamera::startTravelMode(bool blockUserControl) {
    if (!rezuzeStopped_) return;
    if (blockUserControl) entity_.stopUserControl();
    entity_.startRubberband();
    rezuzeStopped_ = false;
    cameraMove_ = false;
}

// ------------------------------------------------------------------ entity settings

void TravelCamera::useMomentum(bool on) {
    if (on)
        entity_.startMomentum();
    else
        entity_.stopMomentum();
}
void TravelCamera::startBoundaries() { entity_.startBoundaries(); }
void TravelCamera::stopBoundaries() { entity_.stopBoundaries(); }
// Sets fixed values, not those in force before the last setShakeSpeed or setShakeRange.
void TravelCamera::restoreShakeSettings() {
    entity_.setShakeSpeed(0.3);
    entity_.setShakeRange(6.0);
}
void TravelCamera::doIncreasedShake(double intensity, double seconds) { entity_.doIncreasedShake(intensity, seconds); }
void TravelCamera::setShakeSpeed(double s) { entity_.setShakeSpeed(s); }
void TravelCamera::setShakeRange(double r) { entity_.setShakeRange(r); }
void TravelCamera::setTransitionDuration(double seconds) { entity_.setTransitionDuration(seconds); }
zorv::Vector3 TravelCamera::getPosition() const { return entity_.getPosition(); }
void TravelCamera::setPosition(const zorv::Vector3& p) { entity_.setPosition(p); }

// Jumps to the hero even when cinema mode is following another entity; without a hero it does
// nothing.
void TravelCamera::recenterOnFollowee() {
    if (hero_) entity_.setPosition(hero_->getEntity().worldPosition());
}

// The routines are bound to the lifeline, so their holder may keep them longer than this camera
// lives.
PauseCamera TravelCamera::pauseCamera() {
    PauseCamera p;
    p.stop = lifeline_.bind<void()>([this] { stop(); });
    p.start = lifeline_.bind<void()>([this] { start(); });
    p.startLyrecastMode = lifeline_.bind<void()>([this] { startLyrecastMode(); });
    p.getEntity = lifeline_.bind<zorv::Camera*()>([this] { return &entity_; });
    return p;
}

void lendCameraTo(QuestManager& manager, const std::shared_ptr<TravelCamera>& camera) {
    zorv::check(camera != nullptr, "lendCameraTo needs a camera");
    manager.pauseCamera = camera->pauseCamera();
    manager.cameraCommands = camera;
}

// ------------------------------------------------------------------ package

std::shared_ptr<TravelCamera> setupTravelCamera(Runtime& rt, zorv::Camera& entity, TravellerRezuze* hero,
                                                std::optional<int> initialLevel) {
    return rt.setupObject<TravelCamera>(kTravelCameraPackage, &entity, hero, initialLevel);
}

// The factory only builds the camera and does not start it. The entity travels as a pointer, hence
// the null check before it becomes a reference; a null hero is allowed.
void registerTravelCamera(GameRegistry& registry) {
    registry.addPackage<TravelCamera, zorv::Camera*, TravellerRezuze*, std::optional<int>>(
        kTravelCameraPackage, [](Runtime& rt, zorv::Camera* entity, TravellerRezuze* hero, std::optional<int> level) {
            zorv::check(entity != nullptr, "TravelCamera needs the scene's camera entity");
            return std::make_shared<TravelCamera>(rt, *entity, hero, level);
        });
}

}  // namespace lyrecast
