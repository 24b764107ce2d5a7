/*
 * Runs what one scene entity does by itself: fading, following others, playing animations,
 * answering touch tests and keeping recorded effects. Operations that can start a change call
 * wake(), which first brings a resting loop's time up to date and then hands the entity to the
 * scene. update() then works in a fixed order: fade, position, scale, opacity, animation, so
 * opacity following overwrites the fade's result of the same frame. Names are looked up through
 * links that hold until the scene's entity epoch changes, and animation lengths hold until its
 * data epoch does.
 */
#include "Entity.h"

#include <algorithm>
#include <typeinfo>

#include "Errors.h"
#include "Ranges.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

namespace {

double clampUnit(double a) { return std::clamp(a, 0.0, 1.0); }

// A parent chain longer than this is taken for a loop.
constexpr int kMaxParentDepth = 256;

}  // namespace

Entity::Entity(Scene& scene, const EntityData& d)
    : data(d.data.isTable() ? d.data.deepCopy() : Value::table()),
      scene_(scene),
      source_(d),
      position_(d.position),
      scale_(d.scale),
      rotation_(d.rotation),
      alpha_(clampUnit(d.alpha)),
      drawOrder_(d.drawOrder),
      colour_(d.colour),
      sheet_(d.sheet),
      text_(d.text),
      parent_(d.parent),
      blocking_(d.blocking),
      screenSpace_(d.screenSpace),
      allTouches_(d.allTouches),
      hitBox_(d.hitBox) {
    baseAlpha_ = alpha_;
    if (!d.animation.empty()) setAnimation(d.animation);
    // Goes through the setter so that followAlphaGiven_ is set too; without it the signal
    // onEnableFollowAlpha would leave opacity following off.
    if (d.followAlpha) enableFollowAlpha(*d.followAlpha);
    followAlphaScale_ = d.followAlphaScale;
}

void ScriptFields::Values::set(const std::string& key, Value v) {
    if (table_.isNil()) {
        // Removing a field from a table never made must not make one.
        if (v.isNil()) return;
        table_ = Value::table();
    }
    table_.set(key, std::move(v));
}

Entity::~Entity() = default;

const Entity* Entity::resolve(const std::string& name, NameLink& link) const {
    // A failed lookup is kept as well, so a missing name costs one search per epoch. The deleted
    // flag is tested on every call, because a cached entity can die while the link still holds.
    if (link.epoch != scene_.entityEpoch()) {
        link.entity = scene_.find(name);
        link.epoch = scene_.entityEpoch();
    }
    return link.entity && !link.entity->isDeleted() ? link.entity : nullptr;
}

// Only positions are added up; a parent's scale and rotation play no part. An entity at x 1 under
// a parent at 10, itself under one at 100, stands at 111. A parent that is gone ends the chain
// there, and what was summed so far is the result.
Vector3 Entity::worldPosition() const {
    Vector3 p = position_;
    const Entity* e = this;
    for (int depth = 0; !e->parent_.empty(); ++depth) {
        if (depth >= kMaxParentDepth)
            throw GameError("the parent chain of entity '" + name() + "' in scene '" + scene_.name() + "' loops");
        const Entity* parent = e->resolve(e->parent_, e->parentLink_);
        if (!parent) break;
        p += parent->position_;
        e = parent;
    }
    return p;
}

void Entity::setBaseAlpha(double a) { baseAlpha_ = clampUnit(a); }

void Entity::setColour(const Colour& c, bool recursive) {
    colour_ = c;
    if (!recursive) return;
    for (Entity* e : scene_.entities()) {
        if (e == this) continue;
        // Walk e's parent chain: it is a descendant when the chain reaches us.
        const Entity* up = e;
        // A chain that loops without reaching this entity runs out at kMaxParentDepth and keeps
        // its colour, where worldPosition() would throw.
        for (int depth = 0; !up->parent_.empty() && depth < kMaxParentDepth; ++depth) {
            if (up->parent_ == name()) {
                e->colour_ = c;
                break;
            }
            up = scene_.find(up->parent_);
            if (!up) break;
        }
    }
}

void Entity::renotify() { scene_.ranges().renotify(name()); }

void Entity::setAlpha(double a) {
    alpha_ = clampUnit(a);
    fade_.reset();
}

