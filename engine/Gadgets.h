// Gadgets: scene entities of kind "gadget" with a behaviour of their own,
// chosen by the entity data's gadget type. Each type is one small class
// deriving from Entity; makeGadget's table (Gadgets.cpp) maps the type names to
// them, and a new gadget is one class and one row there.
//
// Types:
//   "gravitygroup"   GravityGroup: a group of screen entities that can follow
//                    the device's gravity and reports the tilt (onRotationFollow).
//   "touchhum"       TouchHum: the sound source of the touch hum (startHum, stopHum).
//   "fingerfollower" FingerFollower: an entity that can follow the first finger
//                    (startFollow, stopFollow), move to a destination
//                    (goToDestination, stopDestination, onDestinationReached)
//                    and wander inside its confines (startWander, stopWander).
//   "textfield"      TextField: a one-line text entry with the device keyboard;
//                    its entity data's "secret": true makes it a password field.
//   "phantom"        Phantom: a battle's health ghost that shows a health value
//                    and its blood settings (setHealth, setBloodSettings).
//   "notchlist"      NotchList: a list scrolled by dragging, in notches of one
//                    row (onNotch, onNotchPassed, setMinNotch, snapToNotch).
//   "gourd"          GourdGadget: a collectible that floats about a base entity
//                    (start, appear, stop, getScared, setBase).
//   "ghoulwalker"    GhoulWalker (GhoulGadgets.h): a pursuing walker driven by
//                    its distance to a named entity, with its Offscene table.
//   "ghoulcamera"    GhoulCamera (GhoulGadgets.h): a point framing that
//                    entity and its pursuer.
//   "moon"           Moon: a moon (or its reflection) showing a phase
//                    (setPhase, phase).
//   "spinner"        Spinner: a turning thing (a record on its player) at a
//                    base speed, spun by the player's finger (onSpinSpeed).
//   "rainbow"        RainbowGadget (RainbowGadget.h): an arc rubbed with a
//                    finger along its points (the six rub events).
//   "worldmover"     WorldMover (MoverGadgets.h): carries scenery by its own
//                    displacement, within an x range, after a leader.
//   "pinchpoint"     PinchPoint (MoverGadgets.h): one end of a two-finger
//                    pull along a line to a centre.
//
// The gadgets read the device from the engine's input driver in their update
// (Scene::update, after the frame's input has been delivered).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Entity.h"
#include "EntityFactory.h"

namespace zorv {

class Scene;
struct EntityData;

// Makes the gadget of the data's gadget type. An unknown type is a DataError
// naming the scene file, the entity and the type.
EntityPtr makeGadget(Scene& scene, const EntityData& data, std::pmr::memory_resource& room);
bool isGadgetType(const std::string& type);
std::vector<std::string> gadgetTypes();  // in table order

// Follows the device's gravity while shouldFollowGravity is set: every frame
// (its update) it turns to the device's tilt (while its rotation follower
// runs) and raises onRotationFollow(angle),
// the angle in degrees within [0, 360) (0 = landscape, 270 = portrait). The
// tilt is the input driver's (InputDriver::tilt, the input script's "tilt"),
// taken at every report (a first report of 0 included), or one given with deviceTilted. Nothing is raised
// while the group does not follow, nor before the device has reported a tilt
// (the input driver reads 0 until then; a group made after a tilt takes it).
class GravityGroup : public Entity {
public:
    GravityGroup(Scene& scene, const EntityData& data);

    void setShouldFollowGravity(bool follow) { follow_ = follow; }
    bool shouldFollowGravity() const { return follow_; }

    // Records a tilt of the device (any angle; normalised to [0, 360)).
    void deviceTilted(double degrees);
    std::optional<double> tilt() const { return tilt_; }

    Slot<void(double)> onRotationFollow;

    // The rotation follower: while it runs (at first) the group's rotation
    // turns to the tilt at every report; stopped, the reports go on and the
    // rotation is left to whoever sets it (getRotation reads it).
    void startRotationFollower() { rotationFollower_ = true; }
    void stopRotationFollower() { rotationFollower_ = false; }
    bool rotationFollowerRunning() const { return rotationFollower_; }

    void update(double dt) override;

private:
    bool follow_ = false;
    bool rotationFollower_ = true;
    std::optional<double> tilt_;
    std::uint64_t tiltsTaken_ = 0;  // the input driver's tilt reports taken
};

// The hum of a held touch: one looping sound event at a time.
class TouchHum : public Entity {
public:
    TouchHum(Scene& scene, const EntityData& data);
    ~TouchHum() override;

