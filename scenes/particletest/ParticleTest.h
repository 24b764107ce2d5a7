// The developers' particle test scene "particletest": the buttons "Particle1",
// "Particle2", ... each start an emitter of their own kind at the finger; a
// release on "screen" stops every emitter started so far.
//
// The emitters are bound in the order of particleTestButtons(): each to the
// next button number whose entity exists (a missing entity's number goes to
// the next emitter). The start logs one line per bound button; a press logs
// "particle: <emitter>" and starts a fresh emitter. A name the emitter library
// does not know keeps its button (so the numbering stays as listed) but its
// press only logs an error.
#pragma once

#include <string>
#include <vector>

#include "game/particles/ParticleEmitters.h"

namespace lyrecast {

class GameRegistry;

struct ParticleTestButton {
    std::string emitter;
    std::vector<EmitterArg> args;  // after the origin
    bool followsFinger;            // the origin is left empty: the emitter reads the finger itself
};
const std::vector<ParticleTestButton>& particleTestButtons();

void registerParticleTest(GameRegistry& registry);

}  // namespace lyrecast
