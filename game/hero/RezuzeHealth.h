// The hero's hearts: 0 to a maximum of at most 5, kept in the common branch of
// the save tree so that wounds carry over between scenes, into the combat
// scenes and across launches.
//
// Saved keys (persistence.common; never written in oxygen mode):
//   RezuzeHealth_health     hearts, 0 to the maximum        (absent: 5)
//   RezuzeHealth_maxHealth  maximum, 0 to 5                  (absent: 5)
//   RezuzeHealth_phase      moon segment of the last refill  (absent: the present one)
// A saved value that is not a whole number is a zorv::DataError naming the
// key; nothing is written before the check, so the save stays as it was.
//
// The object needs no hero: the hero owns one (started by her start), and each
// combat scene builds its own as the heart display. It is made with the
// package "RezuzeHealth" (loadObject / setupObject).
//
// Stars: five screen entities "RezuzeHealth_health1" to "RezuzeHealth_health5".
// Star i is full ("healthStar") when 5 - i < health, else empty
// ("healthStarEmpty"); it is visible (alpha 1) when 5 - i < maxHealth, else
// alpha 0. So the visible stars are the last maxHealth ones and the first star
// empties first. The stars and their actions come from the package data
// data/packages/RezuzeHealth.json, merged when the scene does not already
// carry the first star:
//   "RezuzeHealth_healthIn" / "RezuzeHealth_healthOut"   all stars slide in / out;
//                                  their move element "m<i>" moves star i
//   "RezuzeHealth_star<i>In" / "RezuzeHealth_star<i>Out" star i alone; move
//                                  element "m"
// setOrientation writes the in-view and out-of-view positions into these move
// elements. Every slide plays on the thread "RezuzeHealth".
//
// Star positions (A = the platform's height adjustment):
//   "h"  in view (5 + 20 i, 435 + A, -5)   out of view (5 + 20 i, 510 + A, -5)
//   "v"  in view (25, 20 i, -5)            out of view (-45, 20 i, -5)
//
// start(): in oxygen mode only the orientation "h" is set. Otherwise absent
// keys get their defaults; in a safe room a repeating 60 s timer heals one
// point (restarted by every start; cleared by a start outside a safe room);
// maxHealth and health become 5, then the saved maximum and health are
// applied through setMaxHealth and setHealth (so onHealthChanged is raised);
// when the saved phase differs from the engine's moon segment the hearts are
// refilled and the segment saved as the phase; last the orientation "h".
//
// heal(p): nothing when health + p exceeds the maximum. Otherwise the stars
// slide in when hidden, the star that becomes full (star 5 - health) blinks
// every 0.4 s (alpha 0, 1, 0, 1; one silent tick first when the stars were
// hidden), the sound "QOV/UI/healthUp<n>" plays, n being the heals since the
// last heal's own slide-out (at most 4), and health rises by p without a
// redraw. When the blink ends every star is redrawn, and 1.5 s later the stars
// slide out unless someone cleared hideStarsAfterHeal meanwhile (show, hide,
// or an owner's own wish to keep them); a new heal cancels a pending slide-out.
//
// Oxygen mode (setOxygen(true)) counts the hero's breath with the same stars:
// the stars stay in view, the maximum is 5 and nothing is saved; setOxygen
// (false) tints the stars white again, and the saved hearts come back at the
// next start.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "game/runtime/Timer.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class RezuzeHealth {
public:
    static constexpr const char* kPackage = "RezuzeHealth";
    static constexpr const char* kHealthKey = "RezuzeHealth_health";
    static constexpr const char* kMaxHealthKey = "RezuzeHealth_maxHealth";
    static constexpr const char* kPhaseKey = "RezuzeHealth_phase";
    static constexpr const char* kThread = "RezuzeHealth";
    static constexpr int kStars = 5;
    static constexpr double kSafeRoomHealPeriod = 60.0;
    static constexpr double kBlinkPeriod = 0.4;
    static constexpr double kSlideOutDelay = 1.5;

    // Merges the stars' package data when the scene lacks the stars, and makes
    // the thread "RezuzeHealth". A scene that carries only some of the stars
    // is a GameError naming the missing one.
    explicit RezuzeHealth(Runtime& runtime);
    ~RezuzeHealth();
    RezuzeHealth(const RezuzeHealth&) = delete;
    RezuzeHealth& operator=(const RezuzeHealth&) = delete;

    void start();
    void stop() {}

    int getHealth() const { return health; }
    bool canHeal() const { return health < maxHealth; }
    // Points must not be negative (AssertionFailure); heal(0) does nothing.
    void heal(int points = 1);
    // Nothing at all when health - points would fall below 0.
    void hurt(int points = 1);
    void setHealth(int value, bool updateStars = true);
    void setMaxHealth(int maximum);
    void restoreFullHealth() { setHealth(maxHealth); }
    void reset();
    void notify();
    void setOxygen(bool on);
    // "h"/"H" or "v"/"V"; anything else is ignored.
    void setOrientation(const std::string& orientation);
    void updateScreenHealth();
    void show();
    void hide();

    // The star entity 1 to 5.
    zorv::Entity& star(int index) const;
    // The star that blinks now, if any.
    std::optional<int> blinkingStar() const { return blinkStar_; }
    int healRunCount() const { return healRuns_; }

    int health = 5;
    int maxHealth = 5;
    bool hiding = true;
    std::string orientation;  // empty until the first setOrientation
    bool inSafeRoom = false;
    bool alwaysShow = false;
    bool oxygen = false;
    bool hideStarsAfterHeal = false;

    zorv::Slot<void(int)> onHealthChanged;

private:
    int savedWholeNumber(const char* key) const;
    void applyStarVisibility();
    void blinkTick();
    void slideOut();
    void safeRoomHeal();

    Runtime& runtime_;
    zorv::CutsceneThread* thread_;
    std::optional<int> blinkStar_;
    int blinkCount_ = 0;
    int healRuns_ = 0;
    TimerRoutine safeRoomTimer_;
    TimerRoutine blinkTimer_;
    TimerRoutine slideOutTimer_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "RezuzeHealth" (constructor without arguments).
void registerRezuzeHealth(GameRegistry& registry);

}  // namespace lyrecast
