/*
 * Gives scenes their rain, storms and sky colours from one table of rows. registerWeatherStarters
 * finds the scene's row and registers a starter for each kind of weather the row asks for; the
 * starters then create particle emitters and timers from the row's values. Emitters are filed in
 * the per-scene SceneWeather and LightningPair, and under the manager's names "Rain" and "Storm"
 * where the row allows. The table is static and constant, so starters, hooks and timers can keep
 * plain pointers to their row.
 */
#include "scenes/shared/WeatherStarters.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/WeatherStorms.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

namespace weather {

namespace {

// The waterfalls' mists 1 to 7 and its sky.
std::vector<FlashTarget> fallsFlash() {
    static const char* const mists[] = {"mist1", "mist2", "mist3", "mist4", "mist5", "mist6", "mist7"};
    std::vector<FlashTarget> out;
    for (const char* m : mists) out.push_back({m, kFallsMistBright, kFallsMistDark});
    out.push_back({"DarkMoonSky", kMoonSkyBright, kMoonSkyDark});
    return out;
}

}  // namespace

// Sorted by scene.
const std::vector<Row>& rows() {
    // Built once, at the first call. An explicit empty heaviness means no value at all, not zero:
    // startRain then gives the "Rain" emitter no arguments, and an impact box ending in {}
    // likewise passes only its area.
    static const std::vector<Row> table = {
        {.scene = "cabin", .rain = true, .rainImpacts = {{{30, -340, 4}, {935, -512, 4}, {}}}, .storm = true,
         .bolts = 2, .stop = StormStop::Lightning, .sky = "StormSky", .fiveGourdSky = "StormSky"},
        {.scene = "homecoming", .rain = true, .heaviness = 1, .registerRain = false,
         .rainImpacts = {{{30, -339, 4}, {935, -395, 4}, {}}, {{175, -314, 4}, {860, -325, 4}, 0.5}}, .rainBolts = 2,
         .cloudPrefix = "mist", .sky = "DarkMoonSky", .darkClouds = {101, 117, 132, 254}, .darkSky = {115, 155, 175, 255}},
        {.scene = "mountainlakeshore", .rain = true, .heaviness = {},
         .rainImpacts = {{{20, -217, 0}, {490, -290, 0}, {}}, {{20, -218, 0}, {490, -227, 0}, 0.1}},
         .timedFlash = {{"DarkMoonSky", kMoonSkyBright, kMoonSkyDark}}, .flashEvery = {12, 20},
         .thunderAfter = {0.9, 1.5}, .thunderVolume = 0.25},
        {.scene = "mountainmeadow", .rain = true, .storm = true,
         .stormImpacts = {{{30, -414.5, 4}, {935, -512, 4}, {}}, {{400, -375, -0.5}, {690, -400, 0}, {}}}, .bolts = 1,
         .stop = StormStop::Everything, .cloudPrefix = "cloud", .sky = "StormSky", .fiveGourdSky = "StormSky"},
        {.scene = "mountainside", .rain = true, .heaviness = {}, .rainImpacts = {{{240, -233, 19}, {410, -236, 19}, 0.5}},
         .timedFlash = {{"DarkMoonSky", kMoonSkyBright, kMoonSkyDark}}, .flashEvery = {12, 20},
         .thunderAfter = {0.9, 1.5}, .thunderVolume = 0.25},
        {.scene = "mountaintop", .rain = true, .heaviness = {},
         .timedFlash = {{"SkyGradientDarkMoon", kMoonSkyBright, kMoonSkyDark}}, .flashEvery = {12, 20},
         .thunderAfter = {0.9, 1.5}, .thunderVolume = 0.25},
        {.scene = "secret1_footofmountain", .rain = true, .heaviness = {},
         .rainImpacts = {{{100, -255, 0}, {250, -265, 0}, 0.25}}},
        {.scene = "upslopewoods1", .rain = true, .storm = true, .bolts = 1, .cloudPrefix = "cloud", .sky = "StormSky",
         .fiveGourdSky = "SkyGradientAfterMegatome"},
        {.scene = "upslopewoods2", .rain = true, .rainImpacts = {{{375, -385, 4}, {613, -389, 4}, {}}},
         .drops = Drops{{436, -408, 20}, {70, 0, 0}, 1, 0.05}, .storm = true, .stormTakesArgs = true, .bolts = 2,
         .z = 23, .boltScale = 4, .cloudPrefix = "gloomcloud", .sky = "SkyGradientAfterMegatome",
         .fiveGourdSky = "SkyGradientAfterMegatome", .oncoming = Oncoming::StormIntro},
        {.scene = "upslopewoods3", .rain = true, .storm = true, .bolts = 2, .z = 30, .cloudPrefix = "gloomcloud",
         .sky = "SkyGradientAfterMegatome", .fiveGourdSky = "SkyGradientAfterMegatome",
         .oncoming = Oncoming::RainAtNode},
        {.scene = "upslopewoods4", .fiveGourdSky = "SkyGradientAfterMegatome"},
        {.scene = "waterfalls", .rain = true, .heaviness = {}, .rainImpacts = {{{248, -233, 0}, {335, -240, 0}, 0.1}},
         .timedFlash = fallsFlash(), .flashEvery = {8, 16}, .thunderAfter = {0.3, 0.5}},
    };
    return table;
}

// Compares by content from the first row to the last and gives null for a scene without a row,
// which the registration takes as no weather.
const Row* rowOf(const std::string& scene) {
    for (const Row& r : rows())
        if (scene == r.scene) return &r;
    return nullptr;
}

}  // namespace weather

