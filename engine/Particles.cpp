/*
 * Runs a bounded pool of particles addressed by index. take() puts an index on the live list, and
 * update() and clear() move it to the free list, from which take() draws first. Storage is
 * reserved once and not grown past capacity_, so the pointers handed out do not move. A sprite
 * particle gets its life when it is created, so its sheet has to be registered before that for the
 * animation's length to count. opacity() and tint() are worked out from the age on each call and
 * store nothing.
 */
#include "Particles.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Entity.h"
#include "Random.h"
#include "SceneData.h"
#include "Time.h"

namespace zorv {

namespace {
// Frame times summed in floating point may fall a hair short of a life that
// ends on a frame boundary; such a particle ends in that frame.
constexpr double kLifeSlack = kTimeTolerance;
}  // namespace

// ---------------------------------------------------------------- Particle

double Particle::opacity() const {
    // The lower of the two fades wins; they are not multiplied. With fLife 1, fFadeIn 0.5 and
    // fFadeOut 1, age 0.25 gives 0.5 from the first and 0.75 from the second, so 0.5. A fade of
    // zero is skipped, which also avoids dividing by it.
    double a = 1;
    if (fFadeIn > 0 && age_ < fFadeIn) a = std::min(a, age_ / fFadeIn);
    const double left = fLife - age_;
    if (fFadeOut > 0 && left < fFadeOut) a = std::min(a, std::max(0.0, left) / fFadeOut);
    return std::clamp(a, 0.0, 1.0);
}

Colour Particle::tint() const {
    // A life of zero counts as finished, giving the end colour instead of a division by zero.
    const double t = fLife > 0 ? std::clamp(age_ / fLife, 0.0, 1.0) : 1.0;
    // At half life a component going from 200 to 100 gives 150; a base of 255 keeps that, and a
    // base of 127.5 halves it to 75.
    auto mix = [t](double from, double to, double base) { return (from + (to - from) * t) * base / 255.0; };
    Colour c{mix(startColour.r, endColour.r, colour.r), mix(startColour.g, endColour.g, colour.g),
             mix(startColour.b, endColour.b, colour.b), mix(startColour.a, endColour.a, colour.a)};
    c.a *= opacity();
    return c;
}

void Particle::copyFrom(const Particle& other) {
    if (&other == this) return;
    // The serial and the live mark belong to the pool's record of this slot, not to its looks, so
    // they survive the assignment. The age does come across, so the copy has only the other's
    // remaining life left.
    const std::uint64_t serial = serial_;
    const bool live = live_;
    *this = other;
    serial_ = serial;
    live_ = live;
}

SpriteFrame spriteOf(const Entity& entity) {
    return {entity.getAnimationSheet(), entity.getAnimation(), entity.animationTime()};
}

// ---------------------------------------------------------------- pool

ParticleManager::ParticleManager(Random& random, std::size_t capacity) : random_(random), capacity_(capacity) {
    pool_.reserve(capacity);
    free_.reserve(capacity);
    live_.reserve(capacity);
}

std::string ParticleManager::fold(const std::string& s) {
    std::string out = s;
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Particle* ParticleManager::take() {
    // A freed particle, the latest freed first; else one never used yet.
    std::size_t i = pool_.size();
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else if (i < capacity_) {
        pool_.emplace_back();
    } else {
        return nullptr;
    }
    Particle& p = pool_[i];
    // Clears what the slot's last user left. fLife is then 0, so a plain particle whose creator
    // sets no life is freed by the next update.
    p = Particle{};
    p.serial_ = ++serial_;
    p.live_ = true;
    live_.push_back(i);
    return &p;
}

Particle* ParticleManager::createParticle() { return take(); }

Particle* ParticleManager::createParticleWithSprite(const std::string& sheet, const std::string& animation, bool flag) {
    Particle* p = take();
    if (!p) return nullptr;
    p->sheet = sheet;
    p->animation = animation;
    p->flag = flag;
    p->fLife = kDefaultSpriteLife;
    auto it = sheets_.find(fold(sheet));
    if (it != sheets_.end()) {
        p->sheet = it->second.name;
        // Animation names must match exactly, case included, unlike sheet names. An unknown or
        // zero-length animation keeps the default life.
        auto a = it->second.lengths.find(animation);
        if (a != it->second.lengths.end() && a->second > 0) p->fLife = a->second;
    }
    return p;
}

Particle* ParticleManager::createParticleFromSprite(const SpriteFrame& sprite, bool flag) {
    Particle* p = createParticleWithSprite(sprite.sheet, sprite.animation, flag);
    if (p) p->frameTime = sprite.time;
    return p;
}

Particle* ParticleManager::createParticleFromSprite(const Entity& entity, bool flag) {
    return createParticleFromSprite(spriteOf(entity), flag);
}

void ParticleManager::update(double dt) {
    if (dt < 0) dt = 0;
    const double half = 0.5 * dt * dt;
    // The live list closes up in place, in creation order.
    std::size_t kept = 0;
    for (std::size_t r = 0; r < live_.size(); ++r) {
        const std::size_t i = live_[r];
        Particle& p = pool_[i];
        p.age_ += dt;
        // The test comes before the motion, so a particle that ends in this frame is not moved
        // again.
        if (p.age_ >= p.fLife - kLifeSlack) {
            p.live_ = false;
            free_.push_back(i);
            continue;
        }
        // Most particles do not sway: cos(0) is exactly 1, so the call is spared.
        const double wave = p.vWaveVel.z == 0 ? 1.0 : std::cos(p.vWaveVel.z * p.age_);
        // The step uses the velocity from before this frame, so the velocity must be updated
        // afterwards. From rest with acceleration 10 and dt 0.1, two steps add 0.05 and 0.15, the
        // exact 0.2.
        p.vPosition += p.vVelocity * dt + p.vAcceleration * half + Vector3{p.vWaveVel.x * wave, p.vWaveVel.y * wave, 0} * dt;
        p.vVelocity += p.vAcceleration * dt;
        p.vSize += p.vDeltaSize * dt + p.vAccelerationSize * half;
        p.vDeltaSize += p.vAccelerationSize * dt;
        p.fAngle += p.fDeltaAngle * dt;
        // kept never passes r, so this overwrites only entries already read: 4, 7, 9 with 7 ended
        // becomes 4, 9.
        live_[kept++] = i;
    }
    live_.resize(kept);
}

void ParticleManager::clear() {
    for (std::size_t i : live_) {
        pool_[i].live_ = false;
        // Indices go back in creation order, so the newest particle's slot is the first to be
        // reused.
        free_.push_back(i);
    }
    live_.clear();
}

std::vector<const Particle*> ParticleManager::particles() const {
    std::vector<const Particle*> out;
    out.reserve(live_.size());
    for (std::size_t i : live_) out.push_back(&pool_[i]);
    return out;
}

void ParticleManager::registerSheet(const std::string& sheet, const std::map<std::string, double>& animationLengths) {
    if (sheet.empty()) return;
    Sheet& s = sheets_[fold(sheet)];
    // The first spelling registered stays the sheet's name. Later calls add lengths or replace
    // those of the same animation, so when two entities share a sheet the later one's duration
    // wins.
    if (s.name.empty()) s.name = sheet;
    for (const auto& [name, length] : animationLengths) s.lengths[name] = length;
}

void ParticleManager::registerSheets(const SceneData& data) {
    for (const auto& e : data.entities) {
        if (e.sheet.empty()) continue;
        std::map<std::string, double> lengths;
        for (const auto& [name, a] : e.animations) lengths[name] = a.duration;
        registerSheet(e.sheet, lengths);
    }
}

bool ParticleManager::hasSprite(const std::string& sheet) const { return sheets_.count(fold(sheet)) != 0; }

std::string ParticleManager::sheetName(const std::string& sheet) const {
    auto it = sheets_.find(fold(sheet));
    return it == sheets_.end() ? std::string() : it->second.name;
}

}  // namespace zorv
