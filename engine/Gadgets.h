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
//                    (startFollow, stopFollow).
//   "textfield"      TextField: a one-line text entry with the device keyboard;
//                    its entity data's "secret": true makes it a password field.
//   "phantom"        Phantom: a battle's health ghost that shows a health value
//                    and its blood settings (setHealth, setBloodSettings).
//   "gourd"          GourdGadget: a collectible that floats about a base entity
//                    (start, appear, stop, getScared, setBase).
//
// The gadgets read the device from the engine's input driver in their update
// (Scene::update, after the frame's input has been delivered).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Entity.h"

namespace zorv {

class Scene;
struct EntityData;

// Makes the gadget of the data's gadget type. An unknown type is a DataError
// naming the scene file, the entity and the type.
std::unique_ptr<Entity> makeGadget(Scene& scene, const EntityData& data);
bool isGadgetType(const std::string& type);
std::vector<std::string> gadgetTypes();  // in table order

// Follows the device's gravity while shouldFollowGravity is set: every frame
// (its update) it turns to the device's tilt and raises onRotationFollow(angle),
// the angle in degrees within [0, 360) (0 = landscape, 270 = portrait). The
// tilt is the input driver's (InputDriver::tilt, the input script's "tilt"),
// taken whenever it changes, or one given with deviceTilted. Nothing is raised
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

    void update(double dt) override;

private:
    bool follow_ = false;
    std::optional<double> tilt_;
    double inputTilt_ = 0;  // the input driver's reading last taken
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
// becomes the entity's position. Released, it stays where the finger left it.
class FingerFollower : public Entity {
public:
    FingerFollower(Scene& scene, const EntityData& data);

    void startFollow() { following_ = true; }
    void stopFollow() { following_ = false; }
    bool isFollowingFinger() const { return following_; }
    void setFingerOffset(const Vector3& offset) { offset_ = offset; }
    const Vector3& fingerOffset() const { return offset_; }

    void update(double dt) override;

private:
    bool following_ = false;
    Vector3 offset_;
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

// A floating collectible. Once started it floats about its base entity: at
// every update its position becomes the base's world position raised by a
// bob of kBobHeight times sin(2 pi (t + offset) / kBobPeriod), t the seconds
// floated since start and offset the start's offset (where in its cycle the
// float begins). Without a base, or while its base is gone, it stays where it
// is. appear() makes it opaque and visible (its appearing look); stop() ends
// the float where it is; getScared() is its flinch. Everything is recorded on
// the entity (nothing is logged).
class GourdGadget : public Entity {
public:
    static constexpr double kBobHeight = 4;
    static constexpr double kBobPeriod = 3;

    GourdGadget(Scene& scene, const EntityData& data);

    void start(double offset = 0);
    void appear();
    void stop() { floating_ = false; }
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
};

}  // namespace zorv
