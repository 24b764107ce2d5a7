/*
 * Registers emitters for smoke plumes, embers, pebbles, ledge rocks, air bubbles and water drops
 * in an emitter table. Plumes and embers take part of their numbers from rows, while the others
 * use constants in their own methods. Each emitter reads its arguments when constructed, arms one
 * or two timer slots in start(), and makes its particles when fire() is called for a slot. The
 * plume, ember, pebble and ledge emitters then draw the next delay with reset(); the bubbles and
 * water drops keep the period given to repeat().
 */
#include "game/particles/FireSmokeDebris.h"

#include <cmath>

#include "engine/Particles.h"
#include "engine/Random.h"
#include "game/particles/ParticleEmitters_Helpers.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

using zorv::Colour;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;

// Emitters keep a reference to their row instead of a copy, so the table is a static that is
// filled on the first call and not changed afterwards.
const std::vector<PlumeRow>& plumeRows() {
    static const std::vector<PlumeRow> rows = {
        {"BoneSmoke1", {-10}, 3, 0.3, 0.1, {5, 0, 10, 55}, {60, 35, 32, 255}},
        {"BoneSmoke2", {-1, 1}, 0, 0.6, -0.05, {5, 0, 10, 55}, {53, 35, 32, 255}},
        {"BoneSmoke3", {10}, -3, 0.3, 0.1, {4, 0, 10, 55}, {40, 35, 25, 255}},
    };
    return rows;
}

const std::vector<EmberRow>& emberRows() {
    static const std::vector<EmberRow> rows = {
        {"Ember", {8, 12}, {7, 9}, -1, {115, 115, 115, 255}, {105, 115, 125, 255}},
        {"EmberFuneral", {22, 42}, {3, 5}, 0, {85, 85, 85, 55}, {55, 55, 55, 255}},
    };
    return rows;
}

void addFireSmokeDebris(EmitterTable& table) {
    addRowEmitters<PlumeEmitter>(table, plumeRows());
    addRowEmitters<EmberEmitter>(table, emberRows());
    addEmitter<PebblesEmitter>(table, "Pebbles");
    addEmitter<RockLedgeEmitter>(table, "RockLedge");
    addEmitter<AirBubblesEmitter>(table, "AirBubbles");
    addEmitter<WaterTouchEmitter>(table, "WaterTouch");
}

namespace {
Origin requiredOrigin(const EmitterArgs& args) {
    Origin o = args.origin(0);
    if (o.isNothing()) args.fail(0, "an entity, a position or a position routine");
    return o;
}
}  // namespace

// ---- smoke plumes ------------------------------------------------------------------

PlumeEmitter::PlumeEmitter(EmitterServices& services, const PlumeRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), origin_(requiredOrigin(args)), alphaScale_(args.number(1, 1.0)) {}

void PlumeEmitter::start() { repeat(0, 0); }

void PlumeEmitter::fire(int) {
    if (zorv::Particle* p = sprite(kAdventureUI, "spotlight", true)) {
        p->fLife = 6;
        p->fFadeOut = 2;
        p->vPosition = origin_.current(name()) + Vector3(draw(0, 30), 0, 0);
        // Equal bounds give the number itself without a draw. The value has a statement of its own
        // because C++ doesn't fix the order in which arguments are evaluated, and this draw has to
        // precede the vertical one to keep the random sequence repeatable.
        const double vx = row_.vx.lo == row_.vx.hi ? row_.vx.lo : draw(row_.vx.lo, row_.vx.hi);
        p->vVelocity = Vector3(vx, draw(15, 18), 0);
        p->vAcceleration = Vector3(row_.ax, 0, 0);
        p->vSize = Vector3(row_.size, row_.size, 0);
        p->vDeltaSize = Vector3(row_.deltaSize, row_.deltaSize, 0);
        // Only the alpha is scaled, and at both ends: with an alphaScale of 0.5 the row's 55
        // becomes 27.5 and its 255 becomes 127.5.
        p->startColour = Colour(row_.start.r, row_.start.g, row_.start.b, row_.start.a * alphaScale_);
        p->endColour = Colour(row_.end.r, row_.end.g, row_.end.b, row_.end.a * alphaScale_);
    }
    // At a life of 6 and gaps of 0.2 to 0.4, between 15 (6 / 0.4) and 30 (6 / 0.2) puffs are alive
    // at once when the pool can supply them.
    reset(0, draw(0.2, 0.4));
}

// ---- embers with smoke -----------------------------------------------------------

EmberEmitter::EmberEmitter(EmitterServices& services, const EmberRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), origin_(requiredOrigin(args)) {}

void EmberEmitter::start() {
    repeat(kEmber, 0);
    repeat(kSmoke, 0);
}

