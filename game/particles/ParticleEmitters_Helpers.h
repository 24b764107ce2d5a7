// Helpers shared by the emitters: reading origins, the cursor, points on a
// segment, and the plane geometry the emitters use (turning a vector, unit
// vectors by angle). Angles here turn +x toward +y: 0 along +x, 90 straight up.
#pragma once

#include "engine/Math.h"
#include "engine/Particles.h"
#include "game/particles/ParticleEmitters.h"

namespace lyrecast::ParticleEmitters_Helpers {

// An entity's position now; anything else as given (see EmitterArgs::origin).
Origin getOrigin(const EmitterArg& arg);
// A real drawn between the bounds (either order), and a real in [0, 1), both
// from the engine's seeded draw.
double randomBetween(EmitterServices& services, double a, double b);
double random01(EmitterServices& services);

// World position of finger 0.
zorv::Vector3 getCursor(const EmitterServices& services);
// origin + ray * u, u a real drawn between 0 and 1.
zorv::Vector3 getPointOnLine(EmitterServices& services, const zorv::Vector3& origin, const zorv::Vector3& ray);
// origin + ray * progress.
zorv::Vector3 lerpPointOnLine(const zorv::Vector3& origin, const zorv::Vector3& ray, double progress);

// The vector turned in the x-y plane by the degrees (+x toward +y); z kept.
zorv::Vector3 turned(const zorv::Vector3& v, double degrees);
// The unit vector at the degrees in the x-y plane (0 along +x, 90 along +y).
zorv::Vector3 unitAt(double degrees);
// A unit vector in the x-y plane at a real angle drawn between 0 and 360.
zorv::Vector3 rand2DUnitVector(EmitterServices& services);

// The colour with its alpha replaced.
zorv::Colour withAlpha(const zorv::Colour& c, double alpha);
// Gives a particle one colour for its whole life.
void paint(zorv::Particle& p, const zorv::Colour& c);

}  // namespace lyrecast::ParticleEmitters_Helpers
