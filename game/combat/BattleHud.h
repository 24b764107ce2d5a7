// The battle HUD pieces every melee or boss arena builds over its scene's
// entities: the sword and shield buttons (with the shield's dodge window), the
// opponent's health stars, the health ghosts, the fighters' shadows, the red
// pulse at the screen's edge and the bear's status star. The visual content
// (fades, presses, pulses, colours) lies in the scene data's actions; a piece
// only chooses what plays where.
//
// Each piece is built once (namespace battlehud) with the options in which
// the families differ; every family reaches its own versions under the same
// names in a namespace of its own: bear::AttackIcon, bone::HealthHud,
// wolf::Phantom, boss::DefendIcon, ...
//
//                bear              bone soldier          wolf                  boss
//   AttackIcon   press look        as the bear           + flash()/unflash()   as the bear
//   DefendIcon   dodge pulse,      as the bear           no pulse, threads     + indicateHeal()
//                threads with                            without a subject,    /unindicateHeal()
//                the shield                              + flash()/unflash()
//   HealthHud    "Boor" 5 stars    "Bone" 5, from 3,     "Wolf" 3 stars        "Triangle" 5, from 3,
//                                  stars above hidden,                         "bloodParticleEmpty",
//                                  missing ones skipped                        full stars left alone
//   Phantom      shows, fades      does nothing          as the bear           does nothing
//   CombatShadow, BloodOverlay: the same for every family; BoorStatusIcon: the bear's only.
//
// Repeated commands: the sword and shield buttons remember the last command
// performed (click, clickUp, show, hide, dodge, undodge, and the boss's
// indicateHeal/unindicateHeal) and ignore one equal to it.
//
// Sword button (entity "AttackIcon", threads "AttackIconAlpha" and
// "AttackIconMove"): onClick gives the entity its pressed look, onClickUp its
// released look. flash() (wolf) plays "FlashAttackIcon" on "AttackIconFlash"
// again at every end while flashing; unflash() lets the flash in progress end.
//
// Shield button (entity "DefendIcon"; threads "DefendIconPulse" playing
// "dodgePulse1" from construction, "DefendIconColour", and "DefendIconAlpha"
// and "DefendIconMove" with the shield as default subject): show/hide play
// "ShowDefendIcon"/"HideDefendIcon" on the alpha thread; onClick/onClickUp
// "ClickDefendIcon"/"ClickUpDefendIcon" on the move thread. dodge(): unless
// the last command was a dodge, the window closes and "DodgeDefendIcon" plays
// on the colour thread; its point "startDodgeable" opens the window (canDodge
// true) until undodge() closes it ("UndodgeDefendIcon"). The boss's
// indicateHeal plays "DodgeDefendIcon" then "healTextIn" and empties the
// point's slot (no window opens); unindicateHeal "UndodgeDefendIcon" then
// "healTextOut".
//
// Health stars (owner + "Health1" ...): setHealth(h) gives star k the empty
// look on its sheet when h <= k - 1, else opacity 1; a star once emptied is
// never refilled. The constructor shows the initial health.
//
// Phantom (a "phantom" gadget): setHealth(h) shows h on the entity; 3 s after
// the last update (its own timer) "FadeOutPhantom" plays with the entity as
// subject on the thread "fadeOutPhantom", beside any other phantom's fade.
//
// Shadow: hidden when the entity was fully transparent at construction;
// hide()/show() act only on a change and play the shared "HideShadow" /
// "ShowShadow" with this shadow as subject on its thread.
//
// Blood overlay: "BloodOverlayPulse1" and "BloodOverlayPulse2" follow each
// other endlessly once started; pulse() restarts at "BloodOverlayPulse2",
// stopPulse() plays "BloodOverlayStopPulse", which ends the alternation.
//
// Status star (entity "Star"): at every state change of the bear, a bear at
// "BoorPosition" "down" in "idle" or "attackLR" shows the star (animation
// "healthStar" of "AdventureUI", "StarFadeIn" when fully transparent);
// otherwise "StarFadeOut" when fully opaque. Mid-fade requests do nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/runtime/Timer.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class Combat_Combatant;

