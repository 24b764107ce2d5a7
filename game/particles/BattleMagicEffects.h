// The larger moments: explosions with a ring, the finale's white-out, effects
// that end by themselves (splash, rainbow slice, ground sparks), and effects
// that run until stopped (exit dots, soul suck, the golden flare, the falling
// and rising triangles, the last two as two rows over one template).
#pragma once

#include <optional>
#include <string>

#include "game/particles/BurstsTrails.h"
#include "game/particles/ParticleEmitters.h"

namespace lyrecast {

// Arguments: origin (vector or entity), colour (required), useHalf (false),
// lifeScale (1). Makes its ring when made and starts it at start.
class BeamExplosion : public Emitter {
public:
    BeamExplosion(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}
    const std::shared_ptr<LyrecastRipple>& ring() const { return ring_; }

private:
    zorv::Vector3 origin_;
    zorv::Colour opaque_, faded_;
    bool useHalf_;
    double lifeScale_;
    std::shared_ptr<LyrecastRipple> ring_;
};

// Arguments: origin (vector or entity), speed (1), useHalf (false), lifeScale
// (1), doRipple (true). Ring at once, flash at 0.2 s, bits every 0.1 s, until 1 s.
class Explosion : public Emitter {
public:
    Explosion(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override;

    std::optional<double> timeStarted;

protected:
    void fire(int slot) override;

private:
    enum Slot { kFlash = 0, kBits = 1, kStopSelf = 2 };
    void flash();
    void bits();
    zorv::Vector3 origin_;
    double growth_;
    bool useHalf_;
    double lifeScale_;
    bool doRipple_;
    std::shared_ptr<LyrecastRipple> ring_;
};

// Arguments: origin ((200, -200, -30)), target ((200, -400, -30)); both are
// put at depth -30. Core and flare at start, the aftershock 0.25 s later.
class SuperNova : public Emitter {
public:
    SuperNova(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

protected:
    void fire(int slot) override;

private:
    zorv::Vector3 origin_, target_;
};

// Paired ground sparks whose heaviness ramps down. Arguments: position
// ((0, 0, 0)), colour ((255, 0, 0, 255)), heaviness (1).
class GroundEffect : public Emitter {
public:
    GroundEffect(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    // A ramp from the settled heaviness to `final` over the seconds; a
    // duration of 0 is no ramp.
    void setHeaviness(double final, double duration);

    double heaviness() const { return h_; }

protected:
    void fire(int slot) override;

private:
    zorv::Vector3 position_;
    zorv::Colour colour_;
    double h_;
    double rampStart_ = 0, rampEnd_ = 0, rampFinal_ = 0;
    double lo_, hi_;
};

// A widening splash with a reflection. Arguments: position (vector), spread
// (12), duration (seconds, required). Fields read at start or emission.
class MoonSplash : public Emitter {
public:
    MoonSplash(EmitterServices& services, const EmitterArgs& args);
    void start() override;

    double spread;
    std::optional<double> startTime;
    double interval = 0.01;
    double life = 2;
    std::string sound = "QOV/other/fx/waterWalking";

protected:
    void fire(int slot) override;

private:
    enum Slot { kEmit = 0, kStopSelf = 1 };
    zorv::Vector3 position_;
    double duration_;
};

// A spotlight with arcing drops along a ray. Arguments: origin (vector or
// entity), ray (vector), colour (required), duration (2), travelSpeed (0).
class RainbowSlice : public Emitter {
public:
    RainbowSlice(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override;
    const zorv::Vector3& spawnPoint() const { return spawn_; }

protected:
    void fire(int slot) override;

private:
    enum Slot { kDrops = 0, kStopBase = 1 };
    zorv::Vector3 spawn_, ray_;
    zorv::Colour opaque_;
    double duration_, travelSpeed_;
    int starts_ = 0;
};

// Motes drawn from one box to another. Arguments: suckee and sucker (each a
// box or a routine returning one), scale (1).
class SoulSuck : public Emitter {
public:
    SoulSuck(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void setIntensity(double n) { intensity = n; }

    double intensity = 1;

protected:
    void fire(int slot) override;

private:
    zorv::Vector3 pointIn(const zorv::Rect& r);
    RectFn from_, to_;
    double scale_;
};

// Dots drifting from an exit toward its entry. Arguments: origin (vector or
// entity), destination (origin + (-30, 0, 0)); both at depth -10.
class EnterExit : public Emitter {
public:
    EnterExit(EmitterServices& services, const EmitterArgs& args);
    void start() override;

protected:
    void fire(int slot) override;

private:
    enum Slot { kQuick = 0, kSlow = 1 };
    void dot(double life, double fadeIn, double speed);
    zorv::Vector3 origin_, dir_;
};

// The turning golden flare. Arguments: origin (vector, entity followed by name,
// or routine; nothing: the cursor when made), scale (1), vel ((0, 0, 0)),
// screenSpace (false).
class TriangleFlare : public Emitter {
public:
    TriangleFlare(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void setVelocity(const zorv::Vector3& v) { velocity_ = v; }

protected:
    void fire(int) override { emit(); }

private:
    void emit();
    zorv::Vector3 where() const;
    Origin origin_;
    zorv::Entity* entity_ = nullptr;
    std::string entityName_;
    double scale_;
    zorv::Vector3 velocity_;
    bool screenSpace_;
};

// The falling and the rising triangle with two beams.
struct TrianglesRow {
    const char* name;
    double fadeIn, fadeOut, angle;
    zorv::Vector3 triangleOffset, velocity, acceleration;
    zorv::Colour beamColour;
    zorv::Vector3 leftOffset, rightOffset, beamSize;
};
const std::vector<TrianglesRow>& trianglesRows();

// Arguments: origin (vector or entity), scale (0.05).
class TrianglesEmitter : public Emitter {
public:
    TrianglesEmitter(EmitterServices& services, const TrianglesRow& row, const EmitterArgs& args);
    void start() override;

protected:
    void fire(int) override { emit(); }

private:
    void emit();
    const TrianglesRow& row_;
    zorv::Vector3 origin_;
    double scale_;
};

}  // namespace lyrecast