void Entity::doFade(double alpha, double seconds) {
    double target = clampUnit(alpha);
    // Written as a negation so that a time that is not a number also sets the alpha at once.
    if (!(seconds > 0)) {
        alpha_ = target;
        fade_.reset();
        return;
    }
    // Starts from the alpha of the moment, so a fade that replaces a running one goes on without a
    // jump.
    fade_ = Fade{alpha_, target, seconds, 0};
    wake();
}

// Call it before changing animation state: settle() replays the frames missed with the loop flag,
// length and time as they were during the rest.
void Entity::wake() {
    settle();
    scene_.wake(*this);
}

void Entity::settle() const {
    if (!resting_) return;
    resting_ = false;
    // The scene's count of updates, less restFrames_, is what this entity slept through. Moving
    // restFrames_ up afterwards keeps the same frames from being replayed twice.
    const std::uint64_t owed = scene_.updatesOwed(*this);
    scene_.replayUpdates(restFrames_, owed, [this](double dt) { loopStep(dt); });
    restFrames_ = owed;
}

bool Entity::isStill() const {
    // Of a specialised kind: never (the type's one descriptor, compared by address).
    if (&typeid(*this) != &typeid(Entity)) return false;
    if (fade_ || (!animation_.empty() && !animationEnded_ && !animationLoop_)) return false;
    // following_ is on from the start, so it keeps an entity awake only together with something to
    // follow. Opacity following counts even when its leader is missing, since the leader may
    // appear later.
    return !following_ || (follow_.empty() && (!followScaleOn_ || followScale_.empty()) && !followAlpha_);
}

double Entity::animationTime() const {
    // settle() ends the rest, but a read does not put the entity in the awake set. Were the flag
    // not restored, neither update() nor a later settle() would move the loop's time again.
    const bool resting = resting_;
    settle();
    resting_ = resting;  // rests on, counted from the updates it has had now
    return animationTime_;
}

const AnimationData* Entity::findAnimation(const std::string& sheet, const std::string& name) const {
    // The entity's own animations are keyed by state alone and win whatever sheet is asked for;
    // the sheet matters only to the scene's table.
    auto it = source_.animations.find(name);
    if (it != source_.animations.end()) return &it->second;
    return scene_.sheetAnimation(sheet, name);
}

void Entity::setAnimation(const std::string& name) {
    // Cleared before wake() so that no missed frames are replayed for a time about to be set to 0.
    resting_ = false;  // the time starts again
    wake();
    animation_ = name;
    animationTime_ = 0;
    animationEnded_ = false;
    const AnimationData* a = findAnimation(sheet_, name);
    animationLength_ = a ? a->duration : 0;
    lengthEpoch_ = scene_.dataEpoch();
    // A state the data does not know keeps the loop flag of the animation before it, with length
    // 0: looping, its time grows without wrapping; not looping, it ends at the next update.
    if (a) animationLoop_ = a->loop;
}

void Entity::setAnimation(const std::string& sheet, const std::string& name) {
    sheet_ = sheet;
    setAnimation(name);
}

double Entity::animationLength(const std::string& name) const { return animationLength(sheet_, name); }

double Entity::animationLength(const std::string& sheet, const std::string& name) const {
    const AnimationData* a = findAnimation(sheet, name);
    return a ? a->duration : 0;
}

bool Entity::animationFinished() const { return !animationLoop_ && animationEnded_; }

// An animation that has already ended stays ended when looping is switched on; setAnimation() is
// what clears that mark.
void Entity::setAnimationLoop(bool loop) {
    wake();
    animationLoop_ = loop;
}

void Entity::setFollow(const std::string& entityName, const Vector3& offset) {
    wake();
    follow_ = entityName;
    // A link does not record which name it was found for, so a new name must reset it, or the old
    // entity would be followed until the epoch changes.
    followLink_ = {};
    followOffset_ = offset;
}

void Entity::setFollowScale(const std::string& entityName) {
    wake();
    followScale_ = entityName;
    scaleLink_ = {};
}

void Entity::startFollowing() {
    wake();
    following_ = true;
}

void Entity::enableFollowAlpha(const std::string& leaderName) {
    wake();
    followAlpha_ = true;
    followAlphaGiven_ = true;
    alphaLeader_ = leaderName;
    leaderLink_ = {};
}

void Entity::setFollowAlpha(const std::string& entityName, double factor) {
    // The empty name has to be caught here: enableFollowAlpha() would take it to mean the entity
    // followed by position.
    if (entityName.empty()) {
        disableFollowAlpha();
        return;
    }
    enableFollowAlpha(entityName);
    followAlphaScale_ = factor;
}

