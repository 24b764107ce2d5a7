/*
 * Keeps the hero lying down until something wakes her, then plays her getting up and returns her
 * to her default idle. install() sets the controller as her idle; a tap or a walk request reaches
 * doAction(), whose wake animation ends in up(). start() changes hero flags and the sword setting,
 * and both stop() and up() put them back, so a flag added to one belongs in all three.
 */
#include "game/hero/UnconsciousController.h"

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

Unconscious_Idle::Unconscious_Idle(TravellerRezuze& hero) : hero_(hero) {}

void Unconscious_Idle::setSwordGravity(bool on) {
    // With no sword, or one of another type, this does nothing.
    if (auto* sword = dynamic_cast<AdventureSword*>(hero_.advSword)) sword->activateFromGravity = on;
}

void Unconscious_Idle::start(zorv::CutsceneThread& thread) {
    thread_ = &thread;
    thread.setCurrent(kLieAction);
    hero_.disableLyrecast = true;
    setSwordGravity(false);
    hero_.health->show();
    hero_.unconscious = true;
}

void Unconscious_Idle::stop() {
    thread_ = nullptr;
    hero_.unconscious = false;
    hero_.disableLyrecast = false;
    setSwordGravity(true);
}

// Wakes her first and stores cb second; up() runs it when the wake animation ends. A further
// request during the animation just replaces cb.
void Unconscious_Idle::requestInterrupt(const zorv::Fn<void()>& cb) {
    doAction();
    callback = cb;
}

void Unconscious_Idle::doAction() {
    if (gettingUp || !thread_) return;
    gettingUp = true;
    hero_.health->heal(1);
    hero_.health->hideStarsAfterHeal = false;
    safeCall(onGetUp);
    // The handler below uses this copy, since stop() may null thread_ before the animation ends.
    zorv::CutsceneThread* t = thread_;
    t->setCurrent(kWakeAction);
    t->onDead = lifeline_.bind<void()>([this, t] {
        t->onDead.clear();
        up();
    });
}

void Unconscious_Idle::up() {
    hero_.health->hide();
    hero_.unconscious = false;
    hero_.disableLyrecast = false;
    setSwordGravity(true);
    if (hero_.inventory) hero_.inventory->showOpen();
    if (callback) {
        const zorv::Fn<void()> cb = callback;
        // Emptied before the call, so that a request made from inside cb is not wiped afterwards.
        callback = {};
        cb();
    }
    safeCall(onGotUp);
}

std::shared_ptr<Unconscious_Idle> UnconsciousController::install(Runtime& runtime, TravellerRezuze& hero) {
    runtime.loadPackage(kPackage);
    hero.cancelTravelAnimation();
    auto idle = runtime.keep(std::make_shared<Unconscious_Idle>(hero));
    hero.setCustomIdle(idle);
    TravellerRezuze* h = &hero;
    Unconscious_Idle* self = idle.get();
    idle->onGotUp = zorv::Fn<void()>([h, self] {
        // self is compared and not dereferenced; a controller installed in the meantime stays in
        // place.
        if (h->idles.get() == self) h->setCustomIdle(nullptr);
    });
    return idle;
}

void registerUnconsciousController(GameRegistry& registry) {
    registry.addPackage<Unconscious_Idle, TravellerRezuze*>(
        UnconsciousController::kPackage, [](Runtime& rt, TravellerRezuze* hero) {
            zorv::check(hero != nullptr, "UnconsciousController needs the hero");
            return UnconsciousController::install(rt, *hero);
        });
}

}  // namespace lyrecast
