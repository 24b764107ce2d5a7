/*
 * Does the whole set-up inside one constructor, so the finished object mainly keeps the built
 * parts alive and tells what was chosen. The ambiance outlives a single scene: startAmbiance
 * compares the path saved in the common branch with what the audio driver is playing before it
 * touches the loop. The quality level flows from the platform name and the configuration through
 * qualityLevel into cullByQuality, which thins out the scene. A bad theme or quality value throws
 * out of the constructor, after the earlier steps have already taken effect.
 */
#include "game/adventure/AdventureSetup.h"

#include <array>

#include "engine/Audio.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/MushroomController.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Themes.h"

namespace lyrecast {

namespace {

constexpr std::array<const char*, 3> kLevels{"High", "Medium", "Low"};

// std::to_string writes six decimals, so 0.4 arrives as "0.400000" and leaves as "0.4". Trimming
// stops at the decimal point, which keeps the zeros of whole numbers: 10 goes from "10.000000" to
// "10." and then to "10".
std::string numberText(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string qualityLevel(const std::string& platform, const zorv::Value& configured) {
    if (platform == "PC") {
        if (configured.isNil()) return "High";
        if (configured.isString())
            for (const char* level : kLevels)
                if (configured.asString() == level) return level;
        // Reached by text that matches no level exactly, "high" in lower case included, and by
        // values that are not text.
        throw zorv::DataError("configuration key quality: '" + configured.toString() +
                              "' is no quality level (High, Medium or Low)");
    }
    if (platform == "iPad" || platform == "iPad2" || platform == "iPhone4" || platform == "iPhone3GS") return "High";
    return "Low";
}

// An entity with the keys "High" and "Medium" is deleted at "Low" and kept at the other two
// levels. One without a data table, or with none of the three keys, is kept at every level.
int cullByQuality(zorv::Scene& scene, const std::string& level) {
    int removed = 0;
    for (zorv::Entity* e : scene.entities()) {
        const zorv::Table* data = e->data.isTable() ? &e->data.asTable() : nullptr;
        if (!data || data->fields.empty()) continue;
        bool flagged = false;
        for (const char* l : kLevels) flagged = flagged || data->has(l);
        if (flagged && !data->has(level)) {
            e->deleteThis();
            ++removed;
        }
    }
    return removed;
}

void setClearColour(zorv::Engine& engine, const zorv::Colour& colour) {
    engine.log().log("clear colour " + std::to_string(static_cast<int>(colour.r)) + " " +
                     std::to_string(static_cast<int>(colour.g)) + " " + std::to_string(static_cast<int>(colour.b)) +
                     " " + std::to_string(static_cast<int>(colour.a)));
}

AdventureSetup::AdventureSetup(Runtime& rt, const AdventureSetupArgs& args) {
    zorv::Engine& engine = rt.engine();
    hum = rt.loadObject<TouchHum>("TouchHum");
    shadow = rt.setupObject<TouchShadow>(kTouchShadowPackage);
    startAmbiance(rt, args.ambiance);
    mushrooms = MushroomController::of(rt);
    mushrooms->start();
    const zorv::Value theme = engine.config().get("theme", "");
    if (!theme.isString()) throw zorv::DataError("configuration key theme: '" + theme.toString() + "' is no text");
    if (!theme.asString().empty()) applyTheme(rt.scene(), theme.asString());
    quality = qualityLevel(engine.platform().platformName(), engine.config().get("quality"));
    cullByQuality(rt.scene(), quality);
    engine.audio().loadSounds(kSoundBank);
    setClearColour(engine, clearColour);
    engine.loadCommonPackage(kSkyPackage);

    // Scene and hero get plain pointers; ownership stays with the shared_ptr in this object, so
    // the object has to be kept for as long as they use the shadow.
    setFingerShadow(rt, shadow.get());
    if (args.hero) args.hero->fingerShadow = shadow.get();
}

void AdventureSetup::startAmbiance(Runtime& rt, const std::optional<Ambiance>& pair) {
    zorv::Engine& engine = rt.engine();
    zorv::Value common = engine.persistence().common();
    if (!pair) {
        // Forgetting the path makes the next scene with a pair count as a change, even if it asks
        // for the loop that is still playing.
        common.set(kCurrentAmbianceKey, zorv::Value());
        return;
    }
    zorv::AudioDriver& audio = engine.audio();
    const std::string path = pair->eventPath();
    audio.loadSounds(pair->group);
    const zorv::Value saved = common.get(kCurrentAmbianceKey);
    const bool same = saved.isString() && saved.asString() == path;
    // The saved path alone does not prove that anything sounds, so the driver is asked too. On
    // this early return the ambiance member stays empty, because no loop was started here.
    if (same && audio.ambianceIsPlaying()) return;
    // One loop at a time: the loop playing now stops, also when it is this
    // pair's (after a scene without ambiance the pair starts again).
    if (audio.ambianceIsPlaying()) audio.stopEvent(audio.getAmbiance());
    // The group's bank was loaded above, before its event is played. The handle returned here is
    // what the volume, the driver's ambiance slot and the member all refer to.
    const int handle = audio.playEvent(path);
    audio.setVolume(handle, kAmbianceVolume);
    engine.log().log("ambiance is " + path + " " + std::to_string(handle) + " " + numberText(kAmbianceVolume));
    audio.setAmbiance(handle);
    common.set(kCurrentAmbianceKey, path);
    ambiance = handle;
}

std::shared_ptr<AdventureSetup> adventureSetup(Runtime& rt, const AdventureSetupArgs& args) {
    return rt.loadObject<AdventureSetup>(kAdventureSetupPackage, args);
}

void registerAdventureSetup(GameRegistry& registry) {
    // The constructor loads the touch hum and touch shadow packages, so they have to be registered
    // along with the set-up.
    registerTouchFeedback(registry);
    registry.addPackage<AdventureSetup, AdventureSetupArgs>(
        kAdventureSetupPackage,
        [](Runtime& rt, AdventureSetupArgs args) { return std::make_shared<AdventureSetup>(rt, args); });
}

}  // namespace lyrecast