bool Entity::hasSignal(std::string_view signal) const {
    for (const std::string& s : source_.signals)
        if (s == signal) return true;
    return false;
}

bool Entity::emit(std::string_view signal) {
    if (!hasSignal(signal)) return false;
    // Several branches below write their flags directly, so the entity is woken here for all of
    // them. A listed signal that matches no branch still returns true.
    wake();
    if (signal == "onStartFollow") startFollowing();
    else if (signal == "onStopFollow") stopFollowing();
    else if (signal == "onEnableFollowAlpha") followAlpha_ = followAlphaGiven_;
    else if (signal == "onDisableFollowAlpha") followAlpha_ = false;
    else if (signal == "onEnableFollowScale") followScaleOn_ = true;
    else if (signal == "onDisableFollowScale") followScaleOn_ = false;
    else if (signal == "onEnableFollowColour") followColour_ = true;
    else if (signal == "onDisableFollowColour") followColour_ = false;
    else if (signal == "onEnableSprite") visible_ = true;
    else if (signal == "onDisableSprite") visible_ = false;
    return true;
}

const std::string& Entity::getFollowAlpha() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string kNone;
    return followAlpha_ ? alphaLeader_ : kNone;
}

void Entity::doPulse(double lowScale, double highScale, double period) {
    pulsing_ = true;
    pulse_ = {lowScale, highScale, period};
}

void Entity::stopPulse() { pulsing_ = false; }

// Records the seconds only; isFlickering() answers for the three-number form.
void Entity::doFlicker(double seconds) { flicker_ = seconds; }

void Entity::doFlicker(double a, double b, double c) {
    flickerArgs_ = {a, b, c};
    flickering_ = true;
}

void Entity::stopFlicker() {
    flickering_ = false;
    flicker_ = 0;
}

void Entity::doShake(double intensity, double seconds) {
    shakeIntensity_ = intensity;
    shakeSeconds_ = seconds;
}

void Entity::doShake(double intensity, double seconds, double speed) {
    doShake(intensity, seconds);
    shakeSpeed_ = speed;
}

bool Entity::listensToFinger(int finger) const {
    return finger == 0 ? (onClick || onClickUp) : (onMultiTouch || onMultiTouchUp);
}

void Entity::deliverPress(int finger) {
    if (finger == 0)
        onClick();
    else
        onMultiTouch(finger);
}

void Entity::deliverRelease(int finger) {
    if (finger == 0)
        onClickUp();
    else
        onMultiTouchUp(finger);
}

bool Entity::hitTest(const Vector3& point) const {
    // Tested first so that an untouchable entity does not walk its parent chain.
    if (!isTouchable()) return false;
    const Vector3 origin = worldPosition();
    const double dx = point.x - origin.x, dy = point.y - origin.y;
    if (hitBox_ && hitBox_->contains(dx, dy)) return true;
    // Squares are compared, so no root is needed: with radius 2, an offset of (1, 1) gives 2
    // against 4 and hits. Without the test for a positive radius, a point exactly on the position
    // would hit an entity that has only a box.
    return touchRadius_ > 0 && dx * dx + dy * dy <= touchRadius_ * touchRadius_;
}

void Entity::deleteThis() {
    if (deleted_) return;
    settle();
    // Set before onDelete is raised, so a handler that calls deleteThis() again returns at once
    // and the slot is not raised twice.
    deleted_ = true;
    scene_.noteDeleted(*this);
    onDelete();
}

void Entity::refreshLength() const {
    // The length found when the animation was set holds until a package
    // brings the scene more sheets.
    if (lengthEpoch_ != scene_.dataEpoch()) {
        // Only the length is looked up again; the loop flag stays as it was set.
        animationLength_ = animationLength(animation_);
        lengthEpoch_ = scene_.dataEpoch();
    }
}

void Entity::loopStep(double dt) const {
    animationTime_ += dt;
    refreshLength();
    const double length = animationLength_;
    // Subtracting keeps the remainder: at length 0.5, a time of 0.45 and a step of 0.1 give 0.05.
    // The loop covers a step longer than the animation, and a length of 0 must skip it or it would
    // never end.
    if (length > 0)
        while (animationTime_ >= length) animationTime_ -= length;
}

