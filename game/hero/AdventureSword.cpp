/*
 * Draws, swings and puts away the hero's sword, driven by the device's tilt and the attack icon.
 * start() hooks the tilt handler, which calls open() and close(); quickStart() draws without
 * asking the tilt. One cutscene thread carries the steps in turn, each hung on the end of the one
 * before, so a new action on that thread also decides what follows. The draw remembers the hero's
 * activity and the camera's zoom, and close() gives them back.
 */
#include "game/hero/AdventureSword.h"

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kOpen = "_AdvSword_Open";
constexpr const char* kOpenQuick = "_AdvSword_OpenQuick";
constexpr const char* kOpenQuickRezuze = "_AdvSword_OpenQuick_Rezuze";
constexpr const char* kRotateCameraOut = "_AdvSword_RotateCameraOut";
constexpr const char* kSwordUp = "_AdvSword_SwordUp";
constexpr const char* kSwordCharge = "_AdvSword_SwordCharge";
constexpr const char* kSwingDown = "_AdvSword_SwordSwingDown";

zorv::Value subjectOverride(const std::string& subject) {
    zorv::Value v = zorv::Value::table();
    v.set("subject", subject);
    return v;
}

std::string activeCameraName(Runtime& rt) {
    zorv::Camera* cam = rt.scene().camera();
    zorv::check(cam != nullptr, "the sword needs the scene's camera entity");
    return cam->name();
}

}  // namespace

AdventureSword::AdventureSword(Runtime& rt, TravellerRezuze& hero, TravelCamera* cam, zorv::Slot<void(bool)> cb)
    : owner(hero),
      camera(cam),
      thread(rt.scene().cutscenes().createThread(kThread)),
      callback(std::move(cb)),
      rt_(rt),
      group_(rt.scene().getAs<zorv::GravityGroup>(kGroup)),
      icon_(rt.scene().get(kAttackIcon)) {
    rt_.loadPackage(kPageTransitionsPackage);
    const double w = rt_.engine().platform().widthAdjust();
    // Keeps the target the icon follows and shifts only its offset: with a width adjust of 15, x
    // is 265 - 15 = 250.
    icon_.setFollow(icon_.getFollow(), zorv::Vector3{265 - w, 400, -40});
    tilt_ = lifeline_.bind<void(double)>([this](double a) { tilted(a); });
    press_ = lifeline_.bind<void()>([this] { iconPress(); });
    release_ = lifeline_.bind<void()>([this] { iconRelease(); });
}

// The hero goes with the scene too: she is not reached from here.
AdventureSword::~AdventureSword() = default;

void AdventureSword::start() {
    group_.setShouldFollowGravity(true);
    group_.onRotationFollow = tilt_;
    owner.advSword = this;
    active = true;
}

void AdventureSword::stop() {
    group_.setShouldFollowGravity(false);
    group_.onRotationFollow.clear();
    clearIconHandlers();
    // A raise still running when the sword is stopped checks this at its end and does not swing.
    active = false;
    clicked = false;
    PageTransition(rt_, kGroup, "", "SwipeDown", &thread);
}

void AdventureSword::tilted(double degrees) {
    if (!active) return;
    // The closing band wraps around zero, hence the "or". Angles between the two bands change
    // nothing, so the sword does not flicker at an edge: 270 draws it, 300 leaves it drawn, 355
    // puts it away.
    if (degrees > 350 || degrees < 10) {
        if (drawn && canClose) close();
    } else if (degrees > 260 && degrees < 280) {
        const bool allowed = (owner.userControl || !requireUserControl) && owner.currentSpeed == 0 && activateFromGravity;
        if (!drawn && allowed) open();
    }
}

void AdventureSword::setIconHandlers() {
    icon_.onClick = press_;
    icon_.onClickUp = release_;
}

void AdventureSword::clearIconHandlers() {
    icon_.onClick.clear();
    icon_.onClickUp.clear();
}

void AdventureSword::swipeUp() { PageTransition(rt_, "", kGroup, "SwipeUp"); }

void AdventureSword::open() {
    if (owner.inventoryIsActive() || drawn) return;
    setIconHandlers();
    // Read before stop(), which would otherwise decide the answer close() relies on.
    ownerWasActive = owner.isActive;
    owner.stop();
    if (camera) {
        camZoom = camera->getZoomValue();
        camera->startCinemaMode(&owner.getEntity(), false, false, true);
        camera->stopUserZoom();
        camera->setZoom(3);
        camera->stopBoundaries();
    }
    if (RezuzeHealth* health = owner.health.get()) {
        // With oxygen the display is hidden during the draw and close() restores alwaysShow;
        // without it the stars appear for the draw and close() hides them.
        if (health->oxygen) {
            healthWasAlwaysShow = health->alwaysShow;
            health->alwaysShow = false;
            health->hide();
        } else {
            healthWasAlwaysShow = false;
            health->setOrientation("v");
            health->show();
        }
    }
    zorv::Value overrides = subjectOverride(activeCameraName(rt_));
    zorv::Value focus = zorv::Value::table();
    // For a hero at (100, 50) the focus is (116, 82).
    focus.set("offset", zorv::vectorValue(owner.getPosition() + zorv::Vector3{16, 32, 0}));
    overrides.set("focusPos", focus);
    thread.setCurrent(kOpen, overrides);
    zorv::Slot<void()>& ready = thread.point("onSwordReady");
    ready = lifeline_.bind<void()>([this] {
        thread.point("onSwordReady").clear();
        swipeUp();
    });
    onDeadOnce(thread, lifeline_.bind<void()>([this] {
        buttonsDisabled = false;
        safeCall(onRezuzeReady);
    }));
    // Set before the animation ends, so further upright tilts do not draw again; the buttons stay
    // off until that end.
    drawn = true;
    buttonsDisabled = true;
    safeCall(callback, true);
}

