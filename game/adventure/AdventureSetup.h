// The adventure set-up: the last building step of an explorable scene's
// start, after the quest manager has set the scene up and before the fade-in.
//
// In this order it builds the touch hum (package "TouchHum") and the touch
// shadow (package "TouchShadow", started), starts or keeps the ambiance loop
// the quests chose, builds and starts the scene's mushroom controller, applies
// a theme forced by the configuration key "theme", removes the entities that
// do not belong to the device's quality level, loads the sound bank
// "QOV/MountainLakeDynamic", sets the clear colour (105, 122, 117, 255) and
// merges the package "AdventureSky". Then it makes the shadow the scene's
// fingerShadow (game/runtime/FingerShadow.h), where the pause menu finds it,
// and hands it to the hero when the arguments name her.
//
// Ambiance: with a pair (group, event) the path is "QOV/<group>/<event>"; the
// group's bank is loaded; when the saved "currentAmbiance" (common branch)
// differs from the path, or the engine plays no ambiance, the path starts at
// volume 0.4, "ambiance is <path> <handle> <volume>" is logged, the handle
// becomes the engine's ambiance loop and the path is saved. The loop that was
// playing is stopped then, whatever its path (after a scene without ambiance
// the same pair starts again), so two loops never play at once.
// Otherwise the loop that plays carries on. Without a pair "currentAmbiance"
// is cleared and the engine's loop is left alone.
//
// Quality: on "PC" the configuration key "quality" ("High", "Medium" or
// "Low"; default "High"; any other value is a zorv::DataError naming the key);
// on "iPad", "iPad2", "iPhone4" and "iPhone3GS" "High"; elsewhere "Low". An
// entity whose data holds any of the keys "High", "Medium", "Low" exists only
// at the levels it holds (presence counts, not the value).
//
// Our engine has no clear colour of its own: the colour is kept in the
// result and written to the log ("clear colour 105 122 117 255").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "game/runtime/QuestManager.h"

namespace zorv {
class Engine;
class Scene;
}

namespace lyrecast {

class Runtime;
class GameRegistry;
class TouchShadow;
class TouchHum;
class MushroomController;
class TravellerRezuze;

inline constexpr const char* kAdventureSetupPackage = "AdventureSetup";
inline constexpr const char* kCurrentAmbianceKey = "currentAmbiance";
inline constexpr double kAmbianceVolume = 0.4;

struct AdventureSetupArgs {
    std::optional<Ambiance> ambiance;  // the quest manager's choice
    TravellerRezuze* hero = nullptr;   // given the shadow when set
};

// The quality level of the platform and configuration (above).
std::string qualityLevel(const std::string& platform, const zorv::Value& configured);
// Deletes the entities that do not belong to the level; returns how many.
int cullByQuality(zorv::Scene& scene, const std::string& level);

class AdventureSetup {
public:
    static constexpr const char* kSoundBank = "QOV/MountainLakeDynamic";
    static constexpr const char* kSkyPackage = "AdventureSky";

    AdventureSetup(Runtime& rt, const AdventureSetupArgs& args);
    AdventureSetup(const AdventureSetup&) = delete;
    AdventureSetup& operator=(const AdventureSetup&) = delete;
    void start() {}
    void stop() {}

    std::shared_ptr<TouchHum> hum;
    std::shared_ptr<TouchShadow> shadow;
    std::optional<int> ambiance;  // the handle of a loop started now
    std::shared_ptr<MushroomController> mushrooms;
    std::string quality;
    zorv::Colour clearColour{105, 122, 117, 255};

private:
    void startAmbiance(Runtime& rt, const std::optional<Ambiance>& pair);
};

// Sets the clear colour of the screen: the engine has none of its own, so the
// colour is written to the log ("clear colour 131 150 133 255"). The set-up
// and the combat scenes set it through here.
void setClearColour(zorv::Engine& engine, const zorv::Colour& colour);

// Runs the set-up (package "AdventureSetup", made with loadObject).
std::shared_ptr<AdventureSetup> adventureSetup(Runtime& rt, const AdventureSetupArgs& args = {});

// Registers the package "AdventureSetup" (constructor taking
// AdventureSetupArgs) and the touch feedback packages it builds.
void registerAdventureSetup(GameRegistry& registry);

}  // namespace lyrecast
