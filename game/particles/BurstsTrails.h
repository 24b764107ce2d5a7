// Short effects fired at a moment of the game: one-shot bursts (ring ripple,
// impact flashes, notification ring, leaves, rabbit pop, shards, bubbles), the
// mirrored splashes (two rows over one template), and the two trails that
// follow a moving thing.
#pragma once

#include <optional>
#include <string>

#include "game/particles/ParticleEmitters.h"

namespace lyrecast {

// The expanding ring. Arguments: position (vector or routine, read at start),
// scale (1), squish (1), colour ((255, 255, 255, 52)), speed (2),
// screenSpace (false), life (0.8). The public fields are read at start.
class LyrecastRipple : public Emitter {
public:
    LyrecastRipple(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

    double scale, squish;
    zorv::Colour colour;
    double speed;

private:
    Origin position_;
    bool screenSpace_;
    double life_;
};

// Flash and eight motes. Arguments: origin (vector or entity), scale (0.2).
class BeamImpact : public Emitter {
public:
    BeamImpact(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

private:
    zorv::Vector3 origin_;
    double scale_;
};

// The notification ring with its sound. Arguments: origin (vector or entity).
class Bloop : public Emitter {
public:
    Bloop(EmitterServices& services, const EmitterArgs& args);
    void start() override { emit(); }
    void stop() override {}
    void emit();

private:
    zorv::Vector3 origin_;
};

// Nine leaves at the finger. No arguments.
class Leaves : public Emitter {
public:
    Leaves(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}
};

// Eight red chunks. Arguments: origin (vector, entity or routine).
class RabbitPop : public Emitter {
public:
    RabbitPop(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

private:
    Origin origin_;
};

// Flash and four shards. Arguments: origin (vector or entity), direction
// ((-1, 0, 0)), scale (0.025), colour (required).
class TriangleShatter : public Emitter {
public:
    TriangleShatter(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

private:
    zorv::Vector3 origin_, direction_;
    double scale_;
    zorv::Colour opaque_, faded_;
};

// Ten rising bubbles within `radius` of the origin (vector or entity).
class UnderwaterTouch : public Emitter {
public:
    UnderwaterTouch(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

    double radius = 15;

private:
    zorv::Vector3 origin_;
};

// A mirrored splash; the members differ only in their sound.
struct SplashRow {
    const char* name;
    const char* sound;
};
const std::vector<SplashRow>& splashRows();

// Arguments: pos (nothing: the cursor at each start).
class SplashEmitter : public Emitter {
public:
    SplashEmitter(EmitterServices& services, const SplashRow& row, const EmitterArgs& args);
    void start() override;
    void stop() override {}

private:
    const SplashRow& row_;
    std::optional<zorv::Vector3> pos_;
};

// After-images of an entity's sprite. Arguments: sprite (an entity), interval
// (0.3), scale (a number n: (n, n, 0); a vector; else (1, 1, 0)), colour
// ((106, 124, 128, 64)), length (1.3), screenSpace (false), filtered (false).
class SpriteTrail : public Emitter {
public:
    SpriteTrail(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override;

    bool active = false;

protected:
    void fire(int slot) override;

private:
    void afterImage();
    zorv::Entity* target() const;

    zorv::Entity* entity_;
    std::string entityName_;
    double interval_;
    zorv::Vector3 scale_;
    zorv::Colour colour_;
    double length_;
    bool screenSpace_;
    bool filtered_;
};

// Evenly spaced dots along a moving point. Arguments: origin (vector, entity
// or routine, read at every emission).
class LyrecastTouchTrails : public Emitter {
public:
    LyrecastTouchTrails(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override;

    std::optional<zorv::Vector3> lastSpawnPosition;

protected:
    void fire(int) override { emit(); }

private:
    void emit();
    Origin origin_;
};

}  // namespace lyrecast