// Each branch re-arms just the slot that fired, so embers and smoke keep separate rhythms. Slots
// other than kEmber fall to the smoke branch, so a third slot would need a test of its own.
void EmberEmitter::fire(int slot) {
    if (slot == kEmber) {
        ember();
        reset(kEmber, draw(0.2, 2));
    } else {
        smoke();
        reset(kSmoke, draw(0.2, 0.4));
    }
}

// Reads nothing from the row: Ember and EmberFuneral throw the same embers and differ only in
// their smoke.
void EmberEmitter::ember() {
    zorv::Particle* p = plain();
    if (!p) return;
    p->fLife = 3;
    p->fFadeIn = 0.2;
    p->fFadeOut = 0.6;
    p->vPosition = origin_.current(name()) + H::rand2DUnitVector(services_);
    const double vy = draw(11, 14);
    p->vVelocity = Vector3(0, vy, 0);
    p->vAcceleration = Vector3(draw(-2, 1), 3, 0);
    p->vWaveVel = Vector3(1, 0, 0);
    p->vSize = Vector3(1, 1, 0);
    const double c = unit();
    // The tests run in order: 0.7 gives the first colour, 0.5 fails the first test and gives the
    // second, and 0.3 or less gives the last.
    p->startColour = c > 0.6 ? Colour(255, 130, 70, 255) : c > 0.3 ? Colour(255, 190, 71, 255) : Colour(238, 221, 130, 255);
    p->endColour = p->startColour;
}

void EmberEmitter::smoke() {
    zorv::Particle* p = sprite(kAdventureUI, "spotlight", true);
    if (!p) return;
    p->vPosition = origin_.current(name()) + Vector3(-2.5, 2, 2) + H::rand2DUnitVector(services_) * 3;
    const double vx = draw(-1, 1);
    p->vVelocity = Vector3(vx, draw(15, 18), 0);
    p->vSize = Vector3(0.01, 0.01, 0);
    p->vDeltaSize = Vector3(0.05, 0.1, 0);
    p->fFadeOut = 2;
    p->fLife = draw(row_.smokeLife.lo, row_.smokeLife.hi);
    p->fFadeIn = draw(row_.smokeFadeIn.lo, row_.smokeFadeIn.hi);
    p->vAcceleration = Vector3(draw(0.5, 0.6), row_.smokeAy, 0);
    p->startColour = row_.smokeStart;
    p->endColour = row_.smokeEnd;
}

// ---- pebbles with dust ---------------------------------------------------------

PebblesEmitter::PebblesEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(args.point(0)) {
    // The origin was stored as a plain point, so pebbles don't follow an entity that moves after
    // construction. The ray is demanded here, so the zero vector below is no default to rely on.
    if (!args.given(1)) args.fail(1, "a ray");
    ray_ = args.vector(1, Vector3{});
}

void PebblesEmitter::start() { repeat(0, 0); }

void PebblesEmitter::fire(int) {
    if (zorv::Particle* p = plain()) {
        p->fLife = draw(2, 3);
        p->fFadeIn = 0.2;
        p->fFadeOut = 0.5;
        p->vPosition = H::getPointOnLine(services_, origin_, ray_);
        p->vVelocity = Vector3(0, draw(-15, -10), 0);
        p->vAcceleration = Vector3(0, draw(-20, -10), 0);
        const double s = draw(1.5, 2.5);
        p->vSize = Vector3(s, s, 0);
        const double r = draw(0, 4);
        p->startColour = r > 3   ? Colour(77, 63, 11, 255)
                         : r > 2 ? Colour(71, 63, 29, 255)
                         : r > 1 ? Colour(110, 87, 52, 255)
                                 : Colour(110, 87, 44, 255);
        p->endColour = p->startColour;
        const Vector3 at = p->vPosition;
        for (int i = 0; i < 4; ++i) {
            zorv::Particle* d = spriteDefault("adventureUI", "spotlight");
            if (!d) break;
            d->fLife = 3;
            d->fFadeIn = 0.5;
            d->fFadeOut = 0.5;
            d->vPosition = at + H::rand2DUnitVector(services_) * 3;
            d->vVelocity = Vector3(0, draw(1, 5), 0);
            d->vSize = Vector3(0.15, 0.15, 0);
            d->startColour = d->endColour = Colour(247, 231, 181, 100);
        }
    }
    reset(0, draw(0.4, 0.8));
}

// ---- rocks from a ledge --------------------------------------------------------

RockLedgeEmitter::RockLedgeEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(requiredOrigin(args)) {}

