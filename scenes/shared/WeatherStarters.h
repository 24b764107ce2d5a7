// The weather starters of the home region: startRain, startStorm,
// startFiveGourdSky and startOncomingStorm, one routine per starter name over
// a table of rows by scene.
//
// Every lightning emitter lies on the line from (100, 10, z) along (800, 0, 0)
// and is given its own copy of the sky flash: the scene's clouds (the prefix
// followed by 1 to 6) and its sky entity turn bright, and a one-shot timeout
// of 0.7 s of that bolt's own darkens them to the scene's dark colours again.
// A cloud or sky name the loaded scene lacks is skipped.
//
// Registered with the quest manager: "Rain" (the rain emitter, where the row
// says so) and "Storm" (a WeatherStorm whose stop() ends what the row lists).
// The homecoming keeps its two lightning emitters in the scene object
// LightningPair, which its well stops.
//
// The moon-phase world's rain (startRain, a row with a timed flash) has no
// lightning: the rain with no arguments, the row's impact boxes, and a flash
// routine on a repeating timer whose period is a fresh real draw between the
// row's bounds at every run. Each run turns the row's flash targets that the
// scene has bright, darkens them 0.3 s later (a timeout of its own routine)
// and plays "QOV/envStorm/envThunder" at the row's volume after a real draw
// between the thunder bounds (a third routine), so every flash, restore and
// thunder is its own timer.
//
// startOncomingStorm returns its callbacks: in upslopewoods3 the first arrival
// at node 15 of a scene load starts the rain, makes "QOV/envStorm/envRain" the
// ambiance loop and raises onRain; in upslopewoods2 the first arrival at node
// 18 plays the cutscene "stormIntro" on the thread of that name with the
// camera and crop-bar commands, the player's control taken, and raises
// onStorm; 2 s after the cutscene's own point "onStorm" the storm comes
// without a second rain and with a bolt at once; when the thread has nothing
// left to play the control comes back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace lyrecast {

class GameRegistry;
class Emitter;
class Runtime;

namespace weather {

struct Box {
    zorv::Vector3 from, to;  // two corners
    std::optional<double> heaviness = {};
};

struct Drops {  // a "Waterfall" along a line
    zorv::Vector3 origin, ray;
    double scale, frequency;
};

// An entity the flash turns bright and dark again.
struct FlashTarget {
    const char* name;
    zorv::Colour bright, dark;
};

// Real bounds of a draw, in seconds.
struct Span {
    double low = 0, high = 0;
};

enum class StormStop { None, Lightning, Everything };
enum class Oncoming { None, RainAtNode, StormIntro };

struct Row {
    const char* scene;
    // startRain
    bool rain = false;
    std::optional<double> heaviness = 1.5;  // none: the emitter's own
    bool registerRain = true;
    std::vector<Box> rainImpacts = {};
    std::optional<Drops> drops = {};
    int rainBolts = 0;  // lightning made with the rain (the homecoming's pair)
    // startStorm
    bool storm = false;
    bool stormTakesArgs = false;  // startStorm(manager, doRain, immediate)
    std::vector<Box> stormImpacts = {};
    int bolts = 0;
    double z = 20;
    double boltScale = 2;
    StormStop stop = StormStop::None;
    // the flash
    const char* cloudPrefix = nullptr;
    const char* sky = nullptr;
    zorv::Colour darkClouds{150, 150, 130, 255};
    zorv::Colour darkSky{140, 135, 130, 255};
    // the timed flash of startRain (no targets: none)
    std::vector<FlashTarget> timedFlash = {};
    Span flashEvery = {};
    Span thunderAfter = {};
    double thunderVolume = 1;
    // startFiveGourdSky
    const char* fiveGourdSky = nullptr;
    Oncoming oncoming = Oncoming::None;
};

const std::vector<Row>& rows();
const Row* rowOf(const std::string& scene);

inline constexpr zorv::Colour kBrightClouds{200, 200, 200, 254};
inline constexpr zorv::Colour kBrightSky{200, 235, 255, 255};
inline constexpr zorv::Colour kFiveGourdSky{240, 245, 220, 255};
inline constexpr double kFlash = 0.7;
inline constexpr double kTimedFlash = 0.3;
inline constexpr const char* kThunder = "QOV/envStorm/envThunder";
// The moon-phase world's flash colours.
inline constexpr zorv::Colour kMoonSkyBright{200, 235, 255, 255};
inline constexpr zorv::Colour kMoonSkyDark{115, 155, 175, 255};
inline constexpr zorv::Colour kFallsMistBright{111, 127, 130, 254};
inline constexpr zorv::Colour kFallsMistDark{101, 117, 132, 254};

}  // namespace weather

// The "Storm" record: stop() ends the emitters it holds.
struct WeatherStorm {
    std::vector<std::shared_ptr<Emitter>> emitters;
    void stop();
};

// Every emitter the family made in the scene, by kind, in the order made.
struct SceneWeather {
    std::vector<std::shared_ptr<Emitter>> rain, impacts, drops, bolts;
    static SceneWeather& of(Runtime& rt);
};

// The homecoming's two lightning emitters, shared with its other starters.
struct LightningPair {
    std::vector<std::shared_ptr<Emitter>> emitters;
    void stop();
    static LightningPair& of(Runtime& rt);
};

// Registers the weather members of the scene (none when it has no row).
void registerWeatherStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
