/*
 * Runs a family of emitters from a table: each row describes the arguments, timing and particle
 * values of one emitter, and SpawnerEmitter interprets it. The constructor reads the arguments by
 * their roles, start() sets timers according to the row's schedule, and each tick goes through
 * fire() and tick() to emitOne(), which takes a particle from the pool and fills it. Setters
 * change values that emitOne() reads, so they affect later particles, not those already made. Rows
 * marked guarded also track whether they are active, so that a repeated start or stop does
 * nothing.
 */
#include "game/particles/PointRingSpawners.h"

#include <algorithm>

#include "engine/Particles.h"
#include "game/particles/ParticleEmitters_Helpers.h"

namespace lyrecast {

using zorv::Colour;
using zorv::GameError;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;

namespace {

using S = SpawnSchedule;
using K = SizeKind;
using M = RingMotion;
using R = ParamRole;

// Accepts an entity, a position or a position routine; with a routine the origin is read anew for
// each particle.
const SpawnParam kOrigin{R::Origin};
// Accepts an entity or a position but no routine, so the place is settled at construction.
const SpawnParam kPoint{R::Point};
// Holds a place so that later arguments keep their index: ConcentricCircles reads its interval
// from the third argument and skips the second unread.
const SpawnParam kIgnored{R::Ignored};
// The last value marks the argument as required, so the number and colour before it are never used
// as defaults.
const SpawnParam kTrigonColour{R::Colour, 0, {}, true};

constexpr ColourSpec fixed(double r, double g, double b, double a) { return {ColourSpec::Kind::Fixed, {r, g, b, a}}; }
// Only the alpha given here counts; the zeros are replaced by the argument's red, green and blue.
// An argument of (10, 20, 30, 255) with argRgb(155) becomes (10, 20, 30, 155).
constexpr ColourSpec argRgb(double alpha) { return {ColourSpec::Kind::ArgumentRgb, {0, 0, 0, alpha}}; }
// Takes the argument whole, alpha included, and also takes a colour routine where the row's
// parameter allows one.
constexpr ColourSpec arg() { return {ColourSpec::Kind::Argument, {}}; }


const char* const kTri = "triangle";

// Two conventions matter when editing rows. With rareLife set, life is not a range but two values,
// the rare one first, so {0.14, 0.05} means nearly always 0.05. And std::nullopt leaves the pool's
// value in the particle, while zero2 writes zero over it. Designated initializers must follow the
// order in which SpawnRow declares its fields.
std::vector<SpawnRow> makeSpawnRows() {
    std::vector<SpawnRow> rows = {
        // ---- point members ----
        {.name = "DotsRise", .params = {kOrigin}, .schedule = S::Every, .interval = 1, .perTick = 1,
         .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {8, 10},
         .fadeIn = 1, .fadeOut = 3, .velocity = Span2{{0}, {8, 10}}, .acceleration = Span2{{-0.2, 0.3}, {0, 0.5}},
         .sizeKind = K::Fixed, .size = even(0.03), .deltaSize = even(0.001),
         .startColour = fixed(195, 225, 255, 185), .endColour = fixed(195, 225, 255, 55)},
        {.name = "GourdLocation", .params = {kOrigin}, .schedule = S::Every, .interval = 1, .perTick = 1,
         .sheet = kAdventureUI, .animation = "spotlightLyrecast", .flag = true, .rareLife = false, .life = {9, 18},
         .fadeIn = 1, .fadeOut = 8, .velocity = Span2{{0}, {3, 6}}, .acceleration = Span2{{0.2, 0.3}, {0, 0.5}},
         .sizeKind = K::SizeVector, .size = even(0.03), .deltaSize = even(0.01),
         .startColour = fixed(195, 225, 255, 105), .endColour = fixed(195, 225, 255, 55),
         .setters = kSetColourRgb | kSetSizeVector, .boost = 0.8},
        {.name = "GourdLocationArchetype", .params = {kOrigin}, .schedule = S::Every, .interval = 1, .perTick = 1,
         .sheet = kAdventureUI, .animation = "spotlightLyrecast", .flag = true, .rareLife = false, .life = {9, 18},
         .fadeIn = 1, .fadeOut = 8, .velocity = Span2{{0}, {3, 6}}, .acceleration = Span2{{0.2, 0.3}, {0, 0.5}},
         .sizeKind = K::Fixed, .size = even(0.3), .deltaSize = even(0.01),
         .startColour = fixed(195, 225, 255, 105), .endColour = fixed(195, 225, 255, 55)},
        {.name = "GourdSprinkles", .params = {kOrigin}, .schedule = S::Every, .interval = 1, .perTick = 2,
         .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {5, 8},
         .fadeIn = 1, .fadeOut = 6, .velocity = Span2{{-5, 5}, {-5, 5}}, .acceleration = Span2{{0}, {-1, -0.5}},
         .sizeKind = K::Fixed, .size = even(0.02), .deltaSize = std::nullopt,
         .startColour = fixed(255, 255, 255, 155), .endColour = fixed(255, 255, 255, 155),
         .setters = kSetColourRgb, .boost = 0.5, .unboost = 1, .guarded = true},
        {.name = "SleepingZ", .params = {kOrigin}, .schedule = S::AtStartThenEvery, .interval = 1, .perTick = 1,
         .sheet = kAdventureUI, .animation = "sleepingZ", .flag = false, .rareLife = false, .life = {6, 8},
         .fadeIn = 3, .fadeOut = 3, .velocity = Span2{{-0.5, -0.3}, {4}},
         .acceleration = Span2{{0.4, 0.8}, {0.5, 1}}, .sizeKind = K::Fixed, .size = even(0.03),
         .deltaSize = even(0.05), .startColour = fixed(255, 235, 205, 105), .endColour = fixed(255, 225, 205, 155)},
        {.name = "LyrecastSelected", .params = {kOrigin, {R::Size, 0.15}}, .schedule = S::Every, .interval = 0.2,
         .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {5, 8},
         .fadeIn = 0.2, .fadeOut = 4, .velocity = Span2{{-2, 2}, {2, 4}}, .acceleration = Span2{{0, 0.5}, {0, 0.5}},
         .sizeKind = K::SizeNumber, .size = even(0.15), .deltaSize = std::nullopt,
         .startColour = fixed(255, 255, 255, 55), .endColour = fixed(255, 255, 255, 55), .setters = kSetSizeNumber},
        {.name = "CabinSmoke", .params = {kPoint, {R::Interval, 0.2}}, .schedule = S::AtStartThenEvery,
         .interval = 0.2, .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight", .flag = false, .rareLife = false,
         .life = {19, 22}, .fadeIn = 2, .fadeOut = 5, .velocity = Span2{{0}, {7.5, 8.5}},
         .acceleration = Span2{{0.2, 0.3}, {0.3}}, .sizeKind = K::Fixed, .size = {{0.1}, {0.2}},
         .deltaSize = Span2{{0.03}, {0.04}}, .startColour = fixed(78, 89, 87, 255),
         .endColour = fixed(28, 39, 37, 255)},
        {.name = "ConcentricCircles",
         .params = {kPoint, kIgnored, {R::Interval, 4}, {R::Colour, 0, {255, 255, 255, 128}}},
         .schedule = S::AtStartThenEvery, .interval = 4, .perTick = 1, .sheet = kAdventureUI,
         .animation = "spotlightLyrecast", .flag = true, .rareLife = false, .life = {5}, .fadeIn = 0.6,
         .fadeOut = 2, .velocity = zero2, .acceleration = zero2, .sizeKind = K::Fixed, .size = even(0.05),
         .deltaSize = even(0.2), .startColour = arg(), .endColour = arg()},
        {.name = "GroundGhoul", .params = {kOrigin}, .schedule = S::Every, .interval = 0.3, .perTick = 1,
         .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {7}, .fadeIn = 0.2,
         .fadeOut = 6, .velocity = zero2, .acceleration = zero2, .sizeKind = K::Fixed,
         .size = {{0.5}, {0.1, 0.16}}, .deltaSize = std::nullopt, .startColour = fixed(0, 0, 0, 255),
         .endColour = fixed(0, 0, 0, 158)},
        {.name = "ProbeSprinkles", .params = {kOrigin, {R::ColourOrRoutine, 0, {205, 235, 255, 255}}},
         .schedule = S::Every, .interval = 0.2, .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight", .flag = true,
         .rareLife = false, .life = {3, 4}, .fadeIn = 0.1, .fadeOut = 2, .velocity = Span2{{-10, 10}, {-10, 10}},
         .acceleration = std::nullopt, .sizeKind = K::Fixed, .size = even(0.02), .deltaSize = std::nullopt,
         .startColour = arg(), .endColour = fixed(205, 245, 255, 55), .threshold = true, .jitter = 1},
        {.name = "ProbeTrails", .params = {kOrigin, {R::ColourOrRoutine, 0, {215, 235, 255, 255}}},
         .schedule = S::Every, .interval = 0.05, .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight",
         .flag = true, .rareLife = false, .life = {1}, .fadeIn = 0.07, .fadeOut = 0.2, .velocity = zero2,
         .acceleration = std::nullopt, .sizeKind = K::TimesScale, .size = even(0.2), .deltaSize = even(-0.1),
         .startColour = arg(), .endColour = fixed(205, 245, 255, 64), .setters = kSetScale},
        {.name = "RainbowRub", .params = {kOrigin}, .schedule = S::Every, .interval = 0.08, .perTick = 1,
         .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {3, 4}, .fadeIn = 0.1,
         .fadeOut = 2, .velocity = Span2{{-20, 20}, {-20, 20}}, .acceleration = zero2, .sizeKind = K::Fixed,
         .size = even(0.06), .deltaSize = std::nullopt, .startColour = fixed(0, 0, 0, 255),
         .endColour = fixed(0, 0, 0, 55), .screen = true, .threshold = true, .jitter = 5},
        {.name = "LyrecastTouchSprinkles", .params = {kOrigin}, .schedule = S::Every, .interval = 0.008,
         .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false, .life = {3, 4},
         .fadeIn = 0.1, .fadeOut = 2, .velocity = Span2{{-20, 20}, {-20, 20}}, .acceleration = zero2,
         .sizeKind = K::Fixed, .size = even(0.06), .deltaSize = std::nullopt,
         .startColour = fixed(205, 235, 255, 255), .endColour = fixed(205, 245, 255, 55), .screen = true,
         .threshold = true, .jitter = 5},
        {.name = "trigonSpumeOutwards", .params = {kOrigin, kTrigonColour}, .schedule = S::Every, .interval = 0.1,
         .perTick = 1, .sheet = kTri, .animation = "Triangle", .flag = true, .rareLife = false, .life = {0.5},
         .fadeIn = 0.7, .fadeOut = 0.3, .velocity = zero2, .acceleration = Span2{{-50, 50}, {-50, 50}},
         .sizeKind = K::Fixed, .size = even(0.1), .deltaSize = std::nullopt, .startColour = argRgb(155),
         .endColour = argRgb(155)},
        {.name = "trigonGateOutlineRipple", .params = {kOrigin, kTrigonColour}, .schedule = S::Every,
         .interval = 0.2, .perTick = 1, .sheet = kTri, .animation = "TriangleInverted", .flag = true,
         .rareLife = true, .life = {0.4, 0.8}, .fadeIn = 0, .fadeOut = 0.7, .velocity = zero2,
         .acceleration = zero2, .sizeKind = K::Fixed, .size = even(0.1), .deltaSize = even(0.7),
         .startColour = argRgb(155), .endColour = argRgb(128)},
        {.name = "trigonOutlineRipple", .params = {kOrigin, kTrigonColour}, .schedule = S::EveryStopsItself,
         .interval = 0.2, .perTick = 1, .sheet = kTri, .animation = "TriangleInverted", .flag = true,
         .rareLife = true, .life = {0.4, 0.8}, .fadeIn = 0, .fadeOut = 0.7, .velocity = zero2,
         .acceleration = zero2, .sizeKind = K::Fixed, .size = even(0.01), .deltaSize = even(0.2),
         .startColour = argRgb(155), .endColour = argRgb(128)},
        {.name = "trigonOutlineRippleFinale", .params = {kOrigin, kTrigonColour}, .schedule = S::Every,
         .interval = 0.2, .perTick = 1, .sheet = kTri, .animation = "TriangleInverted", .flag = true,
         .rareLife = true, .life = {0.4, 0.8}, .fadeIn = 0, .fadeOut = 0.7, .velocity = zero2,
         .acceleration = zero2, .sizeKind = K::Fixed, .size = even(0.01), .deltaSize = even(0.2),
         .startColour = argRgb(155), .endColour = argRgb(128)},
        {.name = "ImpactSparks", .params = {kOrigin, kIgnored, kIgnored}, .schedule = S::AtStartThenEvery,
         .interval = 2, .perTick = 15, .sheet = nullptr, .animation = nullptr, .flag = false, .rareLife = true,
         .life = {2, 3}, .fadeIn = 0, .fadeOut = 2, .velocity = Span2{{-20, 20}, {0, 20}},
         .acceleration = Span2{{-10, 10}, {-20}}, .sizeKind = K::Fixed, .size = even(0.7),
         .deltaSize = std::nullopt, .startColour = fixed(225, 235, 255, 255), .endColour = fixed(0, 0, 0, 255)},
        {.name = "ImpactSpikes", .params = {kOrigin, kIgnored, kIgnored}, .schedule = S::Every, .interval = 0.1,
         .perTick = 4, .sheet = kTri, .animation = "groundStrike", .flag = true, .rareLife = true,
         .life = {0.14, 0.05}, .fadeIn = 0, .fadeOut = 0.3, .velocity = Span2{{-5, 5}, {4, 5}},
         .acceleration = zero2, .sizeKind = K::Fixed, .size = even(0.35), .deltaSize = std::nullopt,
         .startColour = fixed(255, 255, 255, 255), .endColour = fixed(255, 255, 215, 255)},
        {.name = "SmashBlood", .params = {kOrigin}, .schedule = S::Once, .interval = 0, .perTick = 25,
         .sheet = nullptr, .animation = nullptr, .flag = false, .rareLife = true, .life = {0.8, 1.1},
         .fadeIn = 0.1, .fadeOut = 1, .velocity = Span2{{-50, 50}, {-10, 50}},
         .acceleration = Span2{{-10, 10}, {-10}}, .sizeKind = K::Fixed, .size = even(0.7),
         .deltaSize = std::nullopt, .startColour = fixed(255, 235, 160, 255),
         .endColour = fixed(185, 165, 115, 255)},
        {.name = "SmashFinal", .params = {kOrigin}, .schedule = S::Once, .interval = 0, .perTick = 5,
         .sheet = kTri, .animation = "StarCircle", .flag = true, .rareLife = true, .life = {0.58, 0.21},
         .fadeIn = 0, .fadeOut = 0.3, .velocity = Span2{{-5, 5}, {4, 5}}, .acceleration = zero2,
         .sizeKind = K::Fixed, .size = {{0.6}, {0.9}}, .deltaSize = std::nullopt,
         .startColour = fixed(255, 255, 255, 155), .endColour = fixed(255, 255, 215, 155), .angle = true},
        {.name = "SmashSparks", .params = {kOrigin, {R::Scale, 1}}, .schedule = S::Once, .interval = 0,
         .perTick = 15, .sheet = nullptr, .animation = nullptr, .flag = false, .rareLife = true,
         .life = {0.8, 1.1}, .fadeIn = 0.1, .fadeOut = 1, .velocity = Span2{{-50, 50}, {-10, 50}},
         .acceleration = Span2{{-10, 10}, {-10}}, .sizeKind = K::TimesScale, .size = even(0.7),
         .deltaSize = std::nullopt, .startColour = fixed(225, 235, 255, 255),
         .endColour = fixed(185, 185, 185, 255), .threshold = true},
        {.name = "SmashSpikes", .params = {kOrigin, {R::Scale, 1}}, .schedule = S::Once, .interval = 0,
         .perTick = 5, .sheet = kTri, .animation = "StarCircle", .flag = true, .rareLife = true,
         .life = {0.28, 0.21}, .fadeIn = 0, .fadeOut = 0.3, .velocity = Span2{{-5, 5}, {4, 5}},
         .acceleration = zero2, .sizeKind = K::TimesScale, .size = even(0.3), .deltaSize = std::nullopt,
         .startColour = fixed(255, 255, 255, 155), .endColour = fixed(255, 255, 215, 155), .angle = true},
        {.name = "trigonBeatGhost", .params = {kOrigin, kTrigonColour}, .schedule = S::Once, .interval = 0,
         .perTick = 1, .sheet = kTri, .animation = "Triangle", .flag = true, .rareLife = true,
         .life = {0.25, 0.3}, .fadeIn = 0, .fadeOut = 0.3, .velocity = zero2, .acceleration = zero2,
         .sizeKind = K::Fixed, .size = even(0.05), .deltaSize = even(0.25), .startColour = argRgb(155),
         .endColour = argRgb(128)},
        // ---- ring members ----
        {.name = "ProbeGather",
         .params = {kOrigin, {R::Radius, 20}, {R::ColourOrRoutine, 0, {215, 235, 255, 255}}},
         .schedule = S::Every, .interval = 0.05, .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight",
         .flag = true, .rareLife = false, .life = {2}, .fadeIn = 0.4, .fadeOut = 0.5, .velocity = std::nullopt,
         .acceleration = std::nullopt, .sizeKind = K::Fixed, .size = even(0.05), .deltaSize = even(-0.01),
         .startColour = arg(), .endColour = fixed(205, 245, 255, 64), .ring = true,
         .motion = M::ConvergeOverLife},
        {.name = "LyrecastGather", .params = {kOrigin, {R::Size, 0.1}, {R::Radius, 200}}, .schedule = S::Every,
         .interval = 0.3, .perTick = 2, .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false,
         .life = {1.2}, .fadeIn = 0.2, .fadeOut = 0.5, .velocity = std::nullopt, .acceleration = std::nullopt,
         .sizeKind = K::SizeNumber, .size = even(0.1), .deltaSize = std::nullopt,
         .startColour = fixed(181, 240, 255, 196), .endColour = fixed(181, 240, 255, 196), .ring = true,
         .motion = M::ConvergeHalf},
        {.name = "TrigonGather", .params = {kOrigin, {R::Size, 0.03}, {R::Radius, 100}}, .schedule = S::Every,
         .interval = 0.3, .perTick = 2, .sheet = kAdventureUI, .animation = "spotlight", .flag = true, .rareLife = false,
         .life = {1.2}, .fadeIn = 0.8, .fadeOut = 0.3, .velocity = std::nullopt, .acceleration = std::nullopt,
         .sizeKind = K::SizeNumber, .size = even(0.03), .deltaSize = std::nullopt,
         .startColour = fixed(0, 0, 0, 196), .endColour = fixed(0, 0, 0, 196), .ring = true,
         .motion = M::ConvergeHalf},
        {.name = "LyrecastOmni",
         .params = {kOrigin, {R::Radius, 0, {}, true}, {R::Colour, 0, {0, 0, 0, 134}}, kIgnored},
         .schedule = S::BurstThenEvery, .interval = 0.1, .perTick = 1, .sheet = kAdventureUI, .animation = "spotlight",
         .flag = true, .rareLife = false, .life = {2}, .fadeIn = 0.25, .fadeOut = 0.25, .velocity = std::nullopt,
         .acceleration = std::nullopt, .sizeKind = K::Fixed, .size = even(0.03), .deltaSize = std::nullopt,
         .startColour = arg(), .endColour = arg(), .ring = true, .motion = M::Outward, .ringSpeed = 10,
         .setters = kSetColourWhole, .guarded = true, .burstCount = 10, .burstSpeed = 20, .firstDelay = 2},
        {.name = "trigonReplicants", .params = {kOrigin, kTrigonColour, {R::Radius, 94}}, .schedule = S::Every,
         .interval = 0.7, .perTick = 1, .sheet = kTri, .animation = "Triangle", .flag = true, .rareLife = true,
         .life = {5, 3.3}, .fadeIn = 3, .fadeOut = 1, .velocity = zero2, .acceleration = Span2{{0}, {1}},
         .sizeKind = K::Fixed, .size = even(0.04), .deltaSize = std::nullopt, .startColour = argRgb(155),
         .endColour = argRgb(128), .ring = true},
        {.name = "trigonReplicantsFinale", .params = {kOrigin, kTrigonColour, {R::Radius, 150}},
         .schedule = S::Every, .interval = 0.7, .perTick = 1, .sheet = kTri, .animation = "Triangle",
         .flag = true, .rareLife = true, .life = {5, 3.3}, .fadeIn = 3, .fadeOut = 1, .velocity = zero2,
         .acceleration = Span2{{0}, {1}}, .sizeKind = K::Fixed, .size = even(0.03), .deltaSize = std::nullopt,
         .startColour = argRgb(155), .endColour = argRgb(128), .ring = true},
        {.name = "trigonSpumeDown", .params = {kOrigin, kTrigonColour, {R::Radius, 94}}, .schedule = S::Every,
         .interval = 0.1, .perTick = 1, .sheet = kTri, .animation = "Triangle", .flag = true, .rareLife = false,
         .life = {0.9}, .fadeIn = 0.2, .fadeOut = 0.3, .velocity = Span2{{0}, {-2, -1}},
         .acceleration = Span2{{0}, {-50}}, .sizeKind = K::Fixed, .size = even(0.02), .deltaSize = std::nullopt,
         .startColour = argRgb(155), .endColour = argRgb(128), .ring = true},
    };
    // Sorting has to be finished before anyone takes the address of a row, because it moves rows
    // within the vector.
    sortRowsByName(rows);
    return rows;
}

}  // namespace

const std::vector<SpawnRow>& pointRingRows() {
    // Built once and kept for the whole run: addRowEmitters stores pointers to these rows in its
    // constructors, so the vector must not change after this.
    static const std::vector<SpawnRow> rows = makeSpawnRows();
    return rows;
}

// Searches row by row for an exact match. The pointer refers into the static table, so the caller
// does not own it and must expect nullptr for an unknown name.
const SpawnRow* findPointRingRow(const std::string& name) {
    return findRow(pointRingRows(), name);
}

void addPointRingSpawners(EmitterTable& table) {
    addRowEmitters<SpawnerEmitter>(table, pointRingRows());
}

// ---- SpawnerEmitter -----------------------------------------------------------

SpawnerEmitter::SpawnerEmitter(EmitterServices& services, const SpawnRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), interval_(row.interval), sizeVector_(row.size.x.lo, row.size.y.lo, 0) {
    // The row supplies the starting values, and arguments may replace them in the loop below.
    sizeNumber_ = row.size.x.lo;
    // Collected during the loop and applied after it, because both the start and the end colour
    // may draw on the same argument.
    Colour colourArg{};
    ColourFn colourFn;
    // The position in params is the argument index: for LyrecastOmni argument 0 is the origin, 1
    // the radius, 2 the colour and 3 is ignored. Arguments beyond the list are not looked at.
    for (std::size_t i = 0; i < row.params.size(); ++i) {
        const SpawnParam& p = row.params[i];
        // Has to come before the readers below, which would quietly take the default for a missing
        // argument. The required parameters in the table are radii and colours, hence the two
        // wordings.
        if (p.required && !args.given(i)) args.fail(i, p.role == ParamRole::Radius ? "a radius" : "a colour");
        switch (p.role) {
            case ParamRole::Origin:
                origin_ = args.origin(i);
                // args.origin() lets a missing argument pass, so it is refused here. Otherwise the
                // error would surface only when the first particle is emitted.
                if (origin_.isNothing()) args.fail(i, "an entity, a position or a position routine");
                break;
            case ParamRole::Point: origin_ = Origin(args.point(i)); break;
            // The default comes from the parameter and not from the row's interval, so a row with
            // this role should state the same value in both places, as CabinSmoke does with 0.2.
            case ParamRole::Interval: interval_ = args.number(i, p.number); break;
            case ParamRole::Size: sizeNumber_ = args.number(i, p.number); break;
            case ParamRole::Scale: scale_ = args.number(i, p.number); break;
            case ParamRole::Colour:
                colourArg = args.colour(i, p.colour);
                break;
            case ParamRole::ColourOrRoutine:
                // An empty routine goes on to args.colour(), which rejects it as the wrong kind.
                if (auto* f = std::get_if<ColourFn>(&args.at(i)); f && *f)
                    colourFn = *f;
                else
                    colourArg = args.colour(i, p.colour);
                break;
            case ParamRole::Radius:
                // A position given as radius counts by its length: (3, 4, 0) gives 5.
                if (auto* v = std::get_if<Vector3>(&args.at(i)))
                    radius_ = v->magnitude();
                else
                    radius_ = args.number(i, p.number);
                break;
            // Nothing is checked here, so a value of any kind is accepted.
            case ParamRole::Ignored: break;
        }
    }
    // A colour routine is called for every particle; otherwise the colours are
    // built once here.
    auto build = [&](const ColourSpec& spec, Colour& out, ColourFn& fn) {
        // Sets either a ready colour or a routine. When fn is filled, emitOne() uses it and the
        // colour in out is not read.
        switch (spec.kind) {
            case ColourSpec::Kind::Fixed: out = spec.value; break;
            case ColourSpec::Kind::Argument:
                out = colourArg;
                fn = colourFn;
                break;
            // The routine is not consulted in this case, so this kind belongs with a plain colour
            // parameter, as in the rows that use kTrigonColour.
            case ColourSpec::Kind::ArgumentRgb: out = H::withAlpha(colourArg, spec.value.a); break;
        }
    };
    build(row.startColour, start_, startFn_);
    build(row.endColour, end_, endFn_);
}

// The row's setters are bit flags. A setter the row does not list throws, so a call that would
// have no effect is reported to the caller.
void SpawnerEmitter::require(unsigned setter, const char* what) const {
    if ((row_.setters & setter) == 0) throw GameError("emitter '" + name() + "' has no " + what);
}

void SpawnerEmitter::setColour(const Colour& c) {
    if (row_.setters & kSetColourWhole) {
        start_ = end_ = c;
        // emitOne() prefers a routine to a stored colour, so both routines are dropped to let the
        // new colour take effect.
        startFn_ = endFn_ = ColourFn{};
        return;
    }
    require(kSetColourRgb, "setColour");
    // Keeps each end's own alpha, so the fade set by the row survives: GourdLocation stays at 105
    // for the start and 55 for the end whatever alpha the new colour has.
    start_ = H::withAlpha(c, start_.a);
    end_ = H::withAlpha(c, end_.a);
}

// Replaces the vector that rows of kind SizeVector copy into each particle, z included.
void SpawnerEmitter::setSize(const Vector3& size) {
    require(kSetSizeVector, "setSize with a vector");
    sizeVector_ = size;
}

// The number becomes both width and height of later particles, with z at 0.
void SpawnerEmitter::setSize(double size) {
    require(kSetSizeNumber, "setSize with a number");
    sizeNumber_ = size;
}

// Scales the size but not its change over time: ProbeTrails at scale 2 starts at 0.4, while its
// deltaSize stays -0.1.
void SpawnerEmitter::setScale(double scale) {
    require(kSetScale, "setScale");
    scale_ = scale;
}

void SpawnerEmitter::boost() {
    // A value of zero or less means the row has no boost. This is tested before the idle check, so
    // the misuse throws even on a stopped emitter.
    if (row_.boost <= 0) throw GameError("emitter '" + name() + "' has no boost");
    // A stopped emitter still has its slot and routine, so without this test reset() would pass
    // them on to the timer.
    if (row_.guarded && !active_) return;
    // Changes the period of the running tick: GourdSprinkles goes from 1 to 0.5, and unboost()
    // puts it back to 1.
    reset(kTick, row_.boost);
}

// The slower period comes from the row, not from a remembered interval, so it has to match the
// row's normal interval to restore it.
void SpawnerEmitter::unboost() {
    if (row_.unboost <= 0) throw GameError("emitter '" + name() + "' has no unboost");
    if (row_.guarded && !active_) return;
    reset(kTick, row_.unboost);
}

// Turns the schedule into timers and first emissions. A row that is not guarded goes through this
// again on each call, so a second start of an AtStartThenEvery row emits an extra tick at once.
void SpawnerEmitter::start() {
    if (row_.guarded) {
        if (active_) return;
        active_ = true;
    }
    switch (row_.schedule) {
        case SpawnSchedule::Once: tick(); break;
        case SpawnSchedule::Every: repeat(kTick, interval_); break;
        case SpawnSchedule::AtStartThenEvery:
            // The timer is set before the first tick, so it is already in place if an origin
            // routine throws during that tick.
            repeat(kTick, interval_);
            tick();
            break;
        case SpawnSchedule::EveryStopsItself:
            repeat(kTick, interval_);
            // A second slot ends the emission: with trigonOutlineRipple's interval of 0.2, a limit
            // of 1.0 leaves room for about five ticks.
            timeout(kStopSelf, 1.0);
            break;
        case SpawnSchedule::BurstThenEvery:
            // The tick timer begins with the longer first delay, and fire() then switches it to
            // the normal interval. LyrecastOmni bursts 10 particles at once, waits 2, then emits
            // one every 0.1.
            repeat(kTick, row_.firstDelay);
            burst();
            break;
    }
}

void SpawnerEmitter::stop() {
    if (row_.guarded) {
        if (!active_) return;
        // Lowering the flag lets a guarded emitter be started again.
        active_ = false;
    }
    // Also cancels a pending kStopSelf, so stopping early and starting again does not leave the
    // old limit to cut the new run short.
    clearAll();
}

void SpawnerEmitter::fire(int slot) {
    if (slot == kStopSelf) {
        stop();
        return;
    }
    // The first firing ends the initial delay, so the period is changed here. Later firings set
    // the same interval again, which changes nothing in the period.
    if (row_.schedule == SpawnSchedule::BurstThenEvery) reset(kTick, interval_);
    tick();
}

// A failed emission means the pool is exhausted, so the rest of this tick is given up. The timer
// keeps running and the next tick tries again.
void SpawnerEmitter::tick() {
    for (int i = 0; i < row_.perTick; ++i)
        if (!emitOne(std::nullopt)) return;
}

// Works like tick() but passes a speed, which makes emitOne() start the particles at the origin
// itself and not on the ring.
void SpawnerEmitter::burst() {
    for (int i = 0; i < row_.burstCount; ++i)
        if (!emitOne(row_.burstSpeed)) return;
}

// A span with equal ends returns its value without drawing. Turning a fixed value in a row into a
// range therefore uses up more random numbers and shifts the draws that follow.
double SpawnerEmitter::span(const Span& s) { return s.lo == s.hi ? s.lo : draw(s.lo, s.hi); }

Vector3 SpawnerEmitter::span2(const Span2& s) {
    // Separate statements fix the order, x before y, so the same seed gives the same pair.
    const double x = span(s.x);
    const double y = span(s.y);
    return {x, y, 0};
}

// Fills one particle from the row and returns false only when the pool gave none. Fields the row
// leaves out keep what the pool put there. The order of the draws is part of the result for a
// given seed, so moving a step changes the later values.
bool SpawnerEmitter::emitOne(std::optional<double> burstSpeed) {
    // A row without a sheet gets a plain particle, and its animation and flag are not used.
    zorv::Particle* p = row_.sheet ? sprite(row_.sheet, row_.animation, row_.flag) : plain();
    if (!p) return false;
    if (row_.screen) p->screenSpace = true;
    // unit() lies in [0, 1), so about one particle in a hundred gets life.lo and the others
    // life.hi. For trigonReplicants that is 5 now and then and 3.3 otherwise.
    if (row_.rareLife)
        p->fLife = unit() > 0.99 ? row_.life.lo : row_.life.hi;
    else
        p->fLife = span(row_.life);
    // Copies the life just chosen, so it has to stay below that choice.
    if (row_.threshold) p->fThreshold = p->fLife;
    p->fFadeIn = row_.fadeIn;
    p->fFadeOut = row_.fadeOut;

    // Stays zero for a burst and for rows without a ring, which places those particles at the
    // origin.
    Vector3 offset;
    // Tested before the ring because a bursting row such as LyrecastOmni is a ring row too, and
    // its burst must not be spread over the radius.
    if (burstSpeed) {
        // The burst of a radiating ring: from the origin itself, outward.
        p->vVelocity = H::turned(Vector3(*burstSpeed, 0, 0), draw(0, 360));
    } else if (row_.ring) {
        // One angle serves both the place on the ring and the outward velocity below; a second
        // draw would send particles off at a slant.
        const double a = draw(0, 360);
        offset = H::turned(Vector3(radius_, 0, 0), a);
        switch (row_.motion) {
            case RingMotion::None: break;
            // Covers the radius in exactly one life: ProbeGather with radius 20 and life 2 moves
            // at 10 and reaches the centre as it ends, provided nothing accelerates it. It divides
            // by fLife, so the life must be set first and must not be zero.
            case RingMotion::ConvergeOverLife: p->vVelocity = -offset / p->fLife; break;
            // Half the offset as velocity and half as acceleration. Under constant acceleration, a
            // life of 1.2 covers 0.5 * 1.2 + 0.25 * 1.44 = 0.96 of the way, so the particle ends
            // just short of the centre.
            case RingMotion::ConvergeHalf:
                p->vVelocity = -offset / 2;
                p->vAcceleration = -offset / 2;
                break;
            case RingMotion::Outward: p->vVelocity = H::turned(Vector3(row_.ringSpeed, 0, 0), a); break;
        }
    }
    // A ring motion or a burst has set the velocity already, and the row's values must not
    // overwrite it. Ring rows without a motion, such as trigonReplicants, do come through here:
    // they start on the ring and move by the row's own spans.
    if (!burstSpeed && row_.motion == RingMotion::None) {
        if (row_.velocity) p->vVelocity = span2(*row_.velocity);
        if (row_.acceleration) p->vAcceleration = span2(*row_.acceleration);
    }
    switch (row_.sizeKind) {
        // Width and height are drawn apart, so a particle need not be even: CabinSmoke is 0.1 by
        // 0.2, and GroundGhoul's height varies from 0.1 to 0.16.
        case SizeKind::Fixed: p->vSize = span2(row_.size); break;
        case SizeKind::TimesScale: p->vSize = span2(row_.size) * scale_; break;
        case SizeKind::SizeNumber: p->vSize = Vector3(sizeNumber_, sizeNumber_, 0); break;
        case SizeKind::SizeVector: p->vSize = sizeVector_; break;
    }
    if (row_.deltaSize) p->vDeltaSize = span2(*row_.deltaSize);
    if (row_.angle) p->fAngle = draw(0, 360);
    // A routine is asked once for each particle, so the colour can change from one to the next. In
    // ProbeTrails only the start follows the routine, as its end colour is fixed.
    p->startColour = startFn_ ? startFn_() : start_;
    p->endColour = endFn_ ? endFn_() : end_;
    // The origin is read here for each particle, so an emitter given a position routine follows it
    // even within one tick.
    Vector3 pos = origin_.current(name()) + offset;
    // Each axis is shifted by its own draw, which spreads particles over a square: a jitter of 5
    // gives up to 5 either way in x and in y.
    if (row_.jitter > 0) {
        pos.x += draw(-row_.jitter, row_.jitter);
        pos.y += draw(-row_.jitter, row_.jitter);
    }
    p->vPosition = pos;
    return true;
}

}  // namespace lyrecast
