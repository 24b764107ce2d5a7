/*
 * Creates short-lived particles for touches, impacts, splashes and trails. Constructors read their
 * arguments once, and start() then asks the Emitter base for particles and fills in their fields.
 * A burst is finished when start() returns, while the two trails also set a repeat on slot 0, so
 * that fire() adds more particles until stop() is called. When no particle is handed out, the
 * running call returns early and keeps those it has already made. addBurstsTrails enters the
 * effects in the emitter table under their names.
 */
#include "game/particles/BurstsTrails.h"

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

// Rejects a missing argument while the effect is being built, so a later start() doesn't have to
// deal with an origin that is nothing. A routine is kept as a routine here and not yet asked for
// its point.
Origin positionOrRoutine(const EmitterArgs& args, std::size_t i) {
    Origin o = args.origin(i);
    if (o.isNothing()) args.fail(i, "a position or a position routine");
    return o;
}

}  // namespace

// ---- LyrecastRipple ------------------------------------------------------------

LyrecastRipple::LyrecastRipple(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      scale(args.number(1, 1)),
      squish(args.number(2, 1)),
      colour(args.colour(3, {255, 255, 255, 52})),
      speed(args.number(4, 2)),
      position_(positionOrRoutine(args, 0)),
      screenSpace_(args.flag(5, false)),
      life_(args.number(6, 0.8)) {}

// Width drives everything else: height is width times squish, and growth and its slowing are both
// multiples of these, so the ring keeps its proportions as it widens. With scale 1, squish 1 and
// speed 2, the size is 0.6, the growth 1.2 and the change in growth -0.36.
void LyrecastRipple::start() {
    zorv::Particle* p = sprite(kAdventureUI, "spotlightLyrecast", true);
    if (!p) return;
    const double w = scale * 0.6;
    const double h = w * squish;
    p->fLife = life_;
    // Resolved at each start, so a ring made early and started later appears where its routine
    // points at that moment.
    p->vPosition = position_.current(name());
    p->fFadeIn = 0;
    p->fFadeOut = 0.6;
    p->vSize = Vector3(w, h, 1);
    p->vDeltaSize = Vector3(w * speed, h * speed, 0);
    p->vAccelerationSize = Vector3(-0.3 * w * speed, -0.3 * h * speed, 0);
    paint(*p, colour);
    p->screenSpace = screenSpace_;
}

// ---- BeamImpact ----------------------------------------------------------------

BeamImpact::BeamImpact(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(args.point(0)), scale_(args.number(1, 0.2)) {}

// The flash is made first; if it can't be had, the motes are skipped too.
void BeamImpact::start() {
    const double s = scale_;
    zorv::Particle* flash = sprite(kAdventureUI, "spotlight", true);
    if (!flash) return;
    flash->fLife = 0.5;
    flash->fFadeIn = 0.1;
    flash->fFadeOut = 1;
    flash->vPosition = origin_;
    flash->vSize = Vector3(4 * s, 4 * s, 0);
    flash->vDeltaSize = Vector3(0.5, 0.5, 0);
    paint(*flash, {255, 255, 192, 192});
    for (int i = 0; i < 8; ++i) {
        zorv::Particle* p = sprite(kAdventureUI, "spotlight", true);
        if (!p) return;
        const double x = unit() * 2 - 1;
        const double y = unit() * 2 - 1;
        // The absolute value folds downward directions upward, so motes leave sideways or up. With
        // x 0.5 and y -0.75, d is (2, 3, 0).
        const Vector3 d(4 * x, 4 * std::abs(y), 0);
        p->fLife = 0.8;
        p->fFadeIn = 0.1;
        p->fFadeOut = 1;
        // The mote starts already some way along its own path: d of (2, 3, 0) and a draw of 3 put
        // it (6, 9, 0) from the origin.
        p->vPosition = origin_ + d * draw(2, 4);
        p->vVelocity = d;
        // Slowing is the same share of both axes, so the path stays straight. Over the 0.8 s life
        // a mote loses 0.3 * 0.8, or 24%, of its speed.
        p->vAcceleration = Vector3(-0.3 * d.x, -0.3 * d.y, 0);
        p->vSize = Vector3(s, s, 0);
        paint(*p, {255, 255, 180, 128});
    }
}

// ---- Bloop -----------------------------------------------------------------------

Bloop::Bloop(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(args.point(0)) {}

// The sound comes before the sprite is requested, so it is played even when no ring can be made.
void Bloop::emit() {
    playSound("QOV/UI/megatomeNotification", std::nullopt);
    zorv::Particle* p = sprite(kAdventureUI, "lyrecastThickRingLight", true);
    if (!p) return;
    p->fLife = 1;
    p->fFadeIn = 0.1;
    p->fFadeOut = 0.75;
    p->vPosition = origin_;
    p->vSize = Vector3(0.8, 0.8, 0);
    p->vDeltaSize = Vector3(1, 1, 0);
    paint(*p, {255, 255, 255, 87});
    p->screenSpace = true;
}

// ---- Leaves ----------------------------------------------------------------------

Leaves::Leaves(EmitterServices& services, const EmitterArgs& args) : Emitter(services, args.emitter()) {}

// The cursor is read anew for each leaf, and every leaf gets its own offset of up to 8 on both
// axes.
void Leaves::start() {
    for (int i = 0; i < 9; ++i) {
        zorv::Particle* p = plain();
        if (!p) return;
        const Vector3 c = cursor();
        p->fLife = draw(2, 2.5);
        p->fThreshold = 0.5;
        // Each draw gets its own statement because C++ leaves the order of evaluating function
        // arguments open. Folding them into the Vector3 call could swap which random number goes
        // to which axis.
        const double dx = draw(-8, 8);
        const double dy = draw(-8, 8);
        p->vPosition = c + Vector3(dx, dy, 0);
        p->vAcceleration = Vector3(0, -6, 0);
        const double speed = draw(2, 4);
        p->vVelocity = H::turned(Vector3(speed, 0, 0), draw(0, 359));
        p->vSize = Vector3(1, 1, 0);
        const double wx = draw(-4, 4);
        const double wy = draw(-1, 1);
        const double wz = draw(2, 4);
        p->vWaveVel = Vector3(wx, wy, wz);
        paint(*p, draw(0, 1) > 0.5 ? Colour(28, 73, 76, 255) : Colour(46, 60, 61, 255));
    }
}

// ---- RabbitPop ---------------------------------------------------------------------

RabbitPop::RabbitPop(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(positionOrRoutine(args, 0)) {}

// Chunks are thrown up and fall back within their life: an upward speed of 21 against a pull of 14
// peaks after 1.5 s, half of the 3 s.
void RabbitPop::start() {
    for (int i = 0; i < 8; ++i) {
        zorv::Particle* p = plain();
        if (!p) return;
        p->fLife = 3;
        p->fFadeIn = 0.5;
        p->fFadeOut = 1;
        p->vPosition = origin_.current(name());
        const double vx = draw(-10, 10);
        const double vy = draw(18, 24);
        p->vVelocity = Vector3(vx, vy, 0);
        p->vAcceleration = Vector3(0, -14, 0);
        p->vSize = Vector3(1, 1, 0);
        paint(*p, {204, 17, 0, 255});
    }
}

// ---- TriangleShatter -----------------------------------------------------------------

TriangleShatter::TriangleShatter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.point(0)),
      direction_(args.vector(1, {-1, 0, 0})),
      scale_(args.number(2, 0.025)) {
    // One required colour gives both ends of the fade. Its own alpha is replaced, by 255 at the
    // start and 32 at the end, so callers choose only the hue.
    const Colour c = args.requiredColour(3);
    opaque_ = withAlpha(c, 255);
    faded_ = withAlpha(c, 32);
}

// The scale sets the size of both flash and shards, but not the scatter or the speed of the
// shards, which are fixed ranges.
void TriangleShatter::start() {
    const double s = scale_;
    zorv::Particle* flash = sprite(kAdventureUI, "spotlight", true);
    if (!flash) return;
    flash->fLife = 1;
    flash->fFadeIn = 0;
    flash->fFadeOut = 0.2;
    flash->vPosition = origin_;
    flash->vSize = Vector3(s, s, 0);
    flash->vDeltaSize = Vector3(20 * s, 20 * s, 0);
    flash->startColour = opaque_;
    flash->endColour = faded_;
    for (int i = 0; i < 4; ++i) {
        zorv::Particle* p = spriteDefault("triangle", "triangle");
        if (!p) return;
        p->fLife = 1;
        p->fFadeIn = 0;
        p->fFadeOut = 0.2;
        p->fAngle = draw(0, 179);
        p->fDeltaAngle = draw(5, 15);
        const double dx = draw(-2, 2);
        const double dy = draw(-2, 2);
        p->vPosition = Vector3(origin_.x + dx, origin_.y + dy, origin_.z);
        const double speed = draw(8, 16);
        // The direction is not normalised, so its length multiplies the speed: (-2, 0, 0) flies
        // twice as fast as the default. The turn of up to 20 either way spreads the shards into a
        // fan.
        p->vVelocity = H::turned(direction_ * speed, draw(-20, 20));
        p->vSize = Vector3(s, s, 0);
        // Just one axis shrinks, chosen by the sign of the draw. Its rate equals the starting
        // size, so over the life of 1 it goes from s to 0 and the shard narrows to a sliver.
        p->vDeltaSize = draw(-1, 1) > 0 ? Vector3(0, -s, 0) : Vector3(-s, 0, 0);
        p->startColour = opaque_;
        p->endColour = faded_;
    }
}

// ---- UnderwaterTouch -------------------------------------------------------------------

UnderwaterTouch::UnderwaterTouch(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(args.point(0)) {}

// Bubbles start at rest and gain speed by upward acceleration alone; the varied fade-in keeps them
// from appearing in step.
void UnderwaterTouch::start() {
    for (int i = 0; i < 10; ++i) {
        zorv::Particle* p = spriteDefault(kAdventureUI, "spotlightLyrecast");
        if (!p) return;
        p->fLife = 2.8;
        p->fFadeIn = draw(0, 1.5);
        p->fFadeOut = 1.2;
        p->fThreshold = 2;
        const Vector3 u = H::rand2DUnitVector(services_);
        // The distance is drawn evenly along the radius, not over the area, so bubbles gather
        // toward the centre. The public radius is read here, so a change must come before start().
        p->vPosition = origin_ + u * draw(0, radius);
        p->vVelocity = Vector3{};
        p->vAcceleration = Vector3(0, draw(10, 30), 0);
        p->vSize = Vector3(0.025, 0.025, 0);
        paint(*p, {185, 185, 185, 128});
    }
}

// ---- Splashes ------------------------------------------------------------------------------

const std::vector<SplashRow>& splashRows() {
    // Built once, on the first call, and kept until the program ends. SplashEmitter holds a
    // reference to its row, so the rows must stay in place.
    static const std::vector<SplashRow> rows = {
        {"Splash", "QOV/other/fx/waterWalking"},
        {"UnderwaterSplash", "QOV/theWell/waterSplashing"},
    };
    return rows;
}

SplashEmitter::SplashEmitter(EmitterServices& services, const SplashRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), pos_(args.pointOr(0)) {}

// Drops and reflections are made in pairs, nine of each, around one point that is settled before
// the loop.
void SplashEmitter::start() {
    const Vector3 at = pos_ ? *pos_ : cursor();
    for (int i = 0; i < 9; ++i) {
        zorv::Particle* drop = plain();
        if (!drop) return;
        drop->fLife = 1.0;
        drop->fFadeIn = 0.1;
        drop->fFadeOut = 0.25;
        drop->vPosition = at + Vector3(draw(-4, 4), 0, 0);
        drop->vAcceleration = Vector3(0, -24, 0);
        const double speed = draw(8, 18);
        // Angles between 45 and 135 keep the sideways part of the velocity no larger than the
        // upward part.
        drop->vVelocity = H::turned(Vector3(speed, 0, 0), draw(45, 135));
        drop->vSize = Vector3(1, 1, 0);
        paint(*drop, {255, 255, 255, 128});
        zorv::Particle* mirror = plain();
        if (!mirror) return;
        // The copy has to follow the last change to the drop, so that both share position, life
        // and random speed. Flipping y then mirrors the motion: a velocity of 10 with a pull of
        // -24 becomes -10 with +24. The fainter paint comes last because the copy may bring the
        // drop's colour along.
        mirror->copyFrom(*drop);
        mirror->vVelocity.y = -mirror->vVelocity.y;
        mirror->vAcceleration.y = -mirror->vAcceleration.y;
        paint(*mirror, {255, 255, 255, 32});
    }
    // Reached only when all eighteen particles were made, since an early return skips the sound.
    playSound(row_.sound, at);
}

// ---- SpriteTrail -------------------------------------------------------------------------------

SpriteTrail::SpriteTrail(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      entity_(args.entity(0)),
      entityName_(entity_->name()),
      interval_(args.number(1, 0.3)),
      colour_(args.colour(3, {106, 124, 128, 64})),
      length_(args.number(4, 1.3)),
      screenSpace_(args.flag(5, false)),
      filtered_(args.flag(6, false)) {
    const EmitterArg& s = args.at(2);
    if (auto* n = std::get_if<double>(&s))
        scale_ = Vector3(*n, *n, 0);
    else if (auto* v = std::get_if<Vector3>(&s))
        scale_ = *v;
    else
        scale_ = Vector3(1, 1, 0);
}

zorv::Entity* SpriteTrail::target() const {
    // Read the entity again by name: once it is deleted the trail makes nothing.
    if (services_.scene) return services_.scene->find(entityName_);
    // Without a scene there is no lookup by name, so the entity given at construction has to
    // outlive the trail.
    return entity_;
}

// The flag makes a second start() do nothing while the trail runs, which avoids an extra image and
// a second scheduling. The first image is made in this call, the later ones through fire().
void SpriteTrail::start() {
    if (active) return;
    active = true;
    afterImage();
    repeat(0, interval_);
}

// Clearing the flag lets the trail be started again; a stop without a running trail does nothing.
void SpriteTrail::stop() {
    if (!active) return;
    active = false;
    clearAll();
}

void SpriteTrail::fire(int) { afterImage(); }

// Scale, position and rotation are read from the entity at every image, so each one records the
// pose of its moment.
void SpriteTrail::afterImage() {
    zorv::Entity* e = target();
    if (!e) return;
    zorv::Particle* p = fromSprite(*e);
    if (!p) return;
    const Vector3 es = e->getScale();
    // Multiplied axis by axis: an entity scale of (2, 3, 1) with a trail scale of (0.5, 0.5, 0)
    // gives (1, 1.5, 0).
    p->vSize = Vector3(es.x * scale_.x, es.y * scale_.y, es.z * scale_.z);
    p->fLife = length_;
    // Both fades are shares of the life, so they stretch with it: the default length of 1.3 gives
    // about 0.2 and 0.845.
    p->fFadeIn = length_ * 0.1538;
    p->fFadeOut = length_ * 0.65;
    Vector3 pos = e->worldPosition();
    // A small shift in depth keeps the image from sharing the depth of the sprite it copies.
    pos.z -= 0.025;
    p->vPosition = pos;
    p->fAngle = e->getRotation();
    paint(*p, colour_);
    p->screenSpace = screenSpace_;
}

// ---- LyrecastTouchTrails ---------------------------------------------------------------------------

LyrecastTouchTrails::LyrecastTouchTrails(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()), origin_(positionOrRoutine(args, 0)) {}

void LyrecastTouchTrails::start() {
    emit();
    repeat(0, 0.01);
}

void LyrecastTouchTrails::stop() {
    clearAll();
    // Forgetting the last point makes the next start() begin with a single dot, instead of filling
    // the gap from where the previous trail ended.
    lastSpawnPosition.reset();
}

// The number of dots follows the distance moved, one for each full 4 units, and not the number of
// calls. A first call has no earlier point and puts one dot at the current position.
void LyrecastTouchTrails::emit() {
    const Vector3 p = origin_.current(name());
    std::optional<Vector3> d;
    int count = 1;
    if (lastSpawnPosition) {
        // The difference runs from the current point back to the previous one, matching the
        // interpolation below, which starts at the current point.
        d = *lastSpawnPosition - p;
        // A move of 10 gives floor(2.5), so 2 dots, at fractions 0.5 and 1 of the way.
        count = static_cast<int>(std::floor(d->magnitude() / 4.0));
    }
    // Returning before the last point is updated lets small moves add up: steps of 1.5 in a
    // straight line give nothing twice, then one dot at 4.5.
    if (count <= 0) return;
    lastSpawnPosition = p;
    for (int i = 1; i <= count; ++i) {
        zorv::Particle* dot = sprite(kAdventureUI, "spotlight", true);
        if (!dot) return;
        dot->screenSpace = true;
        dot->fLife = 0.8;
        dot->fThreshold = 0;
        dot->fFadeIn = 0.07;
        dot->fFadeOut = 0.5;
        dot->vVelocity = Vector3{};
        dot->vAcceleration = Vector3(0, draw(-0.7, -0.5), 0);
        dot->vSize = Vector3(0.9, 0.9, 0);
        dot->vDeltaSize = Vector3(-0.4, -0.4, 0);
        dot->startColour = Colour(215, 235, 255, 64);
        dot->endColour = Colour(205, 245, 255, 64);
        dot->vPosition = d ? H::lerpPointOnLine(p, *d, static_cast<double>(i) / count) : p;
    }
}

// ---- table -----------------------------------------------------------------------------------------

void addBurstsTrails(EmitterTable& table) {
    addEmitter<LyrecastRipple>(table, "LyrecastRipple");
    addEmitter<BeamImpact>(table, "BeamImpact");
    addEmitter<Bloop>(table, "Bloop");
    addEmitter<Leaves>(table, "Leaves");
    addEmitter<RabbitPop>(table, "RabbitPop");
    addEmitter<TriangleShatter>(table, "TriangleShatter");
    addEmitter<UnderwaterTouch>(table, "UnderwaterTouch");
    addEmitter<SpriteTrail>(table, "SpriteTrail");
    addEmitter<LyrecastTouchTrails>(table, "LyrecastTouchTrails");
    // Passes on the whole row table, so a splash added to splashRows() needs no further line here.
    addRowEmitters<SplashEmitter>(table, splashRows());
}

}  // namespace lyrecast
