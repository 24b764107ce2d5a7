// The tilt-drawn sword of the explorable scenes.
//
// The sword page "_AdvSword_Group" (a gravity group) follows the device's
// tilt while the sword is started. Turned upright (strictly between 260 and
// 280 degrees) the sword is drawn when the hero is under the player's control
// (or requireUserControl is off), stands, and activateFromGravity is on: the
// hero stops, the camera goes to level 3 in cinema mode on her, the health
// stars form a column ("v") and the page swipes up with the attack icon.
// Turned back (above 350 or below 10) it is put away when canClose is on: the
// page swipes away, the camera returns to the level it had (level 2 when it
// was at level 3) in user mode, and the hero starts again if she was active.
//
// The attack icon "AttackIcon": a press raises the sword ("_AdvSword_SwordUp"),
// a hold charges it ("_AdvSword_SwordCharge"), and the swing comes as soon as
// the sword is up after a short tap, else at the release. A swing asks
// swordCallback (a single routine returning false skips the swing animation
// "_AdvSword_SwordSwingDown"), then presses the screen at the hero (16 units
// above her feet) so that whatever lies there reacts as to a tap; the press
// is released on the next frame. Our engine has no separate fake press: the
// swing's press goes through the input driver as finger 0 (the touch shadow's
// mark is hidden for it).
//
// Hooks: callback(opened) when drawn (true) and put away (false);
// swordCallback() -> bool at every swing; onRezuzeReady() once the draw
// animation has ended; onSwordCharge() when the raise has ended; onPreClose()
// when the page has gone, before the camera turns back.
//
// Package "AdventureSword" (data/packages/AdventureSword.json): "AttackIcon",
// "_AdvSword_Group", "_AdvSword_Camera" and the actions "_AdvSword_Open"
// (element "focusPos"; point "onSwordReady"), "_AdvSword_OpenQuick",
// "_AdvSword_OpenQuick_Rezuze", "_AdvSword_RotateCameraOut",
// "_AdvSword_SwordUp", "_AdvSword_SwordCharge", "_AdvSword_SwordSwingDown";
// the page swipes come from the package "PageTransitions".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "game/hero/TravellerRezuze.h"

namespace zorv {
class CutsceneThread;
class Entity;
class GravityGroup;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class GameRegistry;
class TravelCamera;

inline constexpr const char* kAdventureSwordPackage = "AdventureSword";

class AdventureSword : public HeroSword {
public:
    static constexpr const char* kThread = "_AdvSword_Thread";
    static constexpr const char* kGroup = "_AdvSword_Group";
    static constexpr const char* kAttackIcon = "AttackIcon";

    AdventureSword(Runtime& rt, TravellerRezuze& hero, TravelCamera* camera, zorv::Slot<void(bool)> callback = {});
    ~AdventureSword() override;
    AdventureSword(const AdventureSword&) = delete;
    AdventureSword& operator=(const AdventureSword&) = delete;

    void start();
    void stop();
    void open();
    void close();
    void quickStart(bool playHeroAnimation = true);
    void swing();
    void setRequiresUserControl(bool on) { requireUserControl = on; }
    // The tilt handler (the group's onRotationFollow).
    void tilted(double degrees);

    // HeroSword
    bool advSwordActive() const override { return drawn; }
    void setOwnerWasActive(bool wasActive) override { ownerWasActive = wasActive; }

    TravellerRezuze& owner;
    TravelCamera* camera;
    zorv::CutsceneThread& thread;

    bool active = false;
    bool drawn = false;  // advSwordActive
    bool ownerWasActive = false;
    bool requireUserControl = true;
    bool activateFromGravity = true;
    bool canClose = true;
    std::optional<bool> buttonsDisabled;
    bool clicked = false;
    double camZoom = 2;
    bool healthWasAlwaysShow = false;
    bool swingPending() const { return swingPending_; }

    zorv::Slot<void(bool)> callback;
    zorv::Slot<bool()> swordCallback;
    zorv::Slot<void()> onRezuzeReady, onSwordCharge, onPreClose;

private:
    bool buttonsOff() const { return buttonsDisabled.value_or(false); }
    void setIconHandlers();
    void clearIconHandlers();
    void iconPress();
    void iconRelease();
    void swipeUp();
    void swipeDown();
    void heroReleaseLater();

    Runtime& rt_;
    zorv::GravityGroup& group_;
    zorv::Entity& icon_;
    bool swingPending_ = false;
    zorv::Fn<void(double)> tilt_;
    zorv::Fn<void()> press_, release_, fakeRelease_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Makes and starts the scene's sword (package "AdventureSword").
std::shared_ptr<AdventureSword> setupAdventureSword(Runtime& rt, TravellerRezuze& hero, TravelCamera* camera);

// Registers the package "AdventureSword" (constructor (hero, camera), both pointers).
void registerAdventureSword(GameRegistry& registry);

}  // namespace lyrecast