// Which emitters this reaches was settled by startStorm: the lightning alone, or the rain and
// splashes as well. The list is kept after the stop.
void WeatherStorm::stop() {
    for (const auto& e : emitters) e->stop();
}

void LightningPair::stop() {
    for (const auto& e : emitters) e->stop();
}

SceneWeather& SceneWeather::of(Runtime& rt) {
    return *rt.sceneObject<SceneWeather>([] { return std::make_shared<SceneWeather>(); });
}

LightningPair& LightningPair::of(Runtime& rt) {
    return *rt.sceneObject<LightningPair>([] { return std::make_shared<LightningPair>(); });
}

namespace {

using WeatherRow = weather::Row;

constexpr zorv::Vector3 kBoltRay{800, 0, 0};
// The clouds are looked up by prefix and number, so "mist" covers mist1 to mist6.
constexpr int kClouds = 6;

// A row without a prefix or sky skips that part, and entities the scene lacks are passed over, so
// one row can name more clouds than its scene has.
void colourScene(zorv::Scene& scene, const WeatherRow& row, const zorv::Colour& clouds, const zorv::Colour& sky) {
    if (row.cloudPrefix)
        for (int i = 1; i <= kClouds; ++i)
            if (zorv::Entity* cloud = scene.find(row.cloudPrefix + std::to_string(i))) cloud->setColour(clouds);
    if (row.sky)
        if (zorv::Entity* s = scene.find(row.sky)) s->setColour(sky);
}

// The flash one lightning emitter calls at each bolt.
RoutineFn skyFlash(Runtime& rt, const WeatherRow& row) {
    Runtime* r = &rt;
    const WeatherRow* w = &row;
    return RoutineFn([r, w] {
        // The colours are set outright, not mixed with the current ones, so bolts that overlap
        // still end on the row's dark colours once the last timeout has run.
        colourScene(r->scene(), *w, weather::kBrightClouds, weather::kBrightSky);
        // Each bolt darkens the sky again with its own timeout.
        r->timer().setTimeout(zorv::Fn<void()>([r, w] { colourScene(r->scene(), *w, w->darkClouds, w->darkSky); }),
                              weather::kFlash);
    });
}

// Accepts two opposite corners in either order and drops z, so the size is never negative. The
// cabin's (30, -340) and (935, -512) give x 30, y -512, width 905 and height 172.
zorv::Rect between(const zorv::Vector3& a, const zorv::Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Makes one emitter per box, so an empty list makes none. The emitters are both returned, for the
// caller to group, and filed in SceneWeather, which therefore knows of them even when the caller
// drops the result.
std::vector<EmitterPtr> impacts(Runtime& rt, const std::vector<weather::Box>& boxes) {
    std::vector<EmitterPtr> out;
    for (const auto& b : boxes) {
        std::vector<EmitterArg> args{between(b.from, b.to)};
        if (b.heaviness) args.push_back(*b.heaviness);
        out.push_back(sceneEmitters(rt).setup("RainImpact", std::move(args)));
    }
    auto& kept = SceneWeather::of(rt).impacts;
    kept.insert(kept.end(), out.begin(), out.end());
    return out;
}

// Each emitter gets its own flash routine over the same row, so a bolt from any of them lights the
// whole sky. The count is passed in because rain and storm take theirs from different fields of
// the row.
std::vector<EmitterPtr> lightning(Runtime& rt, const WeatherRow& row, int count) {
    std::vector<EmitterPtr> out;
    for (int i = 0; i < count; ++i)
        out.push_back(sceneEmitters(rt).setup(
            "lightningStorm", {zorv::Vector3{100, 10, row.z}, kBoltRay, skyFlash(rt, row), row.boltScale}));
    auto& kept = SceneWeather::of(rt).bolts;
    kept.insert(kept.end(), out.begin(), out.end());
    return out;
}

void colourTargets(zorv::Scene& scene, const std::vector<weather::FlashTarget>& targets, bool bright) {
    for (const auto& t : targets)
        if (zorv::Entity* e = scene.find(t.name)) e->setColour(bright ? t.bright : t.dark);
}

// The flash, its restore and its thunder: three routines, so three timers.
void startTimedFlash(Runtime& rt, const WeatherRow& row) {
    // flash copies restore and thunder, so those two have to be built first. Everything they
    // capture is a pointer that must outlast the timers; the row does, being in the static table.
    Runtime* r = &rt;
    const WeatherRow* w = &row;
    zorv::Random* random = &rt.engine().random();
    TimerRoutine restore([r, w] { colourTargets(r->scene(), w->timedFlash, false); });
    TimerRoutine thunder([r, w] {
        zorv::AudioDriver& audio = r->engine().audio();
        const int handle = audio.playEvent(weather::kThunder);
        // The event is already playing when its volume changes, as the handle comes from
        // playEvent; a volume of 1 is left alone.
        if (w->thunderVolume != 1) audio.setVolume(handle, w->thunderVolume);
    });
    TimerRoutine flash([r, w, random, restore, thunder] {
        colourTargets(r->scene(), w->timedFlash, true);
        r->timer().setTimeout(restore, weather::kTimedFlash);
        // The running flash's own period: the next one comes a fresh draw later.
        r->timer().setTimer(random->randFloat(w->flashEvery.low, w->flashEvery.high));
        // Counted from the flash, so thunder follows the light: on the mountaintop 0.9 to 1.5
        // seconds later, with flashes 12 to 20 seconds apart.
        r->timer().setTimeout(thunder, random->randFloat(w->thunderAfter.low, w->thunderAfter.high));
    });
    // The first flash also waits for a drawn period, so the scene does not open with one.
    rt.timer().setTimer(flash, random->randFloat(row.flashEvery.low, row.flashEvery.high));
}

// The rain of the row; the emitters it made (the rain first).
std::vector<EmitterPtr> startRain(Runtime& rt, QuestManager& manager, const WeatherRow& row) {
    SceneWeather& kept = SceneWeather::of(rt);
    std::vector<EmitterArg> rainArgs;
    // The monostate fills the first argument's place so that the heaviness arrives as the second.
    if (row.heaviness) rainArgs = {std::monostate{}, *row.heaviness};
    std::vector<EmitterPtr> made{sceneEmitters(rt).setup("Rain", std::move(rainArgs))};
    kept.rain.push_back(made.front());
    // The homecoming row turns this off; its rain is then found through SceneWeather and not under
    // the manager's name.
    if (row.registerRain) manager.set("Rain", made.front());
    for (auto& e : impacts(rt, row.rainImpacts)) made.push_back(e);
    if (row.drops) {
        made.push_back(sceneEmitters(rt).setup(
            "Waterfall", {row.drops->origin, row.drops->ray, std::monostate{}, row.drops->scale, row.drops->frequency}));
        kept.drops.push_back(made.back());
    }
    // Lightning that comes with the rain goes to LightningPair, so it can be stopped apart from
    // the rain. It is not added to made, so the returned list holds the rain, its impacts and its
    // drops only.
    if (row.rainBolts > 0) {
        LightningPair& pair = LightningPair::of(rt);
        for (auto& e : lightning(rt, row, row.rainBolts)) pair.emitters.push_back(e);
    }
    if (!row.timedFlash.empty()) startTimedFlash(rt, row);
    return made;
}

// Starts everything the row asks for, then decides what "Storm" may stop. With Everything, the
// mountain meadow's storm holds the rain, two splashes and one lightning emitter; with Lightning,
// the cabin's holds its two lightning emitters while the rain runs on.
void startStorm(Runtime& rt, QuestManager& manager, const WeatherRow& row, bool doRain, bool immediate) {
    auto storm = std::make_shared<WeatherStorm>();
    if (doRain)
        for (auto& e : startRain(rt, manager, row))
            if (row.stop == weather::StormStop::Everything) storm->emitters.push_back(e);
    auto splashes = impacts(rt, row.stormImpacts);
    if (row.stop == weather::StormStop::Everything)
        storm->emitters.insert(storm->emitters.end(), splashes.begin(), splashes.end());
    auto bolts = lightning(rt, row, row.bolts);
    // Only the first emitter strikes at once; the others keep their own timing. The empty test
    // guards front() for a row with no bolts.
    if (immediate && !bolts.empty()) emitterAs<LightningStormEmitter>(bolts.front()).emitBolt();
    // With None no "Storm" is registered and the local holder is dropped; the emitters stay filed
    // in SceneWeather.
    if (row.stop == weather::StormStop::None) return;
    storm->emitters.insert(storm->emitters.end(), bolts.begin(), bolts.end());
    manager.set("Storm", storm);
}

// Needs a row with fiveGourdSky set, which the registration checks before adding this starter. A
// sky entity missing from the scene is skipped.
void startFiveGourdSky(Runtime& rt, const WeatherRow& row) {
    if (zorv::Entity* sky = rt.scene().find(row.fiveGourdSky)) sky->setColour(weather::kFiveGourdSky);
}

}  // namespace

namespace weather {

// The oncoming storms; raise gets the slot's name.
void startOncomingStorm(Runtime& rt, QuestManager& manager, const WeatherRow& row, zorv::Fn<void(const char*)> raise) {
    TravellerRezuze* hero = manager.getRezuze();
    Runtime* r = &rt;
    QuestManager* m = &manager;
    const WeatherRow* w = &row;
    // Held by shared pointer so that copies of the hooked routine see one flag: walking over the
    // node again starts no second storm.
    auto done = std::make_shared<bool>(false);
    if (row.oncoming == Oncoming::RainAtNode) {
        hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, m, w, done, raise](int node, int) {
                         if (node != 15 || *done) return;
                         *done = true;
                         startRain(*r, *m, *w);
                         zorv::AudioDriver& audio = r->engine().audio();
                         audio.setAmbiance(audio.playEvent("QOV/envStorm/envRain"));
                         // Raised last, so the listener runs with the rain and its ambience
                         // already started.
                         safeCall(raise, "onRain");
                     }));
        return;
    }
    // Reached for StormIntro rows, as rows with None get no oncoming starter.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, m, w, done, raise, hero](int node, int) {
                     if (node != 18 || *done) return;
                     *done = true;
                     zorv::CutsceneThread& thread = r->scene().cutscenes().createThread("stormIntro");
                     allowCameraControl(*r, thread, m->cameraCommands);
                     allowCropBars(*r, thread);
                     hero->stopUserInteraction();
                     // Gives back the control taken just above when the intro's thread dies;
                     // without it the hero would stay locked after the scene.
                     hookFunction(&thread, &zorv::CutsceneThread::onDead,
                                  zorv::Fn<void()>([hero] { hero->startUserInteraction(); }));
                     // No rain is started here, only splashes and lightning, and the first bolt
                     // strikes as the storm begins.
                     zorv::Fn<void()> storm([r, m, w] { startStorm(*r, *m, *w, false, true); });
                     // The storm follows two seconds after the intro reaches its "onStorm" point.
                     // The hook's result is assigned back because this form returns the function
                     // to store in the point.
                     thread.point("onStorm") = hookFunction(thread.point("onStorm"), zorv::Fn<void()>([r, storm] {
                                                                r->timer().setTimeout(storm, 2);
                                                            }));
                     // Started only after the end hook and the "onStorm" point are in place, so
                     // neither can be missed.
                     thread.setCurrent("stormIntro");
                     // Despite sharing its name with the thread's point, this is raised as soon as
                     // the intro is started, before the delayed storm exists.
                     safeCall(raise, "onStorm");
                 }));
}

}  // namespace weather

