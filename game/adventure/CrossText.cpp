/*
 * Splits the work between two objects: CrossText watches the hero's node changes and fades the
 * text, while the idle controller it gives her turns stops, taps and walk requests into kneeling
 * and standing. The controller's state string decides which requests count, and it moves on when
 * the action on the hero's thread ends. The controller reaches back to the inscription by
 * reference, so the CrossText has to outlive it. Nothing reacts until start() has hooked the hero.
 */
#include "game/adventure/CrossText.h"

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

CrossText::CrossText(Runtime& runtime, zorv::Entity& text, TravellerRezuze& hero, TravelCamera* camera,
                     std::string direction, int node, zorv::CutsceneThread& thread)
    : runtime_(runtime),
      text_(text),
      hero_(hero),
      camera_(camera),
      direction_(std::move(direction)),
      node_(node),
      thread_(thread) {
    runtime.loadPackage(kPackage);
    listener_ = lifeline_.bind<void(int, int)>([this](int n, int from) { arrived(n, from); });
    hideLater_ = lifeline_.bind([this] { hide(); });
}

void CrossText::hideAfter(double seconds) { runtime_.timer().setTimeout(hideLater_, seconds); }

CrossText::~CrossText() {
    runtime_.timer().clearTimer(hideLater_);
    if (hooked_) unhookFunction(&hero_, &TravellerRezuze::onNode, listener_);
}

void CrossText::start() {
    // A second start would hook the same listener twice, while the destructor unhooks it once.
    if (hooked_) return;
    hookFunction(&hero_, &TravellerRezuze::onNode, listener_);
    hooked_ = true;
}

void CrossText::show() {
    zorv::Value o = zorv::Value::table();
    // The actions are shared by all inscriptions; the subject parameter names the text entity this
    // call fades.
    o.set("subject", text_.name());
    thread_.setCurrent("CrossText_FadeIn", o);
}

void CrossText::hide() {
    zorv::Value o = zorv::Value::table();
    o.set("subject", text_.name());
    thread_.setCurrent("CrossText_FadeOut", o);
}

// With node_ 5, arriving at 5 from 4 installs a fresh controller in the "stand" state, and
// arriving at 6 from 5 removes it. A move from 6 to 7 matches neither branch, so an idle that
// something else gave her is left alone.
void CrossText::arrived(int node, int from) {
    if (node == node_) {
        hero_.setCustomIdle(std::make_shared<CrossText_IdleController>(hero_, camera_, *this, direction_));
    } else if (from == node_) {
        hero_.setCustomIdle(nullptr);
    }
}

CrossText_IdleController::CrossText_IdleController(TravellerRezuze& hero, TravelCamera* camera,
                                                   CrossText& inscription, std::string direction)
    : hero_(hero), camera_(camera), inscription_(inscription), direction_(std::move(direction)) {}

CrossText_IdleController::~CrossText_IdleController() = default;

void CrossText_IdleController::start(zorv::CutsceneThread& thread) {
    thread_ = &thread;
    state_ = "stand";
}

void CrossText_IdleController::stop() {
    // A routine left on the hero's thread would still change the state and show the text after
    // this controller has been put aside. With thread_ null, doAction does nothing and
    // requestInterrupt lets the walk go ahead at once.
    if (thread_ && thread_->onDead.holdsRoutine()) thread_->onDead.clear();
    thread_ = nullptr;
    state_ = "stand";
}

void CrossText_IdleController::onStopped() {
    if (hero_.autoWalking && hero_.currentSpeed == 0) doAction();
}

void CrossText_IdleController::doAction() {
    // A further tap while she is kneeling down, kneeling or standing up is ignored, so the
    // animation never restarts halfway.
    if (!thread_ || state_ != "stand") return;
    state_ = "kneeling";
    if (camera_) {
        camera_->setZoom(3);
        camera_->getEntity().setFollowForward(false);
    }
    thread_->setCurrent("TU_kneel" + direction_);
    thread_->onDead = lifeline_.bind([this] {
        if (thread_) thread_->onDead.clear();
        // "kneel" is set only once the animation has ended; until then requestInterrupt sees
        // "kneeling" and does not cut it short.
        state_ = "kneel";
        inscription_.show();
    });
}

void CrossText_IdleController::requestInterrupt(const zorv::Fn<void()>& callback) {
    if (state_ == "kneel" && thread_) {
        state_ = "standing";
        if (camera_) {
            camera_->setZoom(2);
            camera_->getEntity().setFollowForward(true);
        }
        thread_->setCurrent("TU_kneelToStand" + direction_);
        // The callback is captured by copy, since it runs only after the animation, when the
        // caller's reference may be gone.
        thread_->onDead = lifeline_.bind([this, callback] {
            if (thread_) thread_->onDead.clear();
            // Set before the callback runs, so that a new request made from inside it passes
            // straight through.
            state_ = "stand";
            // The inscription hides its text, so the fade comes even once
            // she has walked off and this controller is gone.
            inscription_.hideAfter(kHideDelay);
            safeCall(callback);
        });
        return;
    }
    if (state_ == "stand" || !thread_) safeCall(callback);
    // Kneeling down or standing up: the request is dropped.
}

void registerCrossText(GameRegistry& registry) {
    registry.addPackage<CrossText, zorv::Entity*, TravellerRezuze*, TravelCamera*, std::string, int,
                        zorv::CutsceneThread*>(
        CrossText::kPackage, [](Runtime& rt, zorv::Entity* text, TravellerRezuze* hero, TravelCamera* camera,
                                std::string direction, int node, zorv::CutsceneThread* thread) {
            // The camera is left out of this check because the controller tests it before each
            // use.
            zorv::check(text && hero && thread, "CrossText needs its text, the hero and a thread");
            return std::make_shared<CrossText>(rt, *text, *hero, camera, std::move(direction), node, *thread);
        });
}

}  // namespace lyrecast
