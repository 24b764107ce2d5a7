/*
 * Builds a table of particle rows and runs the emitter that plays any one of them, scattering
 * particles along a line (the ray) from an origin. The table is made once. The constructor merges
 * a row with the caller's arguments, start sets timer slot 0, and fire leads to tick, which makes
 * the particles and, for some rows, re-arms the slot with a freshly drawn delay. Intensity is
 * shared state: it changes both the tick period and the look of the weighted rows. Other behaviour
 * is chosen by row fields, so most new members need only a new row.
 */
#include "game/particles/ShapedRaySpawners.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Particles.h"
#include "game/particles/ParticleEmitters_Helpers.h"

namespace lyrecast {

using zorv::Colour;
using zorv::GameError;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;

namespace {

using Q = ShapedParam;
using L = ShapedLine;
using Z = ShapedRow::Size;

const ThresholdSpec kNoThreshold{};
const Vector3 kRay94(94, 0, 0);
// A zero ray is still a default, so the caller may leave the ray argument out. Rows that insist on
// a ray clear defaultRay after plainRow has set it.
const Vector3 kNoRay(0, 0, 0);

// A plain fixed-interval row with constant colours; the table's other rows
// change what differs.
ShapedRow plainRow(const char* name, Vector3 ray, double interval, int perTick, LifeSpec life, double fadeIn,
                   double fadeOut, Span2 velocity, std::optional<Span2> acceleration, Span2 size, Colour start,
                   Colour end) {
    // Fields not named here, such as line, worldSpace and fixedOrigin, keep the initialisers of
    // ShapedRow, so a helper or row has to set them afterwards.
    return {.name = name, .params = {}, .defaultRay = ray, .interval = interval, .rearmed = false, .rearm = {},
            .rearmEveryParticle = false, .tickAtStart = false, .perTick = perTick, .sheet = nullptr,
            .animation = nullptr, .flag = false, .life = life, .fadeIn = fadeIn, .fadeOut = fadeOut,
            .velocity = velocity, .acceleration = acceleration, .sizeKind = Z::Fixed, .size = size,
            .deltaSize = std::nullopt, .colourFromArgument = false, .startColour = start, .endColour = end,
            .threshold = kNoThreshold};
}

ShapedRow sprite(ShapedRow r, const char* sheet, const char* animation, bool flag) {
    r.sheet = sheet;
    r.animation = animation;
    r.flag = flag;
    return r;
}

// The delay is drawn anew at each re-arm. With everyParticle the re-arm happens inside the
// particle loop of tick, otherwise once after a tick that ran to its end.
ShapedRow rearmed(ShapedRow r, Span delay, bool everyParticle = false) {
    r.rearmed = true;
    r.rearm = delay;
    r.rearmEveryParticle = everyParticle;
    return r;
}

// Tick computes velocity, acceleration, size and start alpha of these rows from the position on
// the line, so the zero and unit values passed to plainRow are only fillers. The width is the
// fixed x size; the y size grows with the weight. Since the origin is fixed, a position routine is
// not taken for it.
ShapedRow weighted(const char* name, double life, double width) {
    ShapedRow r = plainRow(name, kRay94, 0.1, 2, lifeSpan(life), 0.2, 0.3, zero2, zero2, even(1), {}, {});
    r.params = {{Q::Colour}, {Q::Intensity, 1}};
    r.colourFromArgument = true;
    r.startColour = {255, 215, 175, 240};  // the default colour argument
    r.line = L::Weighted;
    r.weightedWidth = width;
    r.fixedOrigin = true;
    return r;
}

// The 0.3 seconds covers the wait set by start; after each completed tick the next wait is drawn
// between 0.2 and 0.6.
ShapedRow smoke(const char* name, int perTick, double life, double fadeIn, double fadeOut, Span2 v, Span2 a,
                Span2 size, Span2 delta, Colour start, Colour end) {
    ShapedRow r = rearmed(sprite(plainRow(name, kNoRay, 0.3, perTick, lifeSpan(life), fadeIn, fadeOut, v, a, size,
                                          start, end),
                                 kAdventureUI, "spotlight", true),
                          {0.2, 0.6});
    r.deltaSize = delta;
    r.worldSpace = true;
    return r;
}

std::vector<ShapedRow> makeShapedRows() {
    const Colour evil(255, 175, 165, 155), evilEnd(255, 175, 165, 128);
    const Colour pinkMoon(255, 215, 175, 255), pinkMoonEnd(255, 215, 175, 128);
    const Colour drip(185, 185, 185, 128), spark(225, 235, 255, 255);
    const Colour soot(0, 0, 0, 255), sootEnd(20, 20, 20, 258);
    const Span2 drift{{-0.5, 0.5}, {0, 3}};

    std::vector<ShapedRow> rows;
    rows.push_back(weighted("BoneUpward", 1, 0.6));
    rows.push_back(weighted("PowerActivated", 2, 1.2));

    ShapedRow cliffs = plainRow("CliffsMove", Vector3(10, 0, 0), 0.2, 1, lifeSpan(2), 0.1, 0.3, {{-5, 5}, {-3, 6}},
                                Span2{{0}, {-4}}, {{1, 3}, {1, 3}}, {81, 89, 71, 255}, {81, 89, 71, 255});
    cliffs.tickAtStart = true;
    // The number of particles per tick now comes from setVelocity's count, and the row's perTick
    // of 1 is not read.
    cliffs.spawnCountField = true;
    rows.push_back(cliffs);

    ShapedRow evilBits = plainRow("EvilBits", kRay94, 0.1, 1, lifeRare(11, 12), 4, 3, zero2, drift, even(1), evil,
                                  evilEnd);
    // The ignored entry still takes up argument 2, which puts the interval at argument 3.
    // EvilBitsWell has no such entry and reads its interval from argument 2.
    evilBits.params = {{Q::Ignored}, {Q::Interval, 0.1}};
    evilBits.threshold = {ThresholdSpec::Kind::Life, 0};
    rows.push_back(evilBits);
    ShapedRow evilWell = plainRow("EvilBitsWell", kRay94, 0.1, 1, lifeRare(11, 12), 4, 3, zero2, drift, even(1),
                                  evil, evilEnd);
    evilWell.params = {{Q::Interval, 0.1}};
    rows.push_back(evilWell);

    ShapedRow megatomb = sprite(plainRow("MegatombMagic", kNoRay, 0.1, 1, lifeSpan(5), 0.1, 3, {{0}, {20, 22}},
                                         Span2{{-1, 1}, {1, 3}}, even(0.02), {245, 225, 165, 255},
                                         {245, 225, 165, 228}),
                                kAdventureUI, "spotlight", true);
    // Without a default the constructor refuses a call that gives no ray.
    megatomb.defaultRay = std::nullopt;
    rows.push_back(megatomb);

    rows.push_back(plainRow("MiracleYellowWaterfall", kRay94, 0.1, 2, lifeRare(3.3, 5), 0.1, 0.3, {{0}, {-2, -1}},
                            Span2{{0}, {50}}, even(1), {255, 255, 195, 255}, {255, 255, 195, 128}));
    rows.push_back(plainRow("MiracleYellowWaterfallDim", kRay94, 0.1, 2, lifeRare(2.3, 3), 0.1, 2,
                            {{0}, {-2, -1}}, Span2{{0}, {30}}, even(1), {255, 255, 195, 255}, {255, 255, 195, 28}));
    rows.push_back(plainRow("PinkMoonLines", Vector3(1, 0, 0), 0.1, 2, lifeRare(3.3, 5), 0.1, 0.3,
                            {{-52, 52}, {0}}, zero2, even(1), pinkMoon, pinkMoonEnd));

    ShapedRow rainbow = plainRow("RainbowSparks", kRay94, 0.1, 7, lifeRare(2, 6), 0.1, 0.3, {{-2, 2}, {0}}, zero2,
                                 even(0.8), spark, spark);
    // The factor stretches only the sideways speed: 3 turns the x range of -2 to 2 into -6 to 6.
    rainbow.params = {{Q::SpeedScale, 1}};
    rainbow.deltaSize = even(-0.1);
    rows.push_back(rainbow);

    rows.push_back(smoke("Smoke", 1, 18, 3, 14, {{1, 2}, {0}}, {{0.5, 1}, {0, 4}}, {{0.6}, {0.9}}, {{0}, {0.1}},
                         {55, 55, 55, 165}, {55, 55, 55, 55}));
    ShapedRow ghoul = smoke("SmokeGhoul", 2, 2, 0.2, 3, {{-2, 2}, {18}}, {{0.3}, {-9}}, {{0.3}, {0.4}},
                            even(-0.07), soot, sootEnd);
    // The interval argument sets the wait before the first tick only, because smoke rows re-arm
    // themselves with a drawn delay afterwards.
    ghoul.params = {{Q::Interval, 0.3}, {Q::Gravity}};
    rows.push_back(ghoul);
    rows.push_back(smoke("SmokeMaw", 2, 6, 0.5, 3, {{-10, -9}, {0}}, {{-2, -1.5}, {6.5, 7}}, {{0.6}, {0.4}},
                         {{0.07}, {0.1}}, soot, sootEnd));

    ShapedRow levitate = plainRow("TriangleLevitate", kRay94, 0.25, 2, lifeRare(3.3, 5), 0.1, 0.3,
                                  {{0}, {-2, -1}}, Span2{{0}, {50}}, even(0.5), {0, 0, 0, 255}, {0, 0, 0, 128});
    // The colour has no usable default, so it is required. The row's own black supplies just the
    // two alphas, 255 at the start and 128 at the end.
    levitate.params = {{Q::Colour, 0, true}};
    levitate.colourFromArgument = true;
    levitate.line = L::Centred;
    rows.push_back(levitate);
    rows.push_back(plainRow("TriangleSplitLine", kNoRay, 0.1, 2, lifeRare(3.3, 5), 0.1, 0.3, {{-52, 52}, {-10, 10}},
                            Span2{{0}, {-4}}, even(0.7), pinkMoon, pinkMoonEnd));

    // The interval of 0 is what start passes to the timer; from the first particle on, the drawn 1
    // to 2 seconds take over.
    rows.push_back(rearmed(plainRow("WaterDrip", Vector3(64, 0, 0), 0, 1, lifeSpan(2.3), 1.2, 0.8,
                                    {{0}, {-16, -15}}, Span2{{0}, {-20}}, even(1), drip, drip),
                           {1, 2}, true));
    ShapedRow pedestal = rearmed(sprite(plainRow("WellPedestalBubbles", kNoRay, 0, 10, lifeSpan(4), 0, 1.2, zero2,
                                                 Span2{{0}, {10, 30}}, even(0.035), drip, drip),
                                        kAdventureUI, "spotlightLyrecast", false),
                                 {1, 2}, true);
    pedestal.defaultRay = std::nullopt;
    pedestal.params = {{Q::Interval, 0, true}};
    // plainRow takes the fade-in as a single number, so a drawn range has to be set here.
    pedestal.fadeIn = {0, 1.5};
    pedestal.threshold = {ThresholdSpec::Kind::Constant, 2};
    pedestal.fixedOrigin = true;
    rows.push_back(pedestal);
    ShapedRow underwater = sprite(plainRow("WellUnderwater", kNoRay, 1.5, 1, lifeSpan({15, 35}), 0.5, 3,
                                           {{0}, {14, 16}}, Span2{{-0.2, 0.3}, {0, 0.5}}, even(0.025),
                                           {195, 225, 255, 255}, {195, 225, 255, 255}),
                                  kAdventureUI, "spotlightLyrecast", false);
    underwater.tickAtStart = true;
    // A zero delta is not the same as none: tick writes zero into the particle, whereas with
    // nullopt it leaves the field untouched.
    underwater.deltaSize = zero2;
    underwater.worldSpace = true;
    // This line shape has a built-in length, so neither the default ray nor a ray argument is
    // read.
    underwater.line = L::Fixed30;
    rows.push_back(underwater);
    ShapedRow wellWater = sprite(plainRow("WellWater", kRay94, 0.4, 1, lifeRare(28, 22), 5, 12, zero2, drift,
                                          even(2), {215, 95, 85, 55}, {215, 95, 85, 28}),
                                 kAdventureUI, "spotlight", true);
    wellWater.params = {{Q::Interval, 0.4}};
    rows.push_back(wellWater);
    ShapedRow bubbles = plainRow("bubbles", kRay94, 0.9, 1, lifeRare(11, 18), 4, 3, {{0}, {3}}, drift, even(1),
                                 {155, 135, 165, 155}, {155, 135, 165, 128});
    bubbles.params = {{Q::Interval, 0.9}};
    rows.push_back(bubbles);
    ShapedRow sparks = plainRow("lightningsparks", kRay94, 0.1, 7, lifeRare(2, 3), 0.1, 0.3, {{-100, 100}, {40, 190}},
                                Span2{{0}, {-50}}, even(1), spark, spark);
    sparks.params = {{Q::Scale, 1.2}};
    // The size comes from the scale argument, (1.2, 1.2) by default, and the row's size of 1 goes
    // unused.
    sparks.sizeKind = Z::Scale;
    rows.push_back(sparks);
    rows.push_back(sprite(plainRow("trigonSpumeUpGrave", kRay94, 0.3, 1, lifeSpan(4), 0.7, 2, {{0}, {-2, -1}},
                                   Span2{{0, 4}, {50}}, even(0.02), {255, 225, 205, 255}, {255, 225, 205, 58}),
                          "triangle", "Triangle", true));

    // Sorting here means a new row may be pushed at any place above.
    sortRowsByName(rows);
    return rows;
}

}  // namespace

const std::vector<ShapedRow>& shapedRayRows() {
    // Built at the first call and never changed afterwards, so references to rows stay valid while
    // emitters use them.
    static const std::vector<ShapedRow> rows = makeShapedRows();
    return rows;
}

const ShapedRow* findShapedRayRow(const std::string& name) {
    return findRow(shapedRayRows(), name);
}

void addShapedRaySpawners(EmitterTable& table) {
    addRowEmitters<ShapedRayEmitter>(table, shapedRayRows());
}

// ---- ShapedRayEmitter ------------------------------------------------------------

ShapedRayEmitter::ShapedRayEmitter(EmitterServices& services, const ShapedRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), interval_(row.interval) {
    if (row.fixedOrigin)
        origin_ = Origin(args.point(0));
    else
        origin_ = args.origin(0);
    if (origin_.isNothing()) args.fail(0, "an entity, a position or a position routine");

    if (row.line != ShapedLine::Fixed30) {
        // An empty routine counts as no routine and falls through to the plain vector path. A real
        // one is kept and called again for each particle, so the line can move while the emitter
        // runs.
        if (auto* f = std::get_if<PositionFn>(&args.at(1)); f && *f) {
            rayFn_ = *f;
        } else {
            if (!row.defaultRay && !args.given(1)) args.fail(1, "a ray");
            ray_ = args.vector(1, row.defaultRay.value_or(Vector3{}));
        }
    }

    Colour colour = row.startColour;
    for (std::size_t i = 0; i < row.params.size(); ++i) {
        // Arguments 0 and 1 are the origin and the ray, so the row's first parameter is argument
        // 2. This holds even for a row that ignores the ray.
        const std::size_t at = i + 2;
        const ShapedParamSpec& p = row.params[i];
        if (p.required && !args.given(at)) args.fail(at, p.role == ShapedParam::Colour ? "a colour" : "a number");
        switch (p.role) {
            case ShapedParam::Colour: colour = args.colour(at, row.startColour); break;
            case ShapedParam::Intensity:
                intensity_ = args.number(at, p.number);
                // The period divides by the intensity, so zero must be refused.
                if (intensity_ <= 0) args.fail(at, "an intensity above 0");
                break;
            // When the argument is missing, the parameter's default replaces the row's interval,
            // so a row that lists an Interval must state the same number in both places.
            case ShapedParam::Interval: interval_ = args.number(at, p.number); break;
            case ShapedParam::Ignored: break;
            case ShapedParam::SpeedScale: speedScale_ = args.number(at, p.number); break;
            case ShapedParam::Gravity: {
                const EmitterArg& g = args.at(at);
                const bool* b = std::get_if<bool>(&g);
                // Gravity is on when the argument is left out or is true; false, or a value of
                // another type, turns it off.
                gravity_ = std::holds_alternative<std::monostate>(g) || (b && *b);
                break;
            }
            case ShapedParam::Scale: scale_ = args.number(at, p.number); break;
        }
    }
    if (row.colourFromArgument) {
        // The alpha of the colour argument is dropped. Weighted rows use 192 and 16, the others
        // the alphas of the row.
        start_ = Colour(colour.r, colour.g, colour.b, row.line == ShapedLine::Weighted ? 192 : row.startColour.a);
        end_ = Colour(colour.r, colour.g, colour.b, row.line == ShapedLine::Weighted ? 16 : row.endColour.a);
    } else {
        start_ = row.startColour;
        end_ = row.endColour;
    }
    // Tick divides by the ray's x to find how far along the line a particle sits.
    if (row.line == ShapedLine::Weighted && !rayFn_ && ray_.x == 0)
        args.fail(1, "a ray with a width (its x must not be 0)");
}

// A higher intensity ticks faster: 0.1 seconds at intensity 2 becomes 0.05.
double ShapedRayEmitter::period() const {
    return row_.line == ShapedLine::Weighted ? row_.interval / intensity_ : interval_;
}

Vector3 ShapedRayEmitter::rayNow() const { return rayFn_ ? rayFn_() : ray_; }

void ShapedRayEmitter::start() {
    // The timer is set before the immediate tick, so that a re-arm made by that tick would not be
    // overwritten.
    repeat(0, period());
    if (row_.tickAtStart) tick();
}

void ShapedRayEmitter::setIntensity(double intensity) {
    // BoneUpward is weighted too, but its intensity is fixed at construction, hence the check on
    // the name.
    if (row_.line != ShapedLine::Weighted || std::string(row_.name) != "PowerActivated")
        throw GameError("emitter '" + name() + "' has no setIntensity");
    if (intensity <= 0) throw GameError("emitter '" + name() + "': setIntensity needs an intensity above 0");
    intensity_ = intensity;
    // The running timer keeps its old period until it is reset.
    reset(0, period());
}

void ShapedRayEmitter::setVelocity(double velocity) {
    if (!row_.spawnCountField) throw GameError("emitter '" + name() + "' has no setVelocity");
    // Rounding up lets a product of 0.2 still give one particle, while a negative one is held at
    // 0. With a count of 0 the timer goes on but ticks make nothing.
    spawnCount_ = std::max(0, static_cast<int>(std::ceil(kMaxSpawn * velocity)));
}

void ShapedRayEmitter::fire(int) { tick(); }

void ShapedRayEmitter::tick() {
    // Equal bounds return at once without using up a random draw.
    auto span = [this](const Span& s) { return s.lo == s.hi ? s.lo : draw(s.lo, s.hi); };
    auto span2 = [&](const Span2& s) {
        // Separate locals fix the order of the draws, x then y; C++ leaves the evaluation order of
        // function arguments open.
        const double x = span(s.x);
        const double y = span(s.y);
        return Vector3(x, y, 0);
    };
    const int count = row_.spawnCountField ? spawnCount_ : row_.perTick;
    for (int i = 0; i < count; ++i) {
        zorv::Particle* p = row_.sheet ? (row_.flag ? sprite(row_.sheet, row_.animation, true)
                                                    : spriteDefault(row_.sheet, row_.animation))
                                       : plain();
        if (!p) return;  // an empty pool ends the tick, re-arm included
        if (row_.life.kind == LifeSpec::Kind::Rare)
            p->fLife = unit() > 0.99 ? row_.life.value.hi : row_.life.value.lo;
        else
            p->fLife = span(row_.life.value);

        if (row_.line == ShapedLine::Weighted) {
            // Origin and ray are read once per particle, so the point and its weight are worked
            // out from the same line even when a routine supplies them.
            const Vector3 origin = origin_.current(name());
            const Vector3 ray = rayNow();
            const Vector3 pos = H::getPointOnLine(services_, origin, ray);
            // The weight is a smooth hump along the line: 0 at either end, 0.5 a quarter of the
            // way in and 1 in the middle.
            const double w = 0.5 + 0.5 * std::sin(-std::numbers::pi / 2 +
                                                  2 * std::numbers::pi * (pos.x - origin.x) / ray.x);
            const double wi = w * intensity_;
            p->vPosition = pos;
            // Alpha follows the bare weight, so intensity cannot push it above 192. Speed,
            // acceleration and height use the weight times the intensity: at the middle with
            // intensity 2 they are -16, 300 and 5.
            p->startColour = Colour(start_.r, start_.g, start_.b, 192 * w);
            p->endColour = end_;
            p->vVelocity = Vector3(0, -8 * wi, 0);
            p->vAcceleration = Vector3(0, 150 * wi, 0);
            p->vSize = Vector3(row_.weightedWidth, 1 + 2 * wi, 0);
            p->fFadeIn = span(row_.fadeIn);
            p->fFadeOut = row_.fadeOut;
            // Skips everything below, including threshold, delta size and the per-particle re-arm,
            // so those row fields have no effect on a weighted row.
            continue;
        }

        p->fFadeIn = span(row_.fadeIn);
        p->fFadeOut = row_.fadeOut;
        Vector3 v = span2(row_.velocity);
        v.x *= speedScale_;
        p->vVelocity = v;
        // With gravity off the particle keeps the acceleration it came with, and no random numbers
        // are drawn for it.
        if (row_.acceleration && gravity_) p->vAcceleration = span2(*row_.acceleration);
        p->vSize = row_.sizeKind == ShapedRow::Size::Scale ? Vector3(scale_, scale_, 0) : span2(row_.size);
        if (row_.deltaSize) p->vDeltaSize = span2(*row_.deltaSize);
        switch (row_.threshold.kind) {
            case ThresholdSpec::Kind::None: break;
            case ThresholdSpec::Kind::Constant: p->fThreshold = row_.threshold.value; break;
            // Relies on the life having been set earlier in this pass.
            case ThresholdSpec::Kind::Life: p->fThreshold = p->fLife; break;
        }
        if (row_.worldSpace) p->screenSpace = false;
        p->startColour = start_;
        p->endColour = end_;

        Vector3 origin = origin_.current(name());
        switch (row_.line) {
            case ShapedLine::Plain:
            case ShapedLine::Weighted: p->vPosition = H::getPointOnLine(services_, origin, rayNow()); break;
            case ShapedLine::Centred: {
                const Vector3 ray = rayNow();
                // Moves the start back by half the width, so with a ray of 94 and an origin x of
                // 100 the line runs from 53 to 147. Only x is centred; the ray's y still starts at
                // the origin.
                origin.x -= std::abs(ray.x) / 2;
                p->vPosition = H::getPointOnLine(services_, origin, ray);
                break;
            }
            case ShapedLine::Fixed30: {
                const Vector3 line(30, 0, 0);
                // Centred on the origin: an origin x of 100 gives a line from 85 to 115.
                p->vPosition = H::getPointOnLine(services_, origin - line / 2, line);
                break;
            }
        }
        // Particles made before the pool runs out have already re-armed the timer here, unlike the
        // single re-arm after the loop, which an early return skips.
        if (row_.rearmEveryParticle) reset(0, draw(row_.rearm.lo, row_.rearm.hi));
    }
    if (row_.rearmed && !row_.rearmEveryParticle) reset(0, draw(row_.rearm.lo, row_.rearm.hi));
}

}  // namespace lyrecast
