/*
 * Builds a name-sorted table of rows, each holding the numbers for one particle stream, and the
 * one emitter class that plays them. Small helper functions fill in what related rows share,
 * makeRayRows() collects and sorts the rows, and intervalRayRows() keeps the result for lookup,
 * registration and the emitters' row references. A RayEmitter settles its scale, interval, origin
 * and ray in the constructor, and start() then arms a single timer slot. Each firing runs tick(),
 * which turns the row into a batch of up to perTick particles placed along the ray.
 */
#include "game/particles/IntervalRaySpawners.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters_Helpers.h"

namespace lyrecast {

using zorv::Colour;
using zorv::GameError;
using zorv::Vector3;
namespace H = ParticleEmitters_Helpers;

namespace {

using P = RayParallax;

// Leaves a particle's fThreshold unwritten, which is not the same as thresholdOf(0): that one
// writes a 0.
constexpr ThresholdSpec noThreshold{};
constexpr ThresholdSpec thresholdOf(double v) { return {ThresholdSpec::Kind::Constant, v}; }
constexpr ThresholdSpec thresholdLife{ThresholdSpec::Kind::Life, 0};


// The gourds rising in the credits, the summit tower and the epilogue.
RayRow gourds(const char* name, double interval, Colour c, double sx, double sy) {
    return {.name = name, .parallax = P::None, .scaleWithout = 1, .interval = interval, .perTick = 1,
            .sheet = "gourd", .animation = "gourd", .flag = true, .startColour = c, .endColour = c,
            .life = lifeSpan(13), .threshold = thresholdOf(6), .fadeIn = 1, .fadeOut = 1,
            .velocity = {{0}, {1, 30}}, .acceleration = {{6, -1}, {4}}, .scaledSize = false,
            .size = {{sx}, {sy}}};
}

// A plain falling or rising drop of a waterfall, sized by the scale.
RayRow drops(const char* name, P parallax, double interval, int perTick, Colour start, Colour end, LifeSpec life,
             double fadeIn, double fadeOut, Span vy, double ay) {
    // Because scaledSize is true, tick() uses the emitter's scale and doesn't read the size given
    // here. The rows below pair a small starting speed with a strong opposite pull: a Waterfall
    // drop that starts at 2 under -50 turns round after 2 / 50 = 0.04.
    return {.name = name, .parallax = parallax, .scaleWithout = 1, .interval = interval, .perTick = perTick,
            .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = start, .endColour = end,
            .life = life, .threshold = noThreshold, .fadeIn = fadeIn, .fadeOut = fadeOut,
            .velocity = {{0}, vy}, .acceleration = {{0}, {ay}}, .scaledSize = true, .size = even(1)};
}

RayRow cyclone(const char* name, int perTick, ThresholdSpec threshold) {
    const Colour c(5, 5, 0, 155);
    return {.name = name, .parallax = P::None, .scaleWithout = 1, .interval = 0.5, .perTick = perTick,
            .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = c, .endColour = c,
            .life = lifeSpan({5, 7}), .threshold = threshold, .fadeIn = 1, .fadeOut = 1,
            .velocity = {{-105, -220}, {-22, 45}}, .acceleration = {{-4, -12}, {88, 25}}, .scaledSize = false,
            .size = {{1.5, 2.5}, {1.5, -2.5}}};
}

// The scale argument becomes scaleWithout, so it counts only when no parallax entity is given.
RayRow splinters(const char* name, double scale, double interval, int perTick, Colour start, LifeSpec life,
                 double fadeIn, double fadeOut, Span vx, Span vy, double ay) {
    return {.name = name, .parallax = P::Scaled, .scaleWithout = scale, .interval = interval, .perTick = perTick,
            .sheet = "10hugetree", .animation = "splinterL", .flag = false, .startColour = start,
            .endColour = {55, 55, 55, 255}, .life = life, .threshold = noThreshold, .fadeIn = fadeIn,
            .fadeOut = fadeOut, .velocity = {vx, vy}, .acceleration = {{0}, {ay}}, .scaledSize = true,
            .size = even(1)};
}

// Plain falling world debris (leaves, snow) of size 1 and threshold 6.
RayRow falling(const char* name, int perTick, Colour start, Colour end, double fadeIn, double fadeOut, Span2 v,
               Span2 a) {
    // With 3 leaves per interval of 1 and a life of 13, LeavesFallWorld keeps about 39 particles
    // alive, and the rows with 7 about 91, so perTick weighs heavily on the pool.
    return {.name = name, .parallax = P::None, .scaleWithout = 1, .interval = 1, .perTick = perTick,
            .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = start, .endColour = end,
            .life = lifeSpan(13), .threshold = thresholdOf(6), .fadeIn = fadeIn, .fadeOut = fadeOut,
            .velocity = v, .acceleration = a, .scaledSize = false, .size = even(1)};
}

std::vector<RayRow> makeRayRows() {
    const Colour white(255, 255, 255, 255);
    const Colour snow(121, 153, 150, 255);
    // Designated initialisers must follow the order in which RayRow declares its fields, so moving
    // a field there means moving it in the rows here. Rows that don't name screen or hasDefaultRay
    // get false and true.
    std::vector<RayRow> rows = {
        cyclone("FinaleCyclone", 4, thresholdOf(0)),
        cyclone("TrigonCyclone", 1, thresholdLife),
        {.name = "GlowFall", .parallax = P::None, .scaleWithout = 1, .interval = 1.3, .perTick = 10, .sheet = kAdventureUI,
         .animation = "spotlight", .flag = true, .startColour = {255, 245, 215, 255},
         .endColour = {215, 235, 255, 158}, .life = lifeSpan(13), .threshold = noThreshold, .fadeIn = 6,
         .fadeOut = 6, .velocity = {{44, 64}, {-1, -5}}, .acceleration = {{-3, -6}, {-1, -2}},
         .scaledSize = false, .size = {{0.08, 0.13}, {0.08, 0.13}}, .screen = true},
        {.name = "GlowFlowerBits", .parallax = P::None, .scaleWithout = 1, .interval = 3, .perTick = 3,
         .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = {255, 235, 170, 155},
         .endColour = {255, 245, 170, 155}, .life = lifeSpan({5, 7}), .threshold = thresholdOf(3), .fadeIn = 3,
         .fadeOut = 6, .velocity = {{5, 10}, {3, 5}}, .acceleration = {{-1, 3}, {1, 3}}, .scaledSize = false,
         .size = even(1)},
        {.name = "TrigonCycloneBack", .parallax = P::None, .scaleWithout = 1, .interval = 0.5, .perTick = 3,
         .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = {255, 235, 170, 155},
         .endColour = {255, 245, 170, 155}, .life = lifeSpan({5, 7}), .threshold = thresholdOf(3), .fadeIn = 3,
         .fadeOut = 6, .velocity = {{85, 50}, {-53, -85}}, .acceleration = {{-1, 13}, {115, 78}},
         .scaledSize = false, .size = even(1)},
        {.name = "GlowWyrms", .parallax = P::Scaled, .scaleWithout = 1, .interval = 0.1, .perTick = 1,
         .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = {205, 245, 255, 155},
         .endColour = {205, 245, 255, 128}, .life = lifeRare(11, 12), .threshold = noThreshold, .fadeIn = 4,
         .fadeOut = 3, .velocity = even(0), .acceleration = {{-0.5, 0.5}, {-3, 3}}, .scaledSize = true,
         .size = even(1)},
        drops("PellJam", P::Scaled, 0.1, 9, {255, 184, 145, 255}, {255, 184, 145, 128}, lifeRare(3.3, 5), 0.1, 0.3,
              {-1, -2}, 50),
        drops("PellJamMild", P::Scaled, 0.1, 1, {255, 204, 135, 255}, {180, 184, 145, 128}, lifeRare(3.3, 5), 0.1,
              0.3, {-1, -2}, 50),
        drops("MiraclePinkWaterfall", P::Scaled, 0.1, 2, {255, 215, 175, 255}, {255, 215, 175, 128},
              lifeRare(3.3, 5), 0.1, 0.3, {-1, -2}, 50),
        drops("Waterfall", P::Waterfall, 0.1, 1, {180, 184, 145, 155}, {180, 184, 145, 128}, lifeRare(3.3, 5), 0.1,
              0.3, {1, 2}, -50),
        drops("WaterfallSmall", P::Scaled, 0.2, 1, {150, 164, 175, 155}, {150, 164, 175, 128}, lifeRare(2, 1.7),
              0.1, 0.3, {1, 2}, -50),
        drops("WaterfallSmallBlue", P::Scaled, 0.1, 1, {25, 35, 45, 55}, {25, 35, 45, 55}, lifeRare(5, 4.1), 1, 1,
              {1, 2}, -50),
        drops("WaterfallSmallPink", P::Scaled, 0.4, 1, {210, 164, 135, 155}, {210, 164, 175, 255},
              lifeRare(2, 1.7), 3, 2, {1, 2}, -50),
        falling("LeavesFallWorld", 3, {72, 89, 62, 158}, {115, 115, 80, 158}, 6, 3, {{3, -3}, {-22, -26}},
                {{0.2, 1.5}, {0.5, 1}}),
        falling("LeavesFallWorldStorm", 7, {72, 89, 62, 255}, {115, 115, 80, 255}, 1, 1, {{-13, 13}, {-22, -16}},
                {{-6, -15}, {-3, 3}}),
        falling("SnowFall", 7, snow, snow, 1, 1, {{-13, 0}, {-22, -16}}, {{6, 3}, {-3, 3}}),
        falling("SnowFallWorldStorm", 7, snow, snow, 1, 1, {{-13, -53}, {-22, -16}}, {{-6, -15}, {-3, 3}}),
        {.name = "Rubble", .parallax = P::FixedSize, .scaleWithout = 1, .interval = 0.1, .perTick = 2,
         .sheet = kAdventureUI, .animation = "spotlight", .flag = false, .startColour = {255, 205, 145, 255},
         .endColour = {255, 205, 145, 228}, .life = lifeSpan(3.5), .threshold = noThreshold, .fadeIn = 0.1,
         .fadeOut = 0.9, .velocity = {{-10, 10}, {50, 2}}, .acceleration = {{0}, {-10}}, .scaledSize = false,
         .size = even(0.03), .hasDefaultRay = false},
        {.name = "trigonSpumeUp", .parallax = P::FixedSize, .scaleWithout = 1, .interval = 0.3, .perTick = 1,
         .sheet = "triangle", .animation = "Triangle", .flag = true, .startColour = white,
         .endColour = {255, 255, 255, 54}, .life = lifeRare(3, 2), .threshold = noThreshold, .fadeIn = 0.1,
         .fadeOut = 2, .velocity = {{0}, {-1, -2}}, .acceleration = {{0, 4}, {50}}, .scaledSize = false,
         .size = even(0.02)},
        gourds("gourdsFlightUp", 0.8, white, 0.24, 0.25),
        gourds("gourdsFlightUpBlue", 1.2, {215, 235, 255, 255}, 0.24, 0.25),
        gourds("gourdsFlightUpPink", 1.8, {255, 225, 215, 255}, 0.24, 0.25),
        gourds("gourdsFlightUpYellow", 1.8, {255, 245, 195, 255}, 0.24, 0.25),
        gourds("gourdsFlightUpForegroundBlue", 1.9, {215, 235, 255, 255}, 0.34, 0.35),
        gourds("gourdsFlightUpForegroundPink", 1.9, {255, 225, 215, 255}, 0.34, 0.35),
        gourds("gourdsFlightUpForegroundYellow", 1.9, {255, 245, 195, 255}, 0.34, 0.35),
        {.name = "lightningboltghost", .parallax = P::Scaled, .scaleWithout = 1.2, .interval = 5, .perTick = 13,
         .sheet = nullptr, .animation = nullptr, .flag = false, .startColour = {205, 235, 255, 255},
         .endColour = {205, 235, 255, 255}, .life = lifeRare(4, 3), .threshold = noThreshold, .fadeIn = 0.1,
         .fadeOut = 0.3, .velocity = {{10, -10}, {14, 3}}, .acceleration = {{0}, {-10}}, .scaledSize = true,
         .size = even(1)},
        splinters("splintersExplode", 0.5, 0.6, 10, {105, 105, 105, 255}, lifeRare(1.3, 1), 0.5, 0.3, {10, -30}, 0,
                  -20),
        splinters("splintersExplodeR", -0.5, 0.6, 10, {105, 105, 105, 255}, lifeRare(1.3, 1), 0.5, 0.3, {-10, 30},
                  0, -20),
        splinters("splintersFall", 0.5, 0.1, 1, white, lifeSpan(2), 0.1, 1, {0, -10}, {14, 3}, -30),
        splinters("splintersFallR", -0.5, 0.1, 1, white, lifeSpan(2), 0.1, 1, {10, 0}, {14, 3}, -30),
    };
    RayRow bg = gourds("gourdsFlightUpBackground", 0.9, {255, 255, 255, 155}, 0.1, 0.1);
    bg.threshold = thresholdOf(15);
    bg.fadeIn = bg.fadeOut = 4;
    bg.velocity = {{0}, {1, 8}};
    bg.acceleration = {{2, -1}, {0, 1}};
    rows.push_back(bg);
    RayRow lonely = gourds("lonelygourdsFlightUp", 6, white, 0.24, 0.25);
    // One gourd every 6 with a life of 19 means three or four in flight at a time, since 19 / 6 is
    // a little over 3.
    lonely.life = lifeSpan(19);
    lonely.threshold = thresholdOf(15);
    lonely.velocity = {{0}, {1, 10}};
    lonely.acceleration = {{2, -1}, {0, 1}};
    rows.push_back(lonely);
    // Comes after the last push_back, or the two added rows would stand out of name order in a
    // table that is looked up by name.
    sortRowsByName(rows);
    return rows;
}

}  // namespace

// Emitters hold references into this vector and findIntervalRayRow() returns a pointer to one of
// its rows, so it has to stay alive and unchanged; the local static is built on the first call and
// then kept.
const std::vector<RayRow>& intervalRayRows() {
    static const std::vector<RayRow> rows = makeRayRows();
    return rows;
}

const RayRow* findIntervalRayRow(const std::string& name) {
    return findRow(intervalRayRows(), name);
}

void addIntervalRaySpawners(EmitterTable& table) {
    addRowEmitters<RayEmitter>(table, intervalRayRows());
}

// ---- RayEmitter ------------------------------------------------------------------

RayEmitter::RayEmitter(EmitterServices& services, const RayRow& row, const EmitterArgs& args)
    : Emitter(services, row.name), row_(row), scale_(row.scaleWithout), interval_(row.interval) {
    // A row of kind None ignores a third argument. For FixedSize rows the 1.5 is stored too, but
    // their scaledSize is false, so their particles don't grow.
    if (row.parallax != RayParallax::None && args.given(2)) {
        parallax_ = args.entity(2);
        parallaxName_ = parallax_->name();
        scale_ = 1.5;
    }
    if (row.parallax == RayParallax::Waterfall) {
        // Runs after the parallax block so that a scale from the caller wins over the 1.5; without
        // one, the value already chosen stays.
        if (auto s = args.numberOpt(3)) scale_ = *s;
        const double frequency = args.number(4, 1.0);
        // Checked before the division below, where 0 would give no finite interval. A frequency of
        // 2 turns the Waterfall interval of 0.1 into 0.05, and 0.5 turns it into 0.2.
        if (frequency <= 0) args.fail(4, "a frequency above 0");
        interval_ = row.interval / frequency;
    }
    origin_ = args.origin(0);
    if (origin_.isNothing()) args.fail(0, "an entity, a position or a position routine");
    if (!row.hasDefaultRay && !args.given(1)) args.fail(1, "a ray");
    ray_ = args.vector(1, Vector3(94, 0, 0));
}

void RayEmitter::start() { repeat(0, interval_); }

// With a scene, the stored pointer serves only as a sign that an entity was given and is not
// followed, because the entity may have been destroyed since.
zorv::Entity* RayEmitter::parallax() const {
    if (!parallax_) return nullptr;
    if (services_.scene) return services_.scene->find(parallaxName_);
    return parallax_;
}

void RayEmitter::fire(int) { tick(); }

void RayEmitter::tick() {
    // Equal bounds are taken as a fixed number and use up no random draw.
    auto span = [this](const Span& s) { return s.lo == s.hi ? s.lo : draw(s.lo, s.hi); };
    // x and y are drawn in statements of their own because C++ leaves the order of evaluating
    // arguments open; this way x comes first and a given random sequence gives the same vector.
    auto span2 = [&](const Span2& s) {
        const double x = span(s.x);
        const double y = span(s.y);
        return Vector3(x, y, 0);
    };
    zorv::Entity* const layer = parallax();
    for (int i = 0; i < row_.perTick; ++i) {
        // The row's flag matters only with a sheet, where it picks sprite() over spriteDefault().
        // A row without a sheet can leave animation null, since it isn't read.
        zorv::Particle* p = row_.sheet ? (row_.flag ? sprite(row_.sheet, row_.animation, true)
                                                    : spriteDefault(row_.sheet, row_.animation))
                                       : plain();
        if (!p) return;
        // The screen test has to come first: GlowFall has screen set and no parallax argument, and
        // would otherwise be put in world space. Rows that take a parallax argument keep whatever
        // the pool request left in the field.
        if (row_.screen)
            p->screenSpace = true;
        else if (row_.parallax == RayParallax::None)
            p->screenSpace = false;
        // For a PellJam life of 3.3 and 5, a roll of 0.995 gives 5 and a roll of 0.5 gives 3.3.
        // The rare life needn't be the longer one: WaterfallSmall has 2 and 1.7.
        if (row_.life.kind == LifeSpec::Kind::Rare)
            p->fLife = unit() > 0.99 ? row_.life.value.hi : row_.life.value.lo;
        else
            p->fLife = span(row_.life.value);
        // Must follow the life above, because the Life kind copies fLife.
        switch (row_.threshold.kind) {
            case ThresholdSpec::Kind::None: break;
            case ThresholdSpec::Kind::Constant: p->fThreshold = row_.threshold.value; break;
            case ThresholdSpec::Kind::Life: p->fThreshold = p->fLife; break;
        }
        p->fFadeIn = row_.fadeIn;
        p->fFadeOut = row_.fadeOut;
        p->vVelocity = span2(row_.velocity);
        p->vAcceleration = span2(row_.acceleration);
        // Scaled rows get a square of the emitter's scale and make no size draws, so
        // lightningboltghost is 1.2 without a parallax entity and 1.5 with one.
        p->vSize = row_.scaledSize ? Vector3(scale_, scale_, 0) : span2(row_.size);
        p->startColour = row_.startColour;
        p->endColour = row_.endColour;
        p->vPosition = H::getPointOnLine(services_, origin_.current(name()), ray_);
        // Assigned even when it is null, so the field doesn't depend on what the particle held
        // before.
        p->pParallaxEntity = layer;
    }
}

}  // namespace lyrecast
