/*
 * Draws battle and magic effects as short-lived particles: explosions, splashes, flares, drifting
 * dots and falling triangles. Constructors read positional arguments with defaults for the
 * optional ones; start() spawns the first particles, sets timer slots or does both. Timed effects
 * come back through fire(), which spawns more particles, sets the next delay or stops the effect.
 * A request for a particle can yield null, and the effects then skip it or cut the batch short.
 * addBattleMagicEffects() enters the effects in the emitter table by name.
 */
#include "game/particles/BattleMagicEffects.h"

#include <cmath>

#include "engine/Entity.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters_Helpers.h"
#include "game/particles/PointRingSpawners.h"

namespace lyrecast {

using zorv::Colour;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;
using H::paint;
using H::withAlpha;

namespace {

// The ring both explosions make when they are made: a default ripple at the origin.
std::shared_ptr<LyrecastRipple> makeRing(EmitterServices& s, const Vector3& at) {
    // Both explosions call this from their initialiser lists with origin_, so origin_ has to be
    // declared before ring_ in their classes.
    EmitterArgs a("LyrecastRipple", {at}, s);
    return std::make_shared<LyrecastRipple>(s, a);
}

// Takes the vector by value, so the caller's point keeps its own z.
Vector3 atDepth(Vector3 v, double z) {
    v.z = z;
    return v;
}

}  // namespace

// ---- BeamExplosion -----------------------------------------------------------

BeamExplosion::BeamExplosion(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.point(0)),
      useHalf_(args.flag(2, false)),
      lifeScale_(args.number(3, 1)),
      ring_(makeRing(services, origin_)) {
    // The alpha given with the colour is ignored: particles start at 255 and end at 64.
    const Colour c = args.requiredColour(1);
    opaque_ = withAlpha(c, 255);
    faded_ = withAlpha(c, 64);
}

// Sets no timers: one call gives the ring, a round flash and a flat streak, and another call adds
// a second set. If the flash cannot be made, the streak is left out too.
void BeamExplosion::start() {
    ring_->start();
    zorv::Particle* flash = spriteDefault(kAdventureUI, useHalf_ ? "spotlightHalf" : "spotlight");
    if (!flash) return;
    flash->fLife = 0.6 * lifeScale_;
    flash->fFadeIn = 0.07;
    flash->fFadeOut = 0.1;
    flash->vVelocity = Vector3{};
    flash->vSize = Vector3(1, 1, 0);
    flash->vDeltaSize = Vector3(1.5, 1.5, 0);
    flash->vPosition = origin_;
    flash->startColour = opaque_;
    flash->endColour = faded_;
    zorv::Particle* glow = spriteDefault(kAdventureUI, "spotlight");
    if (!glow) return;
    glow->fLife = 0.6 * lifeScale_;
    glow->fFadeIn = 0.07;
    glow->fFadeOut = 0.1;
    glow->startColour = opaque_;
    glow->endColour = faded_;
    glow->vVelocity = Vector3{};
    // Starts four times as wide as it is high and grows in x alone, which draws it out into a
    // horizontal streak.
    glow->vSize = Vector3(0.2, 0.05, 0);
    glow->vDeltaSize = Vector3(1.5, 0, 0);
    glow->vPosition = origin_;
}

// ---- Explosion ------------------------------------------------------------------

Explosion::Explosion(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.point(0)),
      growth_(3.5 * args.number(1, 1)),
      useHalf_(args.flag(2, false)),
      lifeScale_(args.number(3, 1)),
      doRipple_(args.flag(4, true)),
      ring_(makeRing(services, origin_)) {}

void Explosion::start() {
    if (doRipple_) ring_->start();
    timeout(kFlash, 0.2);
    repeat(kBits, 0.1);
    timeout(kStopSelf, 1.0);
    timeStarted = now();
}

void Explosion::stop() {
    clear(kFlash);
    clear(kBits);
}

void Explosion::fire(int slot) {
    switch (slot) {
        case kFlash: flash(); break;
        case kBits: bits(); break;
        case kStopSelf: stop(); break;
        default: break;
    }
}

void Explosion::flash() {
    zorv::Particle* p = sprite(kAdventureUI, useHalf_ ? "spotlightHalf" : "spotlight", true);
    if (!p) return;
    p->fLife = 2 * lifeScale_;
    p->fFadeIn = 0.07;
    p->fFadeOut = 0.2;
    p->vVelocity = Vector3{};
    p->vSize = Vector3(0.2, 0.2, 0);
    p->vDeltaSize = Vector3(growth_, growth_, 0);
    // One unit lower in z than the bits, which spawn at the depth of origin_.
    p->vPosition = origin_ - Vector3(0, 0, 1);
    p->startColour = Colour(215, 235, 255, 255);
    p->endColour = Colour(205, 245, 255, 64);
}

// Throws three sparks outward from a disc that widens with the age of the explosion, so that they
// keep pace with the growing flash.
void Explosion::bits() {
    const double t = now() - timeStarted.value_or(now());
    for (int i = 0; i < 3; ++i) {
        zorv::Particle* p = sprite(kAdventureUI, "spotlight", true);
        if (!p) return;
        const Vector3 u = H::unitAt(draw(0, 360));
        // With a growth argument of 1, growth_ is 3.5, so at 0.5 after the start the distance is
        // drawn from 0 to 10 * 3.5 * 0.5 = 17.5.
        p->vPosition = origin_ + u * draw(0, 10 * growth_ * t);
        p->fLife = 2 * lifeScale_;
        p->fFadeIn = 0.5;
        p->fFadeOut = 0.2;
        p->vVelocity = u * 20;
        // Brakes along the line of flight: speed falls from 20 to 10 over a life of 2. It would
        // reach 0 at 4, so a life scale above 2 makes sparks turn back.
        p->vAcceleration = u * -5;
        p->vSize = Vector3(0.02, 0.02, 0);
        p->vDeltaSize = Vector3{};
        p->startColour = Colour(215, 235, 255, 255);
        p->endColour = Colour(205, 245, 255, 64);
    }
}

// ---- SuperNova ----------------------------------------------------------------------

SuperNova::SuperNova(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(atDepth(args.pointOr(0).value_or(Vector3(200, -200, -30)), -30)),
      target_(atDepth(args.pointOr(1).value_or(Vector3(200, -400, -30)), -30)) {}

// Layers three sprites on the target: a white core, a wide flare and, 0.25 later, a second disc
// from fire(). If the core or the flare cannot be made, the timer is not set and the disc does not
// come either.
void SuperNova::start() {
    zorv::Particle* core = sprite(kAdventureUI, "spotlight", true);
    if (!core) return;
    core->fLife = 9;
    core->fFadeIn = 0;
    core->fFadeOut = 0;
    // Starts almost as a point; the growth itself grows through vAccelerationSize, so the swelling
    // speeds up over the life.
    core->vSize = Vector3(0.001, 0.001, 0);
    core->vDeltaSize = Vector3(13, 13, 0);
    core->vAccelerationSize = Vector3(50, 50, 0);
    paint(*core, {255, 255, 255, 255});
    core->vPosition = target_;
    zorv::Particle* flare = sprite(kAdventureUI, "spotlightLyrecast", true);
    if (!flare) return;
    flare->fLife = 4;
    flare->fFadeIn = 0;
    flare->fFadeOut = 0;
    flare->vSize = Vector3{};
    flare->vDeltaSize = Vector3(7, 2, 0);
    // Width gains far more than height, 25 against 0.1, so the flare stretches sideways into a
    // band.
    flare->vAccelerationSize = Vector3(25, 0.1, 0);
    flare->startColour = Colour(255, 255, 255, 128);
    flare->endColour = Colour(255, 255, 255, 0);
    flare->vPosition = target_ + Vector3(0, 0, 1);
    timeout(0, 0.25);
}

void SuperNova::fire(int) {
    zorv::Particle* p = sprite("moonbright", "moonbright", true);
    if (!p) return;
    p->fLife = 9;
    p->fFadeIn = 0;
    p->fFadeOut = 0;
    p->vSize = Vector3(0.001, 0.001, 0);
    p->vDeltaSize = Vector3(5, 5, 0);
    p->vAccelerationSize = Vector3(12, 12, 0);
    paint(*p, {255, 255, 255, 255});
    p->vPosition = target_;
}

// ---- GroundEffect -----------------------------------------------------------------------

GroundEffect::GroundEffect(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      position_(args.pointOr(0).value_or(Vector3{})),
      colour_(args.colour(1, {255, 0, 0, 255})),
      h_(args.number(2, 1)) {
    // The delay bounds come from the heaviness given when made; a heaviness of 0
    // or less stops the effect at its first emission, so no delay is needed.
    lo_ = h_ > 0 ? 0.004 / h_ : 0;
    hi_ = h_ > 0 ? 0.02 / h_ : 0;
}

// The zero interval is a mere starter; fire() sets a fresh random delay after each pair.
void GroundEffect::start() { repeat(0, 0); }

// Records a linear change and leaves h_ alone; fire() works out the value in between and writes h_
// once the time is up. The delay bounds are not touched, so a ramp alters speed and life but not
// the rate of emission.
void GroundEffect::setHeaviness(double final, double duration) {
    rampStart_ = now();
    rampEnd_ = rampStart_ + duration;
    rampFinal_ = final;
}

void GroundEffect::fire(int) {
    double k = h_;
    if (rampEnd_ > rampStart_) {
        const double t = now();
        if (t < rampEnd_) {
            // With h_ at 1, a final value of 3 and a duration of 4, k is 1 + 2 * 1 / 4 = 1.5 after
            // 1.
            k = h_ + (rampFinal_ - h_) * (t - rampStart_) / (rampEnd_ - rampStart_);
        } else {
            h_ = rampFinal_;
            rampStart_ = rampEnd_ = 0;
            k = h_;
        }
    }
    // Drawn once for both sides, so the two particles fly apart as mirror images with equal lives.
    const double xv = draw(0.25 * k, 56 * k);
    const double life = draw(0.5 * k, k);
    for (int side = 0; side < 2; ++side) {
        zorv::Particle* p = plain();
        // A missing particle skips its side and does not end the effect, as the next delay is
        // still set below.
        if (!p) continue;
        p->fLife = life;
        p->fFadeIn = 0.35;
        p->vPosition = position_;
        p->vVelocity.x = side == 0 ? xv : -xv;
        p->vAcceleration.y = 25 * k;
        p->vSize = Vector3(1, 1, 0);
        paint(*p, colour_);
    }
    // Tests h_ and not k, so a fade to 0 goes on emitting until the ramp is over and h_ itself has
    // become 0.
    if (h_ > 0)
        reset(0, draw(lo_, hi_));
    else
        stop();
}

// ---- MoonSplash --------------------------------------------------------------------------------

MoonSplash::MoonSplash(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), spread(args.number(1, 12)), position_(args.point(0)) {
    // The duration has no default; the dereference below relies on fail() not returning.
    if (!args.numberOpt(2)) args.fail(2, "a duration in seconds");
    duration_ = *args.numberOpt(2);
}

void MoonSplash::start() {
    // Taken before the timers are set, as fire() measures the progress of the splash from it.
    startTime = now();
    repeat(kEmit, interval);
    timeout(kStopSelf, duration_);
    playSound(sound, position_);
}

void MoonSplash::fire(int slot) {
    if (slot == kStopSelf) {
        stop();
        return;
    }
    // A splash of no duration is at its full width at once.
    const double progress = duration_ > 0 ? (now() - startTime.value_or(now())) / duration_ : 1.0;
    // The half-width grows evenly with time: with a spread of 12 and a duration of 4, drops after
    // 1 appear within 3 on either side of the centre.
    const double w = progress * spread;
    for (int i = 0; i < 4; ++i) {
        zorv::Particle* drop = plain();
        if (!drop) return;
        drop->fLife = life;
        drop->fFadeIn = 0.1;
        drop->fFadeOut = 0.25;
        drop->vPosition = position_ + Vector3(draw(-w, w), 0, -4);
        drop->vAcceleration = Vector3(0, -12, 0);
        const double speed = draw(14, 19);
        // The angle stays within 45 degrees of straight up, so drops rise in a fan and the
        // downward acceleration brings them back.
        drop->vVelocity = H::turned(Vector3(speed, 0, 0), draw(45, 135));
        drop->vSize = Vector3(1, 1, 0);
        paint(*drop, {255, 255, 255, 255});
        zorv::Particle* mirror = plain();
        if (!mirror) return;
        // The copy carries over the random place, speed and angle, so it has to come after the
        // drop is complete and before the flips below.
        mirror->copyFrom(*drop);
        // Moves the reflection from z -4 to z +1 relative to the splash, while the flipped y
        // values send it downwards in step with its drop.
        mirror->vPosition.z += 5;
        mirror->vVelocity.y = -mirror->vVelocity.y;
        mirror->vAcceleration.y = -mirror->vAcceleration.y;
        paint(*mirror, {200, 200, 200, 210});
    }
}

// ---- RainbowSlice ---------------------------------------------------------------------------------

RainbowSlice::RainbowSlice(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      spawn_(args.point(0)),
      ray_(args.vector(1, {})),
      opaque_(withAlpha(args.requiredColour(2), 255)),
      duration_(args.number(3, 2)),
      travelSpeed_(args.number(4, 0)) {}

// Shows one glowing spot and then lets drops fall from a point that moves along the ray. spawn_ is
// not set back here, so another start goes on from where the last one left it.
void RainbowSlice::start() {
    if (zorv::Particle* p = sprite(kAdventureUI, "spotlight", true)) {
        // One step is the ray times the travel speed: a ray of (10, 0) at 0.5 moves the point by
        // 5. The default speed of 0 keeps it in place.
        spawn_ += ray_ * travelSpeed_;
        p->fLife = 1.5;
        p->fFadeIn = 0.5;
        p->fFadeOut = 0.5;
        p->vPosition = spawn_;
        p->vVelocity = Vector3{};
        p->vAcceleration = Vector3{};
        p->vSize = Vector3(0.1, 0.1, 0);
        paint(*p, opaque_);
    }
    repeat(kDrops, 0);
    // Every start has its own stop routine: an earlier start's pending stop
    // still comes at its own time.
    timeout(kStopBase + starts_++, duration_);
}

// Clears the drops alone; stop timers still pending from other starts remain and will fire.
void RainbowSlice::stop() { clear(kDrops); }

void RainbowSlice::fire(int slot) {
    // Any slot other than kDrops is one of the numbered stops, so kStopBase plus the count of
    // starts must not meet kDrops.
    if (slot != kDrops) {
        stop();
        return;
    }
    zorv::Particle* p = plain();
    if (!p) return;
    spawn_ += ray_ * travelSpeed_;
    p->fLife = 1.5;
    p->fFadeIn = 0.5;
    p->fFadeOut = 1;
    p->vPosition = spawn_;
    // Sideways speed follows the ray, while the random part lets a drop dip or hop before the
    // downward acceleration takes over.
    p->vVelocity = Vector3(ray_.x, ray_.y + draw(-5, 10), 0);
    p->vAcceleration = Vector3(0, -14, 0);
    p->vSize = Vector3(1, 1, 0);
    paint(*p, opaque_);
    reset(kDrops, draw(0.1, 0.2));
}

// ---- SoulSuck -----------------------------------------------------------------------------------------

SoulSuck::SoulSuck(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), from_(args.rect(0)), to_(args.rect(1)), scale_(args.number(2, 1)) {}

void SoulSuck::start() { repeat(0, 0.2); }

// A side of zero or negative length uses the rectangle's corner value and draws no random number
// for that axis.
Vector3 SoulSuck::pointIn(const zorv::Rect& r) {
    const double x = r.width > 0 ? draw(r.x, r.x + r.width) : r.x;
    const double y = r.height > 0 ? draw(r.y, r.y + r.height) : r.y;
    return {x, y, 0};
}

void SoulSuck::fire(int) {
    // The bound is inclusive: an intensity of 0 still gives one particle, and 2 gives three.
    for (int i = 0; i <= intensity; ++i) {
        zorv::Particle* p = sprite(kAdventureUI, "spotlight", true);
        if (!p) return;
        // Both rectangles are asked for anew for each particle, so a source or target that moves
        // is followed.
        const Vector3 s = pointIn(from_());
        const Vector3 d = pointIn(to_());
        p->fLife = 0.8;
        p->fFadeIn = 0.1;
        p->fFadeOut = 0.1;
        p->fAngle = 0;
        p->fDeltaAngle = 0;
        paint(*p, {0, 0, 0, 255});
        p->vPosition = s;
        // The velocity is the whole gap, which would take a time of 1 to cross; a life of 0.8 ends
        // the particle four fifths of the way to d.
        p->vVelocity = d - s;
        p->vAcceleration = Vector3{};
        p->vWaveVel = Vector3{};
        p->vBounce = Vector3{};
        p->vDeltaSize = Vector3{};
        p->vSize = Vector3(0.05 * scale_, 0.05 * scale_, 0);
        p->screenSpace = false;
    }
}

// ---- EnterExit --------------------------------------------------------------------------------------------

EnterExit::EnterExit(EmitterServices& services, const EmitterArgs& args) : Emitter(services, args.emitter()) {
    origin_ = atDepth(args.point(0), -10);
    // Without a destination the dots head 30 to the left. Both ends get the same depth, so dir_
    // has no z part; origin_ must be set first because the default is built on it.
    const Vector3 dest = atDepth(args.pointOr(1).value_or(origin_ + Vector3(-30, 0, 0)), -10);
    dir_ = dest - origin_;
}

// Two streams overlap: quick dots at random gaps, which fire() sets anew, and slow ones at a
// steady 2.5.
void EnterExit::start() {
    repeat(kQuick, 0);
    repeat(kSlow, 2.5);
}

// speed is a fraction of dir_ per unit of time, so speed times life tells how far a dot gets:
// quick ones 0.5 * 2, the full way, and slow ones 0.3 * 3, nine tenths.
void EnterExit::dot(double life, double fadeIn, double speed) {
    zorv::Particle* p = sprite(kAdventureUI, "spotlight", true);
    if (!p) return;
    p->fLife = life;
    p->fFadeIn = fadeIn;
    p->vVelocity = dir_ * speed;
    p->vPosition = origin_ + H::rand2DUnitVector(services_) * 5;
    p->vSize = Vector3(0.04, 0.04, 0);
    paint(*p, {255, 255, 255, 128});
}

void EnterExit::fire(int slot) {
    if (slot == kQuick) {
        dot(2, 0.5, 0.5);
        reset(kQuick, draw(0.2, 1));
    } else {
        dot(3, 1.5, 0.3);
    }
}

// ---- TriangleFlare ------------------------------------------------------------------------------------------

TriangleFlare::TriangleFlare(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      scale_(args.number(1, 1)),
      velocity_(args.vector(2, {})),
      screenSpace_(args.flag(3, false)) {
    // An entity is followed as it moves. Failing that, a given origin is used, and with no
    // argument the cursor position is read once, here.
    if (auto* e = std::get_if<zorv::Entity*>(&args.at(0)); e && *e) {
        entity_ = *e;
        entityName_ = entity_->name();
    } else if (args.given(0)) {
        origin_ = args.origin(0);
    } else {
        origin_ = Origin(cursor());
    }
}

Vector3 TriangleFlare::where() const {
    if (entity_) {
        // Followed by name, so a deleted entity is never read.
        zorv::Entity* e = services_.scene ? services_.scene->find(entityName_) : entity_;
        // emit() makes the same check first, so this zero point is not drawn by it.
        if (!e) return {};
        return e->worldPosition() + Vector3(0, 0, 1);
    }
    return origin_.current(name());
}

void TriangleFlare::start() {
    // The first burst comes at once, ahead of the repeating timer.
    emit();
    repeat(0, 0.25);
}

void TriangleFlare::emit() {
    if (entity_ && services_.scene && !services_.scene->find(entityName_)) return;
    const Vector3 p = where();
    const double s = scale_;
    zorv::Particle* line = spriteDefault("triangle", "flareDouble");
    if (!line) return;
    line->fLife = 1;
    line->fFadeIn = 0.2;
    line->fFadeOut = 0.2;
    // In world space the streak is turned by 90; in screen space its angle is left alone, and the
    // rays below are shifted by -90 to match.
    if (!screenSpace_) line->fAngle = 90;
    line->vPosition = p;
    line->vVelocity = velocity_;
    line->vSize = Vector3(0.05 * s, 0, 0);
    // Height starts at 0, so the streak shoots out from nothing while its width stays the same.
    line->vDeltaSize = Vector3(0, 4 * s, 0);
    line->screenSpace = screenSpace_;
    paint(*line, {255, 240, 170, 128});
    line->endColour = Colour(255, 240, 170, 0);
    for (int i = 0; i < 5; ++i) {
        zorv::Particle* f = spriteDefault("triangle", "flareDouble");
        if (!f) return;
        f->fLife = 1;
        f->fFadeIn = 0.2;
        f->fFadeOut = 0.2;
        const double a = draw(-75, 75);
        // Makes the ray finish at 90 or -90 when its life of 1 ends: from a = 30 it turns by 60,
        // from a = -30 by -60. The rays thus fold towards the line of the streak.
        f->fDeltaAngle = a > 0 ? 90 - a : -90 - a;
        f->fAngle = screenSpace_ ? a - 90 : a;
        f->vPosition = p;
        f->vVelocity = velocity_;
        f->vSize = Vector3(0.05 * s, s, 0);
        f->vDeltaSize = Vector3(0, 1.5 * s, 0);
        f->screenSpace = screenSpace_;
        f->startColour = Colour(255, 240, 170, 128);
        f->endColour = Colour(255, 240, 170, 0);
    }
}

// ---- TrianglesDown / TrianglesUp ----------------------------------------------------------------------------------

const std::vector<TrianglesRow>& trianglesRows() {
    // Both effects share one class and differ just in these rows. Over a life of 1 the first
    // triangle falls 64 + 64 / 2 = 96, from its offset of 96 down to 0; the second rises 24 + 12 =
    // 36. The static keeps the rows at one address for the whole run, as callers get a reference.
    static const std::vector<TrianglesRow> rows = {
        {"TrianglesDown", 0.4, 0, 0, {0, 96, 0}, {0, -64, 0}, {0, -64, 0}, {255, 255, 255, 192},
         {-8, 80, -5}, {8, 80, 0}, {0.5, 164, 0}},
        {"TrianglesUp", 0.2, 0.6, 180, {0, 0, 0}, {0, 24, 0}, {0, 24, 0}, {255, 255, 255, 100},
         {-8, 11, 0}, {8, 11, 0}, {0.5, 100, 0}},
    };
    return rows;
}

TrianglesEmitter::TrianglesEmitter(EmitterServices& services, const TrianglesRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), origin_(args.point(0)), scale_(args.number(1, 0.05)) {}

void TrianglesEmitter::start() {
    emit();
    repeat(0, 0.25);
}

// Spawns one triangle and two tall beams; without the triangle there are no beams either.
void TrianglesEmitter::emit() {
    zorv::Particle* tri = spriteDefault("triangle", "Triangle");
    if (!tri) return;
    tri->fLife = 1;
    tri->vSize = Vector3(scale_, scale_, 0);
    tri->fFadeIn = row_.fadeIn;
    tri->fFadeOut = row_.fadeOut;
    tri->fAngle = row_.angle;
    tri->vPosition = origin_ + row_.triangleOffset;
    tri->vVelocity = row_.velocity;
    tri->vAcceleration = row_.acceleration;
    tri->startColour = Colour(255, 205, 170, 255);
    tri->endColour = Colour(255, 205, 170, 0);
    struct Beam {
        Vector3 offset, velocity, acceleration, wave;
    };
    // The beams swap sides while slowing to a halt: over a life of 1 the left one goes from -8 to
    // -8 + 32 - 16 = 8, and the right one does the reverse. Their differing wave values keep them
    // from moving quite alike.
    const Beam beams[2] = {
        {row_.leftOffset, {32, 0, 0}, {-32, 0, 0}, {0, 0, 4}},
        {row_.rightOffset, {-32, 0, 0}, {32, 0, 0}, {0, 0, 3}},
    };
    for (const Beam& b : beams) {
        zorv::Particle* p = plain();
        if (!p) return;
        p->fLife = 1;
        p->fFadeIn = 0.25;
        p->fFadeOut = 0.25;
        paint(*p, row_.beamColour);
        p->vPosition = origin_ + b.offset;
        p->vSize = row_.beamSize;
        p->vVelocity = b.velocity;
        p->vAcceleration = b.acceleration;
        p->vWaveVel = b.wave;
    }
}

// ---- table --------------------------------------------------------------------------------------------------------

void addBattleMagicEffects(EmitterTable& table) {
    addEmitter<BeamExplosion>(table, "BeamExplosion");
    addEmitter<Explosion>(table, "Explosion");
    addEmitter<SuperNova>(table, "SuperNova");
    addEmitter<GroundEffect>(table, "GroundEffect");
    addEmitter<MoonSplash>(table, "MoonSplash");
    addEmitter<RainbowSlice>(table, "RainbowSlice");
    addEmitter<SoulSuck>(table, "SoulSuck");
    addEmitter<EnterExit>(table, "EnterExit");
    addEmitter<TriangleFlare>(table, "TriangleFlare");
    // Adds the triangle effects from their rows, so a new row needs no further line here.
    addRowEmitters<TrianglesEmitter>(table, trianglesRows());
}

}  // namespace lyrecast