namespace battlehud {

// The last command of a button; perform() is false for a repeat.
class CommandMemory {
public:
    bool perform(const char* command);
    const std::string& last() const { return last_; }

private:
    std::string last_;
};

// An action replayed at every end while flashing.
class Flasher {
public:
    Flasher(Runtime& runtime, const char* thread, const char* action);
    ~Flasher();
    Flasher(const Flasher&) = delete;
    Flasher& operator=(const Flasher&) = delete;
    void flash();
    void unflash() { flashing = false; }
    bool flashing = false;

private:
    zorv::CutsceneThread* thread_;
    const char* action_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

struct AttackIconOptions {
    bool flashes = false;  // wolf
};

class AttackIcon {
public:
    AttackIcon(Runtime& runtime, const std::string& entity, AttackIconOptions options);
    void onClick();
    void onClickUp();
    void flash();
    void unflash();
    const std::string& last() const { return commands_.last(); }
    bool isFlashing() const { return flasher_ && flasher_->flashing; }

private:
    zorv::Entity& entity() const;

    Runtime& runtime_;
    std::string entity_;
    CommandMemory commands_;
    std::optional<Flasher> flasher_;
};

struct DefendIconOptions {
    bool dodgePulse = true;       // "dodgePulse1" from construction
    bool subjectThreads = true;   // alpha and move threads default to the shield
    bool flashes = false;         // wolf
    bool healIndicator = false;   // boss
};

class DefendIcon {
public:
    DefendIcon(Runtime& runtime, const std::string& entity, DefendIconOptions options);
    ~DefendIcon();
    DefendIcon(const DefendIcon&) = delete;
    DefendIcon& operator=(const DefendIcon&) = delete;
    void show();
    void hide();
    void onClick();
    void onClickUp();
    void dodge();
    void undodge();
    void setDodge(bool b) { canDodge = b; }
    void flash();
    void unflash();
    void indicateHeal();
    void unindicateHeal();
    const std::string& last() const { return commands_.last(); }

    bool canDodge = false;

private:
    // Plays the first action on the colour thread, and the second after it.
    void playColour(const char* first, const char* then = nullptr);

    Runtime& runtime_;
    DefendIconOptions options_;
    CommandMemory commands_;
    zorv::CutsceneThread* colour_;
    zorv::CutsceneThread* alpha_;
    zorv::CutsceneThread* move_;
    std::optional<Flasher> flasher_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

struct HealthHudOptions {
    int stars = 5;
    const char* emptyLook = "healthStarEmpty";
    bool fillFull = true;           // full stars become fully opaque
    bool hideAboveInitial = false;  // stars above the initial health start transparent
    bool skipMissing = false;       // missing star entities are left out
};

class HealthHud {
public:
    HealthHud(Runtime& runtime, std::string ownerName, int initial, HealthHudOptions options);
    void setHealth(int health);
    std::string starName(int k) const;

private:
    zorv::Entity* star(int k) const;

    Runtime& runtime_;
    std::string owner_;
    HealthHudOptions options_;
};

struct PhantomOptions {
    bool active = true;  // false: setHealth does nothing
};

class Phantom {
public:
    static constexpr const char* kThread = "fadeOutPhantom";
    static constexpr double kFadeDelay = 3.0;
    // One entity, or several (the bone soldier's two).
    Phantom(Runtime& runtime, std::vector<std::string> entities, int initial, PhantomOptions options);
    ~Phantom();
    Phantom(const Phantom&) = delete;
    Phantom& operator=(const Phantom&) = delete;
    void setHealth(int health);

private:
    void fadeOut();

    Runtime& runtime_;
    std::vector<std::string> entities_;
    PhantomOptions options_;
    TimerRoutine fadeTimer_;
};

class CombatShadow {
public:
    CombatShadow(Runtime& runtime, std::string entity, const std::string& thread);
    void hide();
    void show();
    bool hidden = false;

private:
    void play(const char* action);