void Entity::update(double dt) {
    if (deleted_) return;
    // Updated by hand while resting (the scene never does this): catch up first.
    if (resting_) wake();
    if (fade_) {
        fade_->elapsed += dt;
        // Summed frame times can fall a hair short of the duration; the tolerance ends the fade on
        // that frame instead of one later.
        if (fade_->elapsed + kTimeTolerance >= fade_->duration) {
            alpha_ = fade_->to;
            fade_.reset();
        } else {
            alpha_ = fade_->from + (fade_->to - fade_->from) * (fade_->elapsed / fade_->duration);
        }
    }
    if (following_ && !follow_.empty()) {
        if (const Entity* target = resolve(follow_, followLink_); target && target != this) {
            Vector3 want = target->worldPosition() + followOffset_;
            // The gap is measured in world space but added to the local position, which works
            // because parents only shift. Own x 2 under a parent at 10 is 12; to reach 20 it gains
            // 8, and 10 + 10 is 20.
            position_ += want - worldPosition();
        }
    }
    if (following_ && followScaleOn_ && !followScale_.empty()) {
        if (const Entity* target = resolve(followScale_, scaleLink_); target && target != this) scale_ = target->getScale();
    }
    if (following_ && followAlpha_) {
        const bool byFollow = alphaLeader_.empty();
        const std::string& leaderName = byFollow ? follow_ : alphaLeader_;
        if (!leaderName.empty()) {
            // Each link serves one name, so following the position's leader must use followLink_.
            const Entity* leader = resolve(leaderName, byFollow ? followLink_ : leaderLink_);
            // Multiplies by the base opacity, not the current alpha, which would shrink at every
            // update. A leader at 0.5, scale 1 and base 0.8 give 0.4 each time.
            if (leader && leader != this) alpha_ = clampUnit(leader->alpha_ * followAlphaScale_ * baseAlpha_);
        }
    }
    if (!animation_.empty() && !animationEnded_) {
        if (animationLoop_) {
            loopStep(dt);
        } else {
            animationTime_ += dt;
            refreshLength();
            if (animationTime_ + kTimeTolerance >= animationLength_) {
                animationTime_ = animationLength_;
                // Marked before the handler runs: a handler that sets a new animation clears the
                // mark, and marking afterwards would end that animation unplayed.
                animationEnded_ = true;
                // A nested raise must not overwrite endedName_, which the outer handler still
                // holds by reference.
                if (raisingEnd_) {
                    // Ended again inside its own handler (an update by hand).
                    const std::string ended = animation_;
                    onAnimationEnd(ended);
                } else {
                    endedName_ = animation_;
                    raisingEnd_ = true;
                    // Lowers the flag on leaving the block, also when the handler throws.
                    struct Lower {
                        bool& flag;
                        ~Lower() { flag = false; }
                    } lower{raisingEnd_};
                    onAnimationEnd(endedName_);
                }
            }
        }
    }
}

}  // namespace zorv

namespace zorv {

Entity::NearEffects& Entity::near() {
    if (!near_) near_ = std::make_unique<NearEffects>();
    return *near_;
}

// Reading makes nothing: until the first setter, entities share one set of defaults. A reference
// taken then does not show later settings.
const Entity::NearEffects& Entity::nearEffects() const {
    static const NearEffects none;
    return near_ ? *near_ : none;
}

// The first near setting of an entity makes the whole record, with the fields not set here at
// their defaults.
void Entity::setFadeNearAlphas(double nearAlpha, double farAlpha) {
    near().nearAlpha = nearAlpha;
    near().farAlpha = farAlpha;
}

void Entity::setFadeNearDistances(double nearDistance, double farDistance) {
    near().alphaNearDistance = nearDistance;
    near().alphaFarDistance = farDistance;
}

void Entity::setNearScales(const Vector3& nearScale, const Vector3& farScale) {
    near().nearScale = nearScale;
    near().farScale = farScale;
}

void Entity::setNearScaleDistances(double nearDistance, double farDistance) {
    near().scaleNearDistance = nearDistance;
    near().scaleFarDistance = farDistance;
}

void Entity::setNearEntity(const std::string& entityName) { near().nearEntity = entityName; }

// The progression entity is set separately and is left as it is.
void Entity::setProgressionPoints(const std::string& axis, double from, double to) {
    near().progressionAxis = axis;
    near().progressionFrom = from;
    near().progressionTo = to;
}

void Entity::setProgressionEntity(const std::string& entityName) { near().progressionEntity = entityName; }

}  // namespace zorv
