/*
 * Builds the gold master battles from table rows that differ in tints, storm hooks, dressing and
 * return scene. On entry, start() creates one TrigonBattleScene that owns the arena, the dressing
 * and the storms, then wires the arena's hooks to it before the arena starts. From then on the
 * arena drives the storms by firing hooks by name.
 */
#include "scenes/combatyellowgoldmaster/CombatYellowGoldMaster.h"

#include <optional>

#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/WeatherStorms.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

using zorv::Colour;
using zorv::Vector3;

// One dressing emitter: at a point along a ray, or over the box between two
// corners with an optional heaviness.
struct Dressing {
    const char* emitter;
    Vector3 at;
    // The ray when box is false, otherwise the opposite corner. For a box only x and y of both
    // points count; z is dropped.
    Vector3 rayOrCorner;
    bool box = false;
    // Read for box emitters alone; a value on a ray row would have no effect.
    std::optional<double> heaviness = std::nullopt;
};

struct BossScene {
    const char* name;
    // An empty triangleTint also selects the yellow scene's order of steps in start(), so giving
    // that row a tint would change its sequence as well as its colour.
    std::optional<Colour> triangleTint, heroTint;
    const char* returnScene;
    const char* colourStageStart;  // the hook that starts storm 2
    const char* colourStageBlow;   // the hook that silences the storms
    Vector3 storm2;
    std::vector<Dressing> dressing;
};

constexpr Vector3 kStormRay{150, 0, 0};
constexpr Vector3 kStorm1{-40, 80, 20};
constexpr Vector3 kStorm3{-40, 130, 20};
// Index 0 belongs to storm 1; the hooks and startStorm() count from 1.
constexpr double kStormScaleY[3] = {0.57, 0.65, 1};
constexpr double kStormFrequency = 2;
constexpr double kBoltLight = 1;

const std::vector<BossScene>& bossScenes() {
    static const std::vector<BossScene> rows = {
        {"combatyellowgoldmaster", std::nullopt, std::nullopt, "mountainmeadow", "onTriBeamStart", "onTriBeamShoot",
         {-40, 90, 20},
         {{"TrigonCycloneBack", {-100, 0, 23}, {100, 90, 0}},
          {"TrigonCyclone", {70, -10, -10.5}, {120, -30, 0}},
          {"MiracleYellowWaterfallDim", {-50, -50, -0.5}, {300, 0, 0}}}},
        {"combatpinkgoldmaster", Colour(255, 205, 170, 255), Colour(245, 205, 190, 255), "islandcave", "onDFAStart",
         "onDFABeforeImpact", kStorm1,
         {{"TrigonCycloneBack", {-100, 0, 23}, {100, 90, 0}},
          {"TrigonCyclone", {70, -10, -10.5}, {120, -30, 0}},
          {"WaterfallSmallPink", {-25, 70, -0.5}, {2, -10, 0}},
          {"WaterfallSmallPink", {42, 90, 22}, {2, -10, 0}},
          {"WaterfallSmallPink", {-72, 110, -0.5}, {2, -10, 0}},
          {"WaterfallSmallPink", {90, 110, 22}, {2, -10, 0}}}},
        {"combatbluegoldmaster", Colour(140, 255, 255, 255), Colour(180, 190, 235, 255), "hugetree", "onRainbowStart",
         "onSpawnRainbow", {-40, 90, 20},
         {{"TrigonCycloneBack", {-100, 0, 33}, {100, 90, 0}},
          {"TrigonCyclone", {70, -10, -10.5}, {120, -30, 0}},
          {"RainImpact", {-2, 8, 30}, {40, 1, 30}, true, 0.07},
          {"WaterfallSmallBlue", {-30, 200, -0.5}, {80, 0, 0}},
          {"WaterfallSmallBlue", {-100, 300, -15}, {180, 0, 0}},
          {"RainImpact", {-100, -54, -32}, {150, -40, 0}, true}}},
    };
    return rows;
}

const BossScene& bossScene(const std::string& name) {
    for (const auto& row : bossScenes())
        if (name == row.name) return row;
    throw zorv::DataError("no boss battle scene '" + name + "'");
}

// The box between two corners, whichever way they lie.
zorv::Rect between(const Vector3& a, const Vector3& b) {
    // Corners (-2, 8) and (40, 1) give -2, 1, 42, 7: the smaller x and y, then the absolute
    // distances, so a second corner lower than the first still yields positive sizes.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void dress(Runtime& rt, const BossScene& s, TrigonBattleScene& kept) {
    ParticleEmitters& emitters = sceneEmitters(rt);
    for (const Dressing& d : s.dressing) {
        std::vector<EmitterArg> args;
        if (d.box) {
            // Arguments go by position: the rectangle first, then the heaviness if the row has
            // one. Without it the list holds the rectangle alone.
            args.push_back(between(d.at, d.rayOrCorner));
            if (d.heaviness) args.push_back(*d.heaviness);
        } else {
            args = {d.at, d.rayOrCorner};
        }
        // The scene object shares ownership of the emitter, keeping it alive as long as the
        // scene's own state.
        kept.dressing.push_back(emitters.setup(d.emitter, std::move(args)));
    }
}