    // Plays the event path as the hum; a hum already playing is stopped first.
    void startHum(const std::string& eventPath);
    // Stops the hum; nothing when none plays.
    void stopHum();
    bool isHumming() const;
    int humHandle() const { return handle_; }  // 0 when none
    const std::string& humPath() const { return path_; }

private:
    int handle_ = 0;
    std::string path_;
};

// Follows the first finger while started: every frame (its update) in which
// finger 0 touches the screen, the finger's world position plus the offset
// becomes the entity's position, held within the confines when set (a
// rectangle of two corners, either order). Released, it stays where the finger
// left it. While it follows, each update reports its movement: its speed
// (distance moved in the frame over the frame's time, scene units per second)
// through onSpeedChanged whenever it differs from the last one reported (0
// once when it stops moving), and the direction of a move ("N", "NE", ...
// "NW", as walkers name them) through onDirectionChanged whenever it differs
// from the last one reported. followCursor and stopFollowCursor are the same
// start and stop under the names a wanderer's owner uses.
//
// The destination move: goToDestination(point, speed) glides the entity
// towards the point (x and y; its depth kept) at the speed in scene units per
// second, at every update before the finger is followed; on reaching it the
// move ends and onDestinationReached is raised once. stopDestination ends the
// move where it is; a new goToDestination replaces the one under way.
//
// The wander: after startWander, the entity swims in turn to points drawn from
// the engine's seeded generator inside its confines (x and y; its depth kept),
// at its data's "wanderSpeed" (kWanderSpeed when none), each point drawn when
// the last is reached. Without confines it stays where it is. While it follows
// the finger or moves to a destination the wander waits, and goes on from
// where it was left; stopWander ends it where it is. A wander's moves are
// reported like the finger's.
//
// The drag (a moon dragged across the sky): followCursor(finger) follows
// that finger instead of the first. setSpeed(s) paces the follow: 0 (at
// first) puts it on the finger at every update, above 0 it covers
// min(1, s * dt) of its gap to the finger in each update, so it trails a
// fast finger. constrainAxis("x") (or "y") holds that coordinate where it is
// now: the finger moves it along the other only ("" frees it). A finger no
// longer down leaves it where it was. setDragErrorNotifier(axis, distance):
// while it follows a finger that is down, the finger straying more than the
// distance from it on that axis raises onDragError, once until the finger
// comes back within it. stopShake ends a shake at once.
//
// Mirror positioning (a reflection): with the data's "mirrorOf" (an entity
// name) and "mirrorLine" (a height), every update puts it at that entity's x
// and its height mirrored about the line (its depth kept), until
// disableMirrorPositioning; an entity that is gone leaves it where it is.
//
// Touches: as every entity's, and on a touch screen a press of finger 0 also
// raises onMultiTouch(0), its release onMultiTouchUp(0), so that every finger
// on it is a multi-finger report (on a device without a touch screen only
// the pointer's second button, finger 1, is one).
class FingerFollower : public Entity {
public:
    static constexpr double kDestinationSpeed = 300;
    static constexpr double kWanderSpeed = 30;

    FingerFollower(Scene& scene, const EntityData& data);

    void goToDestination(const Vector3& point, double speed = kDestinationSpeed);
    void stopDestination() { destination_.reset(); }
    bool isMovingToDestination() const { return destination_.has_value(); }
    Slot<void()> onDestinationReached;

    void startWander();
    void stopWander();
    bool isWandering() const { return wandering_; }
    // The point it swims to now (none before the first draw or without confines).
    const std::optional<Vector3>& wanderTarget() const { return wanderTarget_; }
    void followCursor(int finger = 0) {
        finger_ = finger;
        startFollow();
    }
    int followedFinger() const { return finger_; }
    void setSpeed(double s) { followSpeed_ = s > 0 ? s : 0; }
    double followSpeed() const { return followSpeed_; }
    // "x" or "y" holds that coordinate at its value now; "" frees both.
    void constrainAxis(const std::string& axis);
    const std::string& constrainedAxis() const { return heldAxis_; }
    void setDragErrorNotifier(const std::string& axis, double distance);
    Slot<void()> onDragError;
    void stopShake() { doShake(0, 0); }
    void disableMirrorPositioning() { mirror_.clear(); }
    bool mirrorsPositioning() const { return !mirror_.empty(); }
    void stopFollowCursor() { stopFollow(); }

    void startFollow();
    void stopFollow();
    bool isFollowingFinger() const { return following_; }
    void setFingerOffset(const Vector3& offset) { offset_ = offset; }
    const Vector3& fingerOffset() const { return offset_; }
    void setConfines(const Vector3& corner1, const Vector3& corner2);
    void clearConfines() { confined_ = false; }
    bool isConfined() const { return confined_; }
    // The point held within the confines (unchanged when there are none).
    Vector3 confine(const Vector3& p) const;

