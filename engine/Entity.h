// A scene entity: a named thing of the scene with its transform, look,
// animation, text, touch slots and the data table of the scene file.
// Specialised entities (walkers, the camera, gadgets) derive from it.
//
// What a frame costs: the scene updates only its awake entities. A plain
// entity is awake while its update can change it (a fade, any following, a
// non-looping animation still playing) and rests otherwise; an entity of a
// specialised kind is always awake. Every operation that may start such a
// change wakes the entity, and the scene lets it rest again after an update
// that leaves it still. A looping animation does not keep an entity awake: its
// time is brought up to date, frame by frame as the updates would have moved
// it, when it is read or when anything else changes the animation. Names an
// update follows (the followed entity, the opacity leader, the parent) are
// looked up again only when the scene's entities change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Callback.h"
#include "Math.h"
#include "SceneData.h"
#include "Value.h"

namespace zorv {

class Scene;

// Routines the game stores on an engine object by name (for rawField and
// notifyEntity). They take and return dynamic values.
using ScriptArgs = std::vector<Value>;
using ScriptHandler = Fn<void(const ScriptArgs&)>;

// What the game stored on an engine object, kept apart from the engine's own
// operations: plain values and handler routines, by field name. A value never
// set reads as nil; the table of values is made when the first one is stored.
struct ScriptFields {
    class Values {
    public:
        Value get(const std::string& key) const { return table_.get(key); }
        void set(const std::string& key, Value v);  // nil removes the field

    private:
        Value table_;  // nil until a value is stored
    };
    Values values;
    std::map<std::string, ScriptHandler> handlers;
};

class Entity {
public:
    // Made by the scene (Scene::spawn and the scene's load), which keeps
    // `data` for as long as the entity.
    Entity(Scene& scene, const EntityData& data);
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    const std::string& name() const { return source_.name; }
    const std::string& kind() const { return source_.kind; }
    Scene& scene() const { return scene_; }

    // Transform. The position of an entity with a parent is relative to it;
    // worldPosition() adds the parents' positions.
    Vector3 getPosition() const { return position_; }
    void setPosition(const Vector3& p) { position_ = p; }
    Vector3 worldPosition() const;
    Vector3 getScale() const { return scale_; }
    void setScale(const Vector3& s) { scale_ = s; }
    void setScale(double s) { scale_ = {s, s, s}; }
    double getRotation() const { return rotation_; }
    void setRotation(double degrees) { rotation_ = degrees; }

    // The parent entity's name (empty for none).
    const std::string& getParent() const { return parent_; }

    // Look.
    double getAlpha() const { return alpha_; }
    void setAlpha(double a);  // held within 0 to 1; cancels a running doFade
    // Fades the alpha to the target (held within 0 to 1) over the time, linearly;
    // lands exactly on the target. A time of 0 or less sets it at once.
    void doFade(double alpha, double seconds);
    bool isFading() const { return fade_.has_value(); }
    Colour getColour() const { return colour_; }
    void setColour(const Colour& c) { colour_ = c; }
    // recursive: the entity and every entity whose parent chain leads to it
    // (children, their children, ...) take the colour.
    void setColour(const Colour& c, bool recursive);
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    double drawOrder() const { return drawOrder_; }
    void setDrawOrder(double d) { drawOrder_ = d; }

