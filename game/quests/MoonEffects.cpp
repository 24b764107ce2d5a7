/*
 * Claims the theme, ambiance and rain slots of side-B scenes at the dark moon, and the theme alone
 * at the bright moon. The moon is read once, at collection, and the slots use that reading when
 * they run. The scene's name then decides which rain sound plays and whether rain falls at all.
 */
#include "game/quests/MoonEffects.h"

#include <algorithm>
#include <array>

#include "engine/Engine.h"
#include "game/quests/GourdKit.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {

constexpr const char* kHollowTreeScene = "secret3_hollowtree";

// The dark-moon rain over water.
constexpr std::array<const char*, 6> kPondScenes = {"mountainlakeshore", "brisklywalking", "lakeshorebunnystraightaway",
                                                    "lakeshorelake",     "summittemple7",  "homecoming"};
// The flooded temples keep their well ambiance.
constexpr std::array<const char*, 2> kWellScenes = {"summittemple3", "summittemple6"};


const char* darkMoonRain(const std::string& scene) {
    if (among(kPondScenes, scene)) return "envRain_Pond";
    if (scene == kHollowTreeScene) return "envRain_InTree";
    return "envRain";
}

}  // namespace

void Quest_MoonEffects(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    if (!isSideB(scene)) return;
    QuestManager* mp = &manager;
    const int moon = manager.runtime().engine().moonSegment();
    if (moon != kDarkMoon && moon != kBrightMoon) return;

    claim(slots, "theme", [mp, moon] { mp->setTheme(moon == kDarkMoon ? "darkmoon" : "brightmoon"); });
    if (moon != kDarkMoon) return;
    // In the flooded temples the ambiance slot is left unclaimed, so another quest's claim can
    // fill it; the rain below is decided separately and may still be claimed there.
    if (!among(kWellScenes, scene)) {
        const char* rain = darkMoonRain(scene);
        // The captured pointer refers to a string literal, so it stays valid when the slot runs
        // later.
        claim(slots, "ambiance", [mp, rain] { mp->setAmbiance("envStorm", rain); });
    }
    if (scene != kHollowTreeScene && manager.runtime().hasStarter("startRain"))
        claim(slots, "rain", [mp] { startScene(*mp, "startRain"); });
}

}  // namespace lyrecast