    Runtime& runtime_;
    std::string entity_;
    zorv::CutsceneThread* thread_;
};

class BloodOverlay {
public:
    BloodOverlay(Runtime& runtime, const std::string& entity, const std::string& thread);
    void pulse();
    void stopPulse();

private:
    zorv::CutsceneThread* thread_;
};

class BoorStatusIcon {
public:
    BoorStatusIcon(Runtime& runtime, std::string entity, const std::string& thread);
    void start() {}
    void stop() {}
    void setState(const Combat_Combatant& bear, const std::string& stateName);

private:
    Runtime& runtime_;
    std::string entity_;
    zorv::CutsceneThread* thread_;
};

}  // namespace battlehud

// ---------------------------------------------------------------- families
// Each family's versions under the common names.

namespace bear {
struct AttackIcon : battlehud::AttackIcon {
    explicit AttackIcon(Runtime& rt, const std::string& entity = "AttackIcon") : battlehud::AttackIcon(rt, entity, {}) {}
};
struct DefendIcon : battlehud::DefendIcon {
    explicit DefendIcon(Runtime& rt, const std::string& entity = "DefendIcon") : battlehud::DefendIcon(rt, entity, {}) {}
};
struct HealthHud : battlehud::HealthHud {
    HealthHud(Runtime& rt, std::string owner = "Boor", int initial = 5)
        : battlehud::HealthHud(rt, std::move(owner), initial, {}) {}
};
struct Phantom : battlehud::Phantom {
    Phantom(Runtime& rt, const std::string& entity, int initial) : battlehud::Phantom(rt, {entity}, initial, {}) {}
    Phantom(Runtime& rt, std::vector<std::string> entities, int initial)
        : battlehud::Phantom(rt, std::move(entities), initial, {}) {}
};
using CombatShadow = battlehud::CombatShadow;
using BloodOverlay = battlehud::BloodOverlay;
using BoorStatusIcon = battlehud::BoorStatusIcon;
}  // namespace bear

namespace bone {
using AttackIcon = bear::AttackIcon;
using DefendIcon = bear::DefendIcon;
struct HealthHud : battlehud::HealthHud {
    HealthHud(Runtime& rt, std::string owner = "Bone", int initial = 3)
        : battlehud::HealthHud(rt, std::move(owner), initial,
                               {.stars = 5, .emptyLook = "healthStarEmpty", .fillFull = true,
                                .hideAboveInitial = true, .skipMissing = true}) {}
};
struct Phantom : battlehud::Phantom {
    Phantom(Runtime& rt, std::vector<std::string> entities, int initial)
        : battlehud::Phantom(rt, std::move(entities), initial, {.active = false}) {}
};
using CombatShadow = battlehud::CombatShadow;
using BloodOverlay = battlehud::BloodOverlay;
}  // namespace bone

namespace wolf {
struct AttackIcon : battlehud::AttackIcon {
    explicit AttackIcon(Runtime& rt, const std::string& entity = "AttackIcon")
        : battlehud::AttackIcon(rt, entity, {.flashes = true}) {}
};
struct DefendIcon : battlehud::DefendIcon {
    explicit DefendIcon(Runtime& rt, const std::string& entity = "DefendIcon")
        : battlehud::DefendIcon(rt, entity,
                                {.dodgePulse = false, .subjectThreads = false, .flashes = true, .healIndicator = false}) {}
};
struct HealthHud : battlehud::HealthHud {
    HealthHud(Runtime& rt, std::string owner = "Wolf", int initial = 3)
        : battlehud::HealthHud(rt, std::move(owner), initial, {.stars = 3}) {}
};
using Phantom = bear::Phantom;  // shows the health and fades, as the bear's
using CombatShadow = battlehud::CombatShadow;
using BloodOverlay = battlehud::BloodOverlay;
}  // namespace wolf

namespace boss {
using AttackIcon = bear::AttackIcon;
struct DefendIcon : battlehud::DefendIcon {
    explicit DefendIcon(Runtime& rt, const std::string& entity = "DefendIcon")
        : battlehud::DefendIcon(rt, entity, {.healIndicator = true}) {}
};
struct HealthHud : battlehud::HealthHud {
    HealthHud(Runtime& rt, std::string owner = "Triangle", int initial = 3)
        : battlehud::HealthHud(rt, std::move(owner), initial,
                               {.stars = 5, .emptyLook = "bloodParticleEmpty", .fillFull = false}) {}
};
struct Phantom : battlehud::Phantom {
    Phantom(Runtime& rt, const std::string& entity, int initial)
        : battlehud::Phantom(rt, {entity}, initial, {.active = false}) {}
};
using BloodOverlay = battlehud::BloodOverlay;
}  // namespace boss

}  // namespace lyrecast