    double reportedSpeed() const { return speed_; }
    const std::string& reportedDirection() const { return direction_; }

    Slot<void(const std::string&)> onDirectionChanged;
    Slot<void(double)> onSpeedChanged;

    bool listensToFinger(int finger) const override;
    void deliverPress(int finger) override;
    void deliverRelease(int finger) override;
    void update(double dt) override;

private:
    void report(double speed, const Vector3& moved);
    void wander(double dt);

    bool wandering_ = false;
    std::optional<Vector3> wanderTarget_;

    // One step towards the point's x and y at the speed; true once there.
    bool glide(const Vector3& point, double speed, double dt);
    void moveToDestination(double dt);

    void followFinger(double dt);
    void checkDragError(const Vector3& finger);
    void placeMirrored();

    std::optional<Vector3> destination_;
    double destinationSpeed_ = kDestinationSpeed;
    bool following_ = false;
    int finger_ = 0;
    double followSpeed_ = 0;
    std::string heldAxis_;
    double heldValue_ = 0;
    std::string errorAxis_;
    double errorDistance_ = 0;
    bool inDragError_ = false;
    std::string mirror_;
    double mirrorLine_ = 0;
    Vector3 offset_;
    bool confined_ = false;
    Vector3 low_, high_;
    double speed_ = 0;
    std::string direction_;
};

// A one-line text entry. Its text is the entity's text (setText, getText);
// the hint shows while it is empty. The player types through the input
// driver's keyboard (the input script's "type" and "return" lines): typing
// takes the focus, adds the characters one by one and raises onCharacterEdit
// after each; return raises onPressedReturn. A hidden field takes no typing.
// Every typing is written to the log channel "input" as
// "type <entity> \"<text>\"", a secret field's as "type <entity> (secret)":
// the text of a secret field never reaches the log.
class TextField : public Entity {
public:
    TextField(Scene& scene, const EntityData& data);

    bool isSecret() const { return secret_; }
    void setTextHint(const std::string& hint) { hint_ = hint; }
    const std::string& textHint() const { return hint_; }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void gainFocus();
    void hideKeyboard();
    bool hasFocus() const { return focused_; }
    bool isKeyboardShown() const { return keyboard_; }

    // The player types the text (false when the field is hidden).
    bool type(const std::string& text);
    // The player presses return (false when the field is hidden).
    bool pressReturn();

    Slot<void()> onCharacterEdit;
    Slot<void()> onPressedReturn;

private:
    bool secret_ = false;
    bool focused_ = false;
    bool keyboard_ = false;
    std::string hint_;
};

// A moon that shows one of the eight phases, by segment: 0 the dark moon, 4
// the bright moon. The phase shown before the first setPhase is the data's
// "phase" (an entity data field, 0 to 7; none when absent). Only recorded.
class Moon : public Entity {
public:
    static constexpr int kSegments = 8;
    Moon(Scene& scene, const EntityData& data);

    // A segment outside 0..7 is a GameError naming the entity.
    void setPhase(int segment);
    std::optional<int> phase() const { return phase_; }

private:
    std::optional<int> phase_;
};

// A turning thing, such as a record on its player: it spins at its speed
// (degrees a second, counter-clockwise positive), turning its rotation by it
// every frame. The data's "baseSpeed" (an entity data field, optional, 0 when
// absent) is the base speed before the first setBaseSpeed.
// Left alone, the speed goes to the base speed: a change of the base speed,
// or a release, starts a linear return from the speed of that moment that
// lands on the base speed kSpinReturnSeconds later.
// Player interaction (off at first; startPlayerInteraction turns it on): a
// press of finger 0 on the spinner holds it; from the frame after the press
// its speed is the finger's turning about the spinner's centre, in degrees a
// second over the last frame (0 while the finger stands still); lifting it lets it
// return to the base speed. Turning the interaction off lets go of a hold.
// onSpinSpeed(speed) is raised every frame with the speed of that frame.
inline constexpr double kSpinReturnSeconds = 0.5;
class Spinner : public Entity {
public:
    Spinner(Scene& scene, const EntityData& data);

    void setBaseSpeed(double speed);
    double baseSpeed() const { return baseSpeed_; }
    double spinSpeed() const { return speed_; }

    void startPlayerInteraction() { interactive_ = true; }
    void stopPlayerInteraction();
    bool playerInteraction() const { return interactive_; }
    bool isHeld() const { return held_; }

    Slot<void(double)> onSpinSpeed;

