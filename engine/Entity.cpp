#include "Entity.h"

#include <algorithm>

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
      name_(d.name),
      kind_(d.kind),
      position_(d.position),
      scale_(d.scale),
      rotation_(d.rotation),
      alpha_(clampUnit(d.alpha)),
      drawOrder_(d.drawOrder),
      colour_(d.colour),
      sheet_(d.sheet),
      animations_(d.animations),
      text_(d.text),
      parent_(d.parent),
      blocking_(d.blocking),
      screenSpace_(d.screenSpace),
      allTouches_(d.allTouches),
      hitBox_(d.hitBox) {
    signals_ = d.signals;
    baseAlpha_ = alpha_;
    if (!d.animation.empty()) setAnimation(d.animation);
    if (d.followAlpha) enableFollowAlpha(*d.followAlpha);
    followAlphaScale_ = d.followAlphaScale;
}

Entity::~Entity() = default;

Vector3 Entity::worldPosition() const {
    Vector3 p = position_;
    const Entity* e = this;
    for (int depth = 0; !e->parent_.empty(); ++depth) {
        if (depth >= kMaxParentDepth)
            throw GameError("the parent chain of entity '" + name_ + "' in scene '" + scene_.name() + "' loops");
        const Entity* parent = scene_.find(e->parent_);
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
        for (int depth = 0; !up->parent_.empty() && depth < kMaxParentDepth; ++depth) {
            if (up->parent_ == name_) {
                e->colour_ = c;
                break;
            }
            up = scene_.find(up->parent_);
            if (!up) break;
        }
    }
}

void Entity::renotify() { scene_.ranges().renotify(name_); }

void Entity::setAlpha(double a) {
    alpha_ = clampUnit(a);
    fade_.reset();
}

void Entity::doFade(double alpha, double seconds) {
    double target = clampUnit(alpha);
    if (!(seconds > 0)) {
        alpha_ = target;
        fade_.reset();
        return;
    }
    fade_ = Fade{alpha_, target, seconds, 0};
}

const AnimationData* Entity::findAnimation(const std::string& sheet, const std::string& name) const {
    auto it = animations_.find(name);
    if (it != animations_.end()) return &it->second;
    return scene_.data().sheetAnimation(sheet, name);
}

void Entity::setAnimation(const std::string& name) {
    animation_ = name;
    animationTime_ = 0;
    animationEnded_ = false;
    const AnimationData* a = findAnimation(sheet_, name);
    animationLength_ = a ? a->duration : 0;
    lengthEpoch_ = scene_.dataEpoch();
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

void Entity::setFollow(const std::string& entityName, const Vector3& offset) {
    follow_ = entityName;
    followOffset_ = offset;
}

void Entity::enableFollowAlpha(const std::string& leaderName) {
    followAlpha_ = true;
    followAlphaGiven_ = true;
    alphaLeader_ = leaderName;
}

void Entity::setFollowAlpha(const std::string& entityName, double factor) {
    if (entityName.empty()) {
        disableFollowAlpha();
        return;
    }
    enableFollowAlpha(entityName);
    followAlphaScale_ = factor;
}

bool Entity::hasSignal(const std::string& signal) const {
    for (const std::string& s : signals_)
        if (s == signal) return true;
    return false;
}

bool Entity::emit(const std::string& signal) {
    if (!hasSignal(signal)) return false;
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
    static const std::string kNone;
    return followAlpha_ ? alphaLeader_ : kNone;
}

void Entity::doPulse(double lowScale, double highScale, double period) {
    pulsing_ = true;
    pulse_ = {lowScale, highScale, period};
}

void Entity::stopPulse() { pulsing_ = false; }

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

bool Entity::hitTest(const Vector3& point) const {
    if (!isTouchable()) return false;
    const Vector3 origin = worldPosition();
    const double dx = point.x - origin.x, dy = point.y - origin.y;
    if (hitBox_ && hitBox_->contains(dx, dy)) return true;
    return touchRadius_ > 0 && dx * dx + dy * dy <= touchRadius_ * touchRadius_;
}

void Entity::deleteThis() {
    if (deleted_) return;
    deleted_ = true;
    onDelete();
}

void Entity::update(double dt) {
    if (deleted_) return;
    if (fade_) {
        fade_->elapsed += dt;
        if (fade_->elapsed + kTimeTolerance >= fade_->duration) {
            alpha_ = fade_->to;
            fade_.reset();
        } else {
            alpha_ = fade_->from + (fade_->to - fade_->from) * (fade_->elapsed / fade_->duration);
        }
    }
    if (following_ && !follow_.empty()) {
        if (const Entity* target = scene_.find(follow_); target && target != this) {
            Vector3 want = target->worldPosition() + followOffset_;
            position_ += want - worldPosition();
        }
    }
    if (following_ && followScaleOn_ && !followScale_.empty()) {
        if (const Entity* target = scene_.find(followScale_); target && target != this) scale_ = target->getScale();
    }
    if (following_ && followAlpha_) {
        const std::string& leaderName = alphaLeader_.empty() ? follow_ : alphaLeader_;
        if (!leaderName.empty()) {
            if (const Entity* leader = scene_.find(leaderName); leader && leader != this)
                alpha_ = clampUnit(leader->alpha_ * followAlphaScale_ * baseAlpha_);
        }
    }
    if (!animation_.empty() && !animationEnded_) {
        animationTime_ += dt;
        // The length found when the animation was set holds until a package
        // brings the scene more sheets.
        if (lengthEpoch_ != scene_.dataEpoch()) {
            animationLength_ = animationLength(animation_);
            lengthEpoch_ = scene_.dataEpoch();
        }
        const double length = animationLength_;
        if (animationLoop_) {
            if (length > 0)
                while (animationTime_ >= length) animationTime_ -= length;
        } else if (animationTime_ + kTimeTolerance >= length) {
            animationTime_ = length;
            animationEnded_ = true;
            const std::string ended = animation_;
            onAnimationEnd(ended);
        }
    }
}

}  // namespace zorv
