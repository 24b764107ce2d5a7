// Fire, smoke and debris: embers with a plume of smoke (Ember, EmberFuneral,
// rows of one template), drifting plumes of dark smoke (BoneSmoke1..3, rows of
// one template), air bubbles rising from a diver, pebbles with dust from a
// struck cliff, rocks dropping from a ledge, and water drops flung from a
// finger. The re-armed ticks here start at the next timer pass and give
// themselves a fresh delay after every tick, even when the pool was empty.
#pragma once

#include <string>
#include <vector>

#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"

namespace lyrecast {

// ---- smoke plumes: origin, alphaScale (1)
struct PlumeRow {
    const char* name;
    Span vx;
    double ax;
    double size, deltaSize;
    zorv::Colour start, end;  // alphas before alphaScale
};
const std::vector<PlumeRow>& plumeRows();

class PlumeEmitter : public Emitter {
public:
    PlumeEmitter(EmitterServices& services, const PlumeRow& row, const EmitterArgs& args);
    void start() override;
    const PlumeRow& row() const { return row_; }

protected:
    void fire(int slot) override;

private:
    const PlumeRow& row_;
    Origin origin_;
    double alphaScale_;
};

// ---- embers with smoke: origin (a further argument has no effect)
struct EmberRow {
    const char* name;
    Span smokeLife, smokeFadeIn;
    double smokeAy;
    zorv::Colour smokeStart, smokeEnd;
};
const std::vector<EmberRow>& emberRows();

class EmberEmitter : public Emitter {
public:
    EmberEmitter(EmitterServices& services, const EmberRow& row, const EmitterArgs& args);
    void start() override;
    const EmberRow& row() const { return row_; }

protected:
    void fire(int slot) override;

private:
    enum Slot { kEmber = 0, kSmoke = 1 };
    void ember();
    void smoke();
    const EmberRow& row_;
    Origin origin_;
};

// ---- pebbles with dust: origin (entity or position), ray (required)
class PebblesEmitter : public Emitter {
public:
    PebblesEmitter(EmitterServices& services, const EmitterArgs& args);
    void start() override;

protected:
    void fire(int slot) override;

private:
    zorv::Vector3 origin_, ray_;
};

// ---- rocks from a ledge: two or three rocks per start, then silent
class RockLedgeEmitter : public Emitter {
public:
    RockLedgeEmitter(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    int particleCount() const { return particleCount_; }
    int maxParticles() const { return maxParticles_; }

protected:
    void fire(int slot) override;

private:
    Origin origin_;
    int particleCount_ = 0;
    int maxParticles_ = 0;
};

// ---- air bubbles: a pulse of three bubbles every 5 s
class AirBubblesEmitter : public Emitter {
public:
    AirBubblesEmitter(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    // Clears the repeating pulse only; bubbles of a pulse begun still rise.
    void stop() override;
    zorv::Vector3 size{0.025, 0.025, 0};

protected:
    void fire(int slot) override;

private:
    void pulse();
    void bubble();
    Origin origin_;
};

// ---- water drops from a touch: origin (none: the finger), scale (0.2), velScale (1)
class WaterTouchEmitter : public Emitter {
public:
    WaterTouchEmitter(EmitterServices& services, const EmitterArgs& args);
    void start() override;

protected:
    void fire(int slot) override;

private:
    void burst();
    Origin origin_;
    double scale_, velScale_;
};

}  // namespace lyrecast