    // Animation: the sheet and the state playing, with its length from the data
    // (the entity's own animations, else the scene's sheet table, see
    // SceneData.h). Setting an animation restarts its time; when the data knows
    // the state, its loop flag is taken from the data (setAnimationLoop afterwards
    // overrides it). A non-looping animation ends when its time reaches its
    // length (at the first update when the data gives no length) and then
    // raises onAnimationEnd once with the state's name.
    void setAnimation(const std::string& name);
    void setAnimation(const std::string& sheet, const std::string& name);
    const std::string& getAnimation() const { return animation_; }
    const std::string& getAnimationSheet() const { return sheet_; }
    void setAnimationLoop(bool loop);
    bool getAnimationLoop() const { return animationLoop_; }
    // The animation's playback speed; only recorded.
    void setAnimationSpeed(double speed) { animationSpeed_ = speed; }
    double getAnimationSpeed() const { return animationSpeed_; }
    // The entity's own sounds muted or not; only recorded.
    void mute() { muted_ = true; }
    void unMute() { muted_ = false; }
    bool isMuted() const { return muted_; }
    // Length of an animation state in seconds (0 when the data has none): the
    // entity's own "animations" first, then the scene's table of the sheet
    // (the current sheet, or the one given).
    double animationLength(const std::string& name) const;
    double animationLength(const std::string& sheet, const std::string& name) const;
    double animationTime() const;  // seconds into the current animation
    bool animationFinished() const;  // a non-looping animation that has played to its end
    Slot<void(const std::string&)> onAnimationEnd;  // raised when a non-looping animation ends

    // Corners of a quad (kind "quad") in its own frame; only recorded.
    void setVertex1(const Vector3& v) { vertex1_ = v; }
    void setVertex2(const Vector3& v) { vertex2_ = v; }
    Vector3 getVertex1() const { return vertex1_; }
    Vector3 getVertex2() const { return vertex2_; }

    // Text.
    void setText(const std::string& t) { text_ = t; }
    // The anchor of the text or sprite within its box; only recorded.
    void setAnchor(const Vector3& a) { anchor_ = a; }
    Vector3 getAnchor() const { return anchor_; }
    const std::string& getText() const { return text_; }
    // The scale of the text's font; only recorded.
    void setFontScale(double scale) { fontScale_ = scale; }
    double getFontScale() const { return fontScale_; }
    // The text's font by name (empty until set); only recorded.
    void setFont(const std::string& font) { font_ = font; }
    const std::string& getFont() const { return font_; }

    // Following another entity (by name) with an offset: at every update the
    // entity's world position becomes the followed entity's world position
    // plus the offset. The empty name stops following; a followed entity that
    // is gone leaves the entity where it is.
    void setFollow(const std::string& entityName, const Vector3& offset = {});
    const std::string& getFollow() const { return follow_; }
    Vector3 getFollowOffset() const { return followOffset_; }
    // A new offset for the entity followed now (or the next one followed).
    void setFollowOffset(const Vector3& offset) { followOffset_ = offset; }
    // Following another entity's scale at every update (the empty name stops
    // it; a followed entity that is gone leaves the scale as it is).
    void setFollowScale(const std::string& entityName);
    const std::string& getFollowScale() const { return followScale_; }
    // Following another entity's opacity: while on, at every update (after
    // the entity's own fade and its position following) its alpha becomes the
    // leader's alpha times the follow-opacity scale times its base opacity,
    // held within 0 to 1. The leader is the entity named or, for the empty
    // name, the entity it follows (setFollow). A leader that is gone or not
    // named leaves the alpha as it is. setAlpha and doFade still act, but
    // the next update replaces what they set.
    void enableFollowAlpha(const std::string& leaderName = {});
    void disableFollowAlpha() { followAlpha_ = false; }
    // The same in one call: follows the named entity's opacity times the
    // factor; the empty name stops it.
    void setFollowAlpha(const std::string& entityName, double factor = 1);
    bool followsAlpha() const { return followAlpha_; }
    const std::string& alphaLeader() const { return alphaLeader_; }
    // The leader named while following (empty when not following by name).
    const std::string& getFollowAlpha() const;
    void setFollowAlphaScale(double scale) { followAlphaScale_ = scale; }
    double followAlphaScale() const { return followAlphaScale_; }
    double getFollowAlphaFactor() const { return followAlphaScale_; }
    // Pauses (and resumes) every kind of following (position, scale, opacity)
    // without forgetting what is followed. On at first.
    void stopFollowing() { following_ = false; }
    void startFollowing();
    bool isFollowing() const { return following_; }
    // Following the leader's colour; only recorded (on at first).
    bool followsColour() const { return followColour_; }
    bool followsScale() const { return followScaleOn_; }