void RockLedgeEmitter::start() {
    maxParticles_ = static_cast<int>(services_.random.randInt(2, 3));
    repeat(0, 0);
}

void RockLedgeEmitter::fire(int) {
    zorv::Particle* p = plain();
    if (!p) return;  // retried after the last period, uncounted
    p->fLife = draw(1, 2);
    p->fFadeIn = 0.1;
    p->fFadeOut = 0.25;
    p->vPosition = origin_.current(name());
    p->vVelocity = Vector3(0, draw(-32, -16), 0);
    p->fDeltaAngle = 32;
    p->vSize = Vector3(1, 1, 0);
    p->startColour = services_.random.randInt(1, 2) == 1 ? Colour(110, 117, 94, 255) : Colour(69, 82, 71, 255);
    p->endColour = p->startColour;
    ++particleCount_;
    // With a quota of 2, the first rock makes the count 1 and sets another delay, and the second
    // makes it 2 and clears the slot.
    if (particleCount_ < maxParticles_)
        reset(0, draw(0.1, 0.2));
    else
        clear(0);
}

// ---- air bubbles ---------------------------------------------------------------

AirBubblesEmitter::AirBubblesEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(requiredOrigin(args)) {}

void AirBubblesEmitter::start() {
    // The first pulse is made here because the repeat waits out its period first, so bubbles rise
    // at 0, 0.6 and 1.2, then at 5, 5.6 and 6.2.
    pulse();
    repeat(0, 5);
}

void AirBubblesEmitter::stop() { clear(0); }

void AirBubblesEmitter::fire(int) { pulse(); }

void AirBubblesEmitter::pulse() {
    bubble();
    // The two later bubbles of a pulse have routines of their own, so pulses
    // never replace each other's and stop() leaves them be. Each holds the
    // emitter until it has run.
    auto self = std::static_pointer_cast<AirBubblesEmitter>(shared_from_this());
    // Taking shared_from_this() requires the emitter to be owned by a shared_ptr already, so
    // start() can't be called from a constructor or on an emitter on the stack.
    for (double delay : {0.6, 1.2}) services_.timer.setTimeout(zorv::Fn<void()>([self] { self->bubble(); }), delay);
}

void AirBubblesEmitter::bubble() {
    zorv::Particle* p = spriteDefault(kAdventureUI, "spotlightLyrecast");
    if (!p) return;
    p->screenSpace = false;
    p->fLife = draw(8, 10);
    p->fFadeIn = 0.5;
    p->fFadeOut = 3;
    p->vVelocity = Vector3(0, draw(8, 10), 0);
    const double ax = draw(-0.2, 0.3);
    p->vAcceleration = Vector3(ax, draw(0, 0.5), 0);
    p->vSize = size;
    p->vDeltaSize = Vector3(0.001, 0.001, 0);
    p->startColour = Colour(195, 225, 255, 185);
    p->endColour = Colour(195, 225, 255, 55);
    p->vPosition = origin_.current(name());
}

// ---- water drops from a touch --------------------------------------------------

WaterTouchEmitter::WaterTouchEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.origin(0)),
      scale_(args.number(1, 0.2)),
      velScale_(args.number(2, 1.0)) {
    if (origin_.isNothing()) {
        // The routine captures the services pointer and not the emitter, so it doesn't refer back
        // to its own owner; the services must outlive it.
        EmitterServices* s = &services_;
        origin_ = Origin(PositionFn([s] { return H::getCursor(*s); }));
    }
}

void WaterTouchEmitter::start() {
    burst();
    repeat(0, 0);
}

// No reset() follows, so the period stays at 0 and drops keep coming until the emitter is stopped.
void WaterTouchEmitter::fire(int) { burst(); }

void WaterTouchEmitter::burst() {
    for (int i = 0; i < 8; ++i) {
        zorv::Particle* p = plain();
        if (!p) return;
        const double a = unit();
        const double b = unit();
        // For a and b from 0 to 1 this spans -8 to 8 across and -8 to 0 vertically. With a = 0.75,
        // b = 0.25 and a velScale of 0.5, dir is (4, -4) and the velocity (4, -2), as velScale
        // touches only the vertical part.
        const Vector3 dir(4 * (4 * a - 2), -std::abs(4 * (4 * b - 2)), 0);
        p->fLife = 1;
        p->fFadeIn = 0.1;
        p->fFadeOut = 1;
        p->vPosition = origin_.current(name());
        p->vVelocity = Vector3(dir.x, dir.y * velScale_, 0);
        p->vAcceleration = Vector3(0, -24, 0);
        p->vSize = Vector3(scale_, scale_, 0);
        p->startColour = p->endColour = Colour(161, 202, 241, 128);
    }
}

}  // namespace lyrecast
