// A small set-up for emitter tests (scene-less unless given one): a seeded draw, a particle pool,
// the frame timer, a game clock, a cursor and a sound recorder, advanced frame
// by frame in the engine's order (timer pass, then the pool).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Particles.h"
#include "engine/Random.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Timer.h"

namespace lyrecast::testing {

// The particle tests' step (a 64th of a second) and the origin most of them emit at.
inline constexpr double kDt = 1.0 / 64;
inline const zorv::Vector3 kAt(10, -20, 3);

struct Rig {
    // scene: for emitters that read entities again by name while they run.
    explicit Rig(std::size_t capacity = 4096, std::uint64_t seed = 7, zorv::Scene* scene = nullptr)
        : random(seed),
          pool(random, capacity),
          emitters(EmitterServices{
              pool, random, timer, [this] { return timer.currentTime(); }, [this] { return cursor; },
              [this](const std::string& e, const std::optional<zorv::Vector3>& at) { sounds.emplace_back(e, at); },
              scene, {}, {}}) {}

    // One frame: the timer pass (emissions), then the clock and the pool.
    // Returns the particles born in this frame.
    std::vector<zorv::Particle> frame(double dt = 1.0 / 30) {
        timerPass(dt);
        std::vector<zorv::Particle> born = freshCopies();
        pool.update(dt);
        return born;
    }
    // Frames for the seconds; every particle born, in order, as copies.
    std::vector<zorv::Particle> run(double seconds, double dt = 1.0 / 30) {
        std::vector<zorv::Particle> out;
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i)
            for (const zorv::Particle& p : frame(dt)) out.push_back(p);
        return out;
    }
    // Particles of age 0: made since the last pool update.
    std::vector<const zorv::Particle*> fresh() const {
        std::vector<const zorv::Particle*> out;
        for (const zorv::Particle* p : pool.particles())
            if (p->age() == 0) out.push_back(p);
        return out;
    }
    // Copies of the fresh particles.
    std::vector<zorv::Particle> freshCopies() const {
        std::vector<zorv::Particle> out;
        for (const zorv::Particle* p : fresh()) out.push_back(*p);
        return out;
    }

    void timerPass(double dt) { timer.update(dt); }
    double now() const { return timer.currentTime(); }

    zorv::Random random;
    zorv::ParticleManager pool;
    Timer timer;
    zorv::Vector3 cursor;
    std::vector<std::pair<std::string, std::optional<zorv::Vector3>>> sounds;
    ParticleEmitters emitters;
};

}  // namespace lyrecast::testing
