// Emitters that spray particles from points drawn along a segment (the ray)
// from their origin, on a fixed interval or re-armed with a fresh delay after
// every tick: smoke, drops and bubbles, evil and magic motes, sparks, the pink
// moon's streaks and rising glows. Every member is a row of one table over one
// template (ShapedRayEmitter). Beyond the plain line some rows shape it: a
// weight along the line (brightest, tallest and fastest at its middle), a count
// driven by a speed, or a line centred on the origin.
//
// Arguments: origin, ray (the row's default; some rows need the caller's),
// then the row's own arguments (colour, intensity, interval, speed scale,
// gravity, scale). Setters: setIntensity (PowerActivated), setVelocity
// (CliffsMove).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/particles/IntervalRaySpawners.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"

namespace lyrecast {

enum class ShapedParam {
    Colour,      // the tint's red, green and blue (required when the row says so)
    Intensity,   // default 1: divides the interval, scales the weighted motion
    Interval,    // seconds between ticks (or the first delay of a re-armed row)
    Ignored,     // taken and unused
    SpeedScale,  // default 1: scales the x velocity
    Gravity,     // absent or exactly true: the row's acceleration; else none
    Scale,       // default 1.2: the particle size (scale, scale)
};

enum class ShapedLine {
    Plain,     // origin + ray * u
    Weighted,  // plain, and the weight along the line shapes the particle
    Centred,   // the segment moved left by half the ray's width
    Fixed30,   // a horizontal segment of 30 units centred on the origin
};

struct ShapedParamSpec {
    ShapedParam role;
    double number = 0;
    bool required = false;
};

struct ShapedRow {
    const char* name;
    std::vector<ShapedParamSpec> params;  // after origin and ray (or origin only: Fixed30)
    std::optional<zorv::Vector3> defaultRay;  // none: the caller's ray is required
    double interval;                          // period (fixed) or first delay (re-armed)
    bool rearmed;
    Span rearm;               // the fresh delay drawn after a tick
    bool rearmEveryParticle;  // re-arm after each particle made
    bool tickAtStart;         // one tick at start too
    int perTick;
    const char* sheet;  // nullptr: plain
    const char* animation;
    bool flag;
    LifeSpec life;
    Span fadeIn;
    double fadeOut;
    Span2 velocity;
    std::optional<Span2> acceleration;
    enum class Size { Fixed, Scale } sizeKind;
    Span2 size;
    std::optional<Span2> deltaSize;
    bool colourFromArgument;  // start/end take the argument's red, green and blue
    zorv::Colour startColour, endColour;  // with argument: only the alphas count
    ThresholdSpec threshold;
    bool worldSpace = false;  // sets screenSpace false
    ShapedLine line = ShapedLine::Plain;
    double weightedWidth = 0;
    bool fixedOrigin = false;  // the origin resolved once; no routine
    bool spawnCountField = false;
};

const std::vector<ShapedRow>& shapedRayRows();
const ShapedRow* findShapedRayRow(const std::string& name);

class ShapedRayEmitter : public Emitter {
public:
    ShapedRayEmitter(EmitterServices& services, const ShapedRow& row, const EmitterArgs& args);

    void start() override;

    // PowerActivated: stores the intensity; a running timer takes the period
    // 0.1 / intensity from now. GameError for an intensity not above 0.
    void setIntensity(double intensity);
    // CliffsMove: particles per tick become ceil(6 * velocity) (0 and below: none).
    void setVelocity(double velocity);

    const ShapedRow& row() const { return row_; }
    double intensity() const { return intensity_; }
    int spawnCount() const { return spawnCount_; }
    double period() const;

    static constexpr int kMaxSpawn = 6;

protected:
    void fire(int slot) override;

private:
    void tick();
    zorv::Vector3 rayNow() const;

    const ShapedRow& row_;
    Origin origin_;
    zorv::Vector3 ray_;
    PositionFn rayFn_;
    zorv::Colour start_, end_;
    double intensity_ = 1;
    double interval_;
    double speedScale_ = 1;
    double scale_ = 1.2;
    bool gravity_ = true;
    int spawnCount_ = 1;
};

}  // namespace lyrecast
