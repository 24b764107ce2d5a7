// Emitters that spawn their particles at one point, or on a ring about it. All
// members are rows of one table over one template (SpawnerEmitter); a row gives
// the schedule, the particle kind and every field's value or range.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/particles/ParticleEmitters.h"

namespace lyrecast {

// A real drawn between lo and hi, or a constant when they are equal.
struct Span {
    double lo = 0, hi = 0;
    constexpr Span() = default;
    constexpr Span(double v) : lo(v), hi(v) {}
    constexpr Span(double l, double h) : lo(l), hi(h) {}
};

// The x and y of a vector field (z is 0).
struct Span2 {
    Span x, y;
};

// The same single value on both axes, and the zero field.
constexpr Span2 even(double v) { return {{v}, {v}}; }
inline constexpr Span2 zero2 = even(0);

// The layer the adventure's particles are drawn on.
inline constexpr const char* kAdventureUI = "AdventureUI";

enum class SpawnSchedule {
    Every,             // fixed interval, first tick one interval after start
    AtStartThenEvery,  // the same, plus one tick at every start
    Once,              // one-shot: start runs one tick
    EveryStopsItself,  // fixed interval; stops itself 1 s after start
    BurstThenEvery,    // a burst at start, ticks from firstDelay on, every interval after
};

// Where a constructor argument goes.
enum class ParamRole {
    Origin,    // entity, position or routine
    Point,     // entity or position only
    Interval,  // seconds between ticks
    Size,      // a number: the particle size (size, size)
    Scale,     // a number multiplying the row's size
    Colour,    // a colour (required when the row says so)
    ColourOrRoutine,
    Radius,    // a number or a vector (its length)
    Ignored,
};

struct SpawnParam {
    ParamRole role;
    double number = 0;        // default of a number
    zorv::Colour colour{};    // default of a colour
    bool required = false;
};

enum class SizeKind {
    Fixed,       // the row's size
    TimesScale,  // the row's size times the scale (argument or setScale)
    SizeNumber,  // (size, size) from the size argument or setSize(number)
    SizeVector,  // a vector set by setSize(vector), initially the row's size
};

// A colour of the row: a fixed value, or the colour argument (whole, or its red,
// green and blue with the row's alpha).
struct ColourSpec {
    enum class Kind { Fixed, Argument, ArgumentRgb } kind = Kind::Fixed;
    zorv::Colour value{};  // Fixed: the colour; ArgumentRgb: its alpha is used
};

enum class RingMotion {
    None,              // a point member, or a ring member with the row's velocity and acceleration
    ConvergeOverLife,  // velocity minus the offset divided by the life
    ConvergeHalf,      // velocity and acceleration minus half the offset
    Outward,           // velocity `ringSpeed` straight out along the offset
};

enum SpawnSetter : unsigned {
    kSetColourRgb = 1u << 0,    // setColour: red, green and blue, alphas kept
    kSetColourWhole = 1u << 1,  // setColour: the whole colour
    kSetSizeVector = 1u << 2,
    kSetSizeNumber = 1u << 3,
    kSetScale = 1u << 4,
};

struct SpawnRow {
    const char* name;
    std::vector<SpawnParam> params;
    SpawnSchedule schedule;
    double interval;  // default; an Interval argument replaces it
    int perTick;
    const char* sheet;  // nullptr: a plain particle
    const char* animation;
    bool flag;
    // Life: a span, or rare r (one chance in a hundred) else c.
    bool rareLife;
    Span life;  // rare: lo = r, hi = c
    double fadeIn, fadeOut;
    std::optional<Span2> velocity, acceleration;
    SizeKind sizeKind;
    Span2 size;
    std::optional<Span2> deltaSize;
    ColourSpec startColour, endColour;
    bool screen = false;
    bool threshold = false;  // fThreshold set to the life
    double jitter = 0;
    bool angle = false;  // fAngle drawn between 0 and 360
    bool ring = false;
    RingMotion motion = RingMotion::None;
    double ringSpeed = 0;
    unsigned setters = 0;
    double boost = 0, unboost = 0;  // new intervals, 0 for none
    bool guarded = false;           // an `active` flag guards start and stop
    // BurstThenEvery: the burst and the first delay.
    int burstCount = 0;
    double burstSpeed = 0, firstDelay = 0;
};

// Every row of the family, in name order.
const std::vector<SpawnRow>& pointRingRows();
const SpawnRow* findPointRingRow(const std::string& name);

class SpawnerEmitter : public Emitter {
public:
    SpawnerEmitter(EmitterServices& services, const SpawnRow& row, const EmitterArgs& args);

    void start() override;
    void stop() override;

    // Setters of the members whose rows allow them; a GameError otherwise.
    void setColour(const zorv::Colour& c);
    void setSize(const zorv::Vector3& size);
    void setSize(double size);
    void setScale(double scale);
    void boost();
    void unboost();

    bool active() const { return active_; }
    const SpawnRow& row() const { return row_; }
    double interval() const { return interval_; }
    double radius() const { return radius_; }

protected:
    void fire(int slot) override;

private:
    enum Slot { kTick = 0, kStopSelf = 1 };
    void tick();
    void burst();
    // Makes one particle; false when the pool refused it.
    bool emitOne(std::optional<double> burstSpeed);
    double span(const Span& s);
    zorv::Vector3 span2(const Span2& s);
    void require(unsigned setter, const char* what) const;

    const SpawnRow& row_;
    Origin origin_;
    double interval_;
    double scale_ = 1;
    double sizeNumber_ = 0;
    zorv::Vector3 sizeVector_;
    double radius_ = 0;
    zorv::Colour start_, end_;
    ColourFn startFn_, endFn_;
    bool active_ = false;
};

}  // namespace lyrecast
