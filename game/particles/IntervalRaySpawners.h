// Emitters that spread their particles evenly along a segment (the ray) from
// their origin, a fixed count at a fixed interval: falling leaves and snow,
// waterfalls, glow motes, rising gourds, cyclone debris, splinters and sparks.
// Every member is a row of one table over one template (RayEmitter).
//
// Arguments: origin (entity, position or a routine read for every particle),
// ray (default (94, 0, 0); a member without a default needs its caller's), then
// for members with a parallax argument the parallax entity (when given the
// particles follow its layer and the size scale is 1.5; the entity is read
// again by name at every tick, so once it is gone new particles get none), and
// for the waterfall a size scale and a frequency dividing the interval.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"

namespace lyrecast {

// A life: a span, or c with r for one particle in a hundred.
struct LifeSpec {
    enum class Kind { Span, Rare } kind = Kind::Span;
    Span value;     // Span: the draw; Rare: lo = common, hi = rare
};
constexpr LifeSpec lifeSpan(Span s) { return {LifeSpec::Kind::Span, s}; }
constexpr LifeSpec lifeRare(double common, double rare) { return {LifeSpec::Kind::Rare, Span(common, rare)}; }

// fThreshold: left unset, a constant, or the particle's own life.
struct ThresholdSpec {
    enum class Kind { None, Constant, Life } kind = Kind::None;
    double value = 0;
};

enum class RayParallax {
    None,       // no parallax argument; particles are set to world space
    Scaled,     // a parallax argument: scale 1.5 with it, the row's scale without
    FixedSize,  // a parallax argument that leaves the size alone
    Waterfall,  // parallax, then a scale and a frequency argument
};

struct RayRow {
    const char* name;
    RayParallax parallax;
    double scaleWithout;  // the size scale without a parallax entity
    double interval;
    int perTick;
    const char* sheet;  // nullptr: a plain particle
    const char* animation;
    bool flag;
    zorv::Colour startColour, endColour;
    LifeSpec life;
    ThresholdSpec threshold;
    double fadeIn, fadeOut;
    Span2 velocity, acceleration;
    bool scaledSize;  // size (scale, scale); otherwise `size`
    Span2 size;
    bool screen = false;
    bool hasDefaultRay = true;
};

const std::vector<RayRow>& intervalRayRows();
const RayRow* findIntervalRayRow(const std::string& name);

class RayEmitter : public Emitter {
public:
    RayEmitter(EmitterServices& services, const RayRow& row, const EmitterArgs& args);

    void start() override;

    const RayRow& row() const { return row_; }
    double interval() const { return interval_; }
    double scale() const { return scale_; }
    const zorv::Vector3& ray() const { return ray_; }

protected:
    void fire(int slot) override;

private:
    void tick();
    // The parallax entity now (nullptr when none was given or it is gone).
    zorv::Entity* parallax() const;

    const RayRow& row_;
    Origin origin_;
    zorv::Vector3 ray_;
    // Kept only for set-ups without a scene; with one it is read by name.
    zorv::Entity* parallax_ = nullptr;
    std::string parallaxName_;
    double scale_ = 1;
    double interval_ = 0;
};

}  // namespace lyrecast
