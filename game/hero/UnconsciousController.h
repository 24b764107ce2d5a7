// The hero lying unconscious, until the player taps her or asks her to walk.
//
// UnconsciousController(hero) cancels her travel animation, installs an
// Unconscious_Idle as her idle controller (IdleController.h) and hooks its
// onGotUp so that she gets her default idle back once she is up; it returns
// the installed controller, whose onGetUp and onGotUp callers hook.
//
// Unconscious_Idle: while installed she lies ("unconscious_unconscious"),
// cannot enter song mode, the sword is not drawn by tilting and her health
// stars show. The first tap on her or walk request wakes her, once per
// controller: she gains one heart, the stars stay in view through the heal
// blink, "unconscious_wakeUp" plays, and when it ends the stars slide out,
// the bag's open button may show again, the walk that woke her is carried
// out (the latest one asked for) and onGotUp is raised.
//
// Scene content (package "UnconsciousController",
// data/packages/UnconsciousController.json): the actions
// "unconscious_unconscious" and "unconscious_wakeUp".
#pragma once

#include <memory>

#include "engine/Callback.h"
#include "game/hero/IdleController.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;

class Unconscious_Idle : public IdleController {
public:
    static constexpr const char* kLieAction = "unconscious_unconscious";
    static constexpr const char* kWakeAction = "unconscious_wakeUp";

    explicit Unconscious_Idle(TravellerRezuze& hero);

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override;
    void onClick() override { doAction(); }
    void doAction() override;

    bool gettingUp = false;
    zorv::Fn<void()> callback;  // the latest interrupt callback
    zorv::Slot<void()> onGetUp, onGotUp;

private:
    void up();
    void setSwordGravity(bool on);

    TravellerRezuze& hero_;
    zorv::CutsceneThread* thread_ = nullptr;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

class UnconsciousController {
public:
    static constexpr const char* kPackage = "UnconsciousController";
    // Lays the hero down; returns the installed controller.
    static std::shared_ptr<Unconscious_Idle> install(Runtime& runtime, TravellerRezuze& hero);
};

// Registers the package "UnconsciousController"; its constructor takes
// (TravellerRezuze*) and returns the installed Unconscious_Idle.
void registerUnconsciousController(GameRegistry& registry);

}  // namespace lyrecast
