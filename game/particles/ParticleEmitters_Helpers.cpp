/*
 * Resolves origin arguments, draws random numbers and does the plane geometry for the emitters.
 * The draws share the random source in the services, so adding or reordering one changes what
 * later draws return. The unit vector helpers are built on turned().
 */
#include "game/particles/ParticleEmitters_Helpers.h"

#include <cmath>
#include <numbers>

#include "engine/Entity.h"
#include "engine/Random.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast::ParticleEmitters_Helpers {

using zorv::Vector3;

// A null entity, an empty routine and every other kind give an empty origin; EmitterArgs::origin
// turns that into an error.
Origin getOrigin(const EmitterArg& arg) {
    if (auto* e = std::get_if<zorv::Entity*>(&arg)) {
        if (*e) return Origin((*e)->worldPosition());
        return Origin{};
    }
    if (auto* v = std::get_if<Vector3>(&arg)) return Origin(*v);
    if (auto* f = std::get_if<PositionFn>(&arg)) {
        if (*f) return Origin(*f);
    }
    return Origin{};
}

double randomBetween(EmitterServices& services, double a, double b) { return math::random(services.random, a, b); }

double random01(EmitterServices& services) { return math::random(services.random); }

Vector3 getCursor(const EmitterServices& services) { return services.cursor ? services.cursor() : Vector3{}; }

Vector3 getPointOnLine(EmitterServices& services, const Vector3& origin, const Vector3& ray) {
    return origin + ray * randomBetween(services, 0, 1);
}

Vector3 lerpPointOnLine(const Vector3& origin, const Vector3& ray, double progress) { return origin + ray * progress; }

// Plain rotation with the angle converted to radians: (20, 0, 5) turned by 90 gives about (0, 20,
// 5).
Vector3 turned(const Vector3& v, double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vector3 unitAt(double degrees) { return turned(Vector3(1, 0, 0), degrees); }

Vector3 rand2DUnitVector(EmitterServices& services) { return unitAt(randomBetween(services, 0, 360)); }

zorv::Colour withAlpha(const zorv::Colour& c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void paint(zorv::Particle& p, const zorv::Colour& c) {
    p.startColour = c;
    p.endColour = c;
}

}  // namespace lyrecast::ParticleEmitters_Helpers