void registerWeatherStarters(GameRegistry& registry, const std::string& scene) {
    const WeatherRow* row = weather::rowOf(scene);
    if (!row) return;
    if (row->rain)
        registry.addStarter<void>(scene, "startRain",
                                  [row](Runtime& rt, QuestManager& manager) { startRain(rt, manager, *row); });
    // The same starter name has two signatures. Rows that take arguments let the caller choose
    // rain and an immediate bolt; the others are fixed to rain and no immediate bolt.
    if (row->storm && row->stormTakesArgs)
        registry.addStarter<void, bool, bool>(scene, "startStorm",
                                              [row](Runtime& rt, QuestManager& manager, bool doRain, bool immediate) {
                                                  startStorm(rt, manager, *row, doRain, immediate);
                                              });
    else if (row->storm)
        registry.addStarter<void>(scene, "startStorm",
                                  [row](Runtime& rt, QuestManager& manager) { startStorm(rt, manager, *row, true, false); });
    if (row->oncoming != weather::Oncoming::None)
        registry.addStarter<std::shared_ptr<StarterCallbacks>>(scene, "startOncomingStorm", [row](Runtime& rt,
                                                                                                QuestManager& manager) {
            // Must match the name startOncomingStorm raises for the same kind of row, since the
            // slot is found by that name.
            const char* slot = row->oncoming == weather::Oncoming::RainAtNode ? "onRain" : "onStorm";
            auto callbacks = std::make_shared<StarterCallbacks>("startOncomingStorm", std::vector<CallbackSpec>{{slot, {}}});
            // The node hook below holds only a plain pointer to the callbacks, so the runtime has
            // to keep them even if the caller drops the result.
            rt.keep(callbacks);
            StarterCallbacks* c = callbacks.get();
            weather::startOncomingStorm(rt, manager, *row, zorv::Fn<void(const char*)>([c](const char* s) { c->raise(s); }));
            return callbacks;
        });
    if (row->fiveGourdSky)
        registry.addStarter<void>(scene, "startFiveGourdSky",
                                  [row](Runtime& rt, QuestManager&) { startFiveGourdSky(rt, *row); });
}

}  // namespace lyrecast