// drawn drops at once, but the rest is a chain: when the page has gone, the camera is handed back
// and turned; when that has ended, the hero restarts and callback(false) is raised.
void AdventureSword::close() {
    clearIconHandlers();
    drawn = false;
    if (RezuzeHealth* health = owner.health.get()) {
        if (health->oxygen) {
            health->alwaysShow = healthWasAlwaysShow;
            health->show();
        } else {
            health->hide();
        }
    }
    PageTransition(rt_, kGroup, "", "SwipeDown", &thread);
    onDeadOnce(thread, lifeline_.bind<void()>([this] {
        if (camera) {
            camera->startUserZoom();
            camera->startUserMode();
            camera->startBoundaries();
        }
        safeCall(onPreClose);
        if (camZoom > 3) camZoom = 2;
        // camZoom holds a zoom value, while setZoom takes a level, hence the conversion.
        if (camera) camera->setZoom(TravelCamera::zoomLevelOf(camZoom));
        thread.setCurrent(kRotateCameraOut, subjectOverride(activeCameraName(rt_)));
        onDeadOnce(thread, lifeline_.bind<void()>([this] {
            // A hero who already stood stopped before the draw stays stopped, unless
            // setOwnerWasActive has changed the answer meanwhile.
            if (ownerWasActive) owner.start();
            safeCall(callback, false);
        }));
    }));
}

void AdventureSword::quickStart(bool playHeroAnimation) {
    setIconHandlers();
    // Drawn already (the device was upright as the scene began): that draw
    // stopped the hero and remembered whether to give her back and at which
    // zoom; remembering again would see her stopped and never restart her.
    const bool alreadyDrawn = drawn;
    if (!alreadyDrawn) {
        ownerWasActive = owner.isActive;
        owner.stop();
    }
    if (camera) {
        if (!alreadyDrawn) camZoom = camera->getZoomValue();
        camera->startCinemaMode(&owner.getEntity(), false, false, true);
        camera->getEntity().setZoom(zorv::Vector3{4, 4, 1});
        camera->reinitZoom();
    }
    if (RezuzeHealth* health = owner.health.get()) {
        health->setOrientation("v");
        health->show();
    }
    thread.setCurrent(kOpenQuick, subjectOverride(activeCameraName(rt_)));
    // Added beside the camera's action, so both play on the thread together.
    if (playHeroAnimation) thread.addCurrent(kOpenQuickRezuze);
    drawn = true;
    // Raised even when the sword was drawn already, so a listener can hear true twice in a row.
    safeCall(callback, true);
    swipeUp();
}

void AdventureSword::iconPress() {
    if (buttonsOff() || clicked) return;
    clicked = true;
    thread.setCurrent(kSwordUp);
    // swingPending_ marks that one of two events has come: the end of the raise or the release.
    // The second one swings. Short tap: the release sets it, then the raise ends and swings. Hold:
    // the raise ends, charges and sets it, then the release swings.
    swingPending_ = false;
    onDeadOnce(thread, lifeline_.bind<void()>([this] {
        safeCall(onSwordCharge);
        // Tested after the hook, because onSwordCharge itself may stop the sword.
        if (!active) return;
        if (swingPending_) {
            swing();
        } else {
            thread.setCurrent(kSwordCharge);
            swingPending_ = true;
        }
    }));
}

void AdventureSword::iconRelease() {
    if (buttonsOff() || !clicked) return;
    clicked = false;
    if (swingPending_)
        swing();
    else
        swingPending_ = true;
}

void AdventureSword::swing() {
    swingPending_ = false;
    const std::optional<bool> allowed = safeCall(swordCallback);
    // Only an explicit false skips the animation; an empty answer counts as consent. The press on
    // the screen below happens either way.
    if (!(allowed && *allowed == false)) {
        thread.setCurrent(kSwingDown);
        // Drops what was hung on the thread, so the end of the swing starts no further step.
        thread.onDead.clear();
    }
    zorv::InputDriver& input = rt_.engine().input();
    const zorv::Vector3 screen = input.worldToScreen(owner.getPosition() + zorv::Vector3{0, 16, 0});
    if (zorv::Entity* mark = rt_.scene().find("TouchShadow_Touch")) mark->setAlpha(0);
    input.press(0, screen);
    fakeRelease_ = lifeline_.bind<void()>([this] {
        zorv::InputDriver& in = rt_.engine().input();
        // The finger may have been released before this runs.
        if (in.isTouching(0)) in.release(0);
    });
    rt_.timer().setTimeout(fakeRelease_, 0);
}

std::shared_ptr<AdventureSword> setupAdventureSword(Runtime& rt, TravellerRezuze& hero, TravelCamera* camera) {
    return rt.setupObject<AdventureSword>(kAdventureSwordPackage, &hero, camera);
}

void registerAdventureSword(GameRegistry& registry) {
    registry.addPackage<AdventureSword, TravellerRezuze*, TravelCamera*>(
        kAdventureSwordPackage, [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera) {
            // The constructor takes the hero by reference, so null is refused here. The camera may
            // be null: open(), close() and quickStart() test for it.
            zorv::check(hero != nullptr, "AdventureSword needs the hero");
            return std::make_shared<AdventureSword>(rt, *hero, camera);
        });
}

}  // namespace lyrecast
