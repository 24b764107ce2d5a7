/*
 * Makes weather particles on timers: rain, splashes or glowing dots at random points in a box, and
 * lightning bolts along a ray. A box emitter fixes its box and heaviness when built; its slot 0
 * timer then makes particles by row kind and draws the next delay. Lightning runs on two slots,
 * one for the wait between bolts and one for the flicker after a bolt. emitBolt stores the bolt's
 * width and position, and the later flash and burn mark reuse them, so it must run before flash.
 */
#include "game/particles/WeatherStorms.h"

#include <algorithm>
#include <cmath>

#include "engine/Particles.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters_Helpers.h"
#include "game/particles/ShapedRaySpawners.h"

namespace lyrecast {

using zorv::Colour;
using zorv::GameError;
using zorv::Rect;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;

const std::vector<BoxRow>& boxRows() {
    // Static because each emitter keeps a reference to its row. Rain's empty fallback is never
    // used: mapRequired makes its constructor throw when neither a box nor the map markers exist.
    static const std::vector<BoxRow> rows = {
        {"MushroomDots", BoxKind::MushroomDots, 0.01, {0.02, 0.09}, false, {0, 0, 100, 100}, true, false},
        {"Rain", BoxKind::Rain, 0, {0.002, 0.01}, true, {}, true, true},
        {"RainImpact", BoxKind::RainImpact, 0, {0.004, 0.02}, true, {0, 0, 128, 128}, false, false},
    };
    return rows;
}

void addWeatherStorms(EmitterTable& table) {
    addRowEmitters<BoxSpawnerEmitter>(table, boxRows());
    addEmitter<LightningStormEmitter>(table, "lightningStorm");
}

// ---- box spawners ----------------------------------------------------------------

namespace {

const char* const kTopLeft = "TLMapBoundary";
const char* const kBottomRight = "BRMapBoundary";

// The box between two corners, whichever way they lie.
Rect between(const Vector3& a, const Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace

BoxSpawnerEmitter::BoxSpawnerEmitter(EmitterServices& services, const BoxRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row) {
    if (args.given(0)) {
        box_ = args.rect(0);
    } else {
        // Without a box argument the rectangle is worked out once here and captured by value, so
        // markers that move later do not shift it. fire calls box_ again for each spawn, which
        // lets a routine given as the argument return a moving box.
        Rect box = row.fallback;
        const zorv::Scene* scene = services.scene;
        const bool markers = scene && scene->positions().count(kTopLeft) && scene->positions().count(kBottomRight);
        if (row.mapBox && markers) {
            box = between(scene->position(kTopLeft), scene->position(kBottomRight));
        } else if (row.mapRequired) {
            throw GameError("emitter '" + name() + "' was given no box and the scene" +
                            (scene ? " '" + scene->name() + "'" : "") + " lacks the named positions " + kTopLeft +
                            " and " + kBottomRight);
        }
        box_ = RectFn([box] { return box; });
    }
    if (row.takesHeaviness) {
        heaviness_ = args.number(1, 1.0);
        // fire divides the delays by the heaviness, so zero or less is refused before a timer
        // starts.
        if (heaviness_ <= 0) args.fail(1, "a heaviness above 0");
    }
}

// The first delay counts for one tick; fire then resets slot 0 with a drawn delay.
void BoxSpawnerEmitter::start() { repeat(0, row_.firstDelay); }

Vector3 BoxSpawnerEmitter::pointInside(const Rect& r) {
    const double x = draw(r.x, r.x + r.width);
    const double y = draw(r.y, r.y + r.height);
    return {x, y, 0};
}

void BoxSpawnerEmitter::fire(int) {
    switch (row_.kind) {
        case BoxKind::Rain:
            if (zorv::Particle* p = plain()) {
                p->fLife = draw(0.5, 0.6);
                p->fFadeIn = 0.05;
                p->fFadeOut = 0.4;
                p->fThreshold = p->fLife;
                Vector3 at = pointInside(box_());
                at.z = -5;
                p->vPosition = at;
                // One factor scales both axes, so the speed varies while the slant stays the same:
                // 7 gives (-28, -315) and 9 gives (-36, -405).
                p->vVelocity = Vector3(-4, -45, 0) * draw(7, 9);
                p->vSize = Vector3(1, 9, 0);
                p->startColour = p->endColour = Colour(125, 100, 100, 128);
            }
            break;
        case BoxKind::RainImpact:
            if (zorv::Particle* first = plain()) {
                first->fLife = draw(0.5, 1);
                first->fFadeIn = 0.25;
                first->fThreshold = first->fLife;
                const Vector3 at = pointInside(box_());
                first->vPosition = at;
                first->vVelocity = Vector3(-4, 0, 0);
                first->vSize = Vector3(2, 1, 0);
                first->startColour = first->endColour = Colour(155, 155, 155, 128);
                const double threshold = first->fLife;
                // The second splash is tried once the first exists. It starts at the same point
                // with the opposite x velocity, so the pair moves apart.
                if (zorv::Particle* second = plain()) {
                    second->fLife = draw(0.5, 1);
                    second->fFadeIn = 0.25;
                    second->fThreshold = threshold;
                    second->vPosition = at;
                    second->vVelocity = Vector3(4, 0, 0);
                    second->vSize = Vector3(2, 1, 0);
                    second->startColour = second->endColour = Colour(155, 155, 155, 128);
                }
            }
            break;
        case BoxKind::MushroomDots:
            if (zorv::Particle* p = sprite("AdventureUI", "spotlight", true)) {
                p->fLife = draw(6, 9);
                p->fFadeIn = 0.8;
                p->fFadeOut = 1;
                Vector3 at = pointInside(box_());
                at.z = -20;
                p->vPosition = at;
                // Named locals fix the order of the two draws, which C++ leaves open for
                // constructor arguments.
                const double a = draw(-3, 3);
                const double b = draw(-3, 3);
                p->vVelocity = Vector3(a, b, 0) * draw(3, 6);
                const double s = draw(0.01, 0.3);
                p->vSize = Vector3(s, s, 0);
                p->startColour = Colour(255, 161, 131, 255);
                p->endColour = Colour(255, 215, 245, 158);
            }
            break;
    }
    const double h = row_.takesHeaviness ? heaviness_ : 1.0;
    // Runs even when no particle could be made, so a failed spawn does not end the weather. For
    // Rain with heaviness 2, the range 0.002 to 0.01 becomes 0.001 to 0.005 seconds.
    reset(0, draw(row_.delay.lo / h, row_.delay.hi / h));
}

// ---- lightning storm -------------------------------------------------------------

namespace {
const Colour kBoltColour(255, 255, 255, 255);
const Colour kBurnColour(55, 55, 55, 128);
}  // namespace

LightningStormEmitter::LightningStormEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.vector(0, Vector3(200, -200, -30))),
      ray_(args.vector(1, Vector3(94, 0, 0))),
      scaleY_(args.number(3, 2)),
      explosive_(args.flag(4, false)),
      noBurn_(args.flag(5, false)),
      volume_(args.number(6, 1)),
      animation_(explosive_ ? "lightning" : "distantlightning") {
    onBolt = args.routine(2);
    if (services.loadSounds) services.loadSounds(explosive_ ? "QOV/miracles" : "QOV/envStorm");
}

double LightningStormEmitter::nextDelay() {
    // frequency is a public field that may change between bolts, so it is checked at each draw. A
    // frequency of 2 gives delays of 1.5 to 6 seconds.
    if (frequency <= 0) throw GameError("emitter '" + name() + "': frequency must be above 0");
    return draw(3 / frequency, 12 / frequency);
}

void LightningStormEmitter::start() {
    if (explosive_) {
        // running_ stays false on this path, so emitBolt arms no further bolt.
        emitBolt();
        return;
    }
    running_ = true;
    repeat(kBolt, nextDelay());
}

void LightningStormEmitter::stop() {
    if (explosive_) return;
    // Must be cleared along with the slot, or a direct emitBolt call after the stop would arm the
    // next bolt again.
    running_ = false;
    clear(kBolt);
}

// Repeats the stored bolt's width, sign included, and its position, so the new sprite lies exactly
// over the old one.
zorv::Particle* LightningStormEmitter::flash(double life, double fadeOut, const Colour& colour) {
    zorv::Particle* p = sprite("lightning", animation_, true);
    if (!p) return nullptr;
    p->fLife = life;
    p->fFadeIn = 0;
    p->fFadeOut = fadeOut;
    p->vSize = Vector3(width_, scaleY_, 0);
    p->startColour = p->endColour = colour;
    p->vPosition = boltPosition_;
    return p;
}

void LightningStormEmitter::emitBolt() {
    zorv::Particle* p = sprite("lightning", animation_, true);
    // Without a sprite the bolt ends here: no flicker, thunder, sparks or hook, and no fresh
    // delay.
    if (!p) return;
    p->fLife = 0.4;
    p->fFadeIn = 0;
    p->fFadeOut = 0.2;
    // With the default scaleY_ of 2 the width is drawn from 0.5 to 2, then negated when the next
    // draw falls below 5.
    width_ = draw(scaleY_ / 4, scaleY_);
    if (draw(0, 10) < 5) width_ = -width_;
    p->vSize = Vector3(width_, scaleY_, 0);
    p->startColour = p->endColour = kBoltColour;
    boltPosition_ = H::getPointOnLine(services_, origin_, ray_);
    p->vPosition = boltPosition_;
    // Every bolt has its own full sequence, even one that comes while the
    // previous bolt's is still running.
    flicker_ = 0;
    repeat(kFlicker, 0.3);
    if (running_) reset(kBolt, nextDelay());
    // volume_ has an effect only through this service; the fallback plays the same event without
    // it.
    if (services_.playSoundAtVolume)
        services_.playSoundAtVolume(explosive_ ? "QOV/miracles/lightningbolt" : "QOV/envStorm/envThunder", volume_);
    else
        playSound(explosive_ ? "QOV/miracles/lightningbolt" : "QOV/envStorm/envThunder", std::nullopt);
    // These sparks start at the bolt's own position and run until the second flicker tick stops
    // them.
    if (explosive_) {
        const ShapedRow* row = findShapedRayRow("lightningsparks");
        EmitterArgs a("lightningsparks", {boltPosition_, Vector3(0, 10, 0)}, services_);
        sparks_ = std::make_shared<ShapedRayEmitter>(services_, *row, a);
        sparks_->start();
    }
    // Called last, so the hook can already read this bolt's position, width and sparks.
    if (onBolt) onBolt();
}

void LightningStormEmitter::fire(int slot) {
    if (slot == kBolt)
        emitBolt();
    else
        flickerTick();
}

void LightningStormEmitter::flickerTick() {
    ++flicker_;
    if (flicker_ < 2) {
        flash(0.4, 0.2, kBoltColour);
        return;
    }
    // The slot repeats, so it is cleared on the second tick; otherwise the zeroed counter would
    // begin another round of flashes.
    clear(kFlicker);
    flicker_ = 0;
    // noBurn_ leaves out just the mark; the timer and sparks are still stopped.
    if (!noBurn_) flash(1, 0.3, kBurnColour);
    if (explosive_ && sparks_) sparks_->stop();
}

}  // namespace lyrecast