    // Signals. The scene data lists the follower signals the entity answers to
    // (its "signals"); emit runs one of them and returns true, or does nothing
    // and returns false for a signal the entity does not list:
    //   onStartFollow / onStopFollow               startFollowing / stopFollowing
    //   onEnableFollowAlpha / onDisableFollowAlpha opacity following on again
    //                                              (its leader kept; nothing for an
    //                                              entity never given one) / off
    //   onEnableFollowScale / onDisableFollowScale scale following on / off
    //   onEnableFollowColour / onDisableFollowColour colour following on / off
    //   onEnableSprite / onDisableSprite           the sprite drawn (visible) / not
    bool hasSignal(std::string_view signal) const;
    bool emit(std::string_view signal);
    const std::vector<std::string>& signals() const { return source_.signals; }

    // Raised by the input driver when the device's back key is pressed, on
    // every live entity of the scene that has it set (in load order).
    Slot<void()> onBackButtonPressed;
    // The opacity the entity rests at: the scene data's alpha until set, held
    // within 0 to 1. It is the factor opacity following multiplies by, and
    // effects read it (a flicker's default target).
    void setBaseAlpha(double a);
    double getBaseAlpha() const { return baseAlpha_; }
    double baseAlpha() const { return baseAlpha_; }
    // Scaling by nearness to the camera; only recorded. Off at first.
    void enableScaleNear() { scaleNear_ = true; }
    void disableScaleNear() { scaleNear_ = false; }
    bool isScaleNearEnabled() const { return scaleNear_; }

    // Fading when the hero comes near; only recorded.
    void enableFadeNear() { fadeNear_ = true; }
    void disableFadeNear() { fadeNear_ = false; }
    bool fadesNear() const { return fadeNear_; }
    // The alpha the entity fades to when the hero is near: its data's
    // "fadeNearAlpha" (1 when the data gives none).
    double getFadeNearAlpha() const { return data.get("fadeNearAlpha").numberOr(1); }
    // The near effects beyond it, only recorded (no update reads them): the
    // opacity and the scale by the distance to a near entity, each between a
    // near and a far value over a near and a far distance, and the
    // progression along an axis between two points of a progression entity.
    struct NearEffects {
        double nearAlpha = 1, farAlpha = 1, alphaNearDistance = 0, alphaFarDistance = 0;
        Vector3 nearScale{1, 1, 1}, farScale{1, 1, 1};
        double scaleNearDistance = 0, scaleFarDistance = 0;
        std::string nearEntity;
        std::string progressionAxis;
        double progressionFrom = 0, progressionTo = 0;
        std::string progressionEntity;  // empty: none
    };
    void setFadeNearAlphas(double nearAlpha, double farAlpha);
    void setFadeNearDistances(double nearDistance, double farDistance);
    void setNearScales(const Vector3& nearScale, const Vector3& farScale);
    void setNearScaleDistances(double nearDistance, double farDistance);
    void setNearEntity(const std::string& entityName);  // empty: none
    void setProgressionPoints(const std::string& axis, double from, double to);
    void setProgressionEntity(const std::string& entityName);  // empty: none
    const NearEffects& nearEffects() const;

    // Texture filtering of the sprite ("POINT" or "LINEAR"; empty until set); only recorded.
    void setFilter(const std::string& filter) { filter_ = filter; }
    const std::string& getFilter() const { return filter_; }