void buildStorms(Runtime& rt, const BossScene& s, TrigonBattleScene& kept) {
    // kept.arena must be set by now, since the bolt and the hooks below both work on it.
    goldmaster::Arena* arena = kept.arena.get();
    RoutineFn bolt([arena] { arena->Flicker->flickerAmbient(kBoltLight, 1); });
    const Vector3 origins[3] = {kStorm1, s.storm2, kStorm3};
    for (int i = 0; i < 3; ++i)
        kept.storms[i] = sceneEmitters(rt).make("lightningStorm", {origins[i], kStormRay, bolt, kStormScaleY[i]});
    // The hooks hold a plain pointer because kept owns the arena and the arena owns its hooks; a
    // shared pointer here would close an ownership cycle.
    TrigonBattleScene* k = &kept;
    // Makes a hook with its storm number fixed inside, so start(2) returns a routine that calls
    // startStorm(2).
    auto start = [k](int n) { return zorv::Fn<void()>([k, n] { k->startStorm(n); }); };
    const zorv::Fn<void()> stopAll([k] { k->stopStorms(); });
    std::map<std::string, zorv::Fn<void()>>& hooks = arena->hooks;
    hooks["onIntroStart"] = start(1);
    hooks["onPingPongGather"] = stopAll;
    // The two colour stage hooks take their names from the row: in the pink scene storm 2 starts
    // on onDFAStart and the storms stop on onDFABeforeImpact. The other four names are the same
    // for each colour.
    hooks[s.colourStageStart] = start(2);
    hooks[s.colourStageBlow] = stopAll;
    hooks["onFinalePatternStart"] = start(3);
    hooks["onFinaleOutlinesFilled"] = stopAll;
}

void start(Runtime& rt, const BossScene& s) {
    rt.loadPackage(goldmaster::kPackage);
    rt.loadPackage("ParticleEmitters");
    // Created before the arena because dress() and buildStorms() store their emitters in it.
    auto kept = rt.sceneObject<TrigonBattleScene>([] { return std::make_shared<TrigonBattleScene>(); });
    const bool yellow = !s.triangleTint;
    if (yellow) dress(rt, s, *kept);
    kept->arena = goldmaster::GoldMasterBattle_start(rt, s.triangleTint);
    goldmaster::Arena& arena = *kept->arena;
    if (s.heroTint) rt.scene().get("Rezuze").setColour(*s.heroTint);
    if (!yellow) dress(rt, s, *kept);
    // The hooks go in before arena.start(), so one fired during the start already finds its storm.
    buildStorms(rt, s, *kept);
    if (!yellow) arena.victoryScene = arena.defeatScene = s.returnScene;
    arena.start();
    if (yellow) arena.victoryScene = arena.defeatScene = s.returnScene;
    transitionScene(rt);
}

}  // namespace

void TrigonBattleScene::startStorm(int n) {
    // The checked access makes a number outside 1 to 3 throw std::out_of_range; 0 wraps to a huge
    // index and throws too.
    auto& storm = storms.at(n - 1);
    // A slot stays empty until buildStorms() has filled it; a start asked for before then is
    // ignored.
    if (!storm) return;
    emitterAs<LightningStormEmitter>(storm).frequency = kStormFrequency;
    storm->start();
}

void TrigonBattleScene::stopStorms() {
    for (const auto& storm : storms)
        if (storm) storm->stop();
}

TrigonBattleScene* trigonBattleScene(Runtime& runtime) {
    // Asking first means a look-up outside a boss scene returns nullptr without creating the
    // object. The factory passed below makes nothing; it only fills the parameter.
    if (!runtime.hasSceneObject<TrigonBattleScene>()) return nullptr;
    return runtime.sceneObject<TrigonBattleScene>([] { return std::shared_ptr<TrigonBattleScene>(); }).get();
}

void registerGoldMasterScene(GameRegistry& registry, const std::string& scene) {
    // The name is checked at registration, and the row outlives the scene's start because the
    // table is static.
    const BossScene* s = &bossScene(scene);
    registry.addScene(s->name, [s](Runtime& rt) { start(rt, *s); });
}

void registerCombatYellowGoldMaster(GameRegistry& registry) {
    registerGoldMasterScene(registry, "combatyellowgoldmaster");
}

}  // namespace lyrecast
