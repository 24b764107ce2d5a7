// The scene's particle pool: a bounded set of particles that the engine moves,
// grows, spins, fades and tints from their fields every frame until their
// lives end.
//
// An emitter takes a fresh particle from the pool (createParticle and kin),
// fills in the fields that differ from a fresh one's, and lets it go: from
// then on update(dt) advances it. A particle pointer stays valid until the
// particle's life ends (the next update after that frees it for reuse).
//
// Each update(dt), for every live particle, in creation order:
//   age grows by dt; a particle whose age has reached fLife is freed;
//   vPosition += vVelocity dt + vAcceleration dt^2 / 2 + wave(age) dt,
//     vVelocity += vAcceleration dt (exact for a constant acceleration, at any frame rate);
//   vSize likewise from vDeltaSize and vAccelerationSize;
//   fAngle += fDeltaAngle dt.
// wave(t) = (vWaveVel.x cos(vWaveVel.z t), vWaveVel.y cos(vWaveVel.z t), 0): a sway
// of the given x and y speeds with an angular frequency of z radians per second
// (z = 0 gives a steady drift).
// Opacity and tint are read from the age (opacity(), tint()): the opacity rises
// from 0 to 1 over fFadeIn after birth and falls to 0 over the last fFadeOut of
// the life; the tint blends startColour to endColour over the life, multiplied
// component by component by colour / 255, and its alpha is multiplied by the
// opacity. Components above 255 are kept (clamped only when drawn).
// fThreshold, vBounce, pParallaxEntity and the sprite flag are kept on the
// record for drawing; they do not change how a particle moves.
//
// The pool takes no random draws of its own, so the emitters' draws come from
// the engine's random source in exactly the order the emitters make them.
//
// Sprite sheets: the pool knows the sheets and animation lengths of the scene
// data (registerSheets) and any registered later; lookup ignores case, so
// "adventureUI" and "AdventureUI" reach the same sheet. A sprite particle's
// preset life is the length of its animation when the sheet is known and the
// animation has a length, else kDefaultSpriteLife.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Math.h"

namespace zorv {

class Entity;
class Random;
struct SceneData;

struct Particle {
    Vector3 vPosition;
    Vector3 vVelocity;
    Vector3 vAcceleration;
    Vector3 vSize{1, 1, 1};
    Vector3 vDeltaSize;
    Vector3 vAccelerationSize;
    double fLife = 0;
    double fFadeIn = 0;
    double fFadeOut = 0;
    double fThreshold = 0;
    double fAngle = 0;
    double fDeltaAngle = 0;
    Vector3 vWaveVel;
    Vector3 vBounce;
    Colour colour;       // a constant tint over the life (white: none)
    Colour startColour;  // tint at birth
    Colour endColour;    // tint at the end of the life
    bool screenSpace = false;
    Entity* pParallaxEntity = nullptr;

    // What the particle draws: nothing (a plain particle), an animation of a
    // sheet, or a frame of an entity's sprite.
    std::string sheet;
    std::string animation;
    double frameTime = 0;  // for a particle made from a sprite: the time into the animation
    bool flag = false;     // the optional flag of the creator

    // Seconds since birth.
    double age() const { return age_; }
    // 0 to 1 from the fades (see the top of this file).
    double opacity() const;
    // The colour drawn now.
    Colour tint() const;
    bool hasSprite() const { return !sheet.empty(); }

    // Copies every field of the other particle, its age and what it draws.
    void copyFrom(const Particle& other);

private:
    friend class ParticleManager;
    double age_ = 0;
    std::uint64_t serial_ = 0;
    bool live_ = false;
};

// The current frame of an entity's sprite, as createParticleFromSprite takes it.
struct SpriteFrame {
    std::string sheet;
    std::string animation;
    double time = 0;
};
SpriteFrame spriteOf(const Entity& entity);

class ParticleManager {
public:
    static constexpr double kDefaultSpriteLife = 1.0;

    explicit ParticleManager(Random& random, std::size_t capacity = 2048);
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // A fresh particle (nullptr when the pool is full).
    Particle* createParticle();
    Particle* createParticleWithSprite(const std::string& sheet, const std::string& animation, bool flag = false);
    Particle* createParticleFromSprite(const SpriteFrame& sprite, bool flag = false);
    Particle* createParticleFromSprite(const Entity& entity, bool flag = false);

    // Advances and frees the live particles (see the top of this file).
    void update(double dt);
    // Frees every particle.
    void clear();

    // The live particles, in creation order.
    std::vector<const Particle*> particles() const;
    std::size_t liveCount() const { return live_.size(); }
    std::size_t capacity() const { return capacity_; }
    std::size_t freeCount() const { return capacity_ - live_.size(); }

    // Sheets: by name, ignoring case.
    void registerSheet(const std::string& sheet, const std::map<std::string, double>& animationLengths = {});
    // Registers the sheets of every entity of the data, with their animation lengths.
    void registerSheets(const SceneData& data);
    bool hasSprite(const std::string& sheet) const;
    // The sheet's name as registered ("" when unknown).
    std::string sheetName(const std::string& sheet) const;

    Random& random() const { return random_; }

private:
    struct Sheet {
        std::string name;
        std::map<std::string, double> lengths;
    };
    Particle* take();
    static std::string fold(const std::string& s);

    Random& random_;
    std::size_t capacity_;
    // Room for capacity_ made at the start and filled as particles are first
    // needed, never past it: pointers stay valid.
    std::vector<Particle> pool_;
    std::vector<std::size_t> free_;       // indices of freed particles, the latest last
    std::vector<std::size_t> live_;       // indices of live particles, in creation order
    std::uint64_t serial_ = 0;
    std::map<std::string, Sheet> sheets_;  // by case-folded name
};

}  // namespace zorv