    // Effects the engine only records: pulsing, flicker, shake.
    void doPulse(double lowScale, double highScale, double period);
    void stopPulse();
    bool isPulsing() const { return pulsing_; }
    // How far into its cycle the pulse starts, in seconds; only recorded.
    void setPulseAge(double seconds) { pulseAge_ = seconds; }
    double pulseAge() const { return pulseAge_; }
    void doFlicker(double seconds);
    // A flicker of three numbers, kept as given until stopFlicker.
    void doFlicker(double a, double b, double c);
    void stopFlicker();
    bool isFlickering() const { return flickering_; }
    struct Flicker {
        double a = 0, b = 0, c = 0;
    };
    Flicker flicker() const { return flickerArgs_; }  // the last three-number flicker
    void doShake(double intensity, double seconds);
    // The three-number shake: intensity, seconds and the speed of the shake
    // (recorded; the two-number form keeps the last speed).
    void doShake(double intensity, double seconds, double speed);
    double shakeSpeed() const { return shakeSpeed_; }
    struct Pulse {
        double low = 1, high = 1, period = 0;
    };
    Pulse pulse() const { return pulse_; }
    double flickerSeconds() const { return flicker_; }  // last flicker asked for
    double shakeIntensity() const { return shakeIntensity_; }
    double shakeSeconds() const { return shakeSeconds_; }

    // The pressed look of a button (only recorded, nothing logged).
    void pressed() { pressed_ = true; }
    void unpressed() { pressed_ = false; }
    bool isPressed() const { return pressed_; }

    // Touch.
    void setListenerIsBlocking(bool b) { blocking_ = b; }
    bool isListenerBlocking() const { return blocking_; }
    const std::optional<Rect>& hitBox() const { return hitBox_; }
    void setHitBox(std::optional<Rect> r) { hitBox_ = r; }
    // True when the point lies within the hit box placed at the entity's world
    // position (unscaled, depth ignored), or within the touch radius of that
    // position (x-y distance, inclusive) when one is set. For a screen-space
    // entity the point is in screen-space coordinates (see Input.h). Neither
    // a hit box nor a touch radius: never.
    bool hitTest(const Vector3& point) const;
    // The touch radius: makes the entity touchable within that distance of
    // its position (beside its hit box); 0 or less takes it away.
    void setInputListenerRange(double radius) { touchRadius_ = radius > 0 ? radius : 0; }
    double inputListenerRange() const { return touchRadius_; }
    bool isTouchable() const { return hitBox_.has_value() || touchRadius_ > 0; }
    // The water splash under the entity (reflections); only recorded. On at first.
    void disableSplash() { splash_ = false; }
    void enableSplash() { splash_ = true; }
    bool splashEnabled() const { return splash_; }
    bool isScreenSpace() const { return screenSpace_; }
    // Its touch slots are raised for every touch of the screen, whoever takes it.
    bool receivesAllTouches() const { return allTouches_; }
    void setReceivesAllTouches(bool b) { allTouches_ = b; }

    Slot<void()> onClick, onClickUp;
    Slot<void(int)> onMultiTouch, onMultiTouchUp;
    // Touch delivery (Input.h routes a touch here): whether a press of the
    // finger is taken (finger 0: onClick or onClickUp set; other fingers:
    // onMultiTouch or onMultiTouchUp set), and the raise of the press and of
    // its release. A gadget that reports more of a touch widens them.
    virtual bool listensToFinger(int finger) const;
    virtual void deliverPress(int finger);
    virtual void deliverRelease(int finger);
    Slot<void(const std::string&, const Vector3&)> onInRange, onOutOfRange;
    // The scene's range manager forgets which of this entity's ranges the
    // watched entities are in, so the next range test (later in this frame
    // when called before the scene update's range step) reports onInRange
    // again for every range the watched entity is then within.
    void renotify();
    Slot<void()> onDelete;
    // Pass-through: raised when a held finger moves into the hit box
    // (onPassThroughStart) and when it moves out again or lifts inside it
    // (onPassThroughEnd). A press inside the box does not start a pass; only
    // a move into it does. An entity takes part while either slot is set (see
    // Input.h).
    Slot<void()> onPassThroughStart, onPassThroughEnd;

    // Removes the entity from the scene at the end of the current engine step;
    // raises onDelete first. Lookups by name give nothing from then on. The
    // object itself stays valid, dead, until the scene ends (Scene::update);
    // game objects stop using it at onDelete.
    void deleteThis();
    bool isDeleted() const { return deleted_; }

    // The entity's data table from the scene file (never nil: an empty table).
    Value data;
    // What the game stored on this entity.
    ScriptFields& scriptFields() { return script_; }
    const ScriptFields& scriptFields() const { return script_; }