    void update(double dt) override;

private:
    void startReturn();
    // The finger's angle about the spinner's centre, in degrees.
    double fingerAngle() const;

    double baseSpeed_ = 0;
    double speed_ = 0;
    bool interactive_ = false;
    bool held_ = false;
    double lastAngle_ = 0;
    double returnFrom_ = 0;
    double returnElapsed_ = kSpinReturnSeconds;  // no return under way
};

// A fighter's health ghost in a battle: it shows a health value and draws
// with blood settings of two or three numbers. Only recorded (nothing is
// logged); it moves, fades and follows like any entity.
class Phantom : public Entity {
public:
    Phantom(Scene& scene, const EntityData& data);

    void setHealth(double health) { health_ = health; }
    std::optional<double> getHealth() const { return health_; }  // none until set

    struct BloodSettings {
        double a = 0, b = 0;
        std::optional<double> c;
    };
    void setBloodSettings(double a, double b, std::optional<double> c = std::nullopt);
    std::optional<BloodSettings> bloodSettings() const { return blood_; }  // none until set

private:
    std::optional<double> health_;
    std::optional<BloodSettings> blood_;
};

// A list scrolled in notches of kNotchSize units (one row each): notch 0 at
// the top, lower notches further down, to the lowest notch set with
// setMinNotch (0 or below). A press of finger 0 inside its hit box starts a
// drag (polled in its update, so the rows over it still take their own
// presses); while the finger moves, the list's position follows it (moving
// up shows lower notches), held between the lowest notch and 0, and
// onNotchPassed(n) is raised for every notch n the position crosses. When the
// finger lifts the list snaps to the nearest notch. snapToNotch(n) puts the
// list on n (held within range) and raises onNotch(n) once it has settled
// there. The list itself moves with its position: its y is its y at the load
// plus the position times kNotchSize. The scroll bar runs from its minimum position (at notch 0) to its
// maximum position (at the lowest notch); scrollBarPosition() reads it.
class NotchList : public Entity {
public:
    static constexpr double kNotchSize = 80;

    NotchList(Scene& scene, const EntityData& data);

    void setMinNotch(int notch) { minNotch_ = notch > 0 ? 0 : notch; }
    int minNotch() const { return minNotch_; }
    void snapToNotch(int notch);
    int notch() const { return notch_; }
    double scrollPosition() const { return position_; }  // in notches (0 down to the lowest)
    bool isDragging() const { return dragging_; }

    void setScrollBarMinPos(const Vector3& p) { barMin_ = p; }
    void setScrollBarMaxPos(const Vector3& p) { barMax_ = p; }
    Vector3 scrollBarPosition() const;

    Slot<void(int)> onNotch, onNotchPassed;

    void update(double dt) override;

private:
    int minNotch_ = 0;
    int notch_ = 0;
    double position_ = 0;
    bool dragging_ = false;
    double pressY_ = 0, pressPosition_ = 0;
    int lastPassed_ = 0;
    Vector3 home_;
    Vector3 barMin_, barMax_;
    void place();
};

// A floating collectible. Once started it floats about its base entity: at
// every update its position becomes the base's world position raised by a
// bob of kBobHeight times sin(2 pi (t + offset) / kBobPeriod), t the seconds
// floated since start and offset the start's offset (where in its cycle the
// float begins). Without a base, or while its base is gone, it stays where it
// is. appear() makes it opaque and visible (its appearing look); stop() ends
// the float where it is; resetFloat() begins the float's cycle again (the
// seconds floated back to 0, the start's offset kept) and, with its base
// there, puts it at once where that cycle begins; getScared() is its flinch. Everything is recorded on
// the entity (nothing is logged).
class GourdGadget : public Entity {
public:
    static constexpr double kBobHeight = 4;
    static constexpr double kBobPeriod = 3;

    GourdGadget(Scene& scene, const EntityData& data);

    void start(double offset = 0);
    void appear();
    void stop() { floating_ = false; }
    void resetFloat();
    void getScared() { ++scares_; }
    void setBase(const std::string& entityName) { base_ = entityName; }

    bool floating() const { return floating_; }
    bool appeared() const { return appeared_; }
    int scares() const { return scares_; }
    int starts() const { return starts_; }
    double startOffset() const { return offset_; }
    const std::string& base() const { return base_; }

    void update(double dt) override;

private:
    std::string base_;
    bool floating_ = false;
    bool appeared_ = false;
    int scares_ = 0;
    int starts_ = 0;
    double offset_ = 0;
    double floated_ = 0;
    // Puts it on its base's bob of the seconds floated; nothing without its base.
    void place();
};

}  // namespace zorv