    // Advances the engine's own behaviour (fades, following, animation time).
    virtual void update(double dt);
    // True when an update would change nothing but a looping animation's time
    // (which is then kept lazily, see the top): a plain entity with no fade,
    // no following and no non-looping animation playing. An entity of a
    // specialised kind is never still unless its kind says so.
    virtual bool isStill() const;

protected:
    Scene& scene_;
    double shakeSpeed_ = 0;

private:
    friend class Scene;

    // An entity found by name, kept while the scene's entities stay the same.
    struct NameLink {
        const Entity* entity = nullptr;
        std::uint64_t epoch = 0;  // 0: look it up again
    };
    const Entity* resolve(const std::string& name, NameLink& link) const;

    const AnimationData* findAnimation(const std::string& sheet, const std::string& name) const;
    // Puts the entity into the scene's awake set (bringing a resting looping
    // animation up to date first).
    void wake();
    // Brings a resting looping animation's time up to date and ends the rest.
    void settle() const;
    // The length of the animation playing, found again when a package has
    // brought the scene more sheets since.
    void refreshLength() const;
    // One update's step of a looping animation.
    void loopStep(double dt) const;

    struct Fade {
        double from, to, duration, elapsed;
    };

    // The data the entity was made from, which the scene keeps as long as
    // the entity: its name, kind, signals and own animations are read there.
    const EntityData& source_;
    Vector3 position_, scale_{1, 1, 1};
    double rotation_ = 0, alpha_ = 1, drawOrder_ = 0;
    Colour colour_;
    bool visible_ = true;
    std::optional<Fade> fade_;
    std::string sheet_, animation_;
    // Mutable: a resting looping animation is brought up to date when read.
    mutable double animationLength_ = 0;  // of the animation playing, found when it was set
    mutable std::uint64_t lengthEpoch_ = 0;  // the scene's data epoch it was found at
    bool animationLoop_ = true;
    double animationSpeed_ = 1;
    bool muted_ = false;
    mutable double animationTime_ = 0;
    bool animationEnded_ = false;
    // The name onAnimationEnd is raised with (a handler may set another
    // animation meanwhile), its room kept; a copy of its own while raised.
    std::string endedName_;
    bool raisingEnd_ = false;
    std::string text_;
    double fontScale_ = 1;
    std::string font_;
    bool followColour_ = true;
    bool followAlphaGiven_ = false;  // opacity following was ever switched on
    bool followScaleOn_ = true;
    Vector3 anchor_;
    Vector3 vertex1_, vertex2_;
    std::string follow_;
    Vector3 followOffset_;
    std::string followScale_;
    bool following_ = true;
    bool scaleNear_ = false;
    std::string parent_;
    bool followAlpha_ = false;
    std::string alphaLeader_;
    double followAlphaScale_ = 1, baseAlpha_ = 1;
    bool fadeNear_ = false;
    std::unique_ptr<NearEffects> near_;  // made at the first near setting
    NearEffects& near();
    bool pulsing_ = false;
    Pulse pulse_;
    double pulseAge_ = 0;
    double flicker_ = 0, shakeIntensity_ = 0, shakeSeconds_ = 0;
    bool flickering_ = false;
    Flicker flickerArgs_;
    std::string filter_;
    bool blocking_ = false;
    bool pressed_ = false;
    bool screenSpace_ = false;
    bool allTouches_ = false;
    std::optional<Rect> hitBox_;
    double touchRadius_ = 0;
    bool splash_ = true;
    bool deleted_ = false;
    ScriptFields script_;
    // Kept by the scene: the place in its list of entities, and, while the
    // entity rests with a looping animation, the frames its time has seen.
    std::size_t slot_ = static_cast<std::size_t>(-1);
    mutable bool resting_ = false;
    mutable std::uint64_t restFrames_ = 0;
    NameLink followLink_, scaleLink_, leaderLink_;
    mutable NameLink parentLink_;
};

}  // namespace zorv
